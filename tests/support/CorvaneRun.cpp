// CorvaneRun.cpp: the private runtime folder, scenario text and window watching.
#include "tests/support/CorvaneRun.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>

namespace corvane::test {

namespace {

// An existing target is overwritten, because the last argument of CopyFileA is FALSE. A second run
// in the same work folder therefore refreshes its copies from the build instead of keeping old
// ones.
bool CopyInto(const std::string& from, const std::string& to)
{
    return CopyFileA(from.c_str(), to.c_str(), FALSE) != 0;
}

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char above 127 can give. Both sides of the image comparison in Watch pass through here,
// since Windows may report a path in another case.
std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// Gives an empty string when the process cannot be opened or its path does not fit the buffer.
// Watch reads an empty result as "not known yet" and asks again.
std::string ImageOf(DWORD pid)
{
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process) return {};
    char path[MAX_PATH] = {};
    // The size goes in as the capacity of the buffer and comes back as the length written.
    DWORD size = MAX_PATH;
    std::string image;
    if (QueryFullProcessImageNameA(process, 0, path, &size)) image = path;
    CloseHandle(process);
    return image;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The runtime folder
// ---------------------------------------------------------------------------------------------

const std::string& PrivateRuntime()
{
    // The lambda runs once, on the first call, and later calls return the stored folder.
    // RuntimeDir() must be asked before CORVANE_RUNTIME is set at the end, because it prefers that
    // variable and would otherwise name the private folder as the source.
    static const std::string folder = [] {
        const std::string build = RuntimeDir();
        const std::string own = WorkDir() + "\\runtime";
        // CreateDirectoryA makes a single level, so parents come before children. A folder left by
        // an earlier run makes the call fail without effect, and the copies go into it.
        CreateDirectoryA(own.c_str(), nullptr);
        CreateDirectoryA((own + "\\Modules").c_str(), nullptr);
        CreateDirectoryA((own + "\\Modules\\D3D11Shaders").c_str(), nullptr);
        CopyInto(build + "\\Vandrel.exe", own + "\\Vandrel.exe");
        CopyInto(build + "\\Modules\\Corvane.dll", own + "\\Modules\\Corvane.dll");
        WIN32_FIND_DATAA found = {};
        // The test's own modules are taken from the work folder, not from the build. Finding none
        // is normal and skips the loop.
        HANDLE modules = FindFirstFileA((WorkDir() + "\\Corvane*.dll").c_str(), &found);
        if (modules != INVALID_HANDLE_VALUE) {
            do {
                CopyInto(WorkDir() + "\\" + found.cFileName, own + "\\Modules\\" + found.cFileName);
            } while (FindNextFileA(modules, &found));
            FindClose(modules);
        }
        const std::string shaders = build + "\\Modules\\D3D11Shaders\\";
        HANDLE search = FindFirstFileA((shaders + "*.fx").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                CopyInto(shaders + found.cFileName,
                         own + "\\Modules\\D3D11Shaders\\" + found.cFileName);
            } while (FindNextFileA(search, &found));
            FindClose(search);
        }
        // From here on RuntimeDir() answers with the private folder, so host runs of this process
        // start there. The child inherits the variable too, as CreateProcessA is given no
        // environment of its own.
        SetEnvironmentVariableA("CORVANE_RUNTIME", own.c_str());
        return own;
    }();
    return folder;
}

std::string ReadRuntimeFile(const std::string& relativePath)
{
    // Binary mode keeps line ends as they are on disk. When the file cannot be opened nothing is
    // inserted, and the result is an empty string.
    std::ifstream in(PrivateRuntime() + "\\" + relativePath, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool WriteRuntimeFile(const std::string& relativePath, const std::string& text)
{
    std::ofstream out(PrivateRuntime() + "\\" + relativePath, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

bool RuntimeFileExists(const std::string& relativePath)
{
    // A folder has attributes too, so this is also true for the name of a folder.
    const DWORD attributes = GetFileAttributesA((PrivateRuntime() + "\\" + relativePath).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES;
}

// ---------------------------------------------------------------------------------------------
// Runs
// ---------------------------------------------------------------------------------------------

std::string ScenarioJson(int frames, const std::string& members)
{
    // With 3 frames and the members "a": 1 the text ends in "height": 240}, "a": 1}. The comma is
    // added here, so members must not begin with one.
    std::string json = "{\"title\": \"client test\", \"frames\": " + std::to_string(frames) +
                       ", \"video\": {\"width\": 320, \"height\": 240}";
    if (!members.empty()) json += ", " + members;
    return json + "}";
}

HostRunResult RunClient(const std::string& name, const std::string& json, const std::string& client)
{
    // Called for its side effect: the folder must be filled and CORVANE_RUNTIME set before the run
    // asks RuntimeDir() where the host is.
    PrivateRuntime();
    HostRunOptions options;
    options.name = name;
    options.client = client;
    // Longer than the default host timeout of 60 seconds, so the host's own guard can end a hang
    // before the process is killed.
    options.killAfterMs = 90000;
    return RunHostScenarioText(json, options);
}

// The prefix may stand anywhere in a log line, and what precedes it is cut off. With the prefix
// "Corvane: ", the line "0.5 Corvane: ready" comes back as "Corvane: ready".
std::vector<std::string> LinesWith(const HostRunResult& run, const std::string& prefix)
{
    std::vector<std::string> lines;
    for (const std::string& line : run.logLines) {
        const size_t at = line.find(prefix);
        if (at != std::string::npos) lines.push_back(line.substr(at));
    }
    return lines;
}

// ---------------------------------------------------------------------------------------------
// Window watching
// ---------------------------------------------------------------------------------------------

WindowWatcher::WindowWatcher()
    : hostPath(Lower(PrivateRuntime() + "\\Vandrel.exe")), thread([this] { Watch(); })
{
}

// The lock is released before the join. Watch takes the same lock to read stop, so joining while
// holding it would never return.
WindowWatcher::~WindowWatcher()
{
    {
        std::lock_guard<std::mutex> hold(lock);
        stop = true;
    }
    thread.join();
}

// Returns a copy made under the lock, so the caller can look through it while the thread goes on
// adding.
std::map<std::string, WindowWatcher::Seen> WindowWatcher::Windows()
{
    std::lock_guard<std::mutex> hold(lock);
    return seen;
}

void WindowWatcher::Watch()
{
    // EnumWindows hands its callback a single value, so what the callback needs travels in this
    // struct. It outlives the passes, and the verdict on a process id is thus reached once and
    // reused.
    struct Pass {
        WindowWatcher* self;
        std::map<DWORD, bool> ours;  // process id -> the private host
    } pass{this, {}};
    for (;;) {
        {
            // The lock is held just for this check. The callback below locks the same mutex on
            // this thread, and a std::mutex cannot be locked twice by one thread.
            std::lock_guard<std::mutex> hold(lock);
            if (stop) return;
        }
        // The lambda captures nothing, as it must convert to a plain function pointer. EnumWindows
        // returns after the last callback, so the address of pass stays valid throughout.
        // Returning TRUE moves on to the next window, where FALSE would end the pass.
        EnumWindows(
            [](HWND window, LPARAM data) -> BOOL {
                Pass& p = *reinterpret_cast<Pass*>(data);
                DWORD pid = 0;
                GetWindowThreadProcessId(window, &pid);
                auto known = p.ours.find(pid);
                if (known == p.ours.end()) {
                    // A process whose image cannot be read yet (it is still starting) is asked
                    // again on the next pass rather than taken as someone else's.
                    const std::string image = Lower(ImageOf(pid));
                    if (image.empty()) return TRUE;
                    known = p.ours.emplace(pid, image == p.self->hostPath).first;
                }
                if (!known->second) return TRUE;
                char className[128] = {};
                char title[256] = {};
                GetClassNameA(window, className, sizeof(className));
                GetWindowTextA(window, title, sizeof(title));
                const uint32_t style = static_cast<uint32_t>(GetWindowLongA(window, GWL_STYLE));
                // Taken after the window has been queried, so a caller of Windows() does not wait
                // for those calls.
                std::lock_guard<std::mutex> hold(p.self->lock);
                // Windows of the same class share one entry, and the one enumerated last sets the
                // current title and style.
                Seen& s = p.self->seen[className];
                s.title = title;
                // A title is compared with the last stored one, so the sequence A, A, B, A is kept
                // as A, B, A. Styles are treated the same way.
                if (s.titles.empty() || s.titles.back() != s.title) s.titles.push_back(s.title);
                s.style = style;
                if (s.styles.empty() || s.styles.back() != style) s.styles.push_back(style);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&pass));
        // A title or style that comes and goes between two passes is not seen.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace corvane::test
