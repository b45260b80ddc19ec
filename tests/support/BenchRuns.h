// BenchRuns.h: timing whole host runs for the benchmark programs. A frame's cost is the
// difference of a long and a short run divided by their difference in frames, so that process
// start-up, device creation and the first draws cancel out.
#pragma once

#include <string>

namespace corvane::test {

// The performance counter in milliseconds.
double MillisecondsNow();

// Milliseconds of one whole host run of the scenario text with the real client under the run
// name `name`; negative when the run failed or timed out.
double TimedHostRun(const std::string& json, int frames, const char* name);

// Milliseconds a frame of the scenario costs from a run of longFrames and one of shortFrames;
// negative when either failed.
double PerFrameCost(const std::string& json, int longFrames, int shortFrames, const char* name);

}  // namespace corvane::test
