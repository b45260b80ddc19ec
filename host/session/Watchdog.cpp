// Watchdog.cpp: message-box answering and the hang guard.
#include "host/session/Watchdog.h"

#include "host/session/HostLog.h"
#include "host/session/HostRuntime.h"

#include <windows.h>

#include <chrono>
#include <map>
#include <vector>

namespace host {

namespace {

// Polls the process's own dialogs from a background thread and ends the process if its progress
// stamp grows too old. On each pass CollectBoxes fills a list of OpenBox records, and Run logs
// them, posts their answers and then compares the stamp with the timeout. The mutex guards the
// stage text and the stop flag; the stamp is atomic because Run reads it with the mutex released.
// Start sets up this state before it creates the thread, and Stop joins it.
struct OpenBox {
    HWND window;
    std::string caption;
    std::string text;
    int answer;
};

std::string WindowText(HWND window)
{
    int length = GetWindowTextLengthA(window);
    if (length <= 0) return {};
    std::vector<char> text(static_cast<size_t>(length) + 1);
    int got = GetWindowTextA(window, text.data(), length + 1);
    return std::string(text.data(), static_cast<size_t>(got > 0 ? got : 0));
}

BOOL CALLBACK CollectStaticText(HWND child, LPARAM param)
{
    char cls[32] = {};
    GetClassNameA(child, cls, sizeof cls);
    if (lstrcmpiA(cls, "Static") == 0) {
        std::string text = WindowText(child);
        if (!text.empty()) {
            // The text of several static controls is joined with single spaces; controls without
            // text, such as an icon, add nothing.
            auto* all = reinterpret_cast<std::string*>(param);
            if (!all->empty()) all->append(" ");
            all->append(text);
        }
    }
    return TRUE;
}

BOOL CALLBACK CollectBoxes(HWND window, LPARAM param)
{
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    // Returning TRUE moves the enumeration on to the next window; FALSE would end it and miss
    // later boxes.
    if (pid != GetCurrentProcessId() || !IsWindowVisible(window)) return TRUE;
    char cls[16] = {};
    GetClassNameA(window, cls, sizeof cls);
    if (lstrcmpA(cls, "#32770") != 0) return TRUE;
    OpenBox box;
    box.window = window;
    box.caption = WindowText(window);
    EnumChildWindows(window, CollectStaticText, reinterpret_cast<LPARAM>(&box.text));
    // No refuses offers to debug; otherwise the box's accepting button.
    if (GetDlgItem(window, IDNO))
        box.answer = IDNO;
    else if (GetDlgItem(window, IDOK))
        box.answer = IDOK;
    else if (GetDlgItem(window, IDCANCEL))
        box.answer = IDCANCEL;
    else
        box.answer = IDOK;
    reinterpret_cast<std::vector<OpenBox>*>(param)->push_back(box);
    return TRUE;
}

// One log line per box: line breaks are written as \n, so the text stays recoverable.
std::string OneLine(const std::string& text)
{
    std::string out;
    for (char c : text) {
        // Dropping the carriage return makes a Windows line break come out as one \n mark, not
        // two.
        if (c == '\r') continue;
        if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

const char* AnswerName(int answer)
{
    switch (answer) {
    case IDNO: return "No";
    case IDCANCEL: return "Cancel";
    default: return "OK";
    }
}

unsigned long long NowMs() { return GetTickCount64(); }

}  // namespace

Watchdog::~Watchdog() { Stop(); }

void Watchdog::Start(double timeoutSeconds)
{
    // Joins a thread still running from an earlier Start; assigning to a joinable std::thread
    // would terminate the program.
    Stop();
    stopping = false;
    timeout = timeoutSeconds;
    lastProgressMs = NowMs();
    thread = std::thread([this] { Run(); });
}

// The flag is set under the mutex so that Run cannot miss it between its test and its wait.
// Repeated calls, or one without a Start, find nothing to join. It must not be called on the guard
// thread, which cannot join itself.
void Watchdog::Stop()
{
    {
        std::lock_guard guard(lock);
        stopping = true;
    }
    wake.notify_all();
    if (thread.joinable()) thread.join();
}

void Watchdog::Progress(const char* where)
{
    std::lock_guard guard(lock);
    stage = where;
    lastProgressMs = NowMs();
}

void Watchdog::Run()
{
    // Boxes already answered, with the time of the answer: answered again after a second if
    // they are still there, but logged once.
    std::map<HWND, unsigned long long> answered;
    std::unique_lock guard(lock);
    while (!stopping) {
        wake.wait_for(guard, std::chrono::milliseconds(25));
        if (stopping) break;
        std::string where = stage;
        // Reading a window's text can need its owner thread to answer a message, and a host thread
        // blocked on this mutex in Progress could not answer.
        guard.unlock();

        std::vector<OpenBox> boxes;
        EnumWindows(CollectBoxes, reinterpret_cast<LPARAM>(&boxes));
        unsigned long long now = NowMs();
        std::map<HWND, unsigned long long> still;
        for (const OpenBox& box : boxes) {
            auto it = answered.find(box.window);
            if (it == answered.end()) {
                Log().Printf("host: message box \"%s\": %s [answered %s]",
                             OneLine(box.caption).c_str(), OneLine(box.text).c_str(),
                             AnswerName(box.answer));
            } else if (now - it->second < 1000) {
                // Keeps the time of the last answer. A box answered at 5000 ms is skipped at 5025
                // and gets another click from 6000 on.
                still[box.window] = it->second;
                continue;
            }
            // Posted rather than sent, so the guard does not wait for the box's thread to handle
            // the click.
            PostMessageA(box.window, WM_COMMAND, MAKEWPARAM(box.answer, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(box.window, box.answer)));
            still[box.window] = now;
        }
        // Only boxes seen in this pass are kept, so a window handle that is reused after its box
        // has gone counts as new and is logged.
        answered.swap(still);

        // The host thread may have made progress after `now` was read: that is no hang.
        const unsigned long long last = lastProgressMs.load();
        // The differences are unsigned, so a stamp later than now would wrap to a huge age. With a
        // timeout of 2.5 an age of 2500 ms passes and 2501 ends the process.
        if (timeout > 0.0 && now > last &&
            now - last > static_cast<unsigned long long>(timeout * 1000.0)) {
            Log().Printf("host: error: no progress for %.0f s (at %s): ending the process", timeout,
                         where.c_str());
            // TerminateProcess runs no destructors, so the log has to be closed by hand first.
            Log().Close();
            TerminateProcess(GetCurrentProcess(), kExitHung);
        }
        guard.lock();
    }
}

Watchdog& TheWatchdog()
{
    static Watchdog watchdog;
    return watchdog;
}

}  // namespace host
