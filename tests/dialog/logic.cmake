# The typed-text readers, the aspect arithmetic, the mode list and the option table (defined
# once for both builds).
corvane_logic_tests(dialog DialogRulesTest.cpp LIBS corvane_dialog_logic)
