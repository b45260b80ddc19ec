// The level-of-detail decisions of a tiled layer without a device, driven by tables of camera
// positions over a planet: the frame's view (camera and Sun directions, the visible cap, the
// horizon, the rotation cap), the walk's culling, its tile order against the generator's
// numbering, splitting with inherited image quarters, queueing below loaded parents only,
// pruning of what left the view, the southern copy that leaves the params as they were, and
// the planet's derived numbers (levels, compression, fog, tint, detail blend).
#include "planet/PlanetFiles.h"
#include "planet/PlanetRules.h"
#include "planet/TileLod.h"
#include "tools/planetgen/Tiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180;
constexpr double kRadius = 6.371e6;

// ---------------------------------------------------------------------------------------------
// A planet and a camera over it
// ---------------------------------------------------------------------------------------------

Double3 Direction(double latDeg, double lngDeg)
{
    const double lat = latDeg * kDeg, lng = lngDeg * kDeg;
    return {std::cos(lat) * std::cos(lng), std::sin(lat), std::cos(lat) * std::sin(lng)};
}

// The planet at `position` turned by `spinDeg` about its axis (planet to global, column
// vectors), and a camera `alt` metres over (lat, lng) of the planet's frame.
struct Planet {
    Double3 position = {1.5e11, 0, 0};
    double spinDeg = 0;

    void Rotation(double (&r)[3][3]) const
    {
        const double c = std::cos(spinDeg * kDeg), s = std::sin(spinDeg * kDeg);
        const double m[3][3] = {{c, 0, -s}, {0, 1, 0}, {s, 0, c}};
        std::memcpy(r, m, sizeof(m));
    }
    Double3 ToGlobal(const Double3& v) const
    {
        double r[3][3];
        Rotation(r);
        return {r[0][0] * v.x + r[0][1] * v.y + r[0][2] * v.z,
                r[1][0] * v.x + r[1][1] * v.y + r[1][2] * v.z,
                r[2][0] * v.x + r[2][1] * v.y + r[2][2] * v.z};
    }
    RenderInputs Camera(double latDeg, double lngDeg, double alt, int level, int maxLevel) const
    {
        const Double3 up = ToGlobal(Direction(latDeg, lngDeg));
        const double d = kRadius + alt;
        RenderInputs in;
        Rotation(in.rotation);
        in.planetGlobal = position;
        in.planetRelative = {-d * up.x, -d * up.y, -d * up.z};
        in.cameraDistance = d;
        in.radius = kRadius;
        in.level = level;
        in.maxLevel = maxLevel;
        in.scale = DistanceScale(d, kRadius);
        // The visual's world matrix: the host's columns as rows, the relative position below.
        D3DXMATRIX w = D3DXMATRIX::Identity();
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) w.m[i][j] = float(in.rotation[j][i]);
        w._41 = float(in.planetRelative.x);
        w._42 = float(in.planetRelative.y);
        w._43 = float(in.planetRelative.z);
        in.world = ScaledPlanetWorld(w, kRadius, in.scale);
        return in;
    }
};

RenderParams Prepared(const RenderInputs& in)
{
    RenderParams p;
    // The camera held still since the last frame: no rotation cap.
    Double3 previous = {1, 0, 0};
    PrepareRenderParams(in, previous, p);
    PrepareRenderParams(in, p.cdir, p);
    return p;
}

double Dot(const Double3& a, const Double3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// ---------------------------------------------------------------------------------------------
// A walk's owner that records what it is asked for
// ---------------------------------------------------------------------------------------------

ID3D11ShaderResourceView* FakeView(int id)
{
    return reinterpret_cast<ID3D11ShaderResourceView*>(uintptr_t(0x10000 + id));
}
int ViewId(const ID3D11ShaderResourceView* view)
{
    return view ? int(reinterpret_cast<uintptr_t>(view) - 0x10000) : -1;
}

struct Drawn {
    PatchPlace place;
    TileImages images;
};

class Recorder : public TilePatchSink {
public:
    bool SphereInView(const D3DXVECTOR3&, float) override { return inView; }
    void DrawPatch(const PatchPlace& place, const TileImages& images) override
    {
        drawn.push_back({place, images});
    }
    TileNode* AllocNode() override
    {
        nodes.emplace_back();
        return &nodes.back();
    }
    void PruneChildren(TileNode* tile) override { pruned.push_back(tile); }
    void Enqueue(TileNode* node) override { queued.push_back(node); }

    void Clear()
    {
        drawn.clear();
        pruned.clear();
        queued.clear();
    }

    bool inView = true;
    std::vector<Drawn> drawn;
    std::deque<TileNode> nodes;  // stable addresses
    std::vector<TileNode*> pruned, queued;
};

// Base tiles 0 .. 500, each with its own fake image (id = tile number) and land.
std::vector<TileNode> BaseTiles()
{
    std::vector<TileNode> tiles(kBaseTileCount);
    for (int i = 0; i < kBaseTileCount; ++i) {
        tiles[size_t(i)].surface = FakeView(i);
        tiles[size_t(i)].flags = TILE_LAND;
    }
    return tiles;
}

// (u, v) of a planet-frame direction in the image of a patch of level 5 or more; false when it
// lies outside the patch.
bool PatchUv(const planetgen::Patch& patch, double lat, double lng, double& u, double& v)
{
    if (patch.south) {
        lat = -lat;
        lng = -lng;
    }
    const double dlat = (kPi / 2) / patch.nlat;
    const double minlat = patch.ilat * dlat;
    const double dlng = 2 * kPi / patch.nlng;
    double l = std::fmod(lng - (patch.ilng * dlng + kPi), 2 * kPi);
    if (l < 0) l += 2 * kPi;
    u = l / dlng;
    v = (minlat + dlat - lat) / dlat;
    return u >= 0 && u <= 1 && v >= 0 && v <= 1;
}

// The level-8 base tile under a direction, by the generator's numbering.
int Level8TileAt(double latDeg, double lngDeg, double& u, double& v)
{
    for (int tile = kLevel8FirstTile; tile < kBaseTileCount; ++tile) {
        planetgen::Patch patch;
        planetgen::BaseTilePatch(tile, patch);
        if (PatchUv(patch, latDeg * kDeg, lngDeg * kDeg, u, v)) return tile;
    }
    return -1;
}

// The point of the patch's own frame (corner-relative from level 9 on) at a direction of the
// planet frame, mapped by the patch world matrix.
D3DXVECTOR3 MappedByPatch(const Drawn& d, double latDeg, double lngDeg)
{
    double lat = latDeg * kDeg, lng = lngDeg * kDeg;
    if (d.place.hemisphere == 1) {
        lat = -lat;
        lng = -lng;
    }
    const double lng0 = d.place.ilng * 2 * kPi / d.place.nlng + kPi;
    const double l = lng - lng0;
    double p[3] = {std::cos(lat) * std::cos(l), std::sin(lat), std::cos(lat) * std::sin(l)};
    if (d.place.level >= kShiftedLevelStart) {
        const double minlat = d.place.ilat * (kPi / 2) / d.place.nlat;
        p[0] -= std::cos(minlat);
        p[1] -= std::sin(minlat);
    }
    const D3DXVECTOR3 in{float(p[0]), float(p[1]), float(p[2])};
    D3DXVECTOR3 out;
    D3DXVec3TransformCoord(&out, &in, &d.place.world);
    return out;
}

const Drawn* DrawnWithImage(const std::vector<Drawn>& drawn, int id)
{
    for (const Drawn& d : drawn)
        if (ViewId(d.images.surface) == id && d.place.level == 8) return &d;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Robust trigonometry (rounding past the domain)
// ---------------------------------------------------------------------------------------------

TEST(TileLod, DotProductsPastOneAndDistancesInsideTheSphereStayFinite)
{
    EXPECT_EQ(SafeAcos(1.0 + 1e-7), 0.0);
    EXPECT_DOUBLE_EQ(SafeAcos(-1.0 - 1e-7), kPi);
    EXPECT_EQ(SafeSqrt(-1e-9), 0.0);
    EXPECT_EQ(SafeAcos(std::nan("")), 0.0);

    // The camera a hair inside the sphere: no horizon distance, a visible cap of 0, no NaN.
    const Planet planet;
    RenderInputs in = planet.Camera(20, 40, -1e-3, 8, 8);
    const RenderParams p = Prepared(in);
    EXPECT_LT(p.cdist, 1.0);
    EXPECT_EQ(p.horzdist, 0.0);
    EXPECT_EQ(p.viewap, 0.0);
    EXPECT_EQ(p.tgtlvl, 8);

    // A previous direction a little longer than a unit vector: dot = 1 + 1e-7, no turn.
    RenderParams q;
    PrepareRenderParams(planet.Camera(0, 0, 1e5, 14, 14), {1.0 + 1e-7, 0, 0}, q);
    EXPECT_EQ(q.tgtlvl, 14);

    // The day-side tint with the camera exactly at the sub-solar point, rounded past 1.
    const double colour[3] = {0.3, 0.5, 0.9};
    float tint[3];
    AtmosphereTint(1.0 + 1e-7, colour, true, 0.95f, tint);
    for (float t : tint) EXPECT_FLOAT_EQ(t, 0.95f);
}

// ---------------------------------------------------------------------------------------------
// The frame's view
// ---------------------------------------------------------------------------------------------

TEST(TileLod, RotationCapByTheTurnSinceTheLastFrame)
{
    const struct {
        double angle;
        int level;
    } cases[] = {
        {0.0, 14},       {0.0003125, 14}, {0.0003126, 13}, {0.000625, 13}, {0.0007, 12},
        {0.01, 9},       {0.08, 6},       {0.0801, 5},     {3.0, 5},
    };
    for (const auto& c : cases) EXPECT_EQ(RotationCapLevel(c.angle), c.level) << c.angle;
}

TEST(TileLod, FrameViewFromCameraPositions)
{
    const struct {
        const char* name;
        double spin, lat, lng, alt;
        int level, maxLevel, previousTurnDeg;
        int tgtlvl;
    } cases[] = {
        {"low over the equator", 0, 0, 0, 1000, 14, 14, 0, 14},
        {"level above the maximum", 0, 10, 180, 1000, 14, 10, 0, 10},
        {"orbit, turned planet", 30, 45, -60, 3.0e5, 9, 14, 0, 9},
        {"south, far", -75, -40, 120, 2.0e7, 5, 8, 0, 5},
        {"sweeping camera", 0, 5, 5, 2000, 14, 14, 1, 8},
        {"no tiles", 0, 0, 0, 1000, 12, 0, 0, 0},
    };
    for (const auto& c : cases) {
        Planet planet;
        planet.spinDeg = c.spin;
        const RenderInputs in = planet.Camera(c.lat, c.lng, c.alt, c.level, c.maxLevel);
        RenderParams p;
        const Double3 now = Direction(c.lat, c.lng);
        const Double3 before = Direction(c.lat, c.lng + c.previousTurnDeg);
        PrepareRenderParams(in, before, p);

        EXPECT_NEAR(p.cdir.x, now.x, 1e-6) << c.name;
        EXPECT_NEAR(p.cdir.y, now.y, 1e-6) << c.name;
        EXPECT_NEAR(p.cdir.z, now.z, 1e-6) << c.name;
        double lng = 0, lat = 0;
        LocalToEqu(now, lng, lat);
        EXPECT_NEAR(std::remainder(p.clng - lng, 2 * kPi), 0.0, 1e-6) << c.name;
        EXPECT_NEAR(p.clat, c.lat * kDeg, 1e-6) << c.name;
        const double cdist = (kRadius + c.alt) / kRadius;
        EXPECT_NEAR(p.cdist, cdist, 1e-12) << c.name;
        EXPECT_NEAR(p.viewap, std::acos(1 / cdist), 1e-9) << c.name;
        EXPECT_NEAR(p.horzdist, std::sqrt(cdist * cdist - 1) * kRadius, 1e-3 * c.alt)
            << c.name;
        EXPECT_EQ(p.tgtlvl, c.tgtlvl) << c.name;
        EXPECT_DOUBLE_EQ(p.scale, in.scale) << c.name;

        // The Sun at the global origin, seen from the planet in its own frame.
        double r[3][3];
        planet.Rotation(r);
        const Double3 sunGlobal = {-1, 0, 0};
        const Double3 sunLocal = {r[0][0] * sunGlobal.x + r[1][0] * sunGlobal.y,
                                  r[0][1] * sunGlobal.x + r[1][1] * sunGlobal.y,
                                  r[0][2] * sunGlobal.x + r[1][2] * sunGlobal.y};
        EXPECT_NEAR(Dot(p.sdir, sunLocal), 1.0, 1e-12) << c.name;
    }
}

// ---------------------------------------------------------------------------------------------
// The walk
// ---------------------------------------------------------------------------------------------

TEST(TileWalk, DrawsTheGeneratorsTileUnderTheCameraAndNothingBehindTheHorizon)
{
    const std::vector<TemplateSphere> spheres = AllTemplateSpheres();
    const struct {
        double lat, lng, alt, spin;
    } cameras[] = {
        {10, 180, 8.0e5, 0}, {52, 13, 1.5e6, 0}, {-30, -70, 1.0e6, 0},
        {-80, 20, 2.0e6, 25}, {3, 90, 5.0e5, 0},
    };
    for (const auto& c : cameras) {
        Planet planet;
        planet.spinDeg = c.spin;
        const RenderParams p = Prepared(planet.Camera(c.lat, c.lng, c.alt, 8, 8));
        std::vector<TileNode> tiles = BaseTiles();
        Recorder sink;
        TileWalk walk(spheres, sink);
        walk.Walk(p, tiles.data(), int(tiles.size()));
        ASSERT_FALSE(sink.drawn.empty());

        double u = 0, v = 0;
        const int tile = Level8TileAt(c.lat, c.lng, u, v);
        ASSERT_GE(tile, kLevel8FirstTile);
        const Drawn* under = DrawnWithImage(sink.drawn, tile);
        ASSERT_NE(under, nullptr) << "tile " << tile << " under (" << c.lat << ", " << c.lng
                                  << ") is not drawn";
        planetgen::Patch patch;
        planetgen::BaseTilePatch(tile, patch);
        EXPECT_EQ(under->place.hemisphere, patch.south ? 1 : 0);
        EXPECT_EQ(under->place.ilat, patch.ilat);
        EXPECT_EQ(under->place.ilng, patch.ilng);
        EXPECT_EQ(under->place.nlng, patch.nlng);
        // Its world matrix puts the point under the camera right below it.
        const D3DXVECTOR3 nadir = MappedByPatch(*under, c.lat, c.lng);
        EXPECT_NEAR(D3DXVec3Length(&nadir), c.alt * p.scale, 2e-3 * kRadius * p.scale);

        // Every drawn tile lies within the visible cap (its angular distance less its radius).
        for (const Drawn& d : sink.drawn) {
            planetgen::Patch q;
            planetgen::BaseTilePatch(ViewId(d.images.surface), q);
            double lat, lng;
            planetgen::TexelLatLng(q, 0.5, 0.5, 256, lat, lng);
            const double centre = std::acos(std::clamp(
                Dot(p.cdir, Direction(lat / kDeg, lng / kDeg)), -1.0, 1.0));
            EXPECT_LT(centre - 1.1107207345 / q.nlat, p.viewap + 1e-9);
        }
        EXPECT_GT(walk.LastCounts().horizonCulled, 0);
        EXPECT_EQ(walk.LastCounts().drawn, int(sink.drawn.size()));
        EXPECT_TRUE(sink.nodes.empty()) << "level 8 needs no nodes";
    }
}

TEST(TileWalk, SplitsUnderTheCameraWithTheParentsQuarterUntilChildrenHaveImages)
{
    const std::vector<TemplateSphere> spheres = AllTemplateSpheres();
    const struct {
        double lat, lng;
        int level;
    } cases[] = {{10, 180, 10}, {-35, 33, 10}, {62, -101, 12}};
    for (const auto& c : cases) {
        const Planet planet;
        const RenderParams p = Prepared(planet.Camera(c.lat, c.lng, 1000, c.level, 14));
        ASSERT_EQ(p.tgtlvl, c.level);
        std::vector<TileNode> tiles = BaseTiles();
        Recorder sink;
        TileWalk walk(spheres, sink);
        walk.Walk(p, tiles.data(), int(tiles.size()));

        double u = 0, v = 0;
        const int tile = Level8TileAt(c.lat, c.lng, u, v);
        ASSERT_GE(tile, 0);
        // The patch under the camera: deepest level, the base image's quarter of a quarter
        // that holds the point under the camera.
        const float width = 1.0f / float(1 << (c.level - 8));
        const Drawn* under = nullptr;
        for (const Drawn& d : sink.drawn) {
            const TileRange& r = d.images.range;
            if (d.place.level == c.level && ViewId(d.images.surface) == tile && u >= r.umin &&
                u <= r.umax && v >= r.vmin && v <= r.vmax)
                under = &d;
        }
        ASSERT_NE(under, nullptr) << "(" << c.lat << ", " << c.lng << ")";
        EXPECT_FLOAT_EQ(under->images.range.umax - under->images.range.umin, width);
        EXPECT_FLOAT_EQ(under->images.range.vmax - under->images.range.vmin, width);
        // Corner-relative vertices in double precision: the point under the camera lands
        // 1000 m below it to within a metre.
        const D3DXVECTOR3 nadir = MappedByPatch(*under, c.lat, c.lng);
        EXPECT_NEAR(D3DXVec3Length(&nadir), 1000.0, 1.0);

        // The nodes made for the empty slots stay: the next frame makes none and draws alike.
        const size_t nodes = sink.nodes.size();
        EXPECT_GE(nodes, size_t(4 * (c.level - 8)));
        const std::vector<Drawn> first = sink.drawn;
        sink.Clear();
        walk.Walk(p, tiles.data(), int(tiles.size()));
        EXPECT_EQ(sink.nodes.size(), nodes);
        ASSERT_EQ(sink.drawn.size(), first.size());
        for (size_t i = 0; i < first.size(); ++i) {
            EXPECT_EQ(std::memcmp(&first[i].place.world, &sink.drawn[i].place.world,
                                  sizeof(D3DXMATRIX)),
                      0);
            EXPECT_EQ(first[i].images.surface, sink.drawn[i].images.surface);
        }
        EXPECT_TRUE(sink.queued.empty()) << "nodes made by the walk are never pending";
    }
}

TEST(TileWalk, PendingChildrenAreQueuedOnlyBelowParentsWithImages)
{
    const std::vector<TemplateSphere> spheres = AllTemplateSpheres();
    // The camera 1000 m over the centre of the lower-right quarter of a level-8 tile, so that
    // the quarter's four children are all within its horizon.
    double u = 0, v = 0;
    const int tile = Level8TileAt(10, 180, u, v);
    ASSERT_GE(tile, 0);
    planetgen::Patch base;
    planetgen::BaseTilePatch(tile, base);
    const int slot9 = 3, slot10 = 0;
    double lat = 0, lng = 0;
    planetgen::TexelLatLng(planetgen::ChildPatch(base, slot9), 0.5, 0.5, 256, lat, lng);
    const Planet planet;
    const RenderParams p = Prepared(planet.Camera(lat / kDeg, lng / kDeg, 1000, 10, 14));
    std::vector<TileNode> tiles = BaseTiles();
    TileNode child, grandchild;
    child.flags = TILE_LAND | TILE_PENDING;
    grandchild.flags = TILE_LAND | TILE_WATER | TILE_PENDING;
    tiles[size_t(tile)].children[slot9] = &child;
    child.children[slot10] = &grandchild;

    Recorder sink;
    TileWalk walk(spheres, sink);
    walk.Walk(p, tiles.data(), int(tiles.size()));
    ASSERT_EQ(sink.queued.size(), 1u);
    EXPECT_EQ(sink.queued[0], &child) << "the grandchild waits for its parent's images";

    // The loader served the child: now the grandchild is asked for, and the patches under the
    // child are drawn from the child's image, each with its quarter.
    child.surface = FakeView(1000);
    child.flags = TILE_LAND;
    sink.Clear();
    walk.Walk(p, tiles.data(), int(tiles.size()));
    ASSERT_EQ(sink.queued.size(), 1u);
    EXPECT_EQ(sink.queued[0], &grandchild);
    int fromChild = 0;
    for (const Drawn& d : sink.drawn) {
        if (ViewId(d.images.surface) != 1000) continue;
        ++fromChild;
        EXPECT_EQ(d.place.level, 10);
        EXPECT_FLOAT_EQ(d.images.range.umax - d.images.range.umin, 0.5f);
    }
    EXPECT_EQ(fromChild, 4);

    // Served as well: the grandchild's own image on the full range, with its flags.
    grandchild.surface = FakeView(2000);
    grandchild.flags = TILE_LAND | TILE_WATER;
    sink.Clear();
    walk.Walk(p, tiles.data(), int(tiles.size()));
    EXPECT_TRUE(sink.queued.empty());
    bool own = false;
    for (const Drawn& d : sink.drawn) {
        if (ViewId(d.images.surface) != 2000) continue;
        own = true;
        EXPECT_FLOAT_EQ(d.images.range.umin, 0.0f);
        EXPECT_FLOAT_EQ(d.images.range.umax, 1.0f);
        EXPECT_EQ(d.images.flags, TILE_LAND | TILE_WATER);
    }
    EXPECT_TRUE(own);
}

TEST(TileWalk, HorizonAndViewCulling)
{
    const std::vector<TemplateSphere> spheres = AllTemplateSpheres();
    const Planet planet;
    RenderParams p = Prepared(planet.Camera(0, 0, 2.0e6, 8, 8));
    Recorder sink;
    TileWalk walk(spheres, sink);

    // A tile whose distance from the camera direction less its radius equals the visible cap
    // is not drawn, and its subtree is left as it is.
    const int ilat = 2, nlat = 8, ilng = 5, nlng = 30;
    const double clat = (ilat + 0.5) * (kPi / 2) / nlat, clng = (ilng + 0.5) * 2 * kPi / nlng + kPi;
    const Double3 centre = {std::cos(clat) * std::cos(clng), std::sin(clat),
                            std::cos(clat) * std::sin(clng)};
    const double tr = 1.1107207345 / nlat;
    TileNode tile, child;
    tile.surface = FakeView(7);
    tile.children[0] = &child;
    TileImages images;
    images.surface = tile.surface;
    RenderParams edge = p;
    edge.viewap = SafeAcos(Dot(edge.cdir, centre)) - tr;
    walk.UseParams(&edge);
    walk.RenderTile(0, 8, ilat, nlat, ilng, nlng, &tile, images, images);
    EXPECT_TRUE(sink.drawn.empty());
    EXPECT_TRUE(sink.pruned.empty());
    EXPECT_EQ(tile.children[0], &child);
    edge.viewap = std::nextafter(edge.viewap, 10.0);
    walk.RenderTile(0, 8, ilat, nlat, ilng, nlng, &tile, images, images);
    EXPECT_EQ(sink.drawn.size(), 1u) << "a hair inside the cap it is drawn";

    // Outside the view: every tile that passes the horizon is pruned, none drawn.
    std::vector<TileNode> tiles = BaseTiles();
    sink.Clear();
    sink.inView = false;
    walk.Walk(p, tiles.data(), int(tiles.size()));
    EXPECT_TRUE(sink.drawn.empty());
    EXPECT_EQ(int(sink.pruned.size()), walk.LastCounts().viewCulled);
    EXPECT_EQ(walk.LastCounts().visited,
              walk.LastCounts().horizonCulled + walk.LastCounts().viewCulled);
    EXPECT_GT(walk.LastCounts().viewCulled, 0);
}

TEST(TileWalk, TwoWalksOfOneFrameDrawTheSameAndLeaveTheParams)
{
    const std::vector<TemplateSphere> spheres = AllTemplateSpheres();
    // Over the southern hemisphere, where the walk turns the params by pi about x.
    const Planet planet;
    const RenderParams p = Prepared(planet.Camera(-20, 75, 5000, 12, 14));
    std::vector<TileNode> tiles = BaseTiles();
    Recorder sink;
    TileWalk walk(spheres, sink);
    walk.Walk(p, tiles.data(), int(tiles.size()));
    const std::vector<Drawn> first = sink.drawn;

    sink.Clear();
    walk.Walk(p, tiles.data(), int(tiles.size()));
    ASSERT_EQ(sink.drawn.size(), first.size());
    int south = 0;
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(std::memcmp(&first[i].place.world, &sink.drawn[i].place.world,
                              sizeof(D3DXMATRIX)),
                  0)
            << i;
        south += first[i].place.hemisphere;
    }
    EXPECT_GT(south, 0);

    // The southern copy: world turned by pi about x, grot's second and third columns negated.
    const RenderParams s = SouthernParams(p);
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(s.grot[r][0], p.grot[r][0]);
        EXPECT_EQ(s.grot[r][1], -p.grot[r][1]);
        EXPECT_EQ(s.grot[r][2], -p.grot[r][2]);
    }
    EXPECT_EQ(std::memcmp(&s.world, &s.world0, sizeof(D3DXMATRIX)), 0);
}

// ---------------------------------------------------------------------------------------------
// The planet's levels and numbers
// ---------------------------------------------------------------------------------------------

TEST(PlanetLevels, MaximumLevelIsBoundedAndBelowOneDrawsNothing)
{
    const struct {
        int config, object, level;
    } cases[] = {
        {10, 12, 10}, {5, 3, 3},  {8, 8, 8},    {0, 8, 0},   {8, -3, 0},
        {20, 20, 14}, {14, 99, 14}, {-1, -1, 0}, {1, 1, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MaxTileLevel(c.config, c.object), c.level) << c.config << " " << c.object;
    }
    EXPECT_EQ(StartingBaseLevel(MaxTileLevel(10, 12)), 8);
    EXPECT_EQ(StartingBaseLevel(MaxTileLevel(5, 3)), 3);

    // A layer without tiles: its frame has level 0 and the walk draws nothing.
    const Planet planet;
    const RenderParams p = Prepared(planet.Camera(0, 0, 1000, 12, MaxTileLevel(0, 12)));
    EXPECT_EQ(p.tgtlvl, 0);
    const std::vector<TemplateSphere> spheres = AllTemplateSpheres();
    std::vector<TileNode> tiles = BaseTiles();
    Recorder sink;
    TileWalk walk(spheres, sink);
    walk.Walk(p, tiles.data(), int(tiles.size()));
    EXPECT_TRUE(sink.drawn.empty());

    // A tree whose record is its own child, read for a maximum level of 20: cut at 14.
    std::vector<uint8_t> file = {'P', 'L', 'T', 'S', 0, 0, 0, 0};
    const uint32_t count = kLevel8TileCount + 1;
    for (int i = 0; i < 4; ++i) file.push_back(uint8_t(count >> (8 * i)));
    for (uint32_t r = 0; r < count; ++r) {
        const uint32_t self = kLevel8TileCount;
        const uint32_t fields[8] = {r == self ? 0u : 0xFFFFFFFFu, 0xFFFFFFFFu, 0,
                                    r == self ? TILE_LAND : 0u,
                                    r == 0 || r == self ? self : 0u, 0, 0, 0};
        for (uint32_t f : fields)
            for (int i = 0; i < 4; ++i) file.push_back(uint8_t(f >> (8 * i)));
    }
    TileTree tree;
    ASSERT_EQ(ReadTileTree(file.data(), file.size(), MaxTileLevel(20, 20), true, true, tree),
              TileTreeStatus::Ok);
    ASSERT_EQ(tree.nodes.size(), size_t(kMaxTileLevel - 8));
    for (const TileTreeNode& n : tree.nodes) EXPECT_LE(n.level, kMaxTileLevel);
}

TEST(PlanetLevels, ResolutionFromTheApparentRadius)
{
    const double aperture = 20 * kDeg, height = 480;
    // Apparent radius r pixels: distance from r = H R / 2 / (tan(a) alt).
    const auto distanceFor = [&](double pixels, double R) {
        return R + height * R * 0.5 / (std::tan(aperture) * pixels);
    };
    const struct {
        double pixels;
        int level;
    } cases[] = {{2.0, 0}, {2.49, 0}, {2.6, 1}, {10, 1}, {1000, 7}, {5.0e4, 13}, {1.0e9, 14}};
    for (const auto& c : cases) {
        EXPECT_EQ(ResolutionLevel(distanceFor(c.pixels, kRadius), kRadius, height, aperture),
                  c.level)
            << c.pixels;
    }
    EXPECT_EQ(ResolutionLevel(kRadius, kRadius, height, aperture), 14) << "altitude 0 is 1 m";
}

TEST(PlanetNumbers, CompressionAtmosphereFogTintAndDetailBlend)
{
    EXPECT_DOUBLE_EQ(DistanceScale(2.0e6, 1.0e5), 1.0e6 / 2.01e6);
    EXPECT_EQ(DistanceScale(9.0e5, 1.0e5), 1.0);
    EXPECT_EQ(DistanceScale(kRadius + 5000, kRadius), 1.0) << "low: not compressed";
    D3DXMATRIX w = D3DXMATRIX::Identity();
    w._41 = 2.0e6f;
    const D3DXMATRIX scaled = ScaledPlanetWorld(w, 1.0e5, 0.5);
    EXPECT_FLOAT_EQ(scaled._41, 1.0e6f);
    EXPECT_FLOAT_EQ(scaled._11, 5.0e4f);
    EXPECT_FLOAT_EQ(scaled._44, 1.0f);

    const AtmosphereFactors earth = AtmosphereFactorsOf(1.225);
    EXPECT_FLOAT_EQ(earth.hazeStrength, std::min(0.7f, 0.4f * std::log(2.225f)));
    EXPECT_FLOAT_EQ(earth.densityFactor, std::log(2.225f));
    EXPECT_FLOAT_EQ(AtmosphereFactorsOf(1e-4).densityFactor, 0.02f);
    EXPECT_FLOAT_EQ(AtmosphereFactorsOf(65).hazeStrength, 0.7f);
    EXPECT_FLOAT_EQ(AtmosphereFactorsOf(65).densityFactor, 0.9f);
    EXPECT_FLOAT_EQ(AtmosphereFactorsOf(0).hazeStrength, 0.0f);
    EXPECT_FLOAT_EQ(AmbientOf(15), 15 * 0.0039f);

    FogParams fog;
    fog.density0 = 1e-4;
    fog.density1 = 1e-6;
    fog.altitude = 5000;
    fog.colour[0] = 0.6;
    fog.colour[1] = 2.0;
    fog.colour[2] = 0.8;
    const FogAtCamera low = FogOf(fog, 2500, 1.0);
    ASSERT_TRUE(low.on);
    EXPECT_FLOAT_EQ(low.density, float((1e-6 - 1e-4) * 0.5 + 1e-4));
    EXPECT_FLOAT_EQ(low.colour[0], float((0.6 + 0.5) / 2));
    EXPECT_FLOAT_EQ(low.colour[1], float((1.0 + 0.5) / 2)) << "components at most 1";
    EXPECT_FLOAT_EQ(FogOf(fog, 10000, 1.0).density, float(1e-6 * 5000 / 10000));
    EXPECT_FLOAT_EQ(FogOf(fog, 2500, -0.3).colour[2], 0.0f) << "the night side is dark";
    fog.density1 = -1e-3;
    EXPECT_FALSE(FogOf(fog, 4900, 1.0).on) << "a negative density turns fog off";

    const double colour[3] = {0.3, 0.5, 0.9};
    float tint[3];
    AtmosphereTint(0.0, colour, true, 1.05f, tint);  // 90 degrees: a = 0.7 sin(45 deg)
    EXPECT_FLOAT_EQ(tint[0], float(1.05 - 0.3 * 0.7 * std::sin(kPi / 4)));
    AtmosphereTint(-1.0, colour, true, 0.95f, tint);  // 180 degrees: a = 0.7
    EXPECT_FLOAT_EQ(tint[2], float(0.95 - 0.9 * 0.7));
    AtmosphereTint(-1.0, colour, false, 0.95f, tint);
    EXPECT_FLOAT_EQ(tint[2], 0.95f);

    // The detail blend over its altitude range, and an empty range as a step.
    EXPECT_DOUBLE_EQ(CloudDetailBlend(2000, 20000, 1000), 1.0);
    EXPECT_DOUBLE_EQ(CloudDetailBlend(2000, 20000, 11000), 0.5);
    EXPECT_DOUBLE_EQ(CloudDetailBlend(2000, 20000, 30000), 0.0);
    EXPECT_DOUBLE_EQ(CloudDetailBlend(5000, 5000, 4999), 1.0);
    EXPECT_DOUBLE_EQ(CloudDetailBlend(5000, 5000, 5001), 0.0);
    EXPECT_FALSE(std::isnan(CloudDetailBlend(5000, 5000, 5000)));

    // Per patch: water mode and pixel program.
    EXPECT_EQ(WaterMode(TILE_WATER), 1);
    EXPECT_EQ(WaterMode(TILE_WATER | TILE_LIGHTS), 1);
    EXPECT_EQ(WaterMode(TILE_LAND | TILE_WATER | TILE_LIGHTS), 2);
    EXPECT_EQ(WaterMode(TILE_LAND | TILE_LIGHTS | TILE_PENDING), 0);
    EXPECT_EQ(PixelProgramOf(false, true), 0);
    EXPECT_EQ(PixelProgramOf(true, false), 1);
    EXPECT_EQ(PixelProgramOf(true, true), 2);
    EXPECT_FLOAT_EQ(AmbientFactorOf(true), 1.05f);
    EXPECT_FLOAT_EQ(SpecularPowerOf(true), 30.0f);
    EXPECT_FLOAT_EQ(AmbientFactorOf(false), 0.95f);
    EXPECT_FLOAT_EQ(SpecularPowerOf(false), 35.0f);
}

TEST(PatchTemplates, CountsOfTheTableAndRowsThatMeetTheirNeighbours)
{
    // Vertex and index counts as the grid gives them.
    const PatchGeometry sphere = SphereTemplate(12, false, 0, 256);
    EXPECT_EQ(sphere.vertices.size(), size_t(12 * 25 + 2));
    EXPECT_EQ(sphere.indices.size(), size_t(12 * 12 * 12));
    const PatchGeometry half = SphereTemplate(16, true, 1, 256);
    EXPECT_EQ(half.indices.size(), size_t(6 * 16 * 16));
    EXPECT_GE(half.vertices[0].position[2], -1e-6f) << "the second half spans 0 .. 180";
    const PatchGeometry reduced = BuildTemplate(6, 0);  // 10 rows, 16 segments, reduced
    EXPECT_EQ(reduced.vertices.size(), size_t(17 * 11 - 11 * 10 / 2));
    EXPECT_EQ(reduced.indices.size(), size_t(3 * 10 * (2 * 16 - 10)));
    const PatchGeometry polar = BuildTemplate(8, 7);  // whole: (nlat - ilat) x res = 12
    EXPECT_EQ(polar.vertices.size(), size_t(13 * 13 - 13 * 12 / 2));
    EXPECT_EQ(TotalTemplateCount(), 3 + 2 + 1 + 2 + 4 + 8 + 16 + 32 + 64 + 128 + 256 + 512);

    // Texture coordinates: v = 1 at the equatorward edge, tc1 = 4 tc0; corner-relative
    // positions from level 9 on put the first vertex at the origin.
    const PatchGeometry row = BuildTemplate(10, 5);
    EXPECT_FLOAT_EQ(row.vertices[0].tc0[1], 1.0f);
    EXPECT_FLOAT_EQ(row.vertices.back().tc0[1], 0.0f);
    EXPECT_FLOAT_EQ(row.vertices.back().tc1[0], 4 * row.vertices.back().tc0[0]);
    EXPECT_NEAR(row.vertices[0].position[0], 0.0f, 1e-7f);
    EXPECT_NEAR(row.vertices[0].position[1], 0.0f, 1e-7f);
    // Every index names a vertex, for every template of every level.
    for (int level = 1; level <= kMaxTileLevel; ++level) {
        for (int i = 0; i < LevelTemplateCount(level); ++i) {
            const PatchGeometry g = BuildTemplate(level, i);
            ASSERT_EQ(g.indices.size() % 3, 0u);
            for (uint16_t index : g.indices) ASSERT_LT(index, g.vertices.size()) << level;
            ASSERT_GT(g.radius, 0.0f);
        }
    }
}

}  // namespace
