// An item file held as text in memory and read by the host's own item-file rules (the first
// line of a key counts, blanks around keys and values go, integers are whole or nothing), for
// the configuration tests and the configuration fuzzing target. Writes append "key = value"
// lines as the host writes them.
#pragma once

#include "client/ConfigFile.h"
#include "host/scenario/ItemFile.h"

#include <cstring>
#include <string>
#include <vector>

namespace configtest {

class TextItemFile : public ItemFile {
public:
    std::string text;
    bool present = false;
    bool writable = true;  // false: the file (or a folder of its name) cannot be written
    std::vector<std::string> log;
    int writes = 0;

    TextItemFile() = default;
    explicit TextItemFile(std::string contents) : text(std::move(contents)), present(true) {}

    bool Exists() override { return present; }
    bool CreateEmpty() override
    {
        if (!writable) return false;
        text.clear();
        present = true;
        return true;
    }
    bool Open(ItemAccess access) override
    {
        if (!present || (access == ItemAccess::Write && !writable)) return false;
        if (access == ItemAccess::Read) reader.LoadText(text);
        return true;
    }
    void Close(ItemAccess access) override
    {
        if (access == ItemAccess::Write) ++writes;
    }
    bool ReadInt(const char* key, int& value) override { return reader.ReadInt(key, value); }
    bool ReadString(const char* key, char (&value)[kItemTextMax]) override
    {
        return reader.ReadString(key, value, kItemTextMax);
    }
    void WriteInt(const char* key, int value) override { Put(key, std::to_string(value)); }
    void WriteString(const char* key, const char* value) override { Put(key, value); }
    void Log(const char* line) override { log.push_back(line); }

private:
    // As the host writes: the value without surrounding blanks, line breaks as blanks.
    void Put(const char* key, std::string value)
    {
        const size_t first = value.find_first_not_of(" \t\r\n");
        const size_t last = value.find_last_not_of(" \t\r\n");
        value = first == std::string::npos ? std::string() : value.substr(first, last - first + 1);
        for (char& c : value) {
            if (c == '\r' || c == '\n') c = ' ';
        }
        text += key + (" = " + value) + "\n";
    }

    host::ItemFile reader;
};

}  // namespace configtest
