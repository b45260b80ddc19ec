// thread_benchmark: frames per second of the demo in two-thread mode against single-thread
// mode, with the host's simulation step made to cost about what a frame's drawing costs (a
// busy spin of host.stepCostMs between the step callbacks). With the step and the drawing
// equal, the render thread can at best halve a frame's time on two cores.
//
// First the frame's drawing cost: single-thread mode without a step cost, per-frame cost the
// difference of whole runs of kLongRun and kShortRun frames divided by their difference (so
// that process start-up, device creation and the loading screen cancel out), the median of
// the series. Then, with the step set to that cost, the series of both modes side by side, one
// run of each mode after the other; each figure is the median of its series.
// "thread_benchmark [SERIES [STEP MS]]": another number of series, and a given step cost
// instead of the measured one.
#include "tests/support/BenchReport.h"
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
constexpr int kLongRun = 400;
constexpr int kShortRun = 100;

double Now()
{
    LARGE_INTEGER counter, frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return double(counter.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

// Milliseconds of one whole host run of the scenario text; negative on failure.
double HostRun(const std::string& json, int frames)
{
    HostRunOptions options;
    options.name = "thread_benchmark";
    options.client = "Corvane";
    options.frames = frames;
    options.hostTimeoutSeconds = 600;
    options.killAfterMs = 900000;
    const double start = Now();
    const HostRunResult run = RunHostScenarioText(json, options);
    const double took = Now() - start;
    return run.started && !run.timedOut && run.exitCode == 0 ? took : -1;
}

// Milliseconds a frame of the scenario costs (the long and short runs' difference); negative
// on failure.
double PerFrame(const std::string& json)
{
    const double runLong = HostRun(json, kLongRun), runShort = HostRun(json, kShortRun);
    if (runLong < 0 || runShort < 0) return -1;
    return (runLong - runShort) / (kLongRun - kShortRun);
}

// The demo in one thread mode with the step's cost in milliseconds; empty when the demo is
// not the scenario this program knows.
std::string DemoWith(const std::string& demo, int threading, double stepCostMs)
{
    std::string json = demo;
    if (!RemoveMember(json, "screenshots") || !SetConfigItem(json, "Threading", threading)) {
        return "";
    }
    const size_t open = json.find('{');
    if (open == std::string::npos) return "";
    char host[64];
    std::snprintf(host, sizeof(host), "\n    \"host\": {\"stepCostMs\": %.2f},", stepCostMs);
    json.insert(open + 1, host);
    return json;
}

}  // namespace

int main(int argc, char** argv)
{
    const int seriesCount = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultSeries;
    const double givenStep = argc > 2 ? std::atof(argv[2]) : -1;
    std::ifstream in(RuntimeDir() + "\\scenarios\\demo.json", std::ios::binary);
    std::ostringstream read;
    read << in.rdbuf();
    const std::string demo = read.str();
    if (DemoWith(demo, 0, 0).empty()) {
        std::printf("thread_benchmark: the demo scenario is not the one it knows\n");
        return 1;
    }

    double step = givenStep;
    if (step < 0) {
        std::vector<double> drawing;
        for (int series = 0; series < seriesCount; ++series) {
            const double ms = PerFrame(DemoWith(demo, 0, 0));
            if (ms < 0) {
                std::printf("thread_benchmark: the host run failed (no step cost)\n");
                return 1;
            }
            drawing.push_back(ms);
            std::printf("drawing %d: %.3f ms a frame\n", series + 1, ms);
        }
        step = std::min(1000.0, Median(drawing));
    }
    std::printf("step cost %.2f ms\n", step);

    const std::string single = DemoWith(demo, 0, step), threaded = DemoWith(demo, 1, step);
    std::vector<double> singleFps, threadedFps;
    for (int series = 0; series < seriesCount; ++series) {
        const double one = PerFrame(single), two = PerFrame(threaded);
        if (one <= 0 || two <= 0) {
            std::printf("thread_benchmark: the host run failed (step %.2f ms)\n", step);
            return 1;
        }
        singleFps.push_back(1000.0 / one);
        threadedFps.push_back(1000.0 / two);
        std::printf("series %d: single-thread %.3f ms (%.2f fps), two-thread %.3f ms (%.2f fps)"
                    "\n", series + 1, one, singleFps.back(), two, threadedFps.back());
    }
    char figure[96];
    std::snprintf(figure, sizeof(figure), "demo, two-thread mode, step %.1f ms", step);
    char reference[96];
    std::snprintf(reference, sizeof(reference), "single-thread mode, step %.1f ms", step);
    ReportFigure("render thread", figure, Median(threadedFps), reference, Median(singleFps),
                 "fps");
    return 0;
}
