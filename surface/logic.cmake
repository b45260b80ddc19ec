# surface: the pure library (no Windows or Direct3D header), defined once for both builds:
# surface/CMakeLists.txt includes this file, and so does the native build (native/).
set(surface_logic_sources
    SurfaceRules.cpp SurfaceRules.h BitmapPixels.cpp BitmapPixels.h TextureNames.cpp TextureNames.h
    SurfaceLists.cpp SurfaceLists.h SurfaceSettings.cpp SurfaceSettings.h)
list(TRANSFORM surface_logic_sources PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
add_library(corvane_surface_logic STATIC ${surface_logic_sources})
target_include_directories(corvane_surface_logic PUBLIC ${CORVANE_SOURCE_DIR})
target_link_libraries(corvane_surface_logic PUBLIC corvane_client_logic)
