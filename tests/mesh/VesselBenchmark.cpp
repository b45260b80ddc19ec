// vessel_benchmark: figures of the vessels, printed and reported to ./corvane bench.
//
//   1. CPU time of a vessel's animation update: 8 animations of 8 components each (a rotation
//      of its own group carrying a child translation of another), every state changed in
//      every update, against the plain work it stands for: the same count of 4 x 4 matrix
//      products. Median of 9 runs of 2000 updates.
//   2. CPU time of the lighting block through the atmosphere and of the shadow projection,
//      one vessel each, against six transcendental functions (acos, asin, tan, log, two
//      square roots) of the same inputs. Medians of 9 runs of 200 000 calls.
//   3. The frame time of Corvane.dll under the reference host, 1280 x 720: 24 vessels in view
//      (the arm fixture with a turning animation, two beacons and a flame each) against the
//      same view without them; each the difference of a 60- and a 260-frame run divided by 200
//      (host start-up cancels), medians of 5 alternating pairs, and their ratio.
#include "mesh/VesselAnimation.h"
#include "tests/support/BenchReport.h"
#include "mesh/VesselLighting.h"
#include "tests/support/CorvaneRun.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace corvane::test;

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

volatile double gSink = 0;  // keeps the reference loops from being optimised away

// ---------------------------------------------------------------------------------------------
// 1. Animations
// ---------------------------------------------------------------------------------------------

class Target final : public AnimationTarget {
public:
    std::vector<D3DXMATRIX> groups = std::vector<D3DXMATRIX>(128, D3DXMATRIX::Identity());
    uint32_t MeshCount() const override { return 1; }
    bool HasMesh(uint32_t) const override { return true; }
    uint32_t GroupCount(uint32_t) const override { return uint32_t(groups.size()); }
    void TransformGroup(uint32_t, uint32_t g, const D3DXMATRIX& m) override
    {
        groups[g] = groups[g] * m;
    }
    void TransformMesh(uint32_t, const D3DXMATRIX&) override {}
};

void AnimationFigures()
{
    constexpr int kAnimations = 8, kPairs = 4;  // 4 rotations with a child each: 8 components
    std::vector<std::unique_ptr<MGROUP_TRANSFORM>> transforms;
    std::vector<uint32_t> groups(128);
    for (uint32_t i = 0; i < groups.size(); ++i) groups[i] = i;
    std::vector<ANIMATIONCOMP> components(kAnimations * kPairs * 2);
    std::vector<ANIMATIONCOMP*> children(kAnimations * kPairs);
    std::vector<std::vector<ANIMATIONCOMP*>> lists(kAnimations);
    std::vector<ANIMATION> animations(kAnimations);
    int c = 0;
    for (int a = 0; a < kAnimations; ++a) {
        for (int p = 0; p < kPairs; ++p, c += 2) {
            transforms.push_back(std::make_unique<MGROUP_ROTATE>(
                0, &groups[c], 1, VECTOR3{1, 0, 0}, VECTOR3{0, 0, 1}, 1.5f));
            transforms.push_back(
                std::make_unique<MGROUP_TRANSLATE>(0, &groups[c + 1], 1, VECTOR3{0, 1, 0}));
            ANIMATIONCOMP& parent = components[c];
            ANIMATIONCOMP& child = components[c + 1];
            parent = {0, 1, transforms[c].get(), nullptr, &children[c / 2], 1};
            child = {0, 1, transforms[c + 1].get(), &parent, nullptr, 0};
            children[c / 2] = &child;
            lists[a].push_back(&parent);
            lists[a].push_back(&child);
        }
        animations[a] = {0, 0, uint32_t(lists[a].size()), lists[a].data()};
    }
    constexpr int kUpdates = 2000;
    std::vector<double> runs, reference;
    for (int run = 0; run < 9; ++run) {
        Target target;
        std::vector<double> cached = DefaultAnimationStates(animations.data(), kAnimations);
        Clock::time_point start = Clock::now();
        for (int u = 0; u < kUpdates; ++u) {
            for (ANIMATION& a : animations) a.state = (u % 2) ? 0.25 : 0.75;
            UpdateAnimations(animations.data(), kAnimations, cached, target);
        }
        runs.push_back(MsSince(start) * 1000 / kUpdates);
        // Each parent's increment reaches two groups and each child's one: three products.
        D3DXMATRIX m = D3DXMATRIX::Identity(), r;
        D3DXMatrixRotationZ(&r, 0.001f);
        start = Clock::now();
        for (int u = 0; u < kUpdates; ++u) {
            for (int k = 0; k < kAnimations * kPairs * 3; ++k) m = m * r;
        }
        reference.push_back(MsSince(start) * 1000 / kUpdates);
        gSink = gSink + m._11 + target.groups[5]._41;
    }
    std::printf("1. Animation update, 8 animations of 8 components, every state changed:\n"
                "   %.2f us an update against %.2f us for its 96 matrix products (ratio %.1f)\n",
                Median(runs), Median(reference), Median(runs) / Median(reference));
    corvane::bench::ReportFigure("vessel animations", "update of 8 x 8 components",
                                 Median(runs), "its 96 matrix products", Median(reference), "us");
}

// ---------------------------------------------------------------------------------------------
// 2. Lighting and shadows
// ---------------------------------------------------------------------------------------------

void LightFigures()
{
    VesselLightInput light;
    light.body = {1.5e11, 0, 0};
    light.vessel = {1.5e11 - 4e6, 5e6, 1e5};
    light.bodyRadius = 6.371e6;
    light.bodyMass = 5.972e24;
    light.sunRadius = 6.96e8;
    light.atmosphere = true;
    light.p0 = 101325;
    light.rho0 = 1.225;
    light.hostAmbient = 0.06f;
    ShadowInput shadow;
    shadow.planet = {1.2e11, -0.9e11, 0};
    shadow.vessel = {1.2e11, -0.9e11 + 6.371e6 + 20, 0};
    shadow.planetRadius = 6.371e6;
    shadow.vesselSize = 5;
    constexpr int kCalls = 200000;
    std::vector<double> lighting, shadows, reference;
    for (int run = 0; run < 9; ++run) {
        Clock::time_point start = Clock::now();
        float sum = 0;
        for (int i = 0; i < kCalls; ++i) {
            light.vessel.z = 1e5 + i;
            sum += VesselLightOf(light).sunColour[1];
        }
        lighting.push_back(MsSince(start) * 1e6 / kCalls);
        start = Clock::now();
        for (int i = 0; i < kCalls; ++i) {
            shadow.vessel.z = i * 1e-3;
            sum += ShadowProjectionOf(shadow).darkness;
        }
        shadows.push_back(MsSince(start) * 1e6 / kCalls);
        start = Clock::now();
        double r = 0;
        for (int i = 0; i < kCalls; ++i) {
            const double x = 0.5 + i * 1e-7;
            r += std::acos(x) + std::asin(x) + std::tan(x) + std::log(x + 1) + std::sqrt(x) +
                 std::sqrt(x + 2);
        }
        reference.push_back(MsSince(start) * 1e6 / kCalls);
        gSink = gSink + sum + r;
    }
    std::printf("2. Lighting block %.0f ns and shadow projection %.0f ns a vessel, against %.0f ns "
                "for six transcendental functions\n",
                Median(lighting), Median(shadows), Median(reference));
    corvane::bench::ReportFigure("vessel lighting", "lighting block", Median(lighting),
                                 "six transcendental functions", Median(reference), "ns");
    corvane::bench::ReportFigure("vessel lighting", "shadow projection", Median(shadows),
                                 "six transcendental functions", Median(reference), "ns");
}

// ---------------------------------------------------------------------------------------------
// 3. Frames under the host
// ---------------------------------------------------------------------------------------------

std::string Scenario(bool vessels, int frames)
{
    std::ostringstream s;
    s << R"({"title": "vessel benchmark", "frames": )" << frames << R"(,
        "video": {"width": 1280, "height": 720},
        "clientFiles": [{"file": "Corvane.cfg", "lines": ["Threading = 0",
            "Supported AA modes = 1", "Selected AA mode = 0", "AA_mode_0 = No AA",
            "AA_mode_0_count = 1", "AA_mode_0_quality = 0"]}],
        "bodies": [{"name": "Sun", "type": "star"}],
        "meshes": )" << ReadRuntimeFile("Meshes\\fixtures.json") << R"(,
        "camera": {"position": [1e11, 0, -60], "direction": [0, 0, 1]},
        "vessels": [)";
    if (vessels) {
        for (int i = 0; i < 24; ++i) {
            const double x = (i % 6 - 2.5) * 12, y = (i / 6 - 1.5) * 10;
            s << (i ? ", " : "") << R"({"name": "V)" << i << R"(", "position": [)" << 1e11 + x
              << ", " << y << R"(, 0], "size": 6, "meshes": [{"file": "VesselArm"}],
                "beacons": [{"position": [0, 2, 0], "colour": [1, 0, 0], "size": 0.4},
                            {"position": [0, -2, 0], "colour": [0, 1, 0], "size": 0.4,
                             "period": 1, "duration": 0.5}],
                "exhausts": [{"position": [-1, 0, 0], "direction": [0, 1, 0], "length": 4,
                              "width": 0.2, "level": 1}],
                "animations": [{"components": [{"range": [0, 1], "mesh": 0, "groups": [1],
                    "rotate": {"axis": [0, 0, 1], "angle": 90}}]}]})";
        }
    }
    s << "]";
    if (vessels) {
        // Every vessel's animation runs every frame.
        s << R"(, "timeline": [)";
        for (int f = 1; f < frames; ++f) {
            for (int i = 0; i < 24; ++i) {
                s << (f > 1 || i ? ", " : "") << R"({"frame": )" << f
                  << R"(, "animation": {"vessel": "V)" << i << R"(", "animation": 0, "state": )"
                  << (f % 2 ? 0.25 : 0.75) << "}}";
            }
        }
        s << "]";
    }
    s << "}";
    return s.str();
}

double FrameMs(bool vessels)
{
    const auto run = [&](int frames) {
        const Clock::time_point start = Clock::now();
        // Not "bench": ./corvane bench keeps this program's output in bench.log beside it,
        // which a host log of that name would overwrite.
        const HostRunResult r = RunClient("vessel-frames", Scenario(vessels, frames));
        const double ms = MsSince(start);
        if (r.exitCode != 0) std::printf("   run failed: %s\n", r.log.c_str());
        return ms;
    };
    const double short_ = run(60);
    return (run(260) - short_) / 200;
}

void FrameFigures()
{
    const std::string from = RuntimeDir(), to = PrivateRuntime();
    CreateDirectoryA((to + "\\Meshes").c_str(), nullptr);
    CreateDirectoryA((to + "\\Textures").c_str(), nullptr);
    for (const char* file : {"\\Meshes\\fixtures.json", "\\Meshes\\VesselArm.obj",
                             "\\Meshes\\Vessel.mtl", "\\Textures\\Ball.dds",
                             "\\Textures\\Exhaust.dds"}) {
        CopyFileA((from + file).c_str(), (to + file).c_str(), FALSE);
    }
    std::vector<double> empty, full, ratio;
    for (int pair = 0; pair < 5; ++pair) {
        empty.push_back(FrameMs(false));
        full.push_back(FrameMs(true));
        ratio.push_back(full.back() / empty.back());
    }
    std::printf("3. Frames of Corvane.dll under the host, 1280 x 720: 24 vessels with meshes, "
                "beacons, flames and an animation each: %.2f ms against %.2f ms without them, "
                "ratio %.2f (medians of 5 pairs)\n",
                Median(full), Median(empty), Median(ratio));
    corvane::bench::ReportFigure("vessel frame", "24 vessels under the host", Median(full),
                                 "the same view without them", Median(empty), "ms");
}

}  // namespace

int main()
{
    AnimationFigures();
    LightFigures();
    FrameFigures();
    return 0;
}
