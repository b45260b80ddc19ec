// The visuals' computations without a device: apparent size and activity, the dot of a far
// body and its brightness, the Sun's size factor and billboard placement.
#include "celestial/SunMath.h"
#include "scene/VisualMath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

double Length3(double x, double y, double z) { return std::sqrt(x * x + y * y + z * z); }
double RowLength(const D3DXMATRIX& m, int row)
{
    return Length3(m.m[row][0], m.m[row][1], m.m[row][2]);
}
double RowDot(const D3DXMATRIX& m, int a, int b)
{
    return double(m.m[a][0]) * m.m[b][0] + double(m.m[a][1]) * m.m[b][1] +
           double(m.m[a][2]) * m.m[b][2];
}

}  // namespace

TEST(VisualRules, ApparentSizeFollowsDistanceAndAperture)
{
    const double tanHalf = std::atan(0.5);  // tan(aperture) = 0.5
    struct Case {
        const char* name;
        double size, distance, height, aperture, expected;
    };
    const Case cases[] = {
        // size x height x 0.5 / (tan x (distance - size))
        {"far", 1e6, 1e8 + 1e6, 480, tanHalf, 1e6 * 240 / (0.5 * 1e8)},
        {"twice as far, half the size", 1e6, 2e8 + 1e6, 480, tanHalf, 1e6 * 240 / (0.5 * 2e8)},
        {"taller window", 1e6, 1e8 + 1e6, 960, tanHalf, 1e6 * 480 / (0.5 * 1e8)},
        {"inside the body: d' = 1", 1e6, 5e5, 480, tanHalf, 1e6 * 240 / 0.5},
        {"half a metre above the surface: d' = 1", 1e6, 1e6 + 0.5, 480, tanHalf, 1e6 * 240 / 0.5},
        {"no aperture yet (first frame)", 1e6, 1e8, 480, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(ApparentSize(c.size, c.distance, c.height, c.aperture), c.expected,
                    1e-9 * (1 + c.expected))
            << c.name;
    }
}

TEST(VisualRules, ActiveOnlyAboveTwoAndAHalfPixels)
{
    const struct {
        double apparent;
        bool active;
    } cases[] = {{0.0, false}, {2.4999, false}, {2.5, false}, {2.5001, true}, {1e6, true}};
    for (const auto& c : cases) EXPECT_EQ(IsActive(c.apparent), c.active) << c.apparent;
}

TEST(VisualRules, DotsAreOneOrTwoPixelsInTheBodysDirection)
{
    // The window is 480 high, tan(aperture) 0.5: at 10 km one pixel is 1e4 x 0.5 / 240 m.
    const double aperture = std::atan(0.5);
    const double metresPerPixel = 1e4 * 0.5 / 240.0;
    struct Case {
        const char* name;
        double apparent;  // wanted apparent size: sets the body's radius at 1e9 m
        double pixels;    // the dot's half-size on screen
    };
    const Case cases[] = {{"apparent 0.2: k = 1", 0.2, 1.0}, {"apparent 0.4: k = 2", 0.4, 2.0}};
    const Double3 relative = {6e8, 0, 8e8};  // 1e9 m away
    for (const Case& c : cases) {
        // size x 240 / (0.5 (1e9 - size)) = apparent
        const double size = c.apparent * 0.5 * 1e9 / (240.0 + c.apparent * 0.5);
        ASSERT_NEAR(ApparentSize(size, 1e9, 480, aperture), c.apparent, 1e-12) << c.name;
        const DotPlacement dot = PlaceDot(relative, 1e9, size, 480, aperture);
        ASSERT_TRUE(dot.visible) << c.name;
        // k pixels, but for the body's own radius between d and d'
        EXPECT_NEAR(dot.scale / metresPerPixel, c.pixels * (1e9 - size) / 1e9, 1e-9) << c.name;
        EXPECT_NEAR(dot.position.x, 6e3, 1e-6) << c.name;
        EXPECT_NEAR(dot.position.z, 8e3, 1e-6) << c.name;
        EXPECT_NEAR(dot.direction.x, 0.6, 1e-12) << c.name;
        EXPECT_NEAR(dot.direction.z, 0.8, 1e-12) << c.name;
    }
    // Nothing to draw, never a division by zero or a NaN.
    EXPECT_FALSE(PlaceDot({0, 0, 0}, 0, 1e6, 480, aperture).visible) << "at the camera";
    EXPECT_FALSE(PlaceDot(relative, 1e9, 0, 480, aperture).visible) << "a body of no size";
    EXPECT_FALSE(PlaceDot(relative, 1e9, 1e6, 480, 0).visible) << "no aperture";
}

TEST(VisualRules, DotBrightnessIsTheLitShareSeenFromTheCamera)
{
    const Double3 star = {0, 0, 0};
    const Double3 body = {1e11, 0, 0};
    struct Case {
        const char* name;
        Double3 relative;  // body - camera
        double brightness;
    };
    const Case cases[] = {
        {"star behind the camera: the lit side", {1e9, 0, 0}, 1.0},
        {"seen from the side", {0, 0, 1e9}, 1.0},
        {"120 degrees from the lit direction", {-0.5e9, 0.866025403784e9, 0}, std::sqrt(0.5)},
        {"star behind the body: the night side", {-1e9, 0, 0}, 0.0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(DotBrightness(body, star, c.relative), c.brightness, 1e-6) << c.name;
    }
    EXPECT_EQ(DotBrightness(star, star, {1, 0, 0}), 1.0) << "a body at the star";
    const double b = DotBrightness(body, {2e11, 0, 0}, {-1e9, 0, 0});
    EXPECT_NEAR(b, 1.0, 1e-12) << "the star's published position, not the origin, lights it";
}

TEST(VisualRules, SunSizeFactorHasAFloor)
{
    const struct {
        double distance, factor, tolerance;
    } cases[] = {
        {1.5e11, 7.5, 0.0},   // 1 + 1e-6 (1.5e11)^0.6 = 6.08: the floor
        {6e12, 47.4, 0.05},   // 1 + 1e-6 (6e12)^0.6
        {0.0, 7.5, 0.0},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(SunSizeFactor(c.distance), c.factor, c.tolerance) << c.distance;
    }
    EXPECT_NEAR(1 + 1e-6 * std::pow(1.5e11, 0.6), 6.08, 0.01);
}

TEST(VisualRules, SunBillboardFacesTheCameraInsideTheViewVolume)
{
    const double radius = 6.96e8;
    const double farPlane = 1e6;
    struct Case {
        const char* name;
        Double3 relative;
        double drawnAt;   // distance of the square from the camera
        double halfSize;
    };
    const double along = 1e9 / std::sqrt(3.0);
    const Case cases[] = {
        // beyond 0.3 x far: moved to 3e5, scaled alike (3e-4 here)
        {"1e9 away, oblique", {along, along, along}, 3e5, radius * 7.5 * 3e-4},
        {"straight above", {0, 1.5e11, 0}, 3e5, radius * 7.5 * 3e5 / 1.5e11},
        {"straight below", {0, -1.5e11, 0}, 3e5, radius * 7.5 * 3e5 / 1.5e11},
        {"inside the limit: not moved", {0, 0, 2e5}, 2e5, radius * 7.5},
    };
    for (const Case& c : cases) {
        const SunBillboard sun = PlaceSun(c.relative, radius, farPlane);
        ASSERT_TRUE(sun.visible) << c.name;
        const D3DXMATRIX& m = sun.world;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) ASSERT_TRUE(std::isfinite(m.m[i][j])) << c.name;
        EXPECT_NEAR(Length3(m.m[3][0], m.m[3][1], m.m[3][2]), c.drawnAt, c.drawnAt * 1e-6)
            << c.name;
        EXPECT_EQ(m.m[3][3], 1.0f) << c.name;
        EXPECT_NEAR(sun.halfSize, c.halfSize, c.halfSize * 1e-6) << c.name;
        // Three orthogonal rows of the half-size, the first towards the star (the quad faces
        // along local x).
        const double d = Length3(c.relative.x, c.relative.y, c.relative.z);
        for (int row = 0; row < 3; ++row) {
            EXPECT_NEAR(RowLength(m, row), c.halfSize, c.halfSize * 1e-5) << c.name << " " << row;
        }
        EXPECT_NEAR(RowDot(m, 0, 1), 0, c.halfSize * c.halfSize * 1e-5) << c.name;
        EXPECT_NEAR(RowDot(m, 0, 2), 0, c.halfSize * c.halfSize * 1e-5) << c.name;
        EXPECT_NEAR(RowDot(m, 1, 2), 0, c.halfSize * c.halfSize * 1e-5) << c.name;
        EXPECT_NEAR(m.m[0][1] / c.halfSize, c.relative.y / d, 1e-5) << c.name;
    }
    EXPECT_FALSE(PlaceSun({0, 0, 0}, radius, farPlane).visible) << "camera at the Sun's centre";
}
