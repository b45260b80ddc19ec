// Sketchpad colour words to float colours and back.
#include "sketchpad/PadColour.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct ColourCase {
    uint32_t word;
    PadColour expected;
};

TEST(PadColour, WordsBecomeFloatsWithAlphaZeroOpaque)
{
    const ColourCase cases[] = {
        {0x000000FFu, {1, 0, 0, 1}},                     // red in the low byte, alpha 0 opaque
        {0x0000FF00u, {0, 1, 0, 1}},
        {0x00FF0000u, {0, 0, 1, 1}},
        {0x80FF0000u, {0, 0, 1, 128 / 255.0f}},
        {0x01336699u, {0x99 / 255.0f, 0x66 / 255.0f, 0x33 / 255.0f, 1 / 255.0f}},
        {0x00000000u, {0, 0, 0, 1}},
    };
    for (const ColourCase& c : cases) {
        const PadColour got = ColourFromSketchpad(c.word);
        EXPECT_FLOAT_EQ(got.r, c.expected.r) << std::hex << c.word;
        EXPECT_FLOAT_EQ(got.g, c.expected.g) << std::hex << c.word;
        EXPECT_FLOAT_EQ(got.b, c.expected.b) << std::hex << c.word;
        EXPECT_FLOAT_EQ(got.a, c.expected.a) << std::hex << c.word;
    }
    // Raw bytes keep alpha 0 (pixel writes bypass blending).
    EXPECT_FLOAT_EQ(RawColourFromSketchpad(0x000000FFu).a, 0.0f);
}

TEST(PadColour, FloatsGoBackRoundedAndClamped)
{
    // A new pad's green (0, 1, 0, 1) reads back as 0xFF00FF00.
    EXPECT_EQ(SketchpadFromColour({0, 1, 0, 1}), 0xFF00FF00u);
    // Above 1 is 255, at or below 0 (and NaN) is 0, halves round up.
    EXPECT_EQ(SketchpadFromColour({1.5f, -0.25f, std::nanf(""), 0.5f}), 0x800000FFu);
    EXPECT_EQ(SketchpadFromColour({0.499f / 255.0f, 1.5f / 255.0f, 0, 1}), 0xFF000200u);
    // Every byte survives the round trip while alpha is not 0.
    for (uint32_t v = 0; v < 256; ++v) {
        const uint32_t word = 0x01000000u | (v << 16) | ((255 - v) << 8) | v;
        EXPECT_EQ(SketchpadFromColour(ColourFromSketchpad(word)), word) << v;
    }
    EXPECT_EQ(SketchpadFromColour(ColourFromSketchpad(0x00123456u)), 0xFF123456u);
}

}  // namespace
