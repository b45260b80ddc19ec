# scene: the pure library (no Windows or Direct3D header), defined once for both builds:
# scene/CMakeLists.txt includes this file, and so does the native build (native/).
set(scene_logic_sources
    CameraMath.cpp CameraMath.h LocalLights.cpp LocalLights.h DrawList.cpp DrawList.h DebugText.cpp
    DebugText.h VisualMath.cpp VisualMath.h ParticleRules.cpp ParticleRules.h MarkerRules.cpp
    MarkerRules.h)
list(TRANSFORM scene_logic_sources PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
add_library(corvane_scene_logic STATIC ${scene_logic_sources})
target_include_directories(corvane_scene_logic PUBLIC ${CORVANE_SOURCE_DIR})
target_link_libraries(corvane_scene_logic PUBLIC corvane_math)
