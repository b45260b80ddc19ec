# planet: the pure library (no Windows or Direct3D header), defined once for both builds:
# planet/CMakeLists.txt includes this file, and so does the native build (native/).
set(planet_logic_sources
    PlanetFiles.cpp PlanetFiles.h TileLoadQueue.cpp TileLoadQueue.h PlanetConstants.h
    TileGeometry.cpp TileGeometry.h TileLod.cpp TileLod.h PlanetRules.cpp PlanetRules.h
    BaseRules.cpp BaseRules.h)
list(TRANSFORM planet_logic_sources PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
add_library(corvane_planet_logic STATIC ${planet_logic_sources})
target_include_directories(corvane_planet_logic PUBLIC ${CORVANE_SOURCE_DIR})
target_link_libraries(corvane_planet_logic PUBLIC corvane_math corvane_client_logic)
