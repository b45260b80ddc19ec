// Particle streams without a device: the host spec's numbers made safe, the level and
// atmosphere maps, emission (the cap, runaway rates, the slow branch's interval), ageing, the
// ground bounce, the drawn alpha, and the billboards' corners and light factors.
#include "scene/ParticleRules.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

PARTICLESTREAMSPEC Spec()
{
    PARTICLESTREAMSPEC s = DefaultStreamSpec();
    s.srcsize = 2;
    s.srcrate = 50;
    s.v0 = 20;
    s.srcspread = 0.1;
    s.lifetime = 5;
    return s;
}

EmissionInput Input(double time, double opacity = 1)
{
    EmissionInput in;
    in.time = time;
    in.opacity = opacity;
    in.vesselVelocity = {0, 0, 0};
    in.ejection = {0, 0, -20};
    in.source = {100, 0, 0};
    in.wind = {0, 0, 0};
    return in;
}

bool Finite(const Particle& p)
{
    for (double v : {p.position.x, p.position.y, p.position.z, p.velocity.x, p.velocity.y,
                     p.velocity.z, p.size, p.alpha}) {
        if (!std::isfinite(v)) return false;
    }
    return true;
}

double Length(const Double3& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Maps and degenerate specs
// ---------------------------------------------------------------------------------------------

TEST(ParticleMaps, LevelAndAtmosphereMapsByType)
{
    struct Case {
        uint32_t type;
        float minimum, maximum;
        double x, expected;
    };
    const Case levels[] = {
        {0, 0.3f, 1, 0.9, 0.3f},  // flat: the minimum
        {1, 0, 1, 0.25, 0.25},
        {2, 0, 1, 0.25, 0.5},
        {3, 0.2f, 0.6f, 0.4, 0.5},
        {3, 0.2f, 0.6f, 0.1, 0},   // below 0
        {3, 0.2f, 0.6f, 0.9, 1},   // above 1
        {4, 0.2f, 0.6f, 0.2, 0},   // at the minimum
        {4, 0.2f, 0.6f, 0.6, 1},   // at the maximum
        {4, 0.0f, 1.0f, 0.25, 0.5},
        {3, 0.5f, 0.5f, 0.4, 0},   // an empty range is a step at the minimum
        {3, 0.5f, 0.5f, 0.5, 1},
        {4, 0.5f, 0.5f, 0.7, 1},
        {9, 0, 1, 0.5, 0},         // an unknown type
    };
    for (const Case& c : levels) {
        LevelMap map{c.type, c.minimum, c.maximum};
        EXPECT_NEAR(map(c.x), c.expected, 1e-6) << "level type " << c.type << " at " << c.x;
    }

    struct AtmCase {
        uint32_t type;
        double minimum, maximum, x, expected;
    };
    const AtmCase atmospheres[] = {
        {1, 0.0, 1.2, 0.6, 0.5},
        {1, 0.0, 1.2, 2.0, 1},
        {2, 1e-4, 1e-2, 1e-3, 0.5},  // ln(10) / ln(100)
        {2, 1e-4, 1e-2, 1e-6, 0},
        {1, 0.5, 0.5, 0.4, 0},       // empty range: a step
        {1, 0.5, 0.5, 0.5, 1},
        {2, 0.0, 1.0, 0.5, 1},       // log with minimum 0: a step at 0
        {2, -1.0, 1.0, 0.5, 1},      // log with minimum < 0: max / min < 0
        {2, 1.0, 1.0, 2.0, 1},       // log of an empty range
    };
    for (const AtmCase& c : atmospheres) {
        PARTICLESTREAMSPEC s = Spec();
        s.atmsmap = static_cast<PARTICLESTREAMSPEC::ATMSMAP>(c.type);
        s.amin = c.minimum;
        s.amax = c.maximum;
        const StreamParams p = MakeStreamParams(&s);
        const double a = p.atmosphere(c.x);
        EXPECT_TRUE(std::isfinite(a));
        EXPECT_NEAR(a, c.expected, 1e-5) << "atmosphere type " << c.type << " [" << c.minimum
                                         << ", " << c.maximum << "] at " << c.x;
    }
}

TEST(ParticleSpecs, DegenerateSpecsGiveFiniteParticles)
{
    struct Case {
        const char* what;
        double lifetime, slowdown, amin, amax;
        uint32_t levelmap, atmsmap;
        double lmin, lmax;
    };
    const Case cases[] = {
        {"lifetime 0", 0, 1, 1, 1, 1, 0, 0, 1},
        {"negative lifetime", -3, 1, 1, 1, 1, 0, 0, 1},
        {"infinite lifetime", kInf, 1, 1, 1, 1, 0, 0, 1},
        {"empty atmosphere range", 5, 1, 0.5, 0.5, 1, 1, 0, 1},
        {"log map of minimum 0", 5, 1, 0, 1, 1, 2, 0, 1},
        {"empty level range", 5, 1, 1, 1, 3, 0, 0.5, 0.5},
        {"empty sqrt level range", 5, 1, 1, 1, 4, 0, 0.5, 0.5},
        {"reentry slowdown 0", 5, 0, 1, 1, 1, 0, 0, 1},
        {"NaN numbers", kNaN, kNaN, kNaN, kNaN, 3, 2, kNaN, kNaN},
    };
    for (const Case& c : cases) {
        PARTICLESTREAMSPEC s = Spec();
        s.lifetime = c.lifetime;
        s.atmslowdown = c.slowdown;
        s.amin = c.amin;
        s.amax = c.amax;
        s.levelmap = static_cast<PARTICLESTREAMSPEC::LEVELMAP>(c.levelmap);
        s.atmsmap = static_cast<PARTICLESTREAMSPEC::ATMSMAP>(c.atmsmap);
        s.lmin = c.lmin;
        s.lmax = c.lmax;
        const StreamParams p = MakeStreamParams(&s);
        EXPECT_TRUE(std::isfinite(p.killRate) && std::isfinite(p.fadeRate)) << c.what;
        for (bool reentry : {false, true}) {
            ParticleList list;
            ParticleRandom random;
            EmissionClock clock{0, 0.1};
            EmissionInput in = Input(2.0, p.atmosphere(0.7) * p.level(0.6));
            in.reentry = reentry;
            in.wind = {5, 0, 0};
            EmitParticles(p, in, clock, random, list);
            MoveReentryParticles(p, {0, 0, 0}, {1, 0, 0}, 0.02, list);
            const double alpha = list.Empty() ? 0.1 : DrawnAlpha(p, list.Newest(), 2.5);
            EXPECT_TRUE(std::isfinite(alpha)) << c.what;
            for (const Particle& particle : list.Items()) {
                ASSERT_TRUE(Finite(particle)) << c.what << (reentry ? " (reentry)" : "");
            }
        }
    }
}

TEST(ParticleSpecs, LifetimeZeroDiesAtTheNextUpdateWithoutFading)
{
    PARTICLESTREAMSPEC s = Spec();
    s.lifetime = 0;
    const StreamParams p = MakeStreamParams(&s);
    EXPECT_EQ(p.fadeRate, 0);
    ParticleList list;
    ParticleRandom random;
    EmissionClock clock{0, 0.1};
    EmitParticles(p, Input(1.0), clock, random, list);
    ASSERT_GT(list.Count(), 0u);
    EXPECT_EQ(DrawnAlpha(p, list.Oldest(), 100.0), list.Oldest().alpha);
    AgeParticles(p, 0.02, random, list);
    EXPECT_EQ(list.Count(), 0u);
}

// ---------------------------------------------------------------------------------------------
// Emission
// ---------------------------------------------------------------------------------------------

TEST(ParticleEmission, RunawayRatesReturnPromptly)
{
    struct Case {
        double rate, v0, step;
        unsigned most;
    };
    const Case cases[] = {
        {-1, 20, 1.0, 0},        // a negative rate emits nothing, and ends
        {0, 5, 1.0, 0},
        {1e9, 5, 0.02, 2 * kMaxParticles},
        {1e9, 20, 0.02, 2 * kMaxParticles},
        {1e3, 20, 1e5, 2 * kMaxParticles},  // a huge step at high time acceleration
        {kNaN, 20, 1.0, 2 * kMaxParticles},  // not a number: the default rate
    };
    for (const Case& c : cases) {
        PARTICLESTREAMSPEC s = Spec();
        s.srcrate = c.rate;
        s.v0 = c.v0;
        const StreamParams p = MakeStreamParams(&s);
        ParticleList list;
        ParticleRandom random;
        EmissionClock clock{0, 0.1};
        const auto start = std::chrono::steady_clock::now();
        const unsigned n = EmitParticles(p, Input(c.step), clock, random, list);
        const double ms = std::chrono::duration<double, std::milli>(
                              std::chrono::steady_clock::now() - start).count();
        EXPECT_LT(ms, 500) << "rate " << c.rate;
        EXPECT_LE(n, c.most) << "rate " << c.rate;
        EXPECT_LE(list.Count(), kMaxParticles);
        EXPECT_LE(clock.last, c.step);
        if (c.most == 0) {
            EXPECT_EQ(clock.last, c.step);
        }
        if (c.most > 0) {
            EXPECT_GT(n, 0u) << "rate " << c.rate;
        }
    }
}

TEST(ParticleEmission, TheCapDropsTheOldest)
{
    ParticleList list;
    for (unsigned i = 0; i <= kMaxParticles; ++i) {
        Particle p = {};
        p.birth = double(i);
        list.Append(p);
    }
    EXPECT_EQ(list.Count(), kMaxParticles);
    EXPECT_EQ(list.Oldest().birth, 1.0);
    EXPECT_EQ(list.Newest().birth, double(kMaxParticles));
}

TEST(ParticleEmission, SlowStreamsEmitAtTheRateTimesARandomFactor)
{
    // Emission velocity 5 (not above 10): each next interval is 1 / rate x (0.5 .. 1.5).
    PARTICLESTREAMSPEC s = Spec();
    s.v0 = 5;
    s.srcrate = 20;
    s.srcspread = 0;
    const StreamParams p = MakeStreamParams(&s);
    ParticleList list;
    ParticleRandom random;
    EmissionClock clock{0, 0.1};
    double t = 0;
    for (int frame = 0; frame < 200; ++frame) {
        t += 0.02;
        EmitParticles(p, Input(t), clock, random, list);
        if (list.Empty()) continue;  // the first interval is the clock's 0.1 s
        EXPECT_GE(clock.interval, 0.5 / 20 - 1e-12);
        EXPECT_LE(clock.interval, 1.5 / 20 + 1e-12);
    }
    // 4 s at 20 per second.
    EXPECT_NEAR(double(list.Count()), 80.0, 16.0);
    // Without spread, every particle leaves the source along the ejection at its age.
    for (const Particle& q : list.Items()) {
        EXPECT_NEAR(q.position.x, 100, 1e-9);
        EXPECT_LE(q.position.z, 0);
        EXPECT_EQ(q.velocity.z, -20);
        EXPECT_GE(q.texture, 0u);
        EXPECT_LE(q.texture, 7u);
    }
}

TEST(ParticleEmission, AlphaNeverBelowATenthWhileItLives)
{
    PARTICLESTREAMSPEC s = Spec();
    const StreamParams p = MakeStreamParams(&s);
    Particle q = {};
    q.alpha = 0.8;
    q.birth = 10;
    EXPECT_NEAR(DrawnAlpha(p, q, 10), 0.8, 1e-12);
    EXPECT_NEAR(DrawnAlpha(p, q, 12.5), 0.8 * (1 - 2.5 * 0.1), 1e-12);
    EXPECT_EQ(DrawnAlpha(p, q, 1000), 0.1);
}

// ---------------------------------------------------------------------------------------------
// Motion
// ---------------------------------------------------------------------------------------------

TEST(ParticleMotion, ASunkParticleIsPutBackAndSlidesAtHalfItsSpeed)
{
    ResetGroundBounceScale();
    PARTICLESTREAMSPEC s = Spec();
    s.srcspread = 0;
    const StreamParams p = MakeStreamParams(&s);
    BodyFrame body;
    body.centre = {0, 0, 0};
    body.radius = 1000;
    body.mass = 0;
    body.pressure = 0;
    ParticleList list;
    Particle q = {};
    q.position = {0, 990, 0};  // 10 m under the ground
    q.velocity = {30, -40, 0};
    q.size = 1;
    list.Append(q);
    ParticleRandom random;
    MoveExhaustParticles(p, body, {0, 0, 0}, {0, 0, 0}, 0.02, random, list);
    const Particle& r = list.Newest();
    // On the sphere (the last random shift moves it by at most dt x |q - vr|, a few metres).
    EXPECT_NEAR(Length(r.position), 1000, 3.0);
    EXPECT_NEAR(GroundBounceScale(), 0.2 * 50, 1e-9);
    // Tangential part 0.5 x |vr| = 25, the outward part at most S0 = 10.
    const double outward = r.velocity.y;
    const double tangential = std::hypot(r.velocity.x, r.velocity.z);
    EXPECT_NEAR(tangential, 25, 1e-6);
    EXPECT_GE(outward, 0);
    EXPECT_LE(outward, 10 + 1e-9);
    // The scale is kept from the first contact on.
    list.Newest().position = {0, 900, 0};
    list.Newest().velocity = {0, -400, 0};
    MoveExhaustParticles(p, body, {0, 0, 0}, {0, 0, 0}, 0.02, random, list);
    EXPECT_NEAR(GroundBounceScale(), 10, 1e-9);
    ResetGroundBounceScale();
}

TEST(ParticleMotion, GravityWindAndDrag)
{
    PARTICLESTREAMSPEC s = Spec();
    s.srcspread = 0.5;  // growth 0.5 m/s
    s.atmslowdown = 3;
    const StreamParams p = MakeStreamParams(&s);
    BodyFrame body;
    body.centre = {0, 0, 0};
    body.radius = 6.0e6;
    body.mass = 6.0e24;
    body.pressure = 90000;
    ParticleList list;
    for (int i = 0; i < 2; ++i) {
        Particle q = {};
        q.position = {0, 7.0e6, 0};
        q.velocity = {100, 0, 0};
        q.size = 1;
        list.Append(q);
    }
    ParticleRandom random;
    const double dt = 0.1;
    MoveExhaustParticles(p, body, {0, 0, 0}, {20, 0, 0}, dt, random, list);
    const double g = 6.0e24 * kGravitationalConstant / (7.0e6 * 7.0e6) * dt;
    const double k = std::exp(-std::sqrt(90000.0) / 300 * 3 * dt);
    // Oldest: the wind w0; the newest: w0 + (w1 - w0) / 2.
    EXPECT_NEAR(list[0].velocity.x, 100 * k, 1e-9);
    EXPECT_NEAR(list[1].velocity.x, 10 + 90 * k, 1e-9);
    EXPECT_NEAR(list[0].velocity.y, -g * k, 1e-9);
    EXPECT_NEAR(list[0].size, 1.05, 1e-12);
}

// ---------------------------------------------------------------------------------------------
// Billboards
// ---------------------------------------------------------------------------------------------

TEST(ParticleBillboards, CornersFaceTheCameraClockwiseInEveryDirection)
{
    const D3DXVECTOR3 directions[] = {
        {0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0.3f, -0.5f, 0.8f},
    };
    for (const D3DXVECTOR3& d : directions) {
        D3DXVECTOR3 w = d;
        D3DXVec3Normalize(&w, &w);
        ParticleVertex v = {w.x * 50, w.y * 50, w.z * 50, 2.0f, 1.0f, 5};
        BillboardCorner c[4];
        BillboardCorners(v, c);
        const D3DXVECTOR3 centre(v.x, v.y, v.z);
        for (const BillboardCorner& k : c) {
            D3DXVECTOR3 o = k.position - centre;
            EXPECT_NEAR(D3DXVec3Dot(&o, &w), 0, 1e-4);                 // in the facing plane
            EXPECT_NEAR(D3DXVec3Length(&o), 2.0f * std::sqrt(2.0f), 1e-4);  // size per axis
        }
        // Clockwise as seen along w: the first triangle's normal (LH: (b - a) x (c - a))
        // points towards the camera, against w.
        D3DXVECTOR3 e1 = c[1].position - c[0].position, e2 = c[2].position - c[0].position;
        D3DXVECTOR3 n;
        D3DXVec3Cross(&n, &e1, &e2);
        EXPECT_LT(D3DXVec3Dot(&n, &w), 0) << "direction " << d.x << " " << d.y << " " << d.z;
        // Variant 5: column 1, row 1 of the 4 x 2 atlas.
        EXPECT_FLOAT_EQ(c[0].u, 0.25f);
        EXPECT_FLOAT_EQ(c[0].v, 0.5f);
        EXPECT_FLOAT_EQ(c[3].u, 0.5f);
        EXPECT_FLOAT_EQ(c[3].v, 1.0f);
        // Each light factor once.
        int seen = 0;
        for (const BillboardCorner& k : c) seen |= 1 << k.light;
        EXPECT_EQ(seen, 15);
    }
}

TEST(ParticleBillboards, CornerLightFactorsOfTheCornerNormals)
{
    // Facing +z: P = (1, 0, 0), Q = (0, 1, 0); c1 = 0.2294 (-w - 3P - 3Q) etc. Light along
    // -x (from +x): the corners on the +P side face it.
    float f[4];
    CornerLightFactors(D3DXVECTOR3(-1, 0, 0), D3DXVECTOR3(0, 0, 1), f);
    const float lit = std::min(1.0f, 0.2294f * 3) + 0.2f;
    EXPECT_NEAR(f[0], 0.2f, 1e-5);  // c1 (-P, -Q) faces away
    EXPECT_NEAR(f[1], lit, 1e-5);   // c2 (+P, -Q)
    EXPECT_NEAR(f[2], lit, 1e-5);   // c3 (+P, +Q)
    EXPECT_NEAR(f[3], 0.2f, 1e-5);  // c4 (-P, +Q)
    // Back-lit (the light along the view): every corner at its least.
    CornerLightFactors(D3DXVECTOR3(0, 0, 1), D3DXVECTOR3(0, 0, 1), f);
    for (float v : f) EXPECT_NEAR(v, 0.2f + 0.2294f, 1e-5);
}

TEST(ParticleBillboards, ShadowRaysMeetTheSphere)
{
    Double3 hit;
    // Straight down from 100 m above the top.
    ASSERT_TRUE(ShadowHit({0, 1100, 0}, {0, -1, 0}, {0, 0, 0}, 1000, hit));
    EXPECT_NEAR(hit.y, 1000, 1e-9);
    EXPECT_FALSE(ShadowHit({0, 1100, 0}, {0, 1, 0}, {0, 0, 0}, 1000, hit));   // away
    EXPECT_FALSE(ShadowHit({2000, 1100, 0}, {0, -1, 0}, {0, 0, 0}, 1000, hit));  // misses
}
