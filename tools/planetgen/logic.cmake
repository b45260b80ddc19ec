# tools/planetgen: planetgen_world, pure (no Windows header), defined once for both builds:
# tools/planetgen/CMakeLists.txt includes this file, and so does the native build (native/),
# whose planet tests and fuzzing seeds take the fixture pictures from it.
set(planetgen_world_sources Tiles.cpp Tiles.h World.cpp World.h Fixtures.cpp Fixtures.h)
list(TRANSFORM planetgen_world_sources PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
add_library(planetgen_world STATIC ${planetgen_world_sources})
target_link_libraries(planetgen_world PUBLIC corvane_dds_logic corvane_planet_logic)
target_include_directories(planetgen_world PUBLIC ${CORVANE_SOURCE_DIR})
