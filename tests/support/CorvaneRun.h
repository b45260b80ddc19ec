// CorvaneRun.h: running the real Corvane.dll under the reference host from a test, in a
// runtime folder that belongs to the test binary alone (so that "Corvane.cfg" and the effect
// files of one binary are not those of another running beside it).
#pragma once

#include "tests/support/HostRun.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace corvane::test {

// The binary's runtime folder (WorkDir()\runtime): Vandrel.exe, Modules\Corvane.dll, the
// effect files, and the test's own modules (Corvane*.dll in the test's folder). Made on first
// use; CORVANE_RUNTIME then points the host runs at it.
const std::string& PrivateRuntime();

std::string ReadRuntimeFile(const std::string& relativePath);  // "" when missing
bool WriteRuntimeFile(const std::string& relativePath, const std::string& text);
bool RuntimeFileExists(const std::string& relativePath);

// A scenario with a 320 x 240 window, `frames` frames and the given extra JSON members
// (without a leading comma; may be empty).
std::string ScenarioJson(int frames, const std::string& members);

// Runs Corvane (or another module of the private runtime) with a scenario text.
HostRunResult RunClient(const std::string& name, const std::string& json,
                        const std::string& client = "Corvane");

// The log lines of the client that start with `prefix` ("Corvane: configuration").
std::vector<std::string> LinesWith(const HostRunResult& run, const std::string& prefix);

// Watches the top-level windows of the private runtime's host while a run goes on: their
// titles and styles, by window class.
class WindowWatcher {
public:
    struct Seen {
        std::string title;               // the latest
        std::vector<std::string> titles; // every distinct title seen, in order
        uint32_t style = 0;
        std::vector<uint32_t> styles;  // every distinct style seen, in order
    };

    WindowWatcher();
    ~WindowWatcher();
    std::map<std::string, Seen> Windows();  // by class name

private:
    void Watch();

    std::mutex lock;
    std::map<std::string, Seen> seen;
    bool stop = false;
    std::string hostPath;
    std::thread thread;
};

}  // namespace corvane::test
