# Camera, sky, sphere test, draw list, local lights, particle streams and markers (defined
# once for both builds).
corvane_logic_tests(scene CameraTest.cpp LightsTest.cpp ParticleTest.cpp MarkerTest.cpp
    LIBS corvane_scene_logic)
