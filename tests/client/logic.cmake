# The configuration items and file order through an in-memory item file (defined once for
# both builds).
corvane_logic_tests(client ConfigTest.cpp TextItemFile.h
    LIBS corvane_client_logic corvane_surface_logic vandrel_scenario)
