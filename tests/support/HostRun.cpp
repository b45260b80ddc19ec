// HostRun.cpp: Vandrel.exe as a child process.
#include "tests/support/HostRun.h"

#include <windows.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace corvane::test {

namespace {

// GetFullPathNameA returns 0 on failure and the needed size when the buffer is too small. In both
// cases the path comes back unchanged. The file need not exist.
std::string FullPath(const std::string& path)
{
    char full[MAX_PATH] = {};
    DWORD n = GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
    return n > 0 && n < MAX_PATH ? std::string(full) : path;
}

// A quote inside the argument gets a backslash, so a"b becomes "a\"b" and reaches the host as one
// argument.
std::string Quote(const std::string& arg)
{
    std::string out = "\"";
    for (char c : arg) {
        if (c == '"') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The carriage return is dropped, so logs with either kind of line end compare alike. Empty lines
// inside the text are kept, while a final newline adds none: "a\r\n\r\nb\r\n" gives "a", "" and
// "b".
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Results
// ---------------------------------------------------------------------------------------------

bool HostRunResult::LogHas(std::string_view text) const
{
    return FindLine(text) != std::string::npos;
}

// A start at or past the end of the log finds nothing, which lets LogInOrder continue after the
// last line without a check of its own.
size_t HostRunResult::FindLine(std::string_view text, size_t from) const
{
    for (size_t i = from; i < logLines.size(); ++i) {
        if (logLines[i].find(text) != std::string::npos) return i;
    }
    return std::string::npos;
}

// An empty list counts as in order. On failure missing receives the first text that was not found,
// and on success it is left untouched.
bool HostRunResult::LogInOrder(const std::vector<std::string>& texts, std::string* missing) const
{
    size_t at = 0;
    for (const std::string& t : texts) {
        size_t found = FindLine(t, at);
        if (found == std::string::npos) {
            if (missing) *missing = t;
            return false;
        }
        // The search resumes on the line after the match, so two texts found on one and the same
        // line do not count as in order.
        at = found + 1;
    }
    return true;
}

size_t HostRunResult::CountLines(std::string_view text) const
{
    size_t n = 0;
    for (const std::string& line : logLines) n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
}

// ---------------------------------------------------------------------------------------------
// Folders
// ---------------------------------------------------------------------------------------------

std::string RuntimeDir()
{
    char env[MAX_PATH] = {};
    DWORD n = GetEnvironmentVariableA("CORVANE_RUNTIME", env, MAX_PATH);
    // The call returns 0 for an unset variable and the needed size for one that does not fit. Both
    // lead to the fallback below.
    if (n > 0 && n < MAX_PATH) return FullPath(env);
    char exe[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string folder(exe);
    size_t slash = folder.find_last_of("\\/");
    // The fallback starts from the folder of the test binary, not from the working directory, so
    // it holds wherever the test is started.
    folder = slash == std::string::npos ? std::string(".") : folder.substr(0, slash);
    return FullPath(folder + "\\" + CORVANE_RUNTIME_FROM_TESTS);
}

// Made absolute because the host runs with the runtime folder as its working directory, where a
// relative path would mean another place.
std::string WorkDir() { return FullPath("."); }

// ---------------------------------------------------------------------------------------------
// Running
// ---------------------------------------------------------------------------------------------

HostRunResult RunHostScenarioFile(const std::string& scenarioPath, const HostRunOptions& options)
{
    HostRunResult result;
    const std::string runtime = RuntimeDir();
    const std::string work = WorkDir();
    result.logPath = work + "\\" + options.name + ".log";
    const std::string shotDir = work + "\\" + options.name + "-shots";
    // Removes the log of an earlier run with the same name, so that a host that ends before
    // writing a log does not leave old lines to be read as its own.
    DeleteFileA(result.logPath.c_str());

    std::string command = Quote(runtime + "\\Vandrel.exe") + " " + Quote(FullPath(scenarioPath));
    command += " --client " + Quote(options.client);
    command += options.headless ? " --headless" : " --window";
    command += " --log " + Quote(result.logPath);
    command += " --shots " + Quote(shotDir);
    char timeout[32];
    // The %g format drops needless zeros: 60.0 is passed as 60 and 2.5 as 2.5.
    std::snprintf(timeout, sizeof timeout, "%g", options.hostTimeoutSeconds);
    command += std::string(" --timeout ") + timeout;
    if (options.frames) command += " --frames " + std::to_string(*options.frames);
    if (!options.shotFrames.empty()) {
        std::string list;
        // The frames 1, 5 and 9 become the single argument 1,5,9.
        for (int f : options.shotFrames) list += (list.empty() ? "" : ",") + std::to_string(f);
        command += " --shot-frames " + list;
    }
    for (const std::string& a : options.extraArgs) command += " " + Quote(a);

    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    // CreateProcessA takes the command line as a writable, terminated buffer, hence the copy and
    // the added zero.
    std::vector<char> line(command.begin(), command.end());
    line.push_back('\0');
    // On failure the result goes back with started false, exitCode still -1 and an empty log. No
    // handles were opened, so there are none to close.
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, runtime.c_str(),
                        &startup, &process)) {
        result.error =
            "cannot start " + command + " (error " + std::to_string(GetLastError()) + ")";
        return result;
    }
    result.started = true;
    // Runs on this thread before the wait, so killAfterMs starts to count when the callback
    // returns.
    if (options.whileRunning) options.whileRunning(process.dwProcessId, result.logPath);
    DWORD waited = WaitForSingleObject(process.hProcess, options.killAfterMs);
    if (waited == WAIT_TIMEOUT) {
        result.timedOut = true;
        // TerminateProcess does not wait for the process to be gone. The second wait gives it up
        // to 10 seconds, so that the exit code and the log are read after its end. A killed host
        // reports exit code 1000.
        TerminateProcess(process.hProcess, 1000);
        WaitForSingleObject(process.hProcess, 10000);
    } else if (waited != WAIT_OBJECT_0) {
        result.error = "waiting for the host failed (error " + std::to_string(GetLastError()) + ")";
    }
    DWORD code = 0;
    // The code is unsigned in Windows, so a crash such as 0xC0000005 shows up as the negative
    // number -1073741819.
    if (GetExitCodeProcess(process.hProcess, &code)) result.exitCode = static_cast<int>(code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);

    result.log = ReadText(result.logPath);
    result.logLines = SplitLines(result.log);
    const std::string marker = "host: screenshot written: ";
    for (const std::string& l : result.logLines) {
        size_t at = l.find(marker);
        // What follows the marker is taken as the path: "host: screenshot written: a.png" yields
        // "a.png", whatever stands before the marker.
        if (at != std::string::npos) result.screenshots.push_back(l.substr(at + marker.size()));
    }
    return result;
}

HostRunResult RunHostScenarioText(const std::string& json, const HostRunOptions& options)
{
    const std::string path = WorkDir() + "\\" + options.name + ".json";
    {
        // The inner block closes the stream, which puts the text on disk before the host opens the
        // file.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << json;
        if (!out) {
            HostRunResult result;
            result.error = "cannot write " + path;
            return result;
        }
    }
    return RunHostScenarioFile(path, options);
}

}  // namespace corvane::test
