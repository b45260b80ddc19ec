// thread_benchmark: frames per second of the demo in two-thread mode against single-thread
// mode, with the host's simulation step made to cost about what a frame's drawing costs (a
// busy spin of host.stepCostMs between the step callbacks). With the step and the drawing
// equal, the render thread can at best halve a frame's time on two cores.
//
// For each variant of the demo, first the frame's drawing cost: single-thread mode without a
// step cost, per-frame cost the difference of whole runs of kLongRun and kShortRun frames
// divided by their difference (so that process start-up, device creation and the loading
// screen cancel out), the median of the series. Then, with the step set to that cost, the
// series of both modes side by side, one run of each mode after the other; each figure is the
// median of its series. The variants tell where the frames meet: the default demo draws its
// MFDs on GDI pads (the host thread's GDI access waits for the device's queued work), sketchpad
// mode 2 draws every pad on the GPU, and the last variant has no overlay at all.
// "thread_benchmark [SERIES [WORD]]": another number of series, and only the variants whose
// name holds WORD.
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
constexpr int kLongRun = 250;
constexpr int kShortRun = 50;

// Milliseconds a frame of the scenario costs; negative on failure.
double PerFrame(const std::string& json)
{
    return PerFrameCost(json, kLongRun, kShortRun, "thread_benchmark");
}

// The variant in one thread mode with the step's cost in milliseconds.
std::string WithMode(const std::string& variant, int threading, double stepCostMs)
{
    std::string json = variant;
    if (!SetConfigItem(json, "Threading", threading)) return "";
    const size_t open = json.find('{');
    if (open == std::string::npos) return "";
    char host[64];
    std::snprintf(host, sizeof(host), "\n    \"host\": {\"stepCostMs\": %.2f},", stepCostMs);
    json.insert(open + 1, host);
    return json;
}

struct Variant {
    const char* name;
    std::string json;
};

}  // namespace

int main(int argc, char** argv)
{
    const int seriesCount = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultSeries;
    const std::string only = argc > 2 ? argv[2] : "";
    std::ifstream in(RuntimeDir() + "\\scenarios\\demo.json", std::ios::binary);
    std::ostringstream read;
    read << in.rdbuf();
    const std::string demo = read.str();
    // No screenshots: a frame of the benchmark is a frame as the user sees it.
    std::vector<Variant> variants = {
        {"demo (MFDs on GDI pads)", demo},
        {"demo, sketchpad mode 2 (every pad on the GPU)", demo},
        {"demo without the overlay (the 3D scene only)", demo},
    };
    bool made = SetConfigItem(variants[1].json, "Sketchpad mode", 2) &&
                ReplaceFirst(variants[2].json,
                        "\"overlay\": {\"panel\": true, \"mfds\": true, \"hud\": true}",
                        "\"overlay\": {\"panel\": false, \"mfds\": false, \"hud\": false}");
    for (Variant& v : variants) {
        made = made && RemoveMember(v.json, "screenshots") && !WithMode(v.json, 0, 0).empty();
    }
    if (!made) {
        std::printf("thread_benchmark: the demo scenario is not the one it knows\n");
        return 1;
    }
    std::erase_if(variants, [&](const Variant& v) {
        return std::string(v.name).find(only) == std::string::npos;
    });

    for (const Variant& v : variants) {
        std::vector<double> drawing;
        for (int series = 0; series < seriesCount; ++series) {
            const double ms = PerFrame(WithMode(v.json, 0, 0));
            if (ms < 0) {
                std::printf("thread_benchmark: the host run failed (%s, no step cost)\n", v.name);
                return 1;
            }
            drawing.push_back(ms);
        }
        const double step = std::min(1000.0, Median(drawing));
        std::printf("%s: drawing %.3f ms a frame, the step set to that\n", v.name, step);

        const std::string single = WithMode(v.json, 0, step), threaded = WithMode(v.json, 1, step);
        std::vector<double> singleFps, threadedFps;
        for (int series = 0; series < seriesCount; ++series) {
            const double one = PerFrame(single), two = PerFrame(threaded);
            if (one <= 0 || two <= 0) {
                std::printf("thread_benchmark: the host run failed (%s)\n", v.name);
                return 1;
            }
            singleFps.push_back(1000.0 / one);
            threadedFps.push_back(1000.0 / two);
            std::printf("  series %d: single-thread %.3f ms (%.2f fps), two-thread %.3f ms "
                        "(%.2f fps)\n", series + 1, one, singleFps.back(), two,
                        threadedFps.back());
        }
        char figure[160];
        std::snprintf(figure, sizeof(figure), "%s, two-thread, step %.1f ms", v.name, step);
        char reference[96];
        std::snprintf(reference, sizeof(reference), "single-thread, step %.1f ms", step);
        ReportFigure("render thread", figure, Median(threadedFps), reference,
                     Median(singleFps), "fps");
    }
    return 0;
}
