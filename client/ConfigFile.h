// ConfigFile.h: reading and writing "Corvane.cfg" item by item, in the file's fixed order,
// through an item-file interface. The client's implementation of that interface goes to the
// host's item-file functions (ClientConfig.cpp); tests give an in-memory one. Pure code.
#pragma once

#include "client/ConfigItems.h"

#include <cstddef>
#include <vector>

// The longest text an item read writes, NUL included (the host's line limit).
constexpr std::size_t kItemTextMax = 256;

enum class ItemAccess : int { Read = 0, Write = 1 };

// One item file and the log. Every call is made between Open and Close of the same mode.
class ItemFile {
public:
    virtual ~ItemFile() = default;

    virtual bool Exists() = 0;       // the file is there and can be opened for reading
    virtual bool CreateEmpty() = 0;  // creates the file, or empties it
    virtual bool Open(ItemAccess access) = 0;  // false: no file, no item call follows
    virtual void Close(ItemAccess access) = 0;
    virtual bool ReadInt(const char* key, int& value) = 0;  // false: missing, value untouched
    virtual bool ReadString(const char* key, char (&value)[kItemTextMax]) = 0;
    virtual void WriteInt(const char* key, int value) = 0;
    virtual void WriteString(const char* key, const char* value) = 0;
    virtual void Log(const char* line) = 0;
};

// Reads the items; whatever the file does not give (or gives out of range, see CorrectItems)
// takes its default. A missing file is first written with the defaults. A file with an invalid
// mode count keeps every other item it gives: its mode entries are rebuilt from the device and
// the file is written again ("Unable to load config" in the log when that write did not take;
// the detected modes are held all the same). A file that cannot be opened leaves the defaults
// in memory. detectedModes is the device's supported list, the defaults' mode list.
void ReadConfigFile(ItemFile& file, const std::vector<AAModeEntry>& detectedModes,
                    ConfigItems& items);

// Writes every item in the file's order; nothing when the file cannot be opened.
void WriteConfigFile(ItemFile& file, const ConfigItems& items);
