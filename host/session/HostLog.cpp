// HostLog.cpp: the host log file. No Windows header.
#include "host/session/HostLog.h"

#include <cstdarg>
#include <vector>

namespace host {

HostLog::~HostLog() { Close(); }

// Opening again closes the earlier file first. If opening fails, file is null and Write falls back
// to stderr.
bool HostLog::Open(const std::string& filePath)
{
    std::lock_guard guard(lock);
    if (file) std::fclose(file);
    file = std::fopen(filePath.c_str(), "wb");
    path = filePath;
    return file != nullptr;
}

void HostLog::Close()
{
    std::lock_guard guard(lock);
    if (file) std::fclose(file);
    // Null makes a second Close, such as the destructor's, do nothing.
    file = nullptr;
}

bool HostLog::IsOpen() const
{
    std::lock_guard guard(lock);
    return file != nullptr;
}

void HostLog::Write(std::string_view message)
{
    // The line feed goes before the carriage return, so "\r\n" is dropped whole.
    if (!message.empty() && message.back() == '\n') message.remove_suffix(1);
    if (!message.empty() && message.back() == '\r') message.remove_suffix(1);
    // Held until the flush, so messages from two threads cannot mix within a line.
    std::lock_guard guard(lock);
    if (!file) {
        std::fwrite(message.data(), 1, message.size(), stderr);
        std::fputc('\n', stderr);
        return;
    }
    std::fwrite(message.data(), 1, message.size(), file);
    std::fputc('\n', file);
    std::fflush(file);
}

void HostLog::Printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // Measures only; it uses up the copy, leaving args for the second pass.
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length < 0) {
        va_end(args);
        Write("host: log line could not be formatted");
        return;
    }
    // One more for the terminating zero, which is not passed to Write.
    std::vector<char> text(static_cast<size_t>(length) + 1);
    std::vsnprintf(text.data(), text.size(), format, args);
    va_end(args);
    Write(std::string_view(text.data(), static_cast<size_t>(length)));
}

HostLog& Log()
{
    static HostLog log;
    return log;
}

}  // namespace host
