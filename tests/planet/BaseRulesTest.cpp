// A surface base's numbers without a device: the lighting block from the Sun's height and the
// atmosphere (the values of a base at noon, on the horizon and at night, with and without an
// atmosphere), the night switch around its 1 degree threshold, and the shadow projection: its
// 4 degree cut-off and where the top of a pole lands on the ground.
#include "planet/BaseRules.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180;
constexpr double kRadius = 6.371e6;
constexpr double kAu = 1.496e11;

// ---------------------------------------------------------------------------------------------
// Lighting
// ---------------------------------------------------------------------------------------------

// A base on top of a planet at the origin (vertical +y), the Sun's centre at the sine u of its
// height and with the apparent radius o (rad).
BaseLightInputs SunAt(double u, double o, float ambient, double rho0)
{
    BaseLightInputs in;
    in.planet = {0, 0, 0};
    in.base = {0, kRadius, 0};
    const double c = std::sqrt(1 - u * u);
    in.star = {in.base.x + kAu * c, in.base.y + kAu * u, 0};
    in.starRadius = o * kAu;
    in.ambient = ambient;
    in.atmosphere = rho0 > 0;
    in.rho0 = rho0;
    in.planetSunDirection[0] = -0.6f;
    in.planetSunDirection[1] = 0.0f;
    in.planetSunDirection[2] = 0.8f;
    return in;
}

TEST(BaseLighting, FromTheSunsHeightAndTheAtmosphere)
{
    struct Case {
        const char* what;
        double u, o, rho0;
        float ambient;
        float G, r, g, b;
        float tolerance;
    } cases[] = {
        {"airless, Sun high", 0.9, 0.00465, 0, 0.125f, 0.125f, 0.9375f, 0.9375f, 0.9375f, 1e-6f},
        {"airless, centre on the horizon: half the disc", 0, 0.00465, 0, 0.125f, 0.125f,
         0.46875f, 0.46875f, 0.46875f, 1e-6f},
        {"airless, Sun set", -0.01, 0.00465, 0, 0.125f, 0.125f, 0, 0, 0, 1e-6f},
        {"air, centre on the horizon: reddened and half", 0, 0.00465, 1.225, 0.125f, 0.1764f,
         0.3101f, 0.2189f, 0.0913f, 1e-4f},
        {"air, Sun well up", 0.5, 0.00465, 1.225, 0.125f, 0.2699f, 0.865f, 0.865f, 0.865f,
         1e-4f},
        {"air, deep night: the client's ambient", -0.5, 0.00465, 1.225, 0.125f, 0.125f, 0, 0, 0,
         1e-6f},
        {"air, dusk: the sky's light above the client's", -0.1, 0.00465, 1.225, 0.0f, 0.0828f,
         0, 0, 0, 1e-4f},
        {"airless Sun of no size: all above the horizon", 0.001, 0, 0, 0.125f, 0.125f, 0.9375f,
         0.9375f, 0.9375f, 1e-6f},
        {"airless Sun of no size: nothing below", -0.001, 0, 0, 0.125f, 0.125f, 0, 0, 0, 1e-6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const BaseLighting block = BaseLightingOf(SunAt(c.u, c.o, c.ambient, c.rho0));
        // Row 0: the planet's sun direction with 1 as its fourth component.
        EXPECT_FLOAT_EQ(block.sunDirection[0], -0.6f);
        EXPECT_FLOAT_EQ(block.sunDirection[1], 0.0f);
        EXPECT_FLOAT_EQ(block.sunDirection[2], 0.8f);
        EXPECT_FLOAT_EQ(block.sunDirection[3], 1.0f);
        const float colour[3] = {c.r, c.g, c.b};
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(block.ambient[i], c.G, c.tolerance) << "channel " << i;
            EXPECT_NEAR(block.sunColour[i], colour[i], c.tolerance) << "channel " << i;
            EXPECT_FLOAT_EQ(block.specularColour[i], block.sunColour[i]);
        }
        EXPECT_FLOAT_EQ(block.ambient[3], 1.0f);
        EXPECT_FLOAT_EQ(block.sunColour[3], 1.0f);
        EXPECT_FLOAT_EQ(block.specularColour[3], 1.0f);
    }
}

TEST(BaseLighting, DimmerAtDuskThanAtNoon)
{
    const BaseLighting noon = BaseLightingOf(SunAt(0.9, 0.00465, 0.125f, 1.225));
    const BaseLighting dusk = BaseLightingOf(SunAt(0.05, 0.00465, 0.125f, 1.225));
    for (int i = 0; i < 3; ++i) EXPECT_LT(dusk.sunColour[i], noon.sunColour[i] * 0.8f);
    // Reddened: blue loses more than red.
    EXPECT_LT(dusk.sunColour[2] / noon.sunColour[2], dusk.sunColour[0] / noon.sunColour[0]);
}

TEST(BaseLighting, ABaseWithoutAVerticalAndASunOnTopOfItStayFinite)
{
    BaseLightInputs in = SunAt(0.5, 0.00465, 0.125f, 1.225);
    in.base = in.planet;  // no vertical: the way back to the Sun stands in for it
    const BaseLighting a = BaseLightingOf(in);
    in = SunAt(0.5, 0.00465, 0.125f, 0);
    in.star = in.base;  // no distance to the Sun
    const BaseLighting b = BaseLightingOf(in);
    for (const BaseLighting* block : {&a, &b}) {
        for (int i = 0; i < 4; ++i) {
            EXPECT_TRUE(std::isfinite(block->ambient[i]));
            EXPECT_TRUE(std::isfinite(block->sunColour[i]));
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Night
// ---------------------------------------------------------------------------------------------

TEST(BaseNight, BelowOneDegreeOverTheBasesOwnPlane)
{
    struct Case {
        double heightDegrees;
        bool night;
    } cases[] = {
        {0.5, true},  {1.5, false}, {1.0, true},  // sin 1 degree is just below pi / 180
        {1.01, false}, {-10, true}, {90, false}, {-90, true},
    };
    // The Sun at the origin, the base 1 AU along +x: the sunlight travels along +x there.
    const Double3 base = {kAu, 0, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heightDegrees);
        const double h = c.heightDegrees * kDegree;
        const Double3 up = {-std::sin(h), std::cos(h), 0};
        EXPECT_NEAR(BaseSunSine(base, up), std::sin(h), 1e-12);
        EXPECT_EQ(BaseIsNight(base, up), c.night);
    }
    EXPECT_FALSE(BaseIsNight({0, 0, 0}, {0, 1, 0}));  // at the star: no height to speak of
}

// ---------------------------------------------------------------------------------------------
// Shadows
// ---------------------------------------------------------------------------------------------

// A planet 1 AU along +x from the Sun and a base on it with the Sun `e` over its horizon: its
// up axis leans towards the Sun, its x axis points away from it along the ground.
struct ShadowScene {
    Double3 planet = {kAu, 0, 0};
    Double3 base;
    BaseAxes axes;
};

ShadowScene SceneWithSunAt(double e)
{
    ShadowScene s;
    const Double3 up = {-std::sin(e), std::cos(e), 0};
    s.base = {s.planet.x + kRadius * up.x, s.planet.y + kRadius * up.y, 0};
    s.axes = {{std::cos(e), std::sin(e), 0}, up, {0, 0, 1}};
    return s;
}

D3DXVECTOR3 Project(const D3DXMATRIX& m, double x, double y, double z)
{
    const double p[4] = {x, y, z, 1};
    double out[4] = {0, 0, 0, 0};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) out[c] += p[r] * m.m[r][c];
    return D3DXVECTOR3(float(out[0] / out[3]), float(out[1] / out[3]), float(out[2] / out[3]));
}

TEST(BaseShadows, OnlyFromASunAboutFourDegreesUp)
{
    struct Case {
        double sine;
        bool shadows;
    } cases[] = {{0.069, false}, {0.071, true}, {0.5, true}, {-0.3, false}, {0.0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sine);
        const ShadowScene s = SceneWithSunAt(std::asin(c.sine));
        D3DXMATRIX m;
        EXPECT_EQ(BaseShadowProjection(s.base, s.planet, kRadius, s.axes, m), c.shadows);
    }
    const ShadowScene s = SceneWithSunAt(30 * kDegree);
    D3DXMATRIX m;
    EXPECT_FALSE(BaseShadowProjection(s.planet, s.planet, kRadius, s.axes, m));
    EXPECT_FALSE(BaseShadowProjection(s.base, s.planet, 0, s.axes, m));
}

TEST(BaseShadows, APolesTopLandsAwayFromTheSunAndTheGroundStays)
{
    for (double degrees : {20.0, 45.0, 70.0}) {
        SCOPED_TRACE(degrees);
        const double e = degrees * kDegree;
        const ShadowScene s = SceneWithSunAt(e);
        D3DXMATRIX m;
        ASSERT_TRUE(BaseShadowProjection(s.base, s.planet, kRadius, s.axes, m));
        const double pole = 10;
        const D3DXVECTOR3 top = Project(m, 0, pole, 0);
        EXPECT_NEAR(top.x, pole / std::tan(e), 0.01);
        EXPECT_NEAR(top.y, 0, 0.01);
        EXPECT_NEAR(top.z, 0, 0.01);
        const D3DXVECTOR3 corner = Project(m, 3, pole, -4);  // every height moves the same way
        EXPECT_NEAR(corner.x, 3 + pole / std::tan(e), 0.01);
        EXPECT_NEAR(corner.z, -4, 0.01);
        const D3DXVECTOR3 ground = Project(m, 5, 0, 7);
        EXPECT_NEAR(ground.x, 5, 1e-3);
        EXPECT_NEAR(ground.y, 0, 1e-3);
        EXPECT_NEAR(ground.z, 7, 1e-3);
    }
}

}  // namespace
