// soak: the demo for FRAMES frames in each thread mode ("Threading" 0 and 1), watched from
// outside while it runs: the host process's memory (private bytes and working set), its GDI
// and USER object counts (GetGuiResources) and the client's live Direct3D objects and frames
// (the shared block of platform/d3dx/LiveObjects.h). "soak [FRAMES [MODE]]": FRAMES frames
// (10 000 by default) in both modes, or in thread mode MODE alone.
//
// Each figure is judged by its growth per 1 000 frames after the first half of the run: fitted
// over the second half, and again over the last quarter, it counts as steady growth when both
// fits exceed the figure's allowance. Counts of objects may not grow at all. Memory grows while
// the stack warms up (the driver's and Wine's pools fill): measured on this stack, the demo's
// process grows by about 31 MB over its first 13 000 frames and is flat from there to 30 000,
// so up to frame 13 000 memory may grow at that warm-up's mean rate, and after it by no more
// than 0.25 MB per 1 000 frames. Exits non-zero when any figure grows steadily in either mode.
//
// Under Wine, GetGuiResources answers 0 and another process's private bytes are not given:
// those figures are shown as read (flat), and the working set stands for the memory.
#include "platform/d3dx/LiveObjects.h"
#include "tests/support/HostRun.h"
#include "tests/support/ScenarioEdits.h"

#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace corvane::test;

struct Sample {
    double frame = 0;
    double privateBytes = 0, workingSet = 0;
    double gdiObjects = 0, userObjects = 0;
    double liveObjects = 0;
};

struct Figure {
    const char* name;
    double Sample::*value;
    double scale;      // shown in these units
    const char* unit;
    double allowance;  // growth per 1 000 frames (in the shown unit) that counts as none
    bool memory;       // allowed the warm-up's growth up to kWarmUpFrames
};

// The stack's warm-up, measured: 31 MB over the first 13 000 frames.
constexpr double kWarmUpFrames = 13000;
constexpr double kWarmUpGrowth = 31.0 * 1000 / kWarmUpFrames;  // MB per 1 000 frames

const Figure kFigures[] = {
    {"private bytes", &Sample::privateBytes, 1.0 / 1048576, "MB", 0.25, true},
    {"working set", &Sample::workingSet, 1.0 / 1048576, "MB", 0.25, true},
    {"GDI objects", &Sample::gdiObjects, 1, "", 0.5, false},
    {"USER objects", &Sample::userObjects, 1, "", 0.5, false},
    {"live Direct3D objects", &Sample::liveObjects, 1, "", 0.5, false},
};

// Least-squares slope of the figure against the frame, per 1 000 frames, over the samples
// from frame `from` on.
double Slope(const std::vector<Sample>& samples, double Sample::*value, double from)
{
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const Sample& s : samples) {
        if (s.frame < from) continue;
        const double x = s.frame / 1000.0, y = s.*value;
        n += 1;
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    const double d = n * sxx - sx * sx;
    return n >= 3 && d > 0 ? (n * sxy - sx * sy) / d : 0;
}

std::string DemoFor(int threading)
{
    std::ifstream in(RuntimeDir() + "\\scenarios\\demo.json", std::ios::binary);
    std::ostringstream read;
    read << in.rdbuf();
    std::string demo = read.str();
    // No screenshots: the soak's frames are frames as the user sees them.
    const bool made =
        RemoveMember(demo, "screenshots") && SetConfigItem(demo, "Threading", threading);
    return made ? demo : std::string();
}

// One run, sampled every 100 ms until the host ends. False when it could not be run.
bool Watch(int threading, int frames, std::vector<Sample>& samples)
{
    const std::string json = DemoFor(threading);
    if (json.empty()) {
        std::printf("soak: the demo scenario is not the one it knows\n");
        return false;
    }
    const std::string name = "soak-threading-" + std::to_string(threading);
    const std::string scenario = WorkDir() + "\\" + name + ".json";
    std::ofstream(scenario, std::ios::binary) << json;
    std::string command = "\"" + RuntimeDir() + "\\Vandrel.exe\" \"" + scenario +
                          "\" --client Corvane --headless --frames " + std::to_string(frames) +
                          " --timeout 0 --log \"" + WorkDir() + "\\" + name + ".log\"";
    std::vector<char> line(command.begin(), command.end());
    line.push_back('\0');
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        RuntimeDir().c_str(), &startup, &process)) {
        std::printf("soak: cannot start the host (error %lu)\n", GetLastError());
        return false;
    }
    char blockName[64];
    LiveObjectsBlockName(process.dwProcessId, blockName);
    HANDLE block = nullptr;
    const LiveObjectFigures* figures = nullptr;
    while (WaitForSingleObject(process.hProcess, 100) == WAIT_TIMEOUT) {
        if (!figures) {
            block = OpenFileMappingA(FILE_MAP_READ, FALSE, blockName);
            if (block) {
                figures = static_cast<const LiveObjectFigures*>(
                    MapViewOfFile(block, FILE_MAP_READ, 0, 0, sizeof(LiveObjectFigures)));
            }
            if (!figures) continue;
        }
        Sample s;
        s.frame = figures->frames;
        s.liveObjects = figures->liveObjects;
        PROCESS_MEMORY_COUNTERS_EX memory = {};
        memory.cb = sizeof memory;
        if (GetProcessMemoryInfo(process.hProcess,
                                 reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory),
                                 sizeof memory)) {
            s.privateBytes = double(memory.PrivateUsage);
            s.workingSet = double(memory.WorkingSetSize);
        }
        s.gdiObjects = GetGuiResources(process.hProcess, GR_GDIOBJECTS);
        s.userObjects = GetGuiResources(process.hProcess, GR_USEROBJECTS);
        // Only while frames go on: the samples of the shut-down after the last frame are not
        // the run's.
        if (s.frame > 0 && s.frame < frames) samples.push_back(s);
    }
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    if (figures) UnmapViewOfFile(figures);
    if (block) CloseHandle(block);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (code != 0) std::printf("soak: the host ended with %lu\n", code);
    return code == 0 && !samples.empty();
}

}  // namespace

int main(int argc, char** argv)
{
    const int frames = argc > 1 ? std::atoi(argv[1]) : 10000;
    if (frames < 400) {
        std::printf("usage: soak [FRAMES [MODE]], FRAMES 400 or more, MODE 0 or 1\n");
        return 2;
    }
    const int onlyMode = argc > 2 ? std::atoi(argv[2]) : -1;
    bool steady = false;
    for (int threading : {0, 1}) {
        if (onlyMode >= 0 && threading != onlyMode) continue;
        std::vector<Sample> samples;
        if (!Watch(threading, frames, samples)) return 1;
        const double last = samples.back().frame;
        std::printf("Threading %d: %zu samples to frame %.0f; growth per 1 000 frames after the "
                    "warm-up (frame %.0f on), and over the last quarter:\n",
                    threading, samples.size(), last, last / 2);
        for (const Figure& f : kFigures) {
            const double half = Slope(samples, f.value, last / 2) * f.scale;
            const double quarter = Slope(samples, f.value, last * 3 / 4) * f.scale;
            double first = 0, end = 0;
            for (const Sample& s : samples) {
                if (s.frame >= last / 2 && first == 0) first = s.*f.value * f.scale;
                end = s.*f.value * f.scale;
            }
            const double allowed =
                f.memory && last * 3 / 4 < kWarmUpFrames ? kWarmUpGrowth : f.allowance;
            const bool grows = half > allowed && quarter > allowed;
            steady = steady || grows;
            std::printf("  %-22s %10.2f -> %10.2f %-2s  %+8.3f %s/1000 frames, last quarter "
                        "%+8.3f (allowed %.2f)  %s\n",
                        f.name, first, end, f.unit, half, f.unit, quarter, allowed,
                        grows ? "STEADY GROWTH" : "flat");
            std::printf("soak|%d|%s|%.4f|%.4f|%s\n", threading, f.name, half, quarter,
                        grows ? "growth" : "flat");
        }
    }
    return steady ? 1 : 0;
}
