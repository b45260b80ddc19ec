// SplashRingTest.cpp: the loading screen's text ring: the colours of the kinds of line, the
// advance of the baseline and its wrap, and the quad's scroll once wrapped.
#include "client/SplashRing.h"

#include <gtest/gtest.h>

TEST(SplashRing, KindsOfLineHaveTheirColoursAndOtherKindsAreColourWords)
{
    const struct {
        uint32_t kind, colour;
    } cases[] = {{0, 0xFFFFFF}, {1, 0xCFFFCF}, {2, 0xAFCFFF}, {3, 0x0000FF},
                 {4, 0xA0FFA0}, {5, 0xFFA0A0}, {7, 7},        {0xAFCFFF, 0xAFCFFF}};
    for (const auto& c : cases) EXPECT_EQ(SplashColour(c.kind), c.colour) << c.kind;
}

TEST(SplashRing, ThirtyTwoLinesFillTheRingThenTheWindowMovesDownOneLinePerLine)
{
    SplashRing ring = NewSplashRing();
    EXPECT_EQ(ring.line, 16u);
    EXPECT_FLOAT_EQ(ring.quad[3], 0.03125f);
    EXPECT_FLOAT_EQ(ring.quad[7], 1.0f);
    for (int n = 1; n <= 31; ++n) {
        AdvanceSplashLine(ring);
        ScrollSplashQuad(ring);
        EXPECT_EQ(ring.line, 16u * uint32_t(n + 1)) << n;
        EXPECT_FALSE(ring.scrolled) << n;
        EXPECT_FLOAT_EQ(ring.quad[3], 0.03125f) << "the quad holds still before the wrap";
    }
    // The 32nd line is printed at the surface's bottom: the next one goes to the top again,
    // and from now on the window follows the newest line.
    AdvanceSplashLine(ring);
    EXPECT_TRUE(ring.scrolled);
    EXPECT_EQ(ring.line, 16u);
    EXPECT_EQ(NextSplashBand(ring).top, 0u);
    EXPECT_EQ(NextSplashBand(ring).height, 16u);
    ScrollSplashQuad(ring);
    EXPECT_FLOAT_EQ(ring.quad[3], 0.0625f);
    EXPECT_FLOAT_EQ(ring.quad[7], 1.03125f);
    EXPECT_FLOAT_EQ(ring.quad[7] - ring.quad[3], 0.96875f);
    // A whole turn (32 lines) later the coordinates come back by one, the window the same.
    for (int n = 0; n < 32; ++n) {
        AdvanceSplashLine(ring);
        ScrollSplashQuad(ring);
    }
    EXPECT_EQ(ring.line, 16u);
    EXPECT_NEAR(ring.quad[3], 0.0625f, 1e-6);
    EXPECT_NEAR(ring.quad[15], 0.0625f, 1e-6);
    EXPECT_NEAR(ring.quad[11], 1.03125f, 1e-6);
}
