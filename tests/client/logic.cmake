# The configuration items and file order through an in-memory item file, and the loading
# screen's text ring (defined once for both builds).
corvane_logic_tests(client ConfigTest.cpp SplashRingTest.cpp TextItemFile.h
    LIBS corvane_client_logic corvane_surface_logic vandrel_scenario)
