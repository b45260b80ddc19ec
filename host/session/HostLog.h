// HostLog.h: the host log, one message a line. Written by the host thread and by the message
// box watchdog; every line is flushed at once, so a killed process loses nothing written.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

namespace host {

class HostLog {
public:
    ~HostLog();

    bool Open(const std::string& path);  // truncates
    void Close();
    bool IsOpen() const;
    const std::string& Path() const { return path; }

    // One message; a trailing line break is dropped, inner ones are kept.
    void Write(std::string_view message);
    void Printf(const char* format, ...) __attribute__((format(gnu_printf, 2, 3)));

private:
    mutable std::mutex lock;
    std::FILE* file = nullptr;
    std::string path;
};

HostLog& Log();  // the process's log

}  // namespace host
