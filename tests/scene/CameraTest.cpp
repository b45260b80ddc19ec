// Camera computations: near plane, sky colour, sphere visibility, and the draw list order.
#include "scene/CameraMath.h"
#include "scene/DebugText.h"
#include "scene/DrawList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

constexpr double kAU = 1.496e11;
constexpr double kEarthRadius = 6.371e6;

// A body on the x axis at 1 AU, its sun at the origin.
const Double3 kPlanet = {kAU, 0, 0};

Double3 Above(double altitude, double dx, double dy, double dz)
{
    const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
    const double r = kEarthRadius + altitude;
    return {kPlanet.x + r * dx / length, kPlanet.y + r * dy / length, kPlanet.z + r * dz / length};
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Near plane
// ---------------------------------------------------------------------------------------------

TEST(NearPlane, FollowsTheClearanceToTheFocusVessel)
{
    // clearance = camera distance - bounding radius - 2 m
    struct Case {
        float clearance;
        float nearPlane;
    };
    const Case cases[] = {
        {1.5f - 2.0f, 1.0f},  // 1.5 m beyond the radius
        {0.0f, 1.0f},         // a clearance of 0 must not give a near plane of 0
        {-100.0f, 1.0f},
        {150.0f, 15.0f},      // 152 m beyond the radius
        {300.0f, 30.0f},
        {300.5f, 30.0f},
        {2000.0f, 30.0f},     // 2002 m beyond the radius
        {0.5f, 0.05f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(NearPlaneForClearance(c.clearance), c.nearPlane) << c.clearance;
    }
    EXPECT_FLOAT_EQ(NearPlaneForClearance(std::nanf("")), 1.0f);
}

TEST(NearPlane, ProjectionMapsTheNearPlaneToZeroDepth)
{
    const D3DXMATRIX p = ProjectionFor(0.5, 16.0f / 9.0f, 15.0f, kFarPlane);
    D3DXVECTOR4 nearPoint(0, 0, 15.0f, 1), out;
    D3DXVec4Transform(&out, &nearPoint, &p);
    EXPECT_NEAR(out.z / out.w, 0.0f, 1e-6f);
    EXPECT_NEAR(p.m[1][1], 1.0f / std::tan(0.5f), 1e-5f);
    EXPECT_NEAR(p.m[0][0], p.m[1][1] / (16.0f / 9.0f), 1e-5f);
}

// ---------------------------------------------------------------------------------------------
// Sky colour
// ---------------------------------------------------------------------------------------------

TEST(SkyColour, PackingOfAColour)
{
    const SkyState sky = SkyFromColour(D3DXVECTOR3(1.0f, 0.5f, 0.25f));
    EXPECT_EQ(sky.packed, 0xFF000000u + 255u * 65536u + 127u * 256u + 63u);
    EXPECT_EQ(sky.glow, 222);
    EXPECT_NEAR(sky.brightness, 7.0 / 12.0, 1e-7);
}

TEST(SkyColour, DayNightAndVacuum)
{
    struct Case {
        const char* name;
        Double3 camera;
        double density;   // at the camera (kg/m^3); sea level is 1.225
        double expected;  // scale of the atmosphere colour (<= 0: black)
    };
    const double rho0 = 1.225;
    const Case cases[] = {
        // Directly below the star: e = 0.4581 + 1.0839 is capped at 1.
        {"day, sea level", Above(0, -1, 0, 0), rho0, 1.0},
        {"day, quarter density", Above(10e3, -1, 0, 0), rho0 / 4, 0.5},
        // On the terminator r . u = 0: e = 0.4581.
        {"terminator", Above(0, 0, 1, 0), rho0, 0.4581},
        // Night side, r . u / d = 1: e = 0.4581 - 1.0839 < 0.
        {"night", Above(0, 1, 0, 0), rho0, 0.4581 - 1.0839},
        {"vacuum", Above(0, -1, 0, 0), 0.0, 0.0},
    };
    for (const Case& c : cases) {
        const double scale = SkyColourScale(kPlanet, c.camera, c.density, rho0);
        EXPECT_NEAR(scale, c.expected, 1e-9) << c.name;
    }

    const Double3 blue = {0.3, 0.45, 0.9};
    const SkyState day = SkyFromAtmosphere(blue, 0.5);
    EXPECT_FLOAT_EQ(day.colour.x, 0.15f);
    EXPECT_FLOAT_EQ(day.colour.z, 0.45f);
    const SkyState bright = SkyFromAtmosphere(blue, 2.0);  // each component at most 1
    EXPECT_FLOAT_EQ(bright.colour.z, 1.0f);
    EXPECT_FLOAT_EQ(bright.colour.x, 0.6f);
    const SkyState night = SkyFromAtmosphere(blue, 0.4581 - 1.0839);
    EXPECT_EQ(night.packed, 0xFF000000u);
    EXPECT_EQ(night.glow, 0);
    EXPECT_EQ(night.brightness, 0.0);
}

TEST(SkyColour, DegenerateGeometryGivesNoNaN)
{
    // A camera at the body's centre, and a body at the star's position.
    const double atCentre = SkyColourScale(kPlanet, kPlanet, 1.0, 1.225);
    const double atStar = SkyColourScale({0, 0, 0}, {1e6, 0, 0}, 1.0, 1.225);
    const double noSeaLevel = SkyColourScale(kPlanet, Above(0, -1, 0, 0), 1.0, 0.0);
    for (double v : {atCentre, atStar, noSeaLevel}) EXPECT_TRUE(std::isfinite(v));
    EXPECT_EQ(noSeaLevel, 0.0);
}

// ---------------------------------------------------------------------------------------------
// Sphere test
// ---------------------------------------------------------------------------------------------

TEST(SphereInView, SpheresAroundTheFrustum)
{
    // The camera looks along +z with y up and x right; half the vertical field of view is
    // 30 degrees, aspect 2.
    const double aperture = 30.0 * 3.14159265358979 / 180.0;
    const FrustumParams f = MakeFrustum(aperture, 2.0f, D3DXMATRIX::Identity());
    const float t = std::tan(static_cast<float>(aperture));
    struct Case {
        const char* name;
        D3DXVECTOR3 centre;
        float radius;
        bool visible;
    };
    const Case cases[] = {
        {"ahead", {0, 0, 100}, 1, true},
        {"behind", {0, 0, -100}, 1, false},
        {"behind, reaching past the camera", {0, 0, -5}, 10, true},
        {"just inside the top edge", {0, 100 * t - 0.5f, 100}, 0.1f, true},
        {"above the top edge", {0, 100 * t + 5, 100}, 1, false},
        {"above, touching by its radius", {0, 100 * t + 1, 100}, 2, true},
        {"inside the wider side edge", {100 * t * 2 - 1, 0, 100}, 0.1f, true},
        {"past the side edge", {100 * t * 2 + 5, 0, 100}, 1, false},
        {"below the bottom edge", {0, -100 * t - 5, 100}, 1, false},
    };
    for (const Case& c : cases) EXPECT_EQ(SphereInView(f, c.centre, c.radius), c.visible) << c.name;
}

TEST(SphereInView, AxesAreTheViewColumns)
{
    // A view turned 90 degrees about y: the camera's forward axis is global +x.
    D3DXMATRIX view = D3DXMATRIX::Identity();
    view.m[0][0] = 0; view.m[0][2] = 1;
    view.m[2][0] = -1; view.m[2][2] = 0;
    const FrustumParams f = MakeFrustum(0.5, 1.0f, view);
    EXPECT_FLOAT_EQ(f.forward.x, 1.0f);
    EXPECT_FLOAT_EQ(f.right.z, -1.0f);
    EXPECT_TRUE(SphereInView(f, {100, 0, 0}, 1));
    EXPECT_FALSE(SphereInView(f, {0, 0, 100}, 1));
}

// ---------------------------------------------------------------------------------------------
// Draw list and debug text
// ---------------------------------------------------------------------------------------------

TEST(DrawList, FarthestFirstAndAtMostTheNearest512)
{
    EXPECT_FALSE(IsDrawListed(0.0099f, false));
    EXPECT_TRUE(IsDrawListed(0.01f, false));
    EXPECT_TRUE(IsDrawListed(0.0f, true));

    std::vector<DrawListEntry> two = {{0, 1.0 * kAU}, {1, 2.0 * kAU}};
    SortDrawList(two);
    EXPECT_EQ(two[0].body, 1u);  // the one at 2 AU is rendered first

    std::vector<DrawListEntry> many;
    for (std::size_t i = 0; i < 600; ++i) many.push_back({i, static_cast<double>((i * 7919) % 600)});
    SortDrawList(many);
    ASSERT_EQ(many.size(), kDrawListCapacity);
    EXPECT_EQ(many.front().distance, 511.0);
    EXPECT_EQ(many.back().distance, 0.0);
    for (std::size_t i = 1; i < many.size(); ++i) EXPECT_GE(many[i - 1].distance, many[i].distance);
}

TEST(DebugText, LongHostTextIsCut)
{
    char buffer[kDebugTextSize];
    const std::string text(1000, 'x');
    EXPECT_EQ(CopyDebugText(text.c_str(), buffer), 255u);
    EXPECT_EQ(std::string(buffer), std::string(255, 'x'));
    EXPECT_EQ(CopyDebugText(nullptr, buffer), 0u);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(CopyDebugText("dV 12.5", buffer), 7u);
}
