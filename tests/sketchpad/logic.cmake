# Colours, ear clipping, shape geometry, text layout and font rules (defined once for both
# builds).
corvane_logic_tests(sketchpad
    ColourTest.cpp TriangulateTest.cpp GeometryTest.cpp TextLayoutTest.cpp FontRulesTest.cpp
    LIBS corvane_sketchpad_logic)
