// ItemFile.cpp: reading and writing "key = value" item files. No Windows header.
#include "host/scenario/ItemFile.h"

#include <charconv>
#include <cstring>

namespace host {

// ---------------------------------------------------------------------------------------------
// Lines
// ---------------------------------------------------------------------------------------------

namespace {

// Parses item text into trimmed key and value pairs for lookups, and writes new items as lines to
// an open stream. Opening for reading loads the whole file through LoadText and closes it at once,
// so out stays null and writes are refused. Opening for writing or appending keeps the stream
// until Close and loads no items, so existing keys are not found in those modes. Keys are trimmed
// on both paths, so a written key can be found again after a reload.
std::string_view Trim(std::string_view text)
{
    const char* blanks = " \t\r\n";
    size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

}  // namespace

// Only the first '=' splits, so "a = b = c" gives key "a" and value "b = c". Both results are
// views into line and are valid only as long as its text is. On false they are left untouched.
bool SplitItemLine(std::string_view line, std::string_view& key, std::string_view& value)
{
    size_t equals = line.find('=');
    if (equals == std::string_view::npos) return false;
    std::string_view k = Trim(line.substr(0, equals));
    if (k.empty()) return false;
    key = k;
    value = Trim(line.substr(equals + 1));
    return true;
}

bool ParseItemInt(std::string_view text, int& value)
{
    text = Trim(text);
    // from_chars accepts a leading '-' but not a '+', so the plus is taken off first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    int parsed = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // from_chars stops quietly at the first character it cannot use, so "12px" is caught by
    // comparing end. The error code covers text without digits and values too large for int.
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    value = parsed;
    return true;
}

// ---------------------------------------------------------------------------------------------
// ItemFile
// ---------------------------------------------------------------------------------------------

ItemFile::~ItemFile() { Close(); }

bool ItemFile::Open(const std::string& filePath, Mode openMode)
{
    // Closing first drops the previous stream and items, so a failed Open leaves no old data to be
    // read.
    Close();
    mode = openMode;
    path = filePath;
    if (mode == Mode::Read) {
        std::FILE* in = std::fopen(filePath.c_str(), "rb");
        if (!in) return false;
        std::string text;
        char buffer[4096];
        size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) text.append(buffer, got);
        // fread returns 0 both at the end of the file and on an error; only ferror tells them
        // apart, and it must be asked before fclose.
        bool failed = std::ferror(in) != 0;
        std::fclose(in);
        if (failed) return false;
        LoadText(text);
        return true;
    }
    out = std::fopen(filePath.c_str(), mode == Mode::Write ? "wb" : "ab");
    return out != nullptr;
}

void ItemFile::LoadText(std::string_view text)
{
    items.clear();
    while (!text.empty()) {
        // A last line without a newline gives npos, and substr then takes all that is left. The
        // '\r' of a Windows line ending is removed by the trimming in SplitItemLine.
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        std::string_view key;
        std::string_view value;
        if (SplitItemLine(line, key, value))
            items.emplace_back(std::string(key), std::string(value));
    }
}

void ItemFile::Close()
{
    if (out) std::fclose(out);
    // Resetting the pointer lets Close run again, as it does from Open and then from the
    // destructor, without closing the stream twice.
    out = nullptr;
    items.clear();
}

bool ItemFile::Find(std::string_view key, std::string& value) const
{
    std::string_view wanted = Trim(key);
    // The search runs from the front in file order, which is what makes the first of two equal
    // keys count.
    for (const auto& [k, v] : items) {
        if (k == wanted) {
            value = v;
            return true;
        }
    }
    return false;
}

bool ItemFile::ReadInt(std::string_view key, int& value) const
{
    std::string text;
    return Find(key, text) && ParseItemInt(text, value);
}

bool ItemFile::ReadString(std::string_view key, char* value, size_t capacity) const
{
    std::string text;
    if (!value || capacity == 0 || !Find(key, text)) return false;
    // Longer text is cut without an error: with capacity 8, ten characters become seven and a NUL,
    // and the result is still true.
    size_t length = text.size() < capacity - 1 ? text.size() : capacity - 1;
    std::memcpy(value, text.data(), length);
    value[length] = '\0';
    return true;
}

bool ItemFile::WriteString(std::string_view key, std::string_view value)
{
    std::string_view k = Trim(key);
    if (!out || k.empty() || k.find_first_of("=\r\n") != std::string_view::npos) return false;
    std::string v(Trim(value));
    // A line break left in the value would end the item early, and the rest would be read back as
    // a separate line.
    for (char& c : v) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    // A string_view need not end in a NUL, so the key is printed with an explicit length.
    std::fprintf(out, "%.*s = %s\n", static_cast<int>(k.size()), k.data(), v.c_str());
    // Flushing pushes the line out now, so that a write error shows in the ferror test below. The
    // error mark stays on the stream, so later writes report false too.
    std::fflush(out);
    return std::ferror(out) == 0;
}

bool ItemFile::WriteInt(std::string_view key, int value)
{
    return WriteString(key, std::to_string(value));
}

}  // namespace host
