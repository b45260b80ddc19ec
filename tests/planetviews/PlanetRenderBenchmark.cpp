// planet_render_benchmark: figures of planet rendering, printed; run by hand from the test
// folder (the demo planet Earth of the runtime tree is drawn).
//
//   1. CPU time of one frame's SetRenderParams work (PrepareRenderParams) plus the tile walk at
//      levels 8, 12 and 14, the camera over the demo planet's deepest region looking along the
//      ground (heading 60, pitch -25, the scene's view test), the nodes of the walk's empty
//      slots made in a warm-up frame (as in a steady flight): median of 9 runs of 500 frames
//      each, the params' preparation alone beside it.
//   2. The frame time of Corvane.dll under the reference host, 1280 x 720: a low-orbit view of
//      Earth at level 12 (150 km up, looking along the ground), over the tile tree with the
//      loader at 200 Hz and over a region without one, against a frame with nothing to draw
//      but the clear and the present (the camera looking away from every body); each the
//      difference of a 60- and a 260-frame run divided by 200 (host start-up cancels), medians
//      of 5 alternating pairs, and their ratio.
#include "planet/PlanetRules.h"
#include "tests/support/BenchReport.h"
#include "planet/TileLod.h"
#include "scene/CameraMath.h"
#include "tests/support/CorvaneRun.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

using namespace corvane::test;

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kPi = 3.14159265358979323846;
constexpr double kRadius = 6.371e6;

double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// ---------------------------------------------------------------------------------------------
// 1. The walk
// ---------------------------------------------------------------------------------------------

// The scene's view test for a camera at (lat, lng) looking along heading h, pitch p (degrees),
// half the vertical field 20 degrees, 16:9.
FrustumParams ViewOf(double latDeg, double lngDeg, double headingDeg, double pitchDeg)
{
    const double lat = latDeg * kPi / 180, lng = lngDeg * kPi / 180;
    const double h = headingDeg * kPi / 180, p = pitchDeg * kPi / 180;
    const D3DXVECTOR3 up(float(std::cos(lat) * std::cos(lng)), float(std::sin(lat)),
                         float(std::cos(lat) * std::sin(lng)));
    const D3DXVECTOR3 north(float(-std::sin(lat) * std::cos(lng)), float(std::cos(lat)),
                            float(-std::sin(lat) * std::sin(lng)));
    const D3DXVECTOR3 east(float(-std::sin(lng)), 0.0f, float(std::cos(lng)));
    const D3DXVECTOR3 level = float(std::cos(h)) * north + float(std::sin(h)) * east;
    const D3DXVECTOR3 forward = float(std::cos(p)) * level + float(std::sin(p)) * up;
    D3DXVECTOR3 right, cameraUp;
    D3DXVec3Cross(&right, &up, &forward);
    D3DXVec3Normalize(&right, &right);
    D3DXVec3Cross(&cameraUp, &forward, &right);
    D3DXMATRIX view = D3DXMATRIX::Identity();
    const D3DXVECTOR3* axes[3] = {&right, &cameraUp, &forward};
    for (int c = 0; c < 3; ++c) {
        view.m[0][c] = axes[c]->x;
        view.m[1][c] = axes[c]->y;
        view.m[2][c] = axes[c]->z;
    }
    return MakeFrustum(20 * kPi / 180, 16.0f / 9.0f, view);
}

class NodeSink : public TilePatchSink {
public:
    explicit NodeSink(const FrustumParams& f) : frustum(f) {}
    bool SphereInView(const D3DXVECTOR3& c, float r) override
    {
        return ::SphereInView(frustum, c, r);
    }
    void DrawPatch(const PatchPlace&, const TileImages&) override { ++drawn; }
    TileNode* AllocNode() override
    {
        nodes.emplace_back();
        return &nodes.back();
    }
    void PruneChildren(TileNode*) override {}
    void Enqueue(TileNode*) override {}
    FrustumParams frustum;
    std::deque<TileNode> nodes;
    long drawn = 0;
};

RenderInputs Camera(double latDeg, double lngDeg, double alt, int level)
{
    const double lat = latDeg * kPi / 180, lng = lngDeg * kPi / 180;
    const double up[3] = {std::cos(lat) * std::cos(lng), std::sin(lat),
                          std::cos(lat) * std::sin(lng)};
    RenderInputs in;
    const double d = kRadius + alt;
    in.planetGlobal = {1.5e11, 0, 0};
    in.planetRelative = {-d * up[0], -d * up[1], -d * up[2]};
    in.cameraDistance = d;
    in.radius = kRadius;
    in.level = level;
    in.maxLevel = level;
    in.scale = DistanceScale(d, kRadius);
    D3DXMATRIX w = D3DXMATRIX::Identity();
    w._41 = float(in.planetRelative.x);
    w._42 = float(in.planetRelative.y);
    w._43 = float(in.planetRelative.z);
    in.world = ScaledPlanetWorld(w, kRadius, in.scale);
    return in;
}

void WalkFigures()
{
    std::printf("1. SetRenderParams and the tile walk (CPU, per frame)\n");
    const std::vector<TemplateSphere> spheres = AllTemplateSpheres();
    const struct {
        int level;
        double alt;
    } cases[] = {{8, 4.0e5}, {12, 1.5e5}, {12, 2.0e4}, {14, 2500}};
    for (const auto& c : cases) {
        const RenderInputs in = Camera(10.1, 180.09, c.alt, c.level);
        std::vector<TileNode> tiles(501);
        NodeSink sink(ViewOf(10.1, 180.09, 60, -25));
        TileWalk walk(spheres, sink);
        RenderParams params;
        Double3 previous = {1, 0, 0};
        PrepareRenderParams(in, previous, params);
        PrepareRenderParams(in, params.cdir, params);
        walk.Walk(params, tiles.data(), int(tiles.size()));  // warm-up: the empty slots' nodes
        const int frames = 500;
        std::vector<double> runs, prepares;
        long drawn = 0;
        for (int run = 0; run < 9; ++run) {
            const Clock::time_point start = Clock::now();
            for (int f = 0; f < frames; ++f) PrepareRenderParams(in, params.cdir, params);
            prepares.push_back(MsSince(start) / frames);
            const Clock::time_point both = Clock::now();
            sink.drawn = 0;
            for (int f = 0; f < frames; ++f) {
                PrepareRenderParams(in, params.cdir, params);
                walk.Walk(params, tiles.data(), int(tiles.size()));
            }
            runs.push_back(MsSince(both) / frames);
            drawn = sink.drawn / frames;
        }
        std::printf("   level %2d at %7.0f m: %.4f ms a frame (params alone %.5f ms); %ld patches "
                    "drawn, %d visited, %zu nodes\n",
                    c.level, c.alt, Median(runs), Median(prepares), drawn,
                    walk.LastCounts().visited, sink.nodes.size());
    }
}

// ---------------------------------------------------------------------------------------------
// 2. Frames under the host
// ---------------------------------------------------------------------------------------------

// Where the camera is: 150 km over a place, looking along the ground or out into space.
struct View {
    const char* name;
    double lat, lng;
    double pitch;  // 89: away from the planet
};

std::string Scenario(const View& v, int frames)
{
    char camera[200];
    std::snprintf(camera, sizeof(camera),
                  R"({"body": "Earth", "lng": %.3f, "lat": %.3f, "alt": 150000, "heading": 60,)"
                  R"( "pitch": %.1f, "aperture": 20})",
                  v.lng, v.lat, v.pitch);
    return R"({"title": "render benchmark", "frames": )" + std::to_string(frames) + R"(,
        "video": {"width": 1280, "height": 720},
        "clientFiles": [{"file": "Corvane.cfg", "lines": ["Threading = 0",
            "Supported AA modes = 1", "Selected AA mode = 0", "AA_mode_0 = No AA",
            "AA_mode_0_count = 1", "AA_mode_0_quality = 0",
            "Planet tile loading frequency = 200"]}],
        "config": {"surfaceMaxLevel": 12, "ambientLevel": 15},
        "bodies": [{"name": "Sun", "type": "star"},
                   {"name": "Earth", "radius": 6.371e6, "position": [1.5e11, 0, 0],
                    "params": {"maxLevel": 12}}],
        "camera": )" + std::string(camera) + "}";
}

// Milliseconds a frame: the difference of a 260- and a 60-frame run over 200 frames.
double FrameMs(const View& v)
{
    const auto run = [&](int frames) {
        const Clock::time_point start = Clock::now();
        const HostRunResult r = RunClient("planet-frames", Scenario(v, frames));
        const double ms = MsSince(start);
        if (r.exitCode != 0) std::printf("   run failed: %s\n", r.log.c_str());
        return ms;
    };
    const double short_ = run(60);
    return (run(260) - short_) / 200;
}

void FrameFigures()
{
    std::printf("2. Frames of Corvane.dll under the host, 1280 x 720, level 12 from 150 km\n");
    for (const char* suffix : {".tex", "_lmask.bin", "_lmask.tex", "_tile.bin", "_tile.tex",
                               "_tile_lmask.tex"}) {
        const std::string file = std::string("Earth") + suffix;
        CreateDirectoryA((PrivateRuntime() + "\\Textures").c_str(), nullptr);
        CopyFileA((std::string(CORVANE_TEXTURES_DIR) + "\\" + file).c_str(),
                  (PrivateRuntime() + "\\Textures\\" + file).c_str(), FALSE);
    }
    const View empty = {"empty (clear and present)", 10.1, 180.09, 89};
    const View views[] = {
        {"over the tree, loader at 200 Hz", 10.1, 180.09, -25},
        {"no tree below (inherited images)", -40, 30, -25},
    };
    for (const View& v : views) {
        std::vector<double> e, p, ratio;
        for (int pair = 0; pair < 5; ++pair) {
            e.push_back(FrameMs(empty));
            p.push_back(FrameMs(v));
            ratio.push_back(p.back() / e.back());
        }
        std::printf("   %s: %.2f ms against %.2f ms empty, ratio %.2f (medians of 5 pairs; "
                    "goal 2)\n",
                    v.name, Median(p), Median(e), Median(ratio));
        corvane::bench::ReportFigure("planet frame", v.name, Median(p), empty.name, Median(e),
                                     "ms");
    }
}

}  // namespace

int main()
{
    WalkFigures();
    FrameFigures();
    return 0;
}
