// Options.h: the host's command line.
//
//   Vandrel.exe SCENARIO.json [--client NAME] [--frames N] [--headless | --window]
//               [--shots DIR] [--shot-frames LIST] [--log FILE] [--timeout SECONDS]
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct HostOptions {
    std::string scenario;                // path, relative to the working directory or absolute
    std::optional<std::string> client;   // module name in Modules\ (no extension)
    std::optional<int> frames;           // frames per simulation run
    bool headless = true;                // answer message boxes, never wait for a person
    std::optional<std::string> shotDir;  // screenshots folder
    std::vector<int> shotFrames;         // frames to capture (added to the scenario's)
    std::string logFile = "Vandrel.log";
    double timeoutSeconds = 120.0;  // headless: longest time one frame may take; 0 = none
    bool help = false;
};

// Parses argv[1..]. On failure returns nothing and sets error to a one-line reason.
std::optional<HostOptions> ParseCommandLine(const std::vector<std::string>& args,
                                            std::string& error);

// "0,5,10-12" -> {0, 5, 10, 11, 12}: sorted, without duplicates. False for malformed text.
bool ParseFrameList(std::string_view text, std::vector<int>& frames);

const char* CommandLineUsage();

}  // namespace host
