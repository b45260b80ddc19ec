// HostRun.h: runs the reference host Vandrel.exe as a child process, as every test that
// needs a whole simulation run does: in the runtime folder as working directory, with a
// timeout after which the child is killed, and with its log and screenshots collected.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::test {

struct HostRunOptions {
    std::string name = "run";        // names this run's files: NAME.json, NAME.log, NAME-shots
    std::string client = "Probe";    // --client
    std::optional<int> frames;       // --frames
    std::vector<int> shotFrames;     // --shot-frames
    bool headless = true;            // --headless or --window
    double hostTimeoutSeconds = 60;  // --timeout: the host's own hang guard
    unsigned killAfterMs = 120000;   // the child is killed after this long
    std::vector<std::string> extraArgs;
    // Called once the host has started, with its process id and log path, before the wait for
    // its end: for tests that drive the host's window from outside (posted messages).
    std::function<void(unsigned long processId, const std::string& logPath)> whileRunning;
};

struct HostRunResult {
    bool started = false;   // the process could be created
    bool timedOut = false;  // killed after killAfterMs
    int exitCode = -1;
    std::string error;  // why it did not start, or could not be waited for
    std::string logPath;
    std::string log;
    std::vector<std::string> logLines;
    std::vector<std::string> screenshots;  // from the log's "screenshot written" lines

    bool LogHas(std::string_view text) const;
    // Index of the first line at or after from that contains text; npos when none.
    size_t FindLine(std::string_view text, size_t from = 0) const;
    // True when each text is found on a later line than the one before it.
    bool LogInOrder(const std::vector<std::string>& texts, std::string* missing = nullptr) const;
    size_t CountLines(std::string_view text) const;
};

// The runtime folder (Windows path): CORVANE_RUNTIME from the environment, else the build's.
std::string RuntimeDir();
// The folder where this test writes its files (the test's working directory).
std::string WorkDir();

HostRunResult RunHostScenarioFile(const std::string& scenarioPath, const HostRunOptions& options);
// Writes the JSON text to WorkDir()\NAME.json and runs it.
HostRunResult RunHostScenarioText(const std::string& json, const HostRunOptions& options);

}  // namespace corvane::test
