// The lines of the celestial sphere and the background: grid circles, constellation records
// from a host that answers more than it was given room for, what each combination of display
// switches draws in which colour and frame, and the background's orientation, intensity and
// level.
#include "celestial/BackgroundMath.h"
#include "celestial/CelestialGeometry.h"
#include "sdk/VandrelRecords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

TEST(CelestialGrids, CirclesWhereTheFramePutsThem)
{
    const std::vector<StarVertex> latitude = LatitudeCircles();
    const std::vector<StarVertex> meridian = MeridianCircles();
    EXPECT_EQ(latitude.size() * sizeof(StarVertex), 11440u);
    EXPECT_EQ(meridian.size() * sizeof(StarVertex), 12480u);
    for (int c = 0; c < kLatitudeCircles; ++c) {
        const double lat = (c - 5) * 15.0 * kPi / 180;
        const StarVertex& first = latitude[size_t(c) * kCircleVertices];
        const StarVertex& last = latitude[size_t(c) * kCircleVertices + 64];
        EXPECT_NEAR(first.y, 1e6 * std::sin(lat), 0.5) << c;
        EXPECT_NEAR(first.x, 1e6 * std::cos(lat), 0.5) << c;
        EXPECT_NEAR(last.x, first.x, 0.5) << c;  // closed
        EXPECT_NEAR(last.z, first.z, 0.5) << c;
        EXPECT_EQ(first.brightness, 1.0f);
    }
    // Vertex 16 of the 0 degree circle is at longitude 90 degrees: the third axis.
    const StarVertex& east = latitude[size_t(kReferenceCircle) * kCircleVertices + 16];
    EXPECT_NEAR(east.z, 1e6, 0.5);
    EXPECT_NEAR(east.y, 0.0, 0.5);
    // Meridian 6 (90 degrees) passes through the pole at g = 90 degrees and (0, 0, R) at 0.
    const StarVertex& pole = meridian[6 * kCircleVertices + 16];
    EXPECT_NEAR(pole.y, 1e6, 0.5);
    const StarVertex& start = meridian[6 * kCircleVertices];
    EXPECT_NEAR(start.z, 1e6, 0.5);
    EXPECT_NEAR(start.x, 0.0, 0.5);

    // The rotated frame turns the first axis' circle: (0, 0, 1) goes to (0, -sin e, cos e).
    D3DXVECTOR3 out;
    const D3DXVECTOR3 z(0, 0, 1);
    const D3DXMATRIX r = RotatedFrame();
    D3DXVec3TransformCoord(&out, &z, &r);
    EXPECT_NEAR(out.y, -std::sin(kObliquity), 1e-6);
    EXPECT_NEAR(out.z, std::cos(kObliquity), 1e-6);
    EXPECT_NEAR(out.x, 0.0, 1e-6);
    const D3DXVECTOR3 y(0, 1, 0);
    D3DXVec3TransformCoord(&out, &y, &r);
    EXPECT_NEAR(out.y, std::cos(kObliquity), 1e-6);
    EXPECT_NEAR(out.z, std::sin(kObliquity), 1e-6);
}

TEST(ConstellationRecords, TwoVerticesALineAndTheCountBounded)
{
    std::vector<ConstellationLine> lines(kMaxConstellationLines);
    lines[0] = {float(kPi / 2), 0.0f, 0.0f, float(kPi / 2)};
    // A host that answers 1200 for a buffer of 1000: only the records it had room for.
    const std::vector<StarVertex> v =
        ConstellationVertices(lines.data(), 1200, kMaxConstellationLines);
    ASSERT_EQ(v.size(), 2u * kMaxConstellationLines);
    EXPECT_NEAR(v[0].z, 1e6, 0.5);  // lng 90, lat 0
    EXPECT_NEAR(v[1].y, 1e6, 0.5);  // lat 90
    EXPECT_EQ(v[1].brightness, 1.0f);
    EXPECT_EQ(ConstellationVertices(lines.data(), 3, kMaxConstellationLines).size(), 6u);
    EXPECT_TRUE(ConstellationVertices(lines.data(), 0, kMaxConstellationLines).empty());
    EXPECT_TRUE(ConstellationVertices(nullptr, 5, kMaxConstellationLines).empty());
}

// ---------------------------------------------------------------------------------------------
// Display switches
// ---------------------------------------------------------------------------------------------

// A draw as text: "L:circles@frame(r,g,b)", "M@frame(...)", "C@frame(...)".
std::string Describe(const std::vector<CelestialLineDraw>& plan)
{
    std::string out;
    for (const CelestialLineDraw& d : plan) {
        if (!out.empty()) out += " ";
        switch (d.lines) {
        case CelestialLines::LatitudeCircles: out += "L" + std::to_string(d.circles); break;
        case CelestialLines::Meridians: out += "M"; break;
        case CelestialLines::Constellations: out += "C"; break;
        }
        out += d.frame == CelestialFrame::Plain ? "@p(" : "@r(";
        char colour[64];
        std::snprintf(colour, sizeof colour, "%.2f,%.2f,%.2f)", d.colour[0], d.colour[1],
                      d.colour[2]);
        out += colour;
    }
    return out;
}

TEST(DisplaySwitches, WhatEachCombinationDraws)
{
    const uint32_t all = 2047, noReference = 2047 & ~32u, reference = 32;
    const auto L = [](uint32_t c) { return "L" + std::to_string(c); };
    const struct {
        uint32_t flags;
        float sky;
        bool lines;
        std::string expected;
    } cases[] = {
        {0, 0, true, ""},
        {PLN_ECLIPTIC | PLN_CONST | PLN_EGRID, 0, true, ""},  // nothing without PLN_ENABLE
        {PLN_ENABLE, 0, true, ""},
        {PLN_ENABLE | PLN_ECLIPTIC, 0, true,
         L(all) + "@p(0.00,0.00,0.40) M@p(0.00,0.00,0.40)"},
        // The 0 degree circle once, in the brighter colour.
        {PLN_ENABLE | PLN_ECLIPTIC | PLN_ECL0, 0, true,
         L(noReference) + "@p(0.00,0.00,0.40) M@p(0.00,0.00,0.40) " + L(reference) +
             "@p(0.00,0.00,0.80)"},
        {PLN_ENABLE | PLN_EGRID | PLN_EQU0, 0.5f, true,
         L(noReference) + "@r(0.17,0.00,0.17) M@r(0.17,0.00,0.17) " + L(reference) +
             "@r(0.35,0.00,0.35)"},
        {PLN_ENABLE | PLN_EQU0, 0, true, L(reference) + "@r(0.70,0.00,0.70)"},
        {PLN_ENABLE | PLN_CONST, 0, true, "C@p(0.40,0.30,0.20)"},
        // The lines stay in the frame of the stars whatever the rotated grid does.
        {PLN_ENABLE | PLN_CONST | PLN_EGRID, 0, true,
         L(all) + "@r(0.35,0.00,0.35) M@r(0.35,0.00,0.35) C@p(0.40,0.30,0.20)"},
        {PLN_ENABLE | PLN_CONST, 0, false, ""},
        {PLN_ENABLE | PLN_CONST, 1.0f, true, "C@p(0.00,0.00,0.00)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Describe(PlanCelestialLines(c.flags, c.sky, c.lines)), c.expected)
            << "flags 0x" << std::hex << c.flags;
    }
}

// ---------------------------------------------------------------------------------------------
// Background
// ---------------------------------------------------------------------------------------------

TEST(Background, OrientationIntensityAndLevel)
{
    const Matrix3d r = BackgroundOrientation();
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            double dot = 0;
            for (int k = 0; k < 3; ++k) dot += r.m[i][k] * r.m[j][k];
            EXPECT_NEAR(dot, i == j ? 1.0 : 0.0, 1e-12);
        }
    }
    // The mesh pole (the galactic pole) is 60.18 degrees from the host's y axis.
    EXPECT_NEAR(r.m[1][1], std::cos(60.18 * kPi / 180), 1e-12);
    // C B A, computed apart from the code under test.
    const double expected[3][3] = {{-0.0551, -0.0967, -0.9938},
                                   {-0.8676, 0.4973, -0.0003},
                                   {0.4942, 0.8622, -0.1113}};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(r.m[i][j], expected[i][j], 1e-4) << i << j;
    }

    EXPECT_FLOAT_EQ(BackgroundIntensity(0.5, 0), 0.5f);
    EXPECT_NEAR(BackgroundIntensity(0.5, 20), 0.5 * std::exp(-1.0), 1e-7);
    EXPECT_EQ(BackgroundIntensity(-1.0, 0), 0.0f);
    EXPECT_EQ(BackgroundIntensity(NAN, 0), 0.0f);

    const int views[][2] = {{501, 8}, {600, 8}, {500, 7}, {137, 7}, {136, 6}, {37, 6},
                            {36, 5}, {13, 5}, {12, 0}, {0, 0}, {-4, 0}};
    for (const auto& v : views) EXPECT_EQ(BackgroundDrawLevel(v[0]), v[1]) << v[0];
}

}  // namespace
