# Camera, sky, sphere test, draw list and local lights (defined once for both builds).
corvane_logic_tests(scene CameraTest.cpp LightsTest.cpp LIBS corvane_scene_logic)
