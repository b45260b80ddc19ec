# Apparent size, activity, dots and the Sun's billboard (defined once for both builds).
corvane_logic_tests(visuals VisualRulesTest.cpp
    LIBS corvane_scene_logic corvane_celestial_logic corvane_client_logic)
