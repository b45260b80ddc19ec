// The vessel's rules over plain records: animation composition (a rotation that carries a
// child translation, scaling from a mid state, a range inside the drive, the reverse order,
// scaling through 0 and back, targets that are missing or outside the list, components that
// link back to themselves), the lighting through the atmosphere at and past the edges of its
// domain, ground shadows and their fade, exhaust and reentry geometry, beacon timing, shapes
// and light records, and the mesh-list indices of the host's events.
#include "mesh/VesselAnimation.h"
#include "mesh/VesselFlames.h"
#include "mesh/VesselFuzz.h"
#include "mesh/VesselLighting.h"
#include "mesh/VesselMeshList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// ---------------------------------------------------------------------------------------------
// A mesh list made in the test
// ---------------------------------------------------------------------------------------------

class Target final : public AnimationTarget {
public:
    struct Entry {
        bool present = true;
        D3DXMATRIX mesh = D3DXMATRIX::Identity();
        std::vector<D3DXMATRIX> groups;
        int meshMoves = 0;
    };
    std::vector<Entry> entries;

    explicit Target(std::size_t meshes, std::size_t groups = 3) : entries(meshes)
    {
        for (Entry& e : entries) e.groups.assign(groups, D3DXMATRIX::Identity());
    }
    uint32_t MeshCount() const override { return uint32_t(entries.size()); }
    bool HasMesh(uint32_t m) const override { return entries[m].present; }
    uint32_t GroupCount(uint32_t m) const override { return uint32_t(entries[m].groups.size()); }
    void TransformGroup(uint32_t m, uint32_t g, const D3DXMATRIX& t) override
    {
        entries[m].groups.at(g) = entries[m].groups.at(g) * t;
    }
    void TransformMesh(uint32_t m, const D3DXMATRIX& t) override
    {
        entries[m].mesh = entries[m].mesh * t;
        ++entries[m].meshMoves;
    }
    D3DXVECTOR3 Group(uint32_t m, uint32_t g, D3DXVECTOR3 p) const
    {
        D3DXVECTOR3 out;
        D3DXVec3TransformCoord(&out, &p, &entries[m].groups[g]);
        return out;
    }
};

// Components and animations that own their records.
struct Rig {
    std::vector<std::unique_ptr<MGROUP_TRANSFORM>> transforms;
    std::vector<std::unique_ptr<uint32_t[]>> groupLists;
    std::vector<std::unique_ptr<ANIMATIONCOMP>> components;
    std::vector<std::unique_ptr<std::vector<ANIMATIONCOMP*>>> childLists;
    std::vector<ANIMATIONCOMP*> list;
    ANIMATION animation = {};

    const uint32_t* Groups(std::initializer_list<uint32_t> g)
    {
        groupLists.push_back(std::make_unique<uint32_t[]>(g.size()));
        std::copy(g.begin(), g.end(), groupLists.back().get());
        return groupLists.back().get();
    }
    ANIMATIONCOMP* Add(std::unique_ptr<MGROUP_TRANSFORM> t, double s0, double s1,
                       ANIMATIONCOMP* parent = nullptr)
    {
        auto c = std::make_unique<ANIMATIONCOMP>();
        c->state0 = s0;
        c->state1 = s1;
        c->trans = t.get();
        c->parent = parent;
        transforms.push_back(std::move(t));
        components.push_back(std::move(c));
        ANIMATIONCOMP* added = components.back().get();
        if (parent) Link(parent, added);
        list.push_back(added);
        animation.comp = list.data();
        animation.ncomp = uint32_t(list.size());
        return added;
    }
    void Link(ANIMATIONCOMP* parent, ANIMATIONCOMP* child)
    {
        childLists.push_back(std::make_unique<std::vector<ANIMATIONCOMP*>>());
        std::vector<ANIMATIONCOMP*>& kids = *childLists.back();
        for (uint32_t i = 0; i < parent->nchildren; ++i) kids.push_back(parent->children[i]);
        kids.push_back(child);
        parent->children = kids.data();
        parent->nchildren = uint32_t(kids.size());
    }
};

std::unique_ptr<MGROUP_TRANSFORM> Rotate(int mesh, const uint32_t* g, uint32_t n, VECTOR3 ref,
                                         VECTOR3 axis, double degrees)
{
    return std::make_unique<MGROUP_ROTATE>(mesh, g, n, ref, axis, float(degrees * kPi / 180));
}
std::unique_ptr<MGROUP_TRANSFORM> Translate(int mesh, const uint32_t* g, uint32_t n, VECTOR3 s)
{
    return std::make_unique<MGROUP_TRANSLATE>(mesh, g, n, s);
}
std::unique_ptr<MGROUP_TRANSFORM> Scale(int mesh, const uint32_t* g, uint32_t n, VECTOR3 ref,
                                        VECTOR3 s)
{
    return std::make_unique<MGROUP_SCALE>(mesh, g, n, ref, s);
}

void ExpectPoint(const D3DXVECTOR3& p, float x, float y, float z, const char* what)
{
    EXPECT_NEAR(p.x, x, 1e-5) << what;
    EXPECT_NEAR(p.y, y, 1e-5) << what;
    EXPECT_NEAR(p.z, z, 1e-5) << what;
}

void ExpectIdentity(const D3DXMATRIX& m, float tolerance, const char* what)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(m.m[r][c], r == c ? 1.0f : 0.0f, tolerance)
                << what << " [" << r << c << "]";
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Animations
// ---------------------------------------------------------------------------------------------

TEST(VesselAnimation, RotationCarriesItsChildTranslationAndRunsBackToTheStart)
{
    // Group 0 turns a quarter about y through (1, 0, 0); group 1 rides on it and slides by
    // (0, 0, 2) in the turned frame.
    Rig rig;
    ANIMATIONCOMP* arm = rig.Add(Rotate(0, rig.Groups({0}), 1, {1, 0, 0}, {0, 1, 0}, 90), 0, 1);
    rig.Add(Translate(0, rig.Groups({1}), 1, {0, 0, 2}), 0, 1, arm);
    Target target(1);

    ASSERT_TRUE(ApplyAnimation(rig.animation, 0, 1, -1, target));
    // (x, z) -> (z, -x) about the reference: (2, 0, 0) -> (1, 0, -1); the slide turned with
    // it: (0, 0, 2) -> (2, 0, 0).
    ExpectPoint(target.Group(0, 0, {2, 0, 0}), 1, 0, -1, "the arm");
    ExpectPoint(target.Group(0, 1, {2, 0, 0}), 3, 0, -1, "the slider");
    const auto* slide = static_cast<const MGROUP_TRANSLATE*>(rig.components[1]->trans);
    EXPECT_NEAR(slide->shift.x, 2, 1e-6);
    EXPECT_NEAR(slide->shift.z, 0, 1e-6);

    // Back down in reverse order: the slide first, then the turn, and everything is where it
    // started, the child's shift included.
    ASSERT_TRUE(ApplyAnimation(rig.animation, 1, 0, -1, target));
    ExpectIdentity(target.entries[0].groups[0], 1e-5f, "the arm back");
    ExpectIdentity(target.entries[0].groups[1], 1e-5f, "the slider back");
    EXPECT_NEAR(slide->shift.x, 0, 1e-6);
    EXPECT_NEAR(slide->shift.z, 2, 1e-6);
    EXPECT_EQ(target.entries[0].meshMoves, 0) << "groups were named: the mesh stays";
}

TEST(VesselAnimation, IncrementsOfScalingRangesAndTheReverseOrder)
{
    // Scaling (2, 2, 2) about (1, 0, 0) from state 0.5 to 1 of [0, 1]: sigma = 2 / 1.5.
    {
        Rig rig;
        rig.Add(Scale(0, nullptr, 0, {1, 0, 0}, {2, 2, 2}), 0, 1);
        D3DXMATRIX m;
        ASSERT_TRUE(ComponentIncrement(*rig.list[0], 0.5, 1, m));
        const float sigma = 2.0f / 1.5f;
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(m.m[k][k], sigma, 1e-6) << k;
        EXPECT_NEAR(m.m[3][0], 1 - sigma, 1e-6);
        EXPECT_NEAR(m.m[3][1], 0, 1e-6);
    }
    // A range [0.2, 0.6] driven from 0 to 1 moves the whole shift exactly once; a drive that
    // stays outside the range moves nothing.
    {
        Rig rig;
        rig.Add(Translate(0, nullptr, 0, {1, 0, 0}), 0.2, 0.6);
        Target target(1);
        ASSERT_TRUE(ApplyAnimation(rig.animation, 0, 1, -1, target));
        EXPECT_FLOAT_EQ(target.entries[0].mesh.m[3][0], 1.0f);
        EXPECT_FALSE(ApplyAnimation(rig.animation, 0.7, 0.9, -1, target));
        EXPECT_EQ(target.entries[0].meshMoves, 1);
    }
    // Two motions that do not commute: up and down again is the identity only when the way
    // down takes them in reverse order.
    {
        Rig rig;
        rig.Add(Translate(0, nullptr, 0, {3, 0, 0}), 0, 1);
        rig.Add(Rotate(0, nullptr, 0, {0, 0, 0}, {0, 0, 1}, 60), 0, 1);
        Target target(1);
        ApplyAnimation(rig.animation, 0, 0.75, -1, target);
        ApplyAnimation(rig.animation, 0.75, 0, -1, target);
        ExpectIdentity(target.entries[0].mesh, 1e-5f, "up and back");
    }
}

TEST(VesselAnimation, ScalingThroughZeroRunsBackToTheMesh)
{
    Rig rig;
    rig.Add(Scale(0, nullptr, 0, {0.5, 0, 0}, {0, 1, 1}), 0, 1);
    Target target(1);
    ASSERT_TRUE(ApplyAnimation(rig.animation, 0, 1, -1, target));
    D3DXVECTOR3 flat;
    const D3DXVECTOR3 p(2.5f, 1, 1);
    D3DXVec3TransformCoord(&flat, &p, &target.entries[0].mesh);
    EXPECT_NEAR(flat.x, 0.5, 1e-5) << "flattened onto the reference";
    ASSERT_TRUE(ApplyAnimation(rig.animation, 1, 0, -1, target));
    ExpectIdentity(target.entries[0].mesh, 1e-3f, "scale 0 and back");
}

TEST(VesselAnimation, MissingTargetsMoveTheirChildrenAndTargetsOutsideTheListStop)
{
    struct Case {
        const char* what;
        int parentMesh;
        bool parentPresent;
        uint32_t parentGroup;
        bool childMoves;
    } cases[] = {
        {"a parent on an empty entry", 1, false, 0, true},
        {"a parent on a group the mesh has not", 1, true, 7, true},
        {"a parent outside the list", 5, true, 0, false},
        {"a parent with a negative index other than -1", -3, true, 0, false},
        {"a parent without a mesh (-1)", -1, true, 0, true},
    };
    for (const Case& c : cases) {
        Rig rig;
        ANIMATIONCOMP* parent =
            rig.Add(Translate(c.parentMesh, rig.Groups({c.parentGroup}), 1, {1, 0, 0}), 0, 1);
        // The child lies outside the parent's range, so only the parent's motion reaches it.
        rig.Add(Translate(0, nullptr, 0, {0, 5, 0}), 2, 3, parent);
        Target target(2);
        target.entries[1].present = c.parentPresent;
        ApplyAnimation(rig.animation, 0, 1, -1, target);
        EXPECT_EQ(target.entries[0].meshMoves, c.childMoves ? 1 : 0) << c.what;
        EXPECT_FLOAT_EQ(target.entries[0].mesh.m[3][0], c.childMoves ? 1.0f : 0.0f) << c.what;
        ExpectIdentity(target.entries[1].groups[0], 0, c.what);
        ExpectIdentity(target.entries[1].mesh, 0, c.what);
    }
}

TEST(VesselAnimation, ComponentsThatLinkBackToThemselvesEnd)
{
    Rig rig;
    ANIMATIONCOMP* a = rig.Add(Translate(0, nullptr, 0, {1, 0, 0}), 0, 1);
    ANIMATIONCOMP* b = rig.Add(Translate(0, nullptr, 0, {0, 1, 0}), 5, 6, a);
    rig.Link(b, a);  // a cycle
    rig.Link(a, a);  // and a self-link
    Target target(1);
    ASSERT_TRUE(ApplyAnimation(rig.animation, 0, 1, -1, target));
    EXPECT_GT(target.entries[0].meshMoves, 1);
    EXPECT_LE(target.entries[0].meshMoves, int(kMaxComponentVisits));
}

TEST(VesselAnimation, UpdateAppliesOnlyChangedAnimationsFromTheirCachedState)
{
    Rig first, second, empty;
    first.Add(Translate(0, nullptr, 0, {1, 0, 0}), 0, 1);
    second.Add(Translate(1, nullptr, 0, {0, 1, 0}), 0, 1);
    ANIMATION animations[3] = {first.animation, second.animation, empty.animation};
    animations[0].defstate = animations[0].state = 0;
    animations[1].defstate = 0.5;
    animations[1].state = 0.5;
    animations[2].defstate = 0;
    animations[2].state = 1;  // no components: never applied
    std::vector<double> cached = DefaultAnimationStates(animations, 3);
    ASSERT_EQ(cached, (std::vector<double>{0, 0.5, 0}));
    Target target(2);

    EXPECT_FALSE(UpdateAnimations(animations, 3, cached, target));
    animations[0].state = 0.25;
    EXPECT_TRUE(UpdateAnimations(animations, 3, cached, target));
    EXPECT_FLOAT_EQ(target.entries[0].mesh.m[3][0], 0.25f);
    EXPECT_EQ(target.entries[1].meshMoves, 0);
    animations[0].state = 1;
    animations[1].state = 1;
    EXPECT_TRUE(UpdateAnimations(animations, 3, cached, target));
    EXPECT_FLOAT_EQ(target.entries[0].mesh.m[3][0], 1.0f) << "only the change 0.25 .. 1";
    EXPECT_FLOAT_EQ(target.entries[1].mesh.m[3][1], 0.5f) << "from the default 0.5";
    EXPECT_EQ(cached, (std::vector<double>{1, 1, 0})) << "the one without components keeps its";
}

// ---------------------------------------------------------------------------------------------
// Lighting
// ---------------------------------------------------------------------------------------------

namespace {

// A vessel at altitude `altitude` over a body of Earth's size, 1e11 m from the Sun (the star
// at the origin) along +x, with the Sun `elevation` degrees above its visible horizon. The
// body is placed under the vessel, so that the angle between the vertical and the Sun is
// exactly what the elevation asks: e = pi - angle - asin(R / r).
VesselLightInput OverEarth(double altitude, double elevation, bool atmosphere)
{
    VesselLightInput in;
    in.bodyRadius = 6.371e6;
    in.bodyMass = 5.972e24;
    in.sunRadius = 6.96e8;
    const double r = in.bodyRadius + altitude;
    const double angle = kPi - elevation * kPi / 180 - std::asin(std::min(in.bodyRadius / r, 1.0));
    in.vessel = {1e11, 0, 0};
    // The vertical (-cos a, sin a, 0) makes the angle a with the way to the Sun, (-1, 0, 0).
    in.body = {1e11 + r * std::cos(angle), -r * std::sin(angle), 0};
    in.atmosphere = atmosphere;
    in.p0 = 101325;
    in.rho0 = 1.225;
    in.hostAmbient = 0.1f;
    return in;
}

}  // namespace

TEST(VesselLighting, SunlightAndAmbientAtTheEdgesOfTheirDomain)
{
    // The Sun at the visible horizon without atmosphere: half its disc, (1 - 0.5 h) x 0.5.
    {
        const VesselLight l = VesselLightOf(OverEarth(50000, 0, false));
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(l.sunColour[c], 0.5 * (1 - 0.5 * 0.1), 2e-3) << c;
        EXPECT_FLOAT_EQ(l.ambient, 0.1f);
    }
    // High above the horizon in the air: white, less what the ambient light takes, and more
    // ambient light than the host's level.
    {
        const VesselLight l = VesselLightOf(OverEarth(1000, 60, true));
        EXPECT_GT(l.ambient, 0.1f);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(l.sunColour[c], 1 - 0.5 * l.ambient, 1e-4) << c;
    }
    // Low in the air near the horizon: reddened (more red than blue), dimmer.
    {
        const VesselLight l = VesselLightOf(OverEarth(100, 1, true));
        EXPECT_GT(l.sunColour[0], l.sunColour[2]);
        EXPECT_LT(l.sunColour[2], 0.9f);
    }
    // Below the body's radius and with a sea-level pressure of 1 (no thickness): finite light,
    // the Sun above the horizon taken as fully up.
    struct Case {
        const char* what;
        VesselLightInput in;
    } cases[] = {
        {"r = 0.999 R", OverEarth(-0.001 * 6.371e6, 30, true)},
        {"p0 = 1", OverEarth(50000, 30, true)},
        {"p0 = 1 below the horizon", OverEarth(50000, -10, true)},
        {"no body mass", OverEarth(50000, 30, true)},
    };
    cases[1].in.p0 = 1;
    cases[2].in.p0 = 1;
    cases[3].in.bodyMass = 0;
    for (const Case& c : cases) {
        const VesselLight l = VesselLightOf(c.in);
        EXPECT_TRUE(std::isfinite(l.ambient)) << c.what;
        for (int k = 0; k < 3; ++k) {
            EXPECT_TRUE(std::isfinite(l.sunColour[k]) && l.sunColour[k] >= 0) << c.what << k;
        }
    }
    // Below the radius the horizon is where the vessel is: the Sun 30 degrees up lights it
    // fully (not black, as terms out of their domain would leave it).
    const VesselLight low = VesselLightOf(cases[0].in);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(low.sunColour[k], 1 - 0.5 * low.ambient, 1e-4) << k;
    const VesselLight up = VesselLightOf(cases[1].in);
    EXPECT_NEAR(up.sunColour[2], 1 - 0.5 * up.ambient, 1e-4) << "p0 = 1 above the horizon";
    const VesselLight down = VesselLightOf(cases[2].in);
    EXPECT_FLOAT_EQ(down.sunColour[0], 0.0f) << "p0 = 1 below the horizon";
}

// ---------------------------------------------------------------------------------------------
// Shadows
// ---------------------------------------------------------------------------------------------

namespace {

// A vessel `height` m over the top (+y) of a planet of radius 1e5 m, 1.5e11 m from the Sun
// (at the origin) in the x-y plane, so that the Sun stands at the sine `sine` over the top.
ShadowInput OverTop(double sine, double height, double size = 5)
{
    ShadowInput in;
    const double distance = 1.5e11;
    const double cosine = std::sqrt(1 - sine * sine);
    in.planet = {distance * cosine, -distance * sine, 0};
    in.planetRadius = 1e5;
    in.vessel = {in.planet.x, in.planet.y + in.planetRadius + height, in.planet.z};
    in.vesselSize = size;
    return in;
}

D3DXVECTOR3 Flat(const ShadowProjection& s, D3DXVECTOR3 p)
{
    D3DXVECTOR3 out;
    D3DXVec3TransformCoord(&out, &p, &s.flatten);
    return out;
}

}  // namespace

TEST(VesselShadow, CastByDayFadingInLowAndNoneAtNightOrHigh)
{
    struct Case {
        const char* what;
        ShadowInput in;
        bool cast;
        float darkness;
    } cases[] = {
        {"sine 0.0775: half the darkness", OverTop(0.0775, 20), true, 0.25f},
        {"sine 0.5", OverTop(0.5, 20), true, 0.5f},
        {"sine 0.06: too low", OverTop(0.06, 20), false, 0},
        {"night", OverTop(-0.5, 20), false, 0},
        {"higher than 100 sizes", OverTop(0.5, 600), false, 0},
        {"100 sizes", OverTop(0.5, 499), true, 0.5f},
        {"resting on the ground", OverTop(0.5, 0), true, 0.5f},
        {"its centre a little below the ground", OverTop(0.5, -1e-3), true, 0.5f},
        {"sunk deeper than its size", OverTop(0.5, -6), false, 0},
    };
    for (const Case& c : cases) {
        const ShadowProjection s = ShadowProjectionOf(c.in);
        EXPECT_EQ(s.cast, c.cast) << c.what;
        // The Sun's height over the ground point differs from the planet top's by the angle the
        // point lies off the top (at most a few microradians here).
        EXPECT_NEAR(s.darkness, c.darkness, 2e-3) << c.what;
    }
}

TEST(VesselShadow, FlattensAlongTheSunlightOntoTheGroundPlane)
{
    // Sun at 45 degrees over the top, light travelling towards +x and down; vessel 20 m up
    // with the identity attitude: the centre lands 20 m towards +x on the ground, points on
    // the ground stay, and every point ends on the plane 20 m below the centre.
    const double sine = std::sqrt(0.5);
    const ShadowProjection s = ShadowProjectionOf(OverTop(sine, 20));
    ASSERT_TRUE(s.cast);
    const D3DXVECTOR3 centre = Flat(s, {0, 0, 0});
    // (The sphere falls away from the top by 20^2 / 2R = 2 mm where the ray meets it, and the
    // ground plane is its tangent plane there, tilted by 2e-4 against the top's: the points
    // land within a centimetre of the top's plane.)
    EXPECT_NEAR(centre.x, 20, 1e-2);
    EXPECT_NEAR(centre.y, -20, 1e-2);
    EXPECT_NEAR(centre.z, 0, 1e-2);
    const D3DXVECTOR3 ground = Flat(s, {3, -20, 4});
    EXPECT_NEAR(ground.x, 3, 1e-2);
    EXPECT_NEAR(ground.z, 4, 1e-2);
    const D3DXVECTOR3 corner = Flat(s, {-2, 2, 2});
    EXPECT_NEAR(corner.y, -20, 1e-2);
    EXPECT_NEAR(corner.x, -2 + 22, 1e-2);

    // Turned a quarter about the vertical, the same ground point in the vessel's own axes.
    ShadowInput turned = OverTop(sine, 20);
    turned.rotation = {0, 0, 1, 0, 1, 0, -1, 0, 0};  // vessel x = global -z, z = global x
    const ShadowProjection t = ShadowProjectionOf(turned);
    const D3DXVECTOR3 c2 = Flat(t, {0, 0, 0});
    EXPECT_NEAR(c2.z, 20, 1e-2);
    EXPECT_NEAR(c2.x, 0, 1e-2);
}

// ---------------------------------------------------------------------------------------------
// Flames, reentry, beacons
// ---------------------------------------------------------------------------------------------

TEST(VesselFlames, ExhaustQuadsFollowTheLevelAndFaceTheCamera)
{
    ExhaustRecord e;
    e.direction = {0, 0, 1};  // thrust along +z: the flame extends towards -z
    e.position = {0, 0, -5};
    e.width = 1;
    e.length = 8;
    e.offset = 1;
    e.level = 1;
    FlameVertex v[8];
    // The camera 100 m off along +x: the quad spans y.
    ASSERT_TRUE(ExhaustVertices(e, {-100, 0, 0}, v));
    EXPECT_FLOAT_EQ(v[0].z, -6);
    EXPECT_FLOAT_EQ(v[1].z, -14);
    EXPECT_NEAR(std::fabs(v[0].y - v[2].y), 2, 1e-6);
    EXPECT_NEAR(v[0].x, 0, 1e-6);
    e.level = 0.5;
    ASSERT_TRUE(ExhaustVertices(e, {-100, 0, 0}, v));
    EXPECT_FLOAT_EQ(v[1].z, -10) << "half the thrust, half the length";
    // The glow: 7 widths about the nozzle.
    EXPECT_NEAR(std::fabs(v[5].x - v[4].x) + std::fabs(v[5].y - v[4].y), 14, 1e-5);
    // Seen head-on, the flame still draws, finite.
    ASSERT_TRUE(ExhaustVertices(e, {0, 0, 100}, v));
    for (const FlameVertex& f : v) EXPECT_TRUE(std::isfinite(f.x + f.y + f.z));
    EXPECT_NEAR(std::hypot(v[0].x - v[2].x, v[0].y - v[2].y), 2, 1e-5);
    e.level = 0;
    EXPECT_FALSE(ExhaustVertices(e, {-100, 0, 0}, v));
}

TEST(VesselFlames, ReentryLevelAndQuads)
{
    EXPECT_FLOAT_EQ(ReentryLevel(0, 8000), 0);
    EXPECT_FLOAT_EQ(ReentryLevel(1e8 / 1e9, 1000), 0) << "heat 0";
    EXPECT_NEAR(ReentryLevel(3.5e8 / 1e9, 1000), 0.5, 1e-6);
    EXPECT_FLOAT_EQ(ReentryLevel(1, 8000), 1);
    EXPECT_FALSE(ReentryQuadsOf(0.005f, {0, 0, 100}, {0, 0, -1}, 17, 0).draw);
    // The airflow along the line of sight: the trail's side axis has to be chosen, finite.
    const ReentryQuads q = ReentryQuadsOf(0.5f, {0, 0, 100}, {0, 0, -1}, 17, 1.25);
    ASSERT_TRUE(q.draw);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_TRUE(std::isfinite(q.glowFrame.m[r][c] + q.trailFrame.m[r][c])) << r << c;
    EXPECT_NEAR(q.glowAlpha, 0.5f, 1e-6) << "m = 1: (0.4 + 0.6) x level";
    EXPECT_NEAR(q.trailAlpha, 0.3f, 1e-6) << "(1 - 0.5) x level x 1.2";
    const float L = -q.trail[1].z;
    EXPECT_GE(L, 4.0f);
    EXPECT_LE(L, 5.0f);
}

TEST(VesselFlames, FacingFrameFacesTheCameraAlongEveryAxis)
{
    const D3DXVECTOR3 axes[] = {{0, 0, 1}, {0.6f, 0, 0.8f}, {0, 1, 0}, {0, -1, 0}};
    for (const D3DXVECTOR3& u : axes) {
        const D3DXMATRIX m = FacingFrame(u, 2, {1, 2, 3});
        const D3DXVECTOR3 r[3] = {{m._11, m._12, m._13}, {m._21, m._22, m._23},
                                  {m._31, m._32, m._33}};
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(D3DXVec3Length(&r[i]), 2, 1e-5) << i;
            for (int j = i + 1; j < 3; ++j) EXPECT_NEAR(D3DXVec3Dot(&r[i], &r[j]), 0, 1e-5);
        }
        EXPECT_NEAR(r[2].y, 0, 1e-6) << "the third axis is horizontal";
        EXPECT_FLOAT_EQ(m._42, 2);
    }
}

TEST(VesselBeacons, TimingShapesSizesAndLightRecords)
{
    // Period 2, duration 0.5, offset 0: lit at 10.4, dark at 10.6; period 0 always lit.
    EXPECT_TRUE(BeaconLit(2, 0.5, 0, 10.4));
    EXPECT_FALSE(BeaconLit(2, 0.5, 0, 10.6));
    EXPECT_TRUE(BeaconLit(2, 0.5, 1.5, 10.6)) << "the offset moves the flash";
    EXPECT_TRUE(BeaconLit(0, 0, 0, 10.6));
    for (uint32_t shape : {0u, 1u, 2u}) EXPECT_EQ(BeaconShapeTexture(shape), shape);
    for (uint32_t shape : {3u, 99u, 0xFFFFFFFFu}) EXPECT_EQ(BeaconShapeTexture(shape), 0u);
    EXPECT_DOUBLE_EQ(BeaconSize(1.5, 0.5, 50), 1.5);
    EXPECT_DOUBLE_EQ(BeaconSize(1.5, 0.5, 200), 3.0);

    std::vector<BeaconRecord> records(10);
    for (std::size_t i = 0; i < records.size(); ++i) {
        records[i].spec.size = double(i + 1);
        records[i].spec.falloff = 0.4;
        records[i].spec.period = i == 1 ? 2 : 0;
        records[i].spec.duration = 0.5;
        records[i].spec.active = true;
        records[i].colour = {1, 0.5, 0};
        records[i].hasPosition = i != 2;
        records[i].position = {1, 2, 3};
    }
    BeaconLightEntry entries[kBeaconLightEntries];
    EXPECT_EQ(FillBeaconLights(records.data(), 10, 10.6, entries), 8u);
    EXPECT_EQ(entries[0].lit, 1);
    EXPECT_EQ(entries[1].lit, 0) << "dark at 10.6";
    EXPECT_FALSE(records[1].spec.active);
    EXPECT_FLOAT_EQ(entries[0].falloff, 0.1f);
    EXPECT_FLOAT_EQ(entries[7].size, 8);
    EXPECT_FLOAT_EQ(entries[0].position[2], 3);
    EXPECT_FLOAT_EQ(entries[2].position[0], 0) << "no position";
    EXPECT_FLOAT_EQ(entries[2].position[3], 1);
    EXPECT_FLOAT_EQ(entries[3].colour[3], 1);
}

// ---------------------------------------------------------------------------------------------
// The mesh list
// ---------------------------------------------------------------------------------------------

TEST(VesselMeshList, EventIndicesNeverWrapOrGrowWithoutBound)
{
    struct Case {
        int index;
        std::size_t count;
        bool accepted;
        std::size_t length;
    } cases[] = {
        {-1, 4, false, 0},
        {0x7FFFFFFF, 4, false, 0},
        {2, 4, true, 4},
        {4, 4, true, 5},
        {int(kMaxVesselMeshes - 1), 4, true, kMaxVesselMeshes},
        {int(kMaxVesselMeshes), 4, false, 0},
    };
    for (const Case& c : cases) {
        std::size_t length = 0;
        EXPECT_EQ(MeshListLengthFor(MeshIndexOf(c.index), c.count, length), c.accepted)
            << c.index;
        if (c.accepted) {
            EXPECT_EQ(length, c.length) << c.index;
        }
    }
    EXPECT_FALSE(MeshIndexInList(-1, 4));
    EXPECT_TRUE(MeshIndexInList(3, 4));
    EXPECT_FALSE(MeshIndexInList(4, 4));
}

TEST(VesselMeshList, BoundsAroundEveryMesh)
{
    EXPECT_FLOAT_EQ(VesselBoundsOf({}).radius, 0) << "no mesh, no radius";
    const VesselBounds b = VesselBoundsOf({{{-1, -2, -3}, {1, 2, 3}}, {{0, 0, 0}, {5, 2, 3}}});
    EXPECT_FLOAT_EQ(b.box.minimum.x, -1);
    EXPECT_FLOAT_EQ(b.box.maximum.x, 5);
    EXPECT_NEAR(b.radius, 0.5 * std::sqrt(36.0 + 16 + 36), 1e-5);
}

TEST(VesselFuzz, EntryTakesShortAndHostileBytes)
{
    std::vector<uint8_t> bytes(8192);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 131 + 7);
    for (std::size_t size : {0, 1, 3, 17, 200, 1000, 8192}) {
        EXPECT_EQ(FuzzVesselRecords(bytes.data(), size), 0);
    }
    // All ones: every count at its most, every index -1 or past the lists, NaN doubles.
    const std::vector<uint8_t> ones(8192, 0xFF);
    EXPECT_EQ(FuzzVesselRecords(ones.data(), ones.size()), 0);
    EXPECT_EQ(FuzzVesselRecords(nullptr, 0), 0);
}
