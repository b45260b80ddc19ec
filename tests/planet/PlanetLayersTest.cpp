// A planet's other layers without a device: the cloud layer's sides, view aperture, turned and
// scaled world matrices, shadow strength and pixel program; the horizon haze's setup, opacity
// and colour scale (finite without an atmosphere), its ring on the horizon seen from the
// camera and coloured towards the Sun, and the disc of its second draw; the rings' meshes,
// their choice of mesh and image, and the frame of each half, also seen along the axis; and
// the host's hostile numbers (not finite, negative, huge) through the layers' fuzz entry.
#include "planet/CloudFrame.h"
#include "planet/HazeRing.h"
#include "planet/LayerFuzz.h"
#include "planet/RingMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRadius = 6.371e6;

double Dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// A point (row vector) through a matrix.
Double3 Transform(const float (&p)[3], const D3DXMATRIX& m)
{
    return {p[0] * m._11 + p[1] * m._21 + p[2] * m._31 + m._41,
            p[0] * m._12 + p[1] * m._22 + p[2] * m._32 + m._42,
            p[0] * m._13 + p[1] * m._23 + p[2] * m._33 + m._43};
}

// ---------------------------------------------------------------------------------------------
// Clouds
// ---------------------------------------------------------------------------------------------

TEST(CloudLayer, SidesAndViewApertureByTheCameraDistance)
{
    const double Rc = kRadius + 4000;
    const struct {
        const char* what;
        double d;
        bool below, above;
        double viewap;
    } cases[] = {
        {"above", 1.01 * Rc, false, true, 0},
        {"in the band just under it: both", 0.9999 * Rc, true, true,
         std::acos(kRadius / Rc) + std::acos(kRadius / (0.9999 * Rc))},
        {"under the band", 0.9998 * Rc, true, false,
         std::acos(kRadius / Rc) + std::acos(kRadius / (0.9998 * Rc))},
        {"under the ground", 0.999 * kRadius, true, false, std::acos(kRadius / Rc)},
    };
    for (const auto& c : cases) {
        const CloudFrame f = CloudFrameOf(D3DXMATRIX::Identity(), kRadius, Rc, c.d, 0);
        EXPECT_EQ(f.below, c.below) << c.what;
        EXPECT_EQ(f.above, c.above) << c.what;
        EXPECT_NEAR(f.viewap, c.viewap, 1e-12) << c.what;
    }
    // The band's lower edge itself is still below it only.
    const CloudFrame edge = CloudFrameOf(D3DXMATRIX::Identity(), kRadius, Rc, 0.99985 * Rc, 0);
    EXPECT_TRUE(edge.below);
    EXPECT_FALSE(edge.above);
}

TEST(CloudLayer, TurnedByItsRotationAndScaledToItsRadius)
{
    D3DXMATRIX world = D3DXMATRIX::Identity();
    for (int r = 0; r < 3; ++r) world.m[r][r] = 2.0f;
    world._41 = 100, world._42 = -50, world._43 = 7;
    const double R = 1000, Rc = 1100;
    const CloudFrame f = CloudFrameOf(world, R, Rc, 5000, kPi / 2);
    // A quarter turn: the mesh's +x goes to its -z (m13 = -sin), +z to +x (m31 = sin).
    const float x[3] = {1, 0, 0}, z[3] = {0, 0, 1};
    const Double3 sx = Transform(x, f.shadowWorld), sz = Transform(z, f.shadowWorld);
    EXPECT_NEAR(sx.x, 100, 1e-4);
    EXPECT_NEAR(sx.z, 7 - 2, 1e-4);
    EXPECT_NEAR(sz.x, 100 + 2, 1e-4);
    EXPECT_NEAR(sz.z, 7, 1e-4);
    // The layer: the same direction at Rc / R of the radius, the centre unchanged.
    const Double3 cx = Transform(x, f.cloudWorld);
    EXPECT_NEAR(cx.z, 7 - 2 * 1.1, 1e-4);
    EXPECT_FLOAT_EQ(f.cloudWorld._41, 100.0f);
    EXPECT_FLOAT_EQ(f.cloudWorld._44, 1.0f);
    // No rotation: the planet's matrix as it is.
    const CloudFrame still = CloudFrameOf(world, R, Rc, 5000, 0);
    EXPECT_EQ(std::memcmp(&still.shadowWorld, &world, sizeof(world)), 0);
}

TEST(CloudLayer, ShadowStrengthAndPixelProgram)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        bool on;
        float depth, strength;
    } shadows[] = {
        {true, 0.8f, 0.2f},  {true, 0.0f, 1.0f}, {true, 0.995f, 0.0f},
        {false, 0.5f, 0.0f}, {true, nan, 0.0f},  {true, 1.0f, 0.0f},
    };
    for (const auto& s : shadows) {
        EXPECT_NEAR(CloudShadowStrength(s.on, s.depth), s.strength, 1e-6)
            << s.on << " " << s.depth;
    }
    EXPECT_EQ(CloudPixelProgram(true, 0.01f), 0) << "0.01 is not above 0.01";
    EXPECT_EQ(CloudPixelProgram(true, 0.011f), 1);
    EXPECT_EQ(CloudPixelProgram(false, 1.0f), 0) << "no detail texture";
}

// ---------------------------------------------------------------------------------------------
// Horizon haze
// ---------------------------------------------------------------------------------------------

HazeParams EarthHaze()
{
    HazeParams p;
    p.radius = kRadius;
    p.hasAtmosphere = true;
    p.horizonAltitude = 200000;
    p.colour[0] = 0.55, p.colour[1] = 0.7, p.colour[2] = 1.0;
    p.density = 1;
    p.extent = 0.3;
    return p;
}

TEST(HorizonHaze, SetupFromTheAtmosphereAndTheParameters)
{
    HazeParams p = EarthHaze();
    HazeSetup s = HazeSetupOf(p);
    EXPECT_FLOAT_EQ(s.colour[1], 0.7f);
    EXPECT_FLOAT_EQ(s.colour[3], 1.0f);
    EXPECT_DOUBLE_EQ(s.hralt, double(float(200000 / kRadius)));
    EXPECT_DOUBLE_EQ(s.dens0, 1.0) << "200000 / 64000 clamped to 1";
    EXPECT_FLOAT_EQ(s.hscale, 0.7f);
    EXPECT_EQ(s.shift, 0) << "no clouds: no shift";
    p.density = 0.1;
    p.clouds = true;
    p.shift = 0.002;
    p.cloudAltitude = 4000;
    s = HazeSetupOf(p);
    EXPECT_DOUBLE_EQ(s.dens0, double(float(200000 / 64000.0 * 0.1)));
    EXPECT_EQ(s.shift, 0.002);
    p.hasAtmosphere = false;
    s = HazeSetupOf(p);
    EXPECT_EQ(s.hralt, 0);
    EXPECT_EQ(s.dens0, 1);
    EXPECT_FLOAT_EQ(s.colour[0], 1.0f);
}

TEST(HorizonHaze, OpacityAndColourScaleByAltitude)
{
    const struct {
        double dens0, alt;
        int pass;
        float q;
    } opacities[] = {
        {0.5, 0.001, 0, 1 - 0.1f}, {0.5, 0.001, 1, 0.1f}, {0.5, 0.005, 1, 0.5f},
        {0.5, 0.3, 0, 0.5f},       {1.0, 0.01, 0, 0.0f},  {1.0, 0.0, 1, 0.0f},
    };
    for (const auto& o : opacities) {
        EXPECT_NEAR(HazeOpacity(o.dens0, o.alt, o.pass), o.q, 1e-6)
            << o.dens0 << " " << o.alt << " " << o.pass;
    }
    const double hralt = 200000 / kRadius;
    EXPECT_NEAR(HazeColourScale(hralt, 0.01, 1.01, 0), 1.4 - 0.3 / hralt * 0.01, 1e-6);
    EXPECT_NEAR(HazeColourScale(hralt, 0.01, 1.01, 1),
                (1.4 - 0.3 / hralt * 0.01) * (0.5 / 1.01 + 0.5), 1e-6);
    EXPECT_FLOAT_EQ(HazeColourScale(hralt, 1.0, 2.0, 0), 1.0f) << "at least 1";
    // Without a visible height: 1 at the ground and below it, never NaN or infinite.
    for (double alt : {0.0, -0.001, -1.0, 0.5}) {
        EXPECT_FLOAT_EQ(HazeColourScale(0, alt, 1 + alt, 0), 1.0f) << alt;
        EXPECT_TRUE(std::isfinite(HazeColourScale(0, alt, 1 + alt, 1))) << alt;
    }
}

// The planet's world for a camera at cp (planet radii, planet frame = global), radius 1.
D3DXMATRIX UnitWorldSeenFrom(const Double3& cp)
{
    D3DXMATRIX w = D3DXMATRIX::Identity();
    w._41 = float(-cp.x), w._42 = float(-cp.y), w._43 = float(-cp.z);
    return w;
}

TEST(HorizonHaze, RingOnTheHorizonColouredTowardsTheSun)
{
    const HazeSetup s = HazeSetupOf(EarthHaze());
    const Double3 cp = {0, 0, 3};
    const D3DXMATRIX world = UnitWorldSeenFrom(cp);
    HazeDraw draw;
    ASSERT_TRUE(BuildHaze(s, world, {1.0e5, 0, 0}, 1, draw));  // the Sun along +x
    EXPECT_NEAR(draw.innerRadius, std::sqrt(8.0) / 3, 1e-6);
    EXPECT_NEAR(draw.innerHeight, 1.0 / 3, 1e-6);
    const float k = HazeColourScale(s.hralt, 2, 3, 1);
    int sunward = 0, away = 0;
    for (int i = 0; i < kHazeSegments; ++i) {
        const HazeVertex& in = draw.vertices[2 * i];
        const HazeVertex& out = draw.vertices[2 * i + 1];
        // The horizon circle in the planet's frame: on the unit sphere, and its sight line
        // from the camera touches it.
        const Double3 p = Transform(in.position, draw.frame);
        const Double3 q = {p.x + cp.x, p.y + cp.y, p.z + cp.z};
        EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z, 1.0, 1e-5);
        EXPECT_NEAR((q.x - cp.x) * q.x + (q.y - cp.y) * q.y + (q.z - cp.z) * q.z, 0.0, 1e-5);
        // The outer circle at the top of the visible atmosphere, beyond the horizon.
        const Double3 o = Transform(out.position, draw.frame);
        const Double3 r = {o.x + cp.x, o.y + cp.y, o.z + cp.z};
        EXPECT_GT(r.x * r.x + r.y * r.y + r.z * r.z, 1.0 + s.hralt);
        EXPECT_EQ(in.ring, 1.0f);
        EXPECT_EQ(out.ring, 0.0f);
        EXPECT_FLOAT_EQ(in.colour[3], float(s.dens0));
        EXPECT_EQ(std::memcmp(in.colour, out.colour, sizeof(in.colour)), 0);
        if (q.x > 0.6) {  // facing the Sun: every channel full
            ++sunward;
            EXPECT_NEAR(in.colour[2], std::fmin(1.0f, 1.0f * k), 1e-6);
            EXPECT_NEAR(in.colour[0], std::fmin(1.0f, 0.55f * k), 1e-6);
        } else if (q.x < -0.2) {  // away from it: none
            ++away;
            EXPECT_EQ(in.colour[0] + in.colour[1] + in.colour[2], 0.0f) << i;
        }
    }
    EXPECT_GT(sunward, 20);
    EXPECT_GT(away, 20);

    // The second draw: the outer circle moved in to hscale r1^2 at the horizon's height.
    MakeHazeDisc(s, draw);
    const float v = s.hscale * draw.innerRadius * draw.innerRadius;
    EXPECT_NEAR(std::hypot(draw.vertices[1].position[0], draw.vertices[1].position[2]), v, 1e-6);
    EXPECT_FLOAT_EQ(draw.vertices[33].position[1], draw.innerHeight);
}

TEST(HorizonHaze, PassesSkippedOrClampedNearTheGround)
{
    const HazeSetup s = HazeSetupOf(EarthHaze());
    HazeDraw draw;
    const D3DXMATRIX low = UnitWorldSeenFrom({0, 1.0005, 0});
    EXPECT_FALSE(BuildHaze(s, low, {1, 0, 0}, 1, draw)) << "pass 1 below 1.001 radii";
    ASSERT_TRUE(BuildHaze(s, low, {1, 0, 0}, 0, draw));
    EXPECT_NEAR(draw.innerHeight, 1 / 1.001, 1e-6) << "the circles of 1.001 radii";
    EXPECT_NEAR(draw.vertices[0].colour[3], 1 - 200 * 0.0005, 1e-4);
    EXPECT_FALSE(BuildHaze(s, UnitWorldSeenFrom({0, 0, 3}), {1, 0, 0}, 0, draw))
        << "dens0 1 high up: pass 0 has no opacity";
    D3DXMATRIX singular = D3DXMATRIX::Identity();
    singular._22 = 0;
    EXPECT_FALSE(BuildHaze(s, singular, {1, 0, 0}, 1, draw));

    // Without atmosphere constants, at the ground and under it: finite colours.
    HazeParams bare = EarthHaze();
    bare.hasAtmosphere = false;
    const HazeSetup b = HazeSetupOf(bare);
    for (double d : {1.0, 0.999}) {
        if (!BuildHaze(b, UnitWorldSeenFrom({0, d, 0}), {1, 0, 0}, 0, draw)) continue;
        for (const HazeVertex& v : draw.vertices)
            for (float c : v.colour) EXPECT_TRUE(std::isfinite(c)) << d;
    }

    uint16_t indices[kHazeIndexCount];
    HazeIndices(indices);
    EXPECT_EQ(indices[0], 1);
    EXPECT_EQ(indices[1], 0);
    EXPECT_EQ(indices[2], 3);
    EXPECT_EQ(indices[255], 254);
    EXPECT_EQ(indices[256], 1);
    EXPECT_EQ(indices[257], 0);
}

// ---------------------------------------------------------------------------------------------
// Rings
// ---------------------------------------------------------------------------------------------

TEST(PlanetaryRing, HalfRingMeshesOfEachResolution)
{
    const struct {
        int resolution, sectors;
        size_t pairs, indices;
    } meshes[] = {{0, 8, 5, 24}, {1, 12, 7, 36}, {2, 16, 9, 48}};
    for (const auto& m : meshes) {
        ASSERT_EQ(RingSectors(m.resolution), m.sectors);
        const RingMeshData mesh = BuildRingMesh(m.sectors, 1.2, 2.3);
        EXPECT_EQ(mesh.vertices.size(), 2 * m.pairs) << m.sectors;
        ASSERT_EQ(mesh.indices.size(), m.indices) << m.sectors;
        const double ro = 2.3 / std::cos(kPi / m.sectors);
        const float ua = float((1 - 2.3 / ro) / 2), ub = float((1 - 1.2 / ro) / 2);
        for (size_t i = 0; i < m.pairs; ++i) {
            const RingVertex& o = mesh.vertices[2 * i];
            const RingVertex& n = mesh.vertices[2 * i + 1];
            EXPECT_NEAR(std::hypot(o.position[0], o.position[2]), ro, 1e-5);
            EXPECT_NEAR(std::hypot(n.position[0], n.position[2]), 1.2, 1e-5);
            EXPECT_GE(o.position[2], -1e-6f) << "the half with z >= 0";
            EXPECT_EQ(o.position[1], 0.0f);
            const bool even = i % 2 == 0;
            EXPECT_NEAR(o.uv[0], even ? ua : 1 - ua, 1e-6);
            EXPECT_FLOAT_EQ(o.uv[1], 0.0f);
            EXPECT_NEAR(n.uv[0], even ? ub : 1 - ub, 1e-6);
            EXPECT_FLOAT_EQ(n.uv[1], 1.0f);
        }
        EXPECT_NEAR(mesh.vertices[2 * (m.pairs - 1)].position[0], -ro, 1e-5) << "ends at pi";
        const uint16_t first[6] = {0, 1, 2, 3, 2, 1};
        for (int i = 0; i < 6; ++i) EXPECT_EQ(mesh.indices[size_t(i)], first[i]);
        for (uint16_t index : mesh.indices) EXPECT_LT(index, mesh.vertices.size());
    }
    EXPECT_TRUE(BuildRingMesh(7, 1.2, 2.3).vertices.empty()) << "odd sector counts";
}

TEST(PlanetaryRing, MeshAndImageByResolution)
{
    const struct {
        int level, resolution;
    } levels[] = {{1, 0}, {3, 0}, {4, 1}, {5, 2}, {14, 2}};
    for (const auto& l : levels) EXPECT_EQ(RingResolutionOf(l.level), l.resolution) << l.level;
    const struct {
        int resolution, count, image;
    } images[] = {{0, 3, 0}, {1, 3, 1}, {2, 3, 2}, {2, 1, 0}, {1, 2, 1}, {2, 0, -1}};
    for (const auto& i : images) {
        EXPECT_EQ(RingImageIndex(i.resolution, i.count), i.image)
            << i.resolution << " of " << i.count;
    }
}

TEST(PlanetaryRing, HalvesTurnedTowardsAndAwayFromTheCameraAlsoAlongTheAxis)
{
    D3DXMATRIX world = D3DXMATRIX::Identity();
    for (int r = 0; r < 3; ++r) world.m[r][r] = 5.0f;
    world._41 = 10;  // the planet 10 along +x from the camera, its axis up
    const D3DXMATRIX nearHalf = RingWorld(world, {0, 1, 0}, {10, 0, 0}, 1);
    const D3DXMATRIX farHalf = RingWorld(world, {0, 1, 0}, {10, 0, 0}, 0);
    const float z[3] = {0, 0, 1};
    EXPECT_NEAR(Transform(z, nearHalf).x, 10 - 5, 1e-5) << "towards the camera";
    EXPECT_NEAR(Transform(z, farHalf).x, 10 + 5, 1e-5) << "away from it";
    EXPECT_FLOAT_EQ(nearHalf._22, 5.0f) << "the axis row";
    EXPECT_FLOAT_EQ(nearHalf._41, 10.0f) << "the translation stays";
    float normal[4];
    RingPlaneNormal(nearHalf, normal);
    EXPECT_NEAR(normal[1], 1.0f, 1e-6);
    EXPECT_EQ(normal[3], 0.0f);

    // Along the axis: a frame all the same, orthogonal and of the planet's radius.
    for (int pass : {0, 1}) {
        const D3DXMATRIX m = RingWorld(world, {0, 1, 0}, {0, -30, 0}, pass);
        const float* rows[3] = {&m._11, &m._21, &m._31};
        for (int i = 0; i < 3; ++i) {
            for (float v : {rows[i][0], rows[i][1], rows[i][2]}) EXPECT_TRUE(std::isfinite(v));
            EXPECT_NEAR(Dot3(rows[i], rows[i]), 25.0, 1e-4) << i;
            EXPECT_NEAR(Dot3(rows[i], rows[(i + 1) % 3]), 0.0, 1e-4) << i;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Hostile numbers
// ---------------------------------------------------------------------------------------------

TEST(PlanetLayers, HostileNumbersGiveFiniteLayersOrNone)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Ring radii, cloud altitudes, haze numbers as the host might give them.
    const struct {
        double inner, outer;
        bool mesh;
    } rings[] = {{1.2, 2.3, true}, {2.3, 1.2, false}, {nan, 2.3, false}, {1.2, inf, false},
                 {-1, 2, false},   {0, 1e-9, false},  {1, 1e7, false},   {0, 0.5, true}};
    for (const auto& r : rings) {
        EXPECT_EQ(!BuildRingMesh(8, r.inner, r.outer).indices.empty(), r.mesh)
            << r.inner << " " << r.outer;
    }
    for (double Rc : {nan, inf, -kRadius, 0.0, 1e3 * kRadius}) {
        const CloudFrame f = CloudFrameOf(D3DXMATRIX::Identity(), kRadius, Rc, 2 * kRadius, nan);
        EXPECT_FALSE(f.below || f.above) << Rc;
    }
    HazeParams p = EarthHaze();
    p.colour[1] = nan, p.density = inf, p.extent = nan, p.horizonAltitude = -5;
    p.clouds = true, p.shift = inf;
    const HazeSetup s = HazeSetupOf(p);
    EXPECT_FLOAT_EQ(s.colour[1], 1.0f);
    EXPECT_EQ(s.dens0, 0.0) << "a negative height: no haze";
    EXPECT_FLOAT_EQ(s.hscale, 1.0f);
    EXPECT_EQ(s.shift, 0.0);

    // The fuzz entry over the special values in every slot, then a sweep of pseudo-random
    // bytes: it traps on a broken promise, so getting through is the check.
    const double specials[] = {0, -0.0, 1, -1, 1e-300, 1e300, inf, -inf, nan, 0.5, 6.371e6};
    for (size_t slot = 0; slot < 24; ++slot) {
        for (double v : specials) {
            double numbers[24];
            for (size_t i = 0; i < 24; ++i) numbers[i] = specials[(i * 7 + slot) % 11];
            numbers[slot] = v;
            EXPECT_EQ(FuzzLayerNumbers(reinterpret_cast<const uint8_t*>(numbers),
                                       sizeof(numbers)),
                      0);
        }
    }
    uint64_t state = 0x9E3779B97F4A7C15ull;
    uint8_t bytes[192];
    for (int run = 0; run < 3000; ++run) {
        for (uint8_t& b : bytes) {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            b = uint8_t(state >> 56);
        }
        EXPECT_EQ(FuzzLayerNumbers(bytes, size_t(run % 193)), 0);
    }
}

}  // namespace
