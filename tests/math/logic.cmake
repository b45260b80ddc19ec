# The math's test cases: hand-computed, no device (defined once for both builds).
corvane_logic_tests(math D3DXMathTest.cpp MathHelpersTest.cpp LIBS corvane_client_logic)
