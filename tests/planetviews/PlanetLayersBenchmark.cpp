// planet_layers_benchmark: the frame time a planet's layers add, printed; run by hand from the
// test folder (the demo planet Earth of the runtime tree is drawn, with its clouds).
//
// Corvane.dll under the reference host, 1280 x 720: Earth from low orbit (300 km up over its
// cloudiest region, looking along the ground towards the horizon and the sky above it) with
// no layer but the ground, then with the horizon haze, the clouds (and their detail texture),
// the clouds with their shadows, rings, and everything at once. Each figure is the difference
// of a 60- and a 260-frame run divided by 200 (host start-up cancels), the median of 7 rounds
// in which every variant runs once; a layer's cost is the median over the rounds of its
// figure less the ground alone's of the same round (paired, so that a machine busier in one
// round than in another does not count as a cost).
#include "tests/support/CorvaneRun.h"
#include "tests/support/BenchReport.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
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

struct Variant {
    const char* name;
    const char* config;  // more configuration parameters
    const char* params;  // more object parameters of Earth
};

std::string Scenario(const Variant& v, int frames)
{
    return R"({"title": "layers benchmark", "frames": )" + std::to_string(frames) + R"(,
        "video": {"width": 1280, "height": 720},
        "clientFiles": [{"file": "Corvane.cfg", "lines": ["Threading = 0",
            "Supported AA modes = 1", "Selected AA mode = 0", "AA_mode_0 = No AA",
            "AA_mode_0_count = 1", "AA_mode_0_quality = 0",
            "Planet tile loading frequency = 200"]}],
        "config": {"surfaceMaxLevel": 12, "ambientLevel": 15)" + std::string(v.config) + R"(},
        "bodies": [{"name": "Sun", "type": "star"},
                   {"name": "Earth", "radius": 6.371e6, "position": [1.5e11, 0, 0],
                    "atmosphere": {"rho0": 1.225, "horizonAlt": 200000,
                                   "colour": [0.29, 0.45, 0.8]},
                    "params": {"maxLevel": 12, "hazeExtent": 0.3, "cloudAltitude": 4000,
                               "cloudMicroAltMin": 5000, "cloudMicroAltMax": 400000)" +
           std::string(v.params) + R"(}}],
        "camera": {"body": "Earth", "lng": -174, "lat": 11, "alt": 300000, "heading": 60,
                   "pitch": -12, "aperture": 20}})";
}

// Milliseconds a frame: the difference of a 260- and a 60-frame run over 200 frames.
double FrameMs(const Variant& v)
{
    const auto run = [&](int frames) {
        const Clock::time_point start = Clock::now();
        const HostRunResult r = RunClient("layers_bench", Scenario(v, frames));
        const double ms = MsSince(start);
        if (r.exitCode != 0) std::printf("   run failed: %s\n", r.log.c_str());
        return ms;
    };
    const double short_ = run(60);
    return (run(260) - short_) / 200;
}

}  // namespace

int main()
{
    CreateDirectoryA((PrivateRuntime() + "\\Textures").c_str(), nullptr);
    for (const char* file : {"Earth.tex", "Earth_lmask.bin", "Earth_lmask.tex", "Earth_tile.bin",
                             "Earth_tile.tex", "Earth_tile_lmask.tex", "Earth_cloud.tex",
                             "Earth_ring.tex", "cloud1.dds"}) {
        CopyFileA((std::string(CORVANE_TEXTURES_DIR) + "\\" + file).c_str(),
                  (PrivateRuntime() + "\\Textures\\" + file).c_str(), FALSE);
    }
    const char* clouds = R"(, "clouds": true, "cloudMicro": true)";
    const Variant variants[] = {
        {"ground alone", R"(, "atmHaze": false, "clouds": false)", ""},
        {"+ haze", R"(, "atmHaze": true, "clouds": false)", ""},
        {"+ clouds (detail texture, no shadows)", R"(, "atmHaze": false, "cloudShadows": false)",
         clouds},
        {"+ clouds and their shadows", R"(, "atmHaze": false, "cloudShadows": true)",
         R"(, "clouds": true, "cloudMicro": true, "cloudShadowDepth": 0.6)"},
        {"+ rings", R"(, "atmHaze": false, "clouds": false)",
         R"(, "rings": true, "ringMinRadius": 1.3, "ringMaxRadius": 2.4)"},
        {"everything", R"(, "atmHaze": true, "cloudShadows": true)",
         R"(, "clouds": true, "cloudMicro": true, "cloudShadowDepth": 0.6, "rings": true,
            "ringMinRadius": 1.3, "ringMaxRadius": 2.4)"},
    };
    constexpr size_t kCount = sizeof(variants) / sizeof(variants[0]);
    constexpr int kRounds = 7;
    std::vector<double> ms[kCount], added[kCount];
    for (int round = 0; round < kRounds; ++round) {
        double figures[kCount];
        for (size_t i = 0; i < kCount; ++i) figures[i] = FrameMs(variants[i]);
        for (size_t i = 0; i < kCount; ++i) {
            ms[i].push_back(figures[i]);
            added[i].push_back(figures[i] - figures[0]);
        }
    }
    std::printf("Frames of Corvane.dll under the host, 1280 x 720, Earth from 300 km "
                "(medians of %d rounds)\n", kRounds);
    for (size_t i = 0; i < kCount; ++i) {
        std::printf("   %-40s %6.2f ms a frame, %+6.2f ms against the ground alone\n",
                    variants[i].name, Median(ms[i]), Median(added[i]));
        if (i > 0) {
            corvane::bench::ReportFigure("planet layers", variants[i].name, Median(ms[i]),
                                         variants[0].name, Median(ms[0]), "ms");
        }
    }
    return 0;
}
