// base_render_benchmark: figures of surface bases, printed; run by hand from the test folder.
//
//   1. CPU time of one lighting block and one shadow projection of a base (what a base does at
//      most twice a simulated second, and once a frame), medians of 9 runs of 200 000 calls,
//      beside one 4 x 4 matrix product of the same precision as the reference.
//   2. The frame time of Corvane.dll under the reference host, 640 x 480, over a base with
//      three ground tiles, a house and two blocks casting shadows (the tile, structure and
//      shadow passes), against the same view of a base with nothing in it; each the
//      difference of a 60- and a 260-frame run divided by 200 (host start-up cancels),
//      medians of 3 alternating pairs, and their difference.
#include "planet/BaseRules.h"
#include "tests/support/BenchReport.h"
#include "tests/support/CorvaneRun.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

using namespace corvane::test;

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kPi = 3.14159265358979323846;
constexpr double kRadius = 6.371e6;
constexpr double kAu = 1.496e11;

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
// 1. The numbers
// ---------------------------------------------------------------------------------------------

void NumberFigures()
{
    std::printf("1. A base's numbers (CPU, per call)\n");
    const double e = 30 * kPi / 180;
    const Double3 up = {-std::sin(e), std::cos(e), 0};
    BaseLightInputs in;
    in.planet = {kAu, 0, 0};
    in.base = {kAu + kRadius * up.x, kRadius * up.y, 0};
    in.starRadius = 6.96e8;
    in.ambient = 0.125f;
    in.atmosphere = true;
    in.rho0 = 1.225;
    const BaseAxes axes = {{std::cos(e), std::sin(e), 0}, up, {0, 0, 1}};
    const int calls = 200000;
    std::vector<double> lighting, shadow, product;
    volatile float sink = 0;
    for (int run = 0; run < 9; ++run) {
        Clock::time_point start = Clock::now();
        for (int i = 0; i < calls; ++i) {
            in.ambient = 0.125f + float(i & 1) * 1e-7f;
            sink = sink + BaseLightingOf(in).sunColour[0];
        }
        lighting.push_back(MsSince(start) * 1e6 / calls);
        D3DXMATRIX m;
        start = Clock::now();
        for (int i = 0; i < calls; ++i) {
            const Double3 b = {in.base.x + double(i & 1) * 1e-3, in.base.y, in.base.z};
            BaseShadowProjection(b, in.planet, kRadius, axes, m);
            sink = sink + m._41;
        }
        shadow.push_back(MsSince(start) * 1e6 / calls);
        D3DXMATRIX a = D3DXMATRIX::Identity(), c;
        start = Clock::now();
        for (int i = 0; i < calls; ++i) {
            a._41 = float(i & 1);
            D3DXMatrixMultiply(&c, &a, &m);
            sink = sink + c._42;
        }
        product.push_back(MsSince(start) * 1e6 / calls);
    }
    std::printf("   lighting block %.1f ns, shadow projection %.1f ns; reference: one matrix "
                "product %.1f ns\n",
                Median(lighting), Median(shadow), Median(product));
    corvane::bench::ReportFigure("base numbers", "lighting block", Median(lighting),
                                 "one matrix product", Median(product), "ns");
    corvane::bench::ReportFigure("base numbers", "shadow projection", Median(shadow),
                                 "one matrix product", Median(product), "ns");
}

// ---------------------------------------------------------------------------------------------
// 2. The frame under the host
// ---------------------------------------------------------------------------------------------

std::string Json(double x, double y, double z)
{
    std::ostringstream s;
    s.precision(17);
    s << "[" << x << ", " << y << ", " << z << "]";
    return s.str();
}

// The fixture base of the views test (Sun 30 degrees up), or one with nothing in it; the
// camera 170 m straight above it.
std::string Scenario(bool full, int frames)
{
    const double lng = 60 * kPi / 180;
    const double ux = std::cos(lng), uz = std::sin(lng);
    const double px = -kAu + kRadius * ux, pz = kRadius * uz;
    const std::string contents =
        full ? R"(, "tiles": [
            {"texture": "fix_base_pad.dds", "centre": [-10, 0], "extent": [100, 40]},
            {"texture": "fix_base_apron.dds", "centre": [-35, 38], "extent": [30, 20]},
            {"texture": "fix_base_pad.dds", "centre": [30, -40], "extent": [40, 30]}],
            "before": [{"mesh": "FixtureHouse", "offset": [30, 10, 38]}],
            "after": [{"mesh": "FixtureBlock", "offset": [-40, 10, 0]},
                      {"mesh": "FixtureBlock", "offset": [-40, 30, 0]}])"
             : "";
    return R"({"frames": )" + std::to_string(frames) +
           R"(, "video": {"width": 640, "height": 480},
        "clientFiles": [{"file": "Corvane.cfg", "lines": ["Threading = 0",
            "Supported AA modes = 1", "Selected AA mode = 0", "AA_mode_0 = No AA",
            "AA_mode_0_count = 1", "AA_mode_0_quality = 0"]}],
        "config": {"ambientLevel": 32, "atmHaze": false, "atmFog": false, "clouds": false},
        "bodies": [{"name": "Sun", "type": "star"},
                   {"name": "Terra", "radius": 6.371e6, "position": [-1.496e11, 0, 0],
                    "params": {"maxLevel": 8}, "atmosphere": {"rho0": 1.225},
                    "bases": [{"name": "B", "lng": 60, "lat": 0, "size": 150)" +
           contents + R"(}]}],
        "meshes": )" + ReadRuntimeFile("Meshes\\fixtures.json") + R"(,
        "camera": {"position": )" + Json(px + 170 * ux, 0, pz + 170 * uz) +
           R"(, "direction": )" + Json(-ux, 0, -uz) + R"(, "up": [0, 1, 0]}})";
}

double RunMs(bool full, int frames)
{
    const Clock::time_point start = Clock::now();
    HostRunResult run = RunClient("base_bench", Scenario(full, frames));
    const double ms = MsSince(start);
    if (run.exitCode != 0) std::printf("   run failed (%d): %s\n", run.exitCode, run.error.c_str());
    return ms;
}

void FrameFigures()
{
    std::printf("2. A frame over a base under the host (640 x 480, per frame)\n");
    std::vector<double> full, empty;
    for (int pair = 0; pair < 3; ++pair) {
        for (bool f : {true, false}) {
            const double shortRun = RunMs(f, 60), longRun = RunMs(f, 260);
            (f ? full : empty).push_back((longRun - shortRun) / 200);
        }
    }
    const double a = Median(full), b = Median(empty);
    std::printf("   with the base's tiles, structures and shadows %.3f ms; the same view of an "
                "empty base %.3f ms; the four passes %.3f ms\n",
                a, b, a - b);
    corvane::bench::ReportFigure("base frame", "a base's four passes, 640 x 480", a,
                                 "the same view of an empty base", b, "ms");
}

// The mesh fixtures of the runtime tree, copied into the private runtime.
void ProvideMeshes()
{
    const std::string from = RuntimeDir(), to = PrivateRuntime();
    CreateDirectoryA((to + "\\Meshes").c_str(), nullptr);
    CreateDirectoryA((to + "\\Textures").c_str(), nullptr);
    for (const char* pattern : {"\\Meshes\\*", "\\Textures\\fix*"}) {
        WIN32_FIND_DATAA found = {};
        HANDLE search = FindFirstFileA((from + pattern).c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) continue;
        const std::string folder = std::string(pattern).substr(0, std::string(pattern).rfind('\\'));
        do {
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
            CopyFileA((from + folder + "\\" + found.cFileName).c_str(),
                      (to + folder + "\\" + found.cFileName).c_str(), FALSE);
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
}

}  // namespace

int main()
{
    NumberFigures();
    ProvideMeshes();
    FrameFigures();
    return 0;
}
