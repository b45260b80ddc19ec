// ConfigFile.cpp: the reading and writing order of "Corvane.cfg". Pure code.
#include "client/ConfigFile.h"

#include <cstdio>
#include <cstring>

namespace {

// ---------------------------------------------------------------------------------------------
// Keys
// ---------------------------------------------------------------------------------------------

constexpr const char* kThreading = "Threading";
constexpr const char* kSupportedModes = "Supported AA modes";
constexpr const char* kSelectedMode = "Selected AA mode";
constexpr const char* kModePrefix = "AA_mode";

// The items after the mode entries, in the file's order (reading and writing alike).
struct IntItem {
    const char* key;
    int ConfigItems::*field;
};

constexpr IntItem kTrailingItems[] = {
    {"Sketchpad mode", &ConfigItems::sketchpadMode},
    {"MFD filter", &ConfigItems::mfdFilter},
    {"MFD transparency", &ConfigItems::mfdTransparency},
    {"Mesh mip maps", &ConfigItems::meshMipMaps},
    {"Mesh texture filter", &ConfigItems::meshTextureFilter},
    {"Enable mesh normal maps", &ConfigItems::meshNormalMaps},
    {"Enable mesh bump maps", &ConfigItems::meshBumpMaps},
    {"Enable mesh specular maps", &ConfigItems::meshSpecularMaps},
    {"Enable mesh emissive maps", &ConfigItems::meshEmissiveMaps},
    {"Planet texture filter", &ConfigItems::planetTextureFilter},
    {"Planet tile loading frequency", &ConfigItems::tileLoadingFrequency},
};

struct ModeKeys {
    char name[32];
    char count[32];
    char quality[32];
};

ModeKeys KeysOfMode(int index)
{
    ModeKeys keys = {};
    std::snprintf(keys.name, sizeof(keys.name), "%s_%d", kModePrefix, index);
    std::snprintf(keys.count, sizeof(keys.count), "%s_%d_count", kModePrefix, index);
    std::snprintf(keys.quality, sizeof(keys.quality), "%s_%d_quality", kModePrefix, index);
    return keys;
}

// ---------------------------------------------------------------------------------------------
// Reading steps
// ---------------------------------------------------------------------------------------------

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

void ReadModeCounts(ItemFile& file, ConfigItems& items)
{
    file.ReadInt(kSupportedModes, items.supportedAAModes);
    file.ReadInt(kSelectedMode, items.selectedAAMode);
}

void ReadModeEntries(ItemFile& file, ConfigItems& items)
{
    // The old list goes first: a re-read must not add to it.
    items.aaModes.assign(static_cast<std::size_t>(items.supportedAAModes), AAModeEntry{});
    for (int i = 0; i < items.supportedAAModes; ++i) {
        AAModeEntry& entry = items.aaModes[static_cast<std::size_t>(i)];
        const ModeKeys keys = KeysOfMode(i);
        // The file is user-editable: read into the host's full line length, keep 15.
        char text[kItemTextMax] = {};
        if (file.ReadString(keys.name, text)) {
            text[kItemTextMax - 1] = '\0';
            std::strncpy(entry.name, text, sizeof(entry.name) - 1);
            entry.name[sizeof(entry.name) - 1] = '\0';
            // The name held is the one a write and a read give back: the host writes line
            // breaks as blanks, and blanks that the cut (or a NUL byte) leaves at the end go.
            for (char& c : entry.name) {
                if (c == '\r' || c == '\n') c = ' ';
            }
            for (std::size_t n = std::strlen(entry.name); n > 0 && IsBlank(entry.name[n - 1]); --n)
                entry.name[n - 1] = '\0';
        }
        file.ReadInt(keys.count, entry.count);
        file.ReadInt(keys.quality, entry.quality);
    }
}

void ReadTrailingItems(ItemFile& file, ConfigItems& items)
{
    file.ReadInt(kThreading, items.threading);
    for (const IntItem& item : kTrailingItems) file.ReadInt(item.key, items.*item.field);
}

// Whether the file now holds a valid mode count (false when the rewrite did not take).
bool ModeCountReadsBack(ItemFile& file)
{
    if (!file.Open(ItemAccess::Read)) return false;
    int count = 0;
    file.ReadInt(kSupportedModes, count);
    file.Close(ItemAccess::Read);
    return IsValidAAModeCount(count);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Reading and writing
// ---------------------------------------------------------------------------------------------

void ReadConfigFile(ItemFile& file, const std::vector<AAModeEntry>& detectedModes,
                    ConfigItems& items)
{
    // Whatever the file does not give keeps its default.
    SetDefaultItems(items, detectedModes);
    if (!file.Exists()) WriteConfigFile(file, items);
    if (!file.Open(ItemAccess::Read)) return;  // no file to read (nor one written): defaults
    items.supportedAAModes = 0;  // a missing count is an invalid one
    ReadModeCounts(file, items);
    const bool modesRead = IsValidAAModeCount(items.supportedAAModes);
    if (modesRead) ReadModeEntries(file, items);
    ReadTrailingItems(file, items);
    file.Close(ItemAccess::Read);
    if (modesRead) {
        CorrectItems(items);
        return;
    }
    // A broken mode list: the entries are rebuilt from the device, every other item keeps what
    // it read, and the file is written again so that it reads whole next time. The user's
    // items survive a hand-written file of one line or a file damaged in its mode count.
    items.aaModes = detectedModes;
    items.supportedAAModes = static_cast<int>(detectedModes.size());
    CorrectItems(items);
    WriteConfigFile(file, items);
    if (!ModeCountReadsBack(file)) file.Log("Unable to load config");
}

void WriteConfigFile(ItemFile& file, const ConfigItems& items)
{
    if (!file.CreateEmpty() || !file.Open(ItemAccess::Write)) return;
    file.WriteInt(kThreading, items.threading);
    // The count written is the number of entries that follow, so the file reads back whole.
    file.WriteInt(kSupportedModes, static_cast<int>(items.aaModes.size()));
    file.WriteInt(kSelectedMode, items.selectedAAMode);
    for (std::size_t i = 0; i < items.aaModes.size(); ++i) {
        const AAModeEntry& entry = items.aaModes[i];
        const ModeKeys keys = KeysOfMode(static_cast<int>(i));
        char name[sizeof(entry.name)] = {};
        std::memcpy(name, entry.name, sizeof(name) - 1);
        file.WriteString(keys.name, name);
        file.WriteInt(keys.count, entry.count);
        file.WriteInt(keys.quality, entry.quality);
    }
    for (const IntItem& item : kTrailingItems) file.WriteInt(item.key, items.*item.field);
    file.Close(ItemAccess::Write);
}
