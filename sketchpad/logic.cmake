# sketchpad: the pure library (no Windows or Direct3D header), defined once for both builds:
# sketchpad/CMakeLists.txt includes this file, and so does the native build (native/).
set(sketchpad_logic_sources
    PadColour.cpp PadColour.h Triangulate.cpp Triangulate.h PadGeometry.cpp PadGeometry.h
    TextLayout.cpp TextLayout.h FontRules.cpp FontRules.h)
list(TRANSFORM sketchpad_logic_sources PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
add_library(corvane_sketchpad_logic STATIC ${sketchpad_logic_sources})
target_include_directories(corvane_sketchpad_logic PUBLIC ${CORVANE_SOURCE_DIR})
target_link_libraries(corvane_sketchpad_logic PUBLIC vdx_sdk)
