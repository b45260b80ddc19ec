# The host's pure libraries: item files, scenarios, the world, the clock and the OBJ reader
# and the host's camera paths and camera keys (defined once for both builds).
corvane_logic_tests(host HostLogicTest.cpp CameraMotionTest.cpp LIBS vandrel_scenario vandrel_world)
