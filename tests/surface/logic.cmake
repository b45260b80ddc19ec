# Surface rules, bitmap pixels, texture names and the release list (defined once for both
# builds).
corvane_logic_tests(surface RulesTest.cpp RecordsTest.cpp LIBS corvane_surface_logic)
