// BenchRuns.cpp: whole host runs timed by the performance counter.
#include "tests/support/BenchRuns.h"

#include "tests/support/HostRun.h"

#include <windows.h>

namespace corvane::test {

// The counter's origin is arbitrary, so only differences between two calls mean anything. At 10
// MHz, 5000 ticks give 0.5 ms.
double MillisecondsNow()
{
    LARGE_INTEGER counter, frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return double(counter.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

double TimedHostRun(const std::string& json, int frames, const char* name)
{
    HostRunOptions options;
    options.name = name;
    options.client = "Corvane";
    options.frames = frames;
    options.hostTimeoutSeconds = 600;
    // 900 seconds, longer than the host's own 600, so the host's limit is reached first.
    options.killAfterMs = 900000;
    const double start = MillisecondsNow();
    const HostRunResult run = RunHostScenarioText(json, options);
    const double took = MillisecondsNow() - start;
    return run.started && !run.timedOut && run.exitCode == 0 ? took : -1;
}

double PerFrameCost(const std::string& json, int longFrames, int shortFrames, const char* name)
{
    const double runLong = TimedHostRun(json, longFrames, name);
    const double runShort = TimedHostRun(json, shortFrames, name);
    // Equal frame counts are refused too, as they would divide by zero.
    if (runLong < 0 || runShort < 0 || longFrames == shortFrames) return -1;
    // With 5000 ms for 1100 frames and 3000 ms for 100, a frame costs 2000 / 1000 = 2 ms.
    return (runLong - runShort) / (longFrames - shortFrames);
}

}  // namespace corvane::test
