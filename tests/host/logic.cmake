# The host's pure libraries: item files, scenarios, the world, the clock and the OBJ reader
# (defined once for both builds).
corvane_logic_tests(host HostLogicTest.cpp LIBS vandrel_scenario vandrel_world)
