// frame_benchmark: what a frame of the demo costs, against the empty frame. Per-frame cost is
// the difference of whole runs of kLongRun and kShortRun frames divided by their difference,
// so that process start-up, device creation and the first draws cancel out; each figure is
// the median of 3 such series, the empty frame (empty_frame.exe, clear and present at
// the host's 1280 x 720) measured in every series beside the host's runs.
// The demo's 3D scene costs far more than its overlay under the software rasterizer, so the 2D
// side is also measured over the sky alone (the Sun behind the camera, the default stars): the
// demo's HUD, panel and eleven MFDs in each sketchpad mode, the same sky without them, and
// the overlay's own cost as the difference of the two; and the overlay without the panel, whose
// difference from the whole overlay is what showing the MFDs costs.
// "frame_benchmark [SERIES [WORD]]": another number of series, and only the figures whose name
// holds WORD (for a quicker look at one of them).
#include "tests/support/BenchReport.h"
#include "tests/support/BenchRuns.h"
#include "tests/support/HostRun.h"
#include "tests/support/ScenarioEdits.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using corvane::bench::Median;
using corvane::bench::ReportFigure;
using namespace corvane::test;

constexpr int kDefaultSeries = 3;
constexpr int kLongRun = 1100;
constexpr int kShortRun = 100;

// Milliseconds of one whole run of empty_frame.exe (beside this program); negative on failure.
double EmptyFrameRun(int frames)
{
    std::string command = WorkDir() + "\\empty_frame.exe 1280 720 " + std::to_string(frames);
    std::vector<char> line(command.begin(), command.end());
    line.push_back('\0');
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    const double start = MillisecondsNow();
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        return -1;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    const double took = MillisecondsNow() - start;
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code == 0 ? took : -1;
}

struct Variant {
    const char* figure;
    std::string json;
    std::vector<double> perFrame;
};

// The sky alone at the demo's size and client settings, with the demo's overlay: its MFDs
// and HUD, and the panel that shows the MFDs.
std::string SkyScenario(int sketchpadMode, bool displays, bool panel)
{
    const char* on = displays ? "true" : "false";
    const char* shown = panel ? "true" : "false";
    return std::string(R"({"title": "sky only", "frames": 100,
        "clientFiles": [{"file": "Corvane.cfg", "lines": ["Threading = 0",
            "Supported AA modes = 1", "Selected AA mode = 0", "AA_mode_0 = No AA",
            "AA_mode_0_count = 1", "AA_mode_0_quality = 0", "Sketchpad mode = )") +
           std::to_string(sketchpadMode) + R"("]}],
        "camera": {"position": [1.496e11, 0, 0], "direction": [0, 0, 1]},
        "overlay": {"panel": )" + shown + R"(, "mfds": )" + on + R"(, "hud": )" + on + "}}";
}

// The medians of one variant less another, series by series.
double CostOver(const Variant& with, const Variant& without)
{
    std::vector<double> cost;
    for (size_t i = 0; i < with.perFrame.size() && i < without.perFrame.size(); ++i)
        cost.push_back(with.perFrame[i] - without.perFrame[i]);
    return Median(cost);
}

}  // namespace

int main(int argc, char** argv)
{
    const int seriesCount = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultSeries;
    const std::string only = argc > 2 ? argv[2] : "";
    std::ifstream in(RuntimeDir() + "\\scenarios\\demo.json", std::ios::binary);
    std::ostringstream read;
    read << in.rdbuf();
    std::string demo = read.str();
    // No screenshots: a frame of the benchmark is a frame as the user sees it.
    std::vector<Variant> variants = {
        {"demo, default sketchpad mode (HUD on the GPU pad, MFDs on GDI pads)", demo, {}},
        {"demo, sketchpad mode 2 (every pad on the GPU)", demo, {}},
        {"demo without the overlay (the 3D scene only)", demo, {}},
        {"sky only, the demo's overlay, default sketchpad mode", SkyScenario(0, true, true), {}},
        {"sky only, the demo's overlay, sketchpad mode 2", SkyScenario(2, true, true), {}},
        {"sky only, no overlay", SkyScenario(0, false, false), {}},
        {"sky only, the demo's MFDs and HUD without the panel, default sketchpad mode",
         SkyScenario(0, true, false), {}},
        {"sky only, the demo's MFDs and HUD without the panel, sketchpad mode 2",
         SkyScenario(2, true, false), {}},
    };
    bool made = SetConfigItem(variants[1].json, "Sketchpad mode", 2) &&
                ReplaceFirst(variants[2].json,
                        "\"overlay\": {\"panel\": true, \"mfds\": true, \"hud\": true}",
                        "\"overlay\": {\"panel\": false, \"mfds\": false, \"hud\": false}");
    for (size_t i = 0; i < 3; ++i) made = made && RemoveMember(variants[i].json, "screenshots");
    if (!made) {
        std::printf("frame_benchmark: the demo scenario is not the one it knows\n");
        return 1;
    }
    const auto wanted = [&](const Variant& v) {
        return std::string(v.figure).find(only) != std::string::npos;
    };

    std::vector<double> empty;
    for (int series = 0; series < seriesCount; ++series) {
        const double emptyLong = EmptyFrameRun(kLongRun), emptyShort = EmptyFrameRun(kShortRun);
        if (emptyLong < 0 || emptyShort < 0) {
            std::printf("frame_benchmark: empty_frame.exe failed\n");
            return 1;
        }
        empty.push_back((emptyLong - emptyShort) / (kLongRun - kShortRun));
        for (Variant& v : variants) {
            if (!wanted(v)) continue;
            const double perFrame = PerFrameCost(v.json, kLongRun, kShortRun, "frame_benchmark");
            if (perFrame < 0) {
                std::printf("frame_benchmark: the host run failed (%s)\n", v.figure);
                return 1;
            }
            v.perFrame.push_back(perFrame);
        }
        std::printf("series %d: empty frame %.3f ms", series + 1, empty.back());
        for (const Variant& v : variants) {
            if (wanted(v)) std::printf(", %.3f ms", v.perFrame.back());
        }
        std::printf("\n");
    }
    for (const Variant& v : variants) {
        if (!wanted(v)) continue;
        ReportFigure("demo frame", v.figure, Median(v.perFrame), "empty frame 1280 x 720",
                     Median(empty), "ms/frame");
    }
    // The panel's own cost is mostly what showing a surface costs: an MFD drawn on the GPU
    // must be finished before the panel samples it.
    const struct {
        const Variant& with;
        const Variant& without;
        const char* figure;
    } costs[] = {
        {variants[3], variants[5], "the overlay over the sky, default sketchpad mode (difference)"},
        {variants[4], variants[5], "the overlay over the sky, sketchpad mode 2 (difference)"},
        {variants[3], variants[6],
         "the panel showing the 11 MFDs drawn on GDI pads, default mode (difference)"},
        {variants[4], variants[7],
         "the panel showing the 11 MFDs drawn on the GPU pad, mode 2 (difference)"},
    };
    for (const auto& c : costs) {
        if (c.with.perFrame.empty() || c.without.perFrame.empty()) continue;
        ReportFigure("2D side", c.figure, CostOver(c.with, c.without), "empty frame 1280 x 720",
                     Median(empty), "ms/frame");
    }
    return 0;
}
