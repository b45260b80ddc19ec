# The planet readers over guarded buffers, for every fixture and hostile edit, and the
# level-of-detail walk, the planet's and its bases' numbers (defined once for both builds).
# The fixtures are planetgen's, in the planet tests' folder.
corvane_logic_tests(planet
    PlanetFilesTest.cpp TileLodTest.cpp BaseRulesTest.cpp PlanetTestFiles.h
    LIBS corvane_planet_logic planetgen_world
    FIXTURES_OF planet_tests)
