// HostMain.cpp: Vandrel.exe, the reference host. Reads the command line, opens the log, starts
// the headless watchdog and runs the session.
#include "host/session/HostLog.h"
#include "host/session/HostRuntime.h"
#include "host/session/Options.h"
#include "host/session/Screenshot.h"
#include "host/session/Session.h"
#include "host/session/Watchdog.h"

#include <objbase.h>
#include <windows.h>

#include <cstdio>

int main(int argc, char** argv)
{
    using namespace host;
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    std::optional<HostOptions> options = ParseCommandLine(args, error);
    if (!options) {
        std::fprintf(stderr, "Vandrel: %s\n%s", error.c_str(), CommandLineUsage());
        // The log named on the command line (if one is), so that a failed run says why there.
        std::string logFile = "Vandrel.log";
        for (size_t i = 0; i + 1 < args.size(); ++i) {
            if (args[i] == "--log" && !args[i + 1].empty()) logFile = args[i + 1];
        }
        if (Log().Open(logFile)) {
            Log().Printf("host: error: command line: %s", error.c_str());
            Log().Printf("host: exit status %d", kExitUsage);
        }
        return kExitUsage;
    }
    if (options->help) {
        std::fputs(CommandLineUsage(), stdout);
        return kExitOk;
    }
    if (options->headless) {
        // No system dialogs for missing files or crashes: a headless run never waits.
        SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    }
    size_t slash = options->logFile.find_last_of("\\/");
    if (slash != std::string::npos && slash > 0) MakeFolders(options->logFile.substr(0, slash));
    if (!Log().Open(options->logFile)) {
        std::fprintf(stderr, "Vandrel: cannot open the log file %s\n", options->logFile.c_str());
        return kExitHost;
    }
    Log().Printf("host: Vandrel reference host (%s)", options->headless ? "headless" : "window");
    HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // Interactive runs wait for people; only headless runs answer boxes and watch the clock.
    if (options->headless) TheWatchdog().Start(options->timeoutSeconds);

    int status = RunSession(*options);

    TheWatchdog().Stop();
    if (SUCCEEDED(com)) CoUninitialize();
    Log().Printf("host: exit status %d", status);
    Log().Close();
    if (status != kExitOk)
        std::fprintf(stderr, "Vandrel: failed with status %d; see %s\n", status,
                     options->logFile.c_str());
    return status;
}
