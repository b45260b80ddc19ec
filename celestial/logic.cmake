# celestial: the pure library (no Windows or Direct3D header), defined once for both builds:
# celestial/CMakeLists.txt includes this file, and so does the native build (native/).
set(celestial_logic_sources
    StarCatalogue.cpp StarCatalogue.h CelestialGeometry.cpp CelestialGeometry.h BackgroundMath.cpp
    BackgroundMath.h SunMath.cpp SunMath.h)
list(TRANSFORM celestial_logic_sources PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
add_library(corvane_celestial_logic STATIC ${celestial_logic_sources})
target_include_directories(corvane_celestial_logic PUBLIC ${CORVANE_SOURCE_DIR})
target_link_libraries(corvane_celestial_logic PUBLIC corvane_math vdx_sdk)
