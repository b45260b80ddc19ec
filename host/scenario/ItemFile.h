// ItemFile.h: the host's item files ("key = value" lines) behind vdxOpenFile and the
// vdxReadItem / vdxWriteItem functions.
//
// Format: one item a line. The key is everything before the first '=', the value everything
// after it, both without surrounding blanks. Lines without '=' (blank lines, comments) are
// ignored. When a key occurs twice, the first line counts. Integers are decimal.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace host {

// Splits one line; false when it holds no '=' or the key is empty.
bool SplitItemLine(std::string_view line, std::string_view& key, std::string_view& value);

// Decimal integer with optional sign and surrounding blanks; false (value untouched) otherwise.
bool ParseItemInt(std::string_view text, int& value);

class ItemFile {
public:
    enum class Mode { Read, Write, Append };

    ~ItemFile();

    // Read: loads the file (false when it cannot be read). Write: truncates or creates it.
    // Append: keeps what is there and adds to it.
    bool Open(const std::string& path, Mode mode);
    // Read from text instead of a file (for tests and for scenario-written files).
    void LoadText(std::string_view text);
    void Close();

    Mode GetMode() const { return mode; }
    const std::string& Path() const { return path; }

    bool Find(std::string_view key, std::string& value) const;
    bool ReadInt(std::string_view key, int& value) const;
    // Copies at most capacity - 1 characters and a NUL; false (untouched) when missing.
    bool ReadString(std::string_view key, char* value, size_t capacity) const;

    // False when the file is not open for writing, or when the key could not be read back
    // (empty, with '=' or a line break); a line break in a value becomes a blank.
    bool WriteString(std::string_view key, std::string_view value);
    bool WriteInt(std::string_view key, int value);

private:
    Mode mode = Mode::Read;
    std::string path;
    std::vector<std::pair<std::string, std::string>> items;  // read mode, in file order
    std::FILE* out = nullptr;                                // write and append modes
};

}  // namespace host
