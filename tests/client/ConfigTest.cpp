// Configuration file: reading order, defaults, corrections and the applied values, through an
// in-memory item file that keeps its lines in order the way the host's file does.
#include "client/ConfigFile.h"
#include "client/ConfigItems.h"
#include "surface/SurfaceSettings.h"
#include "tests/client/TextItemFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// An item file held as ordered "key = value" lines.
class MemoryItemFile : public ItemFile {
public:
    // Exists and Open answer from this flag together with openFails, so a new object stands for a
    // first start without a file. CreateEmpty turns it on, and so does Set when it adds a line.
    bool present = false;
    bool openFails = false;    // a folder where the file cannot be made
    bool writesLost = false;   // writes vanish (the file stays as it was)
    // A vector of pairs and not a map, because the tests compare the order of the keys and read
    // lines by position. Nothing keeps keys unique: Put appends a second line for a key that is
    // already there, and Find then returns the first one.
    std::vector<std::pair<std::string, std::string>> lines;
    std::vector<std::string> log;
    // Counts whole write passes, not items: Close adds one for write access, so writing all the
    // default lines in one pass gives 1. Tests compare it with 0 or 1 to tell a plain read from a
    // read that rewrote the file.
    int writes = 0;

    bool Exists() override { return present && !openFails; }
    bool CreateEmpty() override
    {
        if (openFails) return false;
        // Old lines have to go before a new pass, since Put only appends. A line left here would
        // stay in front of the new one with the same key, and Find would go on returning the old
        // value.
        if (!writesLost) lines.clear();
        present = true;
        return true;
    }
    bool Open(ItemAccess) override { return present && !openFails; }
    void Close(ItemAccess access) override
    {
        if (access == ItemAccess::Write) ++writes;
    }
    bool ReadInt(const char* key, int& value) override
    {
        const std::string* text = Find(key);
        if (!text) return false;
        // std::stoi throws when the text does not begin with a number, so integer items given to
        // Set must be numeric. The tests with damaged bytes use configtest::TextItemFile instead.
        value = std::stoi(*text);
        return true;
    }
    bool ReadString(const char* key, char (&value)[kItemTextMax]) override
    {
        const std::string* text = Find(key);
        if (!text) return false;
        // strncpy writes no NUL when the source fills the given length, so one place is held back
        // and the next line ends the text by hand. A longer value is cut to kItemTextMax - 1
        // characters.
        std::strncpy(value, text->c_str(), kItemTextMax - 1);
        value[kItemTextMax - 1] = '\0';
        return true;
    }
    void WriteInt(const char* key, int value) override { Put(key, std::to_string(value)); }
    void WriteString(const char* key, const char* value) override { Put(key, value); }
    void Log(const char* line) override { log.push_back(line); }

    // Changes the first line with this key in place, so an edited default file keeps its order. A
    // key that is not there yet goes to the end. Unlike Put, it is for the test's own edits and
    // ignores writesLost.
    void Set(const std::string& key, const std::string& value)
    {
        for (auto& line : lines) {
            if (line.first == key) {
                line.second = value;
                return;
            }
        }
        lines.emplace_back(key, value);
        present = true;
    }
    void Remove(const std::string& key)
    {
        // Takes out all lines with the key, so a later ReadInt or ReadString returns false and
        // leaves the caller's value as it was. The file stays present, which makes this a missing
        // item and not a missing file.
        std::erase_if(lines, [&](const auto& line) { return line.first == key; });
    }
    std::vector<std::string> Keys() const
    {
        std::vector<std::string> keys;
        for (const auto& line : lines) keys.push_back(line.first);
        return keys;
    }

private:
    // Returns the first match by exact comparison, or nullptr. The pointer leads into `lines` and
    // is good only until that vector changes, so the readers copy the text out at once.
    const std::string* Find(const std::string& key) const
    {
        for (const auto& line : lines)
            if (line.first == key) return &line.second;
        return nullptr;
    }
    void Put(const char* key, const std::string& value)
    {
        if (!writesLost) lines.emplace_back(key, value);
    }
};

// The adapter here: 4 samples with one quality level, nothing else.
const std::vector<AAModeEntry> kDetected = SupportedAAModes({0, 1, 0, 0});

// The group of three AA_mode_N lines repeats for each mode, so this list of 20 keys fits an
// adapter with two modes only. FirstStartWritesTheDefaultsInOrderAndReadsThemBack also relies on
// the positions, for example index 6 for AA_mode_1.
const std::vector<std::string> kDefaultKeyOrder = {
    "Threading", "Supported AA modes", "Selected AA mode",
    "AA_mode_0", "AA_mode_0_count", "AA_mode_0_quality",
    "AA_mode_1", "AA_mode_1_count", "AA_mode_1_quality",
    "Sketchpad mode", "MFD filter", "MFD transparency", "Mesh mip maps", "Mesh texture filter",
    "Enable mesh normal maps", "Enable mesh bump maps", "Enable mesh specular maps",
    "Enable mesh emissive maps", "Planet texture filter", "Planet tile loading frequency"};

// A file as the client writes it with the defaults of this adapter.
MemoryItemFile DefaultFile()
{
    MemoryItemFile file;
    ConfigItems items;
    SetDefaultItems(items, kDetected);
    WriteConfigFile(file, items);
    // WriteConfigFile has just closed a write pass. Setting the count back to 0 lets a test take
    // any later value as a rewrite caused by its own read.
    file.writes = 0;
    return file;
}

// The file is taken by reference because reading can also write: with no file present,
// ReadConfigFile creates one with the defaults, and the caller then looks at its lines and write
// count.
ConfigItems Read(MemoryItemFile& file)
{
    ConfigItems items;
    ReadConfigFile(file, kDetected, items);
    return items;
}

// Puts a semicolon after each name, so one string comparison covers the names, their number and
// their order. An empty list gives an empty string, and an empty name still shows as a lone
// semicolon.
std::string ModeNames(const ConfigItems& items)
{
    std::string names;
    for (const AAModeEntry& m : items.aaModes) names += std::string(m.name) + ";";
    return names;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Anti-aliasing table
// ---------------------------------------------------------------------------------------------

TEST(AAModes, RowsFollowTheQualityLevels)
{
    struct Case {
        MultisampleLevels levels;
        const char* names;
    };
    // A quality value must be below the number of levels the device reports. In the third row, 16
    // levels for 4 samples are enough for CSAA x8, which uses quality 8, but quality 16 needs 17
    // levels, as in the last row.
    const Case cases[] = {
        {{0, 0, 0, 0}, "No AA;"},
        {{0, 1, 0, 0}, "No AA;MSAA x4;"},
        {{1, 16, 0, 0}, "No AA;MSAA x2;MSAA x4;CSAA x8;"},
        {{1, 17, 1, 17},
         "No AA;MSAA x2;MSAA x4;MSAA x6;MSAA x8;CSAA x8;CSAA x8Q;CSAA x16;CSAA x16Q;"},
    };
    for (const Case& c : cases) {
        ConfigItems items;
        items.aaModes = SupportedAAModes(c.levels);
        EXPECT_EQ(ModeNames(items), c.names);
    }
    const std::vector<AAModeEntry> all = SupportedAAModes({1, 17, 1, 17});
    ASSERT_EQ(all.size(), 9u);
    // Index 5 is CSAA x8 and index 8 is CSAA x16Q, after No AA and the four MSAA rows. The number
    // in a CSAA name is not the sample count: x8 is made with 4 samples and x16Q with 8.
    EXPECT_EQ(all[5].count, 4);
    EXPECT_EQ(all[5].quality, 8);
    EXPECT_EQ(all[8].count, 8);
    EXPECT_EQ(all[8].quality, 16);
}

// ---------------------------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------------------------

TEST(ConfigFile, FirstStartWritesTheDefaultsInOrderAndReadsThemBack)
{
    MemoryItemFile file;
    const ConfigItems items = Read(file);
    EXPECT_EQ(file.Keys(), kDefaultKeyOrder);
    EXPECT_EQ(file.writes, 1);
    // The positions follow kDefaultKeyOrder: 1 is the mode count, 3 the name of mode 0, 6 the name
    // of mode 1 and 7 its sample count.
    EXPECT_EQ(file.lines[1].second, "2");
    EXPECT_EQ(file.lines[3].second, "No AA");
    EXPECT_EQ(file.lines[6].second, "MSAA x4");
    EXPECT_EQ(file.lines[7].second, "4");
    EXPECT_EQ(ModeNames(items), "No AA;MSAA x4;");
    EXPECT_EQ(items.selectedAAMode, 0);
    EXPECT_EQ(items.meshTextureFilter, 4);
    EXPECT_EQ(items.mfdTransparency, 90);
    EXPECT_EQ(items.tileLoadingFrequency, 50);
}

// The generator cases: one item of a default file changed (or removed), and what is read.
TEST(ConfigFile, EdgeCasesOfSingleItems)
{
    struct Case {
        const char* key;
        const char* value;  // nullptr: the item is removed
        // A pointer to member lets one table check different items: `items.*c.field` picks the
        // field that belongs to the row. It works for the int fields only; the mode list is
        // checked apart.
        int ConfigItems::*field;
        int expected;
    };
    // An item out of range and a missing item do not have to end at the same value. Mesh texture
    // filter 7 is read as 0, while the removed item gives the default 4. For the tile loading
    // frequency both 0 and 200 are still inside the range, and -1 and 250 give 50.
    const Case cases[] = {
        {"Threading", "2", &ConfigItems::threading, 0},
        {"Threading", "1", &ConfigItems::threading, 1},
        {"Planet tile loading frequency", "250", &ConfigItems::tileLoadingFrequency, 50},
        {"Planet tile loading frequency", "-1", &ConfigItems::tileLoadingFrequency, 50},
        {"Planet tile loading frequency", "0", &ConfigItems::tileLoadingFrequency, 0},
        {"Planet tile loading frequency", "200", &ConfigItems::tileLoadingFrequency, 200},
        {"Mesh texture filter", "7", &ConfigItems::meshTextureFilter, 0},
        {"Planet texture filter", "5", &ConfigItems::planetTextureFilter, 0},
        {"Sketchpad mode", "3", &ConfigItems::sketchpadMode, 0},
        {"Sketchpad mode", "2", &ConfigItems::sketchpadMode, 2},
        {"Mesh mip maps", "-1", &ConfigItems::meshMipMaps, 0},
        {"MFD transparency", "250", &ConfigItems::mfdTransparency, 250},  // not validated
        {"Selected AA mode", "2", &ConfigItems::selectedAAMode, 0},       // outside the list
        {"Selected AA mode", "-1", &ConfigItems::selectedAAMode, 0},
        {"Selected AA mode", "1", &ConfigItems::selectedAAMode, 1},
        {"Mesh texture filter", nullptr, &ConfigItems::meshTextureFilter, 4},  // missing
        {"Threading", nullptr, &ConfigItems::threading, 0},
        {"Enable mesh normal maps", nullptr, &ConfigItems::meshNormalMaps, 1},
    };
    for (const Case& c : cases) {
        // Each row starts from a fresh default file, so one edit cannot carry over into the next
        // row and the write count starts at 0.
        MemoryItemFile file = DefaultFile();
        if (c.value) file.Set(c.key, c.value); else file.Remove(c.key);
        const ConfigItems items = Read(file);
        EXPECT_EQ(items.*c.field, c.expected) << c.key << " = " << (c.value ? c.value : "(none)");
        EXPECT_EQ(file.writes, 0) << c.key << ": a readable file is not rewritten";
        // The mode count in the file stays valid in these rows, so a bad single item, even a bad
        // selection, must not cost any of the two mode entries.
        EXPECT_EQ(items.aaModes.size(), 2u) << c.key;
    }
}

// A file without a valid mode count, as a user writes one by hand or as damage leaves it: the
// mode entries come from the device, every other item that reads valid is kept, the rest take
// their defaults, and the file is written whole again.
TEST(ConfigFile, InvalidModeCountKeepsEveryOtherValidItem)
{
    // The file the client writes with this adapter's defaults.
    configtest::TextItemFile defaults;
    {
        ConfigItems items;
        SetDefaultItems(items, kDetected);
        WriteConfigFile(defaults, items);
    }
    // The default file with line `from` replaced by `to`, and `more` lines in front.
    auto edited = [&](std::initializer_list<std::pair<std::string, std::string>> edits,
                      const std::string& more = "") {
        // Works on a copy, so `defaults` stays whole for the other rows. The edits run one after
        // another on that copy, and each changes the first place where its text is found.
        std::string text = defaults.text;
        for (const auto& [from, to] : edits) {
            const size_t at = text.find(from);
            // Text that is not found is left alone without a failure. The `from` strings therefore
            // have to match the written defaults to the letter, such as "Mesh texture filter = 4",
            // or the row would test an unedited line.
            if (at != std::string::npos) text.replace(at, from.size(), to);
        }
        return more + text;
    };
    // Built by length, because a NUL inside a plain string literal would end the text when it is
    // turned into a std::string.
    const std::string nul(1, '\0');
    const std::string count = "Supported AA modes = 2";
    struct Case {
        const char* name;
        std::string text;
        int ConfigItems::*field;
        int expected;
    };
    // The counts 10, 0 and -3 lie on both sides of the valid range; a count of 9 is still accepted
    // in NineModesWithTheCsaaNamesReadBackWhole. NUL bytes in the key make the count line
    // unreadable under its name, so that row must end like the ones without a count.
    const Case cases[] = {
        {"only a thread mode", "Threading = 1\n", &ConfigItems::threading, 1},
        {"only a thread mode, others default", "Threading = 1\n",
         &ConfigItems::meshTextureFilter, 4},
        {"count 10, an edit kept",
         edited({{count, "Supported AA modes = 10"},
                 {"Mesh texture filter = 4", "Mesh texture filter = 2"}}),
         &ConfigItems::meshTextureFilter, 2},
        {"count 0, an edit kept",
         edited({{count, "Supported AA modes = 0"}, {"Sketchpad mode = 1", "Sketchpad mode = 2"}}),
         &ConfigItems::sketchpadMode, 2},
        {"count -3, a switch kept",
         edited({{count, "Supported AA modes = -3"},
                 {"Enable mesh bump maps = 0", "Enable mesh bump maps = 1"}}),
         &ConfigItems::meshBumpMaps, 1},
        {"NUL bytes in the key",
         edited({{count, "Supp" + nul + nul + "ed AA modes = 2"},
                 {"Mesh texture filter = 4", "Mesh texture filter = 3"}}),
         &ConfigItems::meshTextureFilter, 3},
        {"NUL bytes in the value",
         edited({{count, "Supported AA modes = " + nul + "2"}, {"Threading = 0", "Threading = 1"}}),
         &ConfigItems::threading, 1},
        {"NUL bytes over the line",
         edited({{count, nul + nul + nul}},
                "Planet tile loading frequency = 120\n"),
         &ConfigItems::tileLoadingFrequency, 120},
        {"out-of-range item takes its fallback", "Threading = 7\nMesh mip maps = 1\n",
         &ConfigItems::threading, 0},
        {"an in-range item beside it", "Threading = 7\nMesh mip maps = 1\n",
         &ConfigItems::meshMipMaps, 1},
        {"selection kept inside the rebuilt list", "Selected AA mode = 1\n",
         &ConfigItems::selectedAAMode, 1},
        {"selection outside it", "Selected AA mode = 5\n", &ConfigItems::selectedAAMode, 0},
        {"empty file", "", &ConfigItems::meshNormalMaps, 1},
    };
    for (const Case& c : cases) {
        // Adds the row's name to each failure message in this pass of the loop, including those of
        // the second read further down.
        SCOPED_TRACE(c.name);
        configtest::TextItemFile file(c.text);
        ConfigItems items;
        ReadConfigFile(file, kDetected, items);
        EXPECT_EQ(items.*c.field, c.expected);
        EXPECT_EQ(ModeNames(items), "No AA;MSAA x4;");
        EXPECT_EQ(file.writes, 1) << "the file is written whole again";
        // The message "Unable to load config" belongs to a rewrite that fails, as in
        // UnwritableFileWithABadCountKeepsTheDetectedModes. A repair that succeeds logs nothing.
        EXPECT_TRUE(file.log.empty());
        // What was written reads back as the same items, without another write.
        ConfigItems again;
        // Reads the repaired text. Its mode count is valid now, so the write count has to stay at
        // 1; a second write would mean that the repair does not settle and the file is rewritten
        // at each start.
        ReadConfigFile(file, kDetected, again);
        EXPECT_EQ(again.*c.field, c.expected);
        EXPECT_EQ(ModeNames(again), "No AA;MSAA x4;");
        EXPECT_EQ(file.writes, 1);
    }
}

// The count of 10 asks for a rewrite that cannot be done. The read then has to finish in memory:
// one log line, the two detected modes, and the other items taken from the text as it stands.
TEST(ConfigFile, UnwritableFileWithABadCountKeepsTheDetectedModes)
{
    configtest::TextItemFile file("Supported AA modes = 10\nSketchpad mode = 2\n");
    file.writable = false;
    ConfigItems items;
    ReadConfigFile(file, kDetected, items);
    EXPECT_EQ(file.log, std::vector<std::string>{"Unable to load config"});
    EXPECT_EQ(ModeNames(items), "No AA;MSAA x4;");
    // The field must match the list that is really held, which has two entries, and not the 10
    // that is still in the file.
    EXPECT_EQ(items.supportedAAModes, 2);
    EXPECT_EQ(items.sketchpadMode, 2) << "the other items are still read";
    EXPECT_EQ(items.selectedAAMode, 0);
    // A failed write must leave the user's text as it was, neither emptied nor half replaced.
    EXPECT_EQ(file.text, "Supported AA modes = 10\nSketchpad mode = 2\n");
}

TEST(ConfigFile, LongModeNamesAreCutTo15Characters)
{
    MemoryItemFile file = DefaultFile();
    file.Set("AA_mode_1", std::string(300, 'M'));
    const ConfigItems items = Read(file);
    ASSERT_EQ(items.aaModes.size(), 2u);
    EXPECT_EQ(std::string(items.aaModes[1].name), std::string(15, 'M'));
    // The count comes from its own line after the name, so cutting 300 characters to 15 must not
    // disturb the entry's other fields.
    EXPECT_EQ(items.aaModes[1].count, 4);
}

// Names held as a write and a read give them back (the fuzzing target's round trip found both):
// a cut or a NUL byte leaves no blank at the end ("MSAA " before a NUL byte read back as
// "MSAA"), and a carriage return inside a name is written, and so held, as a blank.
TEST(ConfigFile, ModeNamesAreHeldAsTheFileGivesThemBack)
{
    struct Case {
        std::string value;
        const char* held;
    };
    // In the second row the 15-character cut falls after "abcdefghijklmn" and the blank, and that
    // blank is then dropped, which leaves 14 characters. In the fourth, "MSAA x4" has 7
    // characters, the carriage return becomes a blank, and 7 more make 15: "MSAA x4 AA_mode". A
    // tab inside the name stays.
    const Case cases[] = {
        {"MSAA " + std::string(1, '\0') + "x4", "MSAA"},
        {"abcdefghijklmn xyz", "abcdefghijklmn"},
        {"MSAA\tx4", "MSAA\tx4"},
        {"MSAA x4\rAA_mode_1_count = 4", "MSAA x4 AA_mode"},
        {"  ", ""},
    };
    for (const Case& c : cases) {
        configtest::TextItemFile file;
        ConfigItems written;
        SetDefaultItems(written, kDetected);
        WriteConfigFile(file, written);
        const std::string line = "AA_mode_1 = MSAA x4";
        // If the default line were not found, replace would throw for the position npos and the
        // test would fail at once, so a changed default cannot slip by here.
        file.text.replace(file.text.find(line), line.size(), "AA_mode_1 = " + c.value);
        ConfigItems items;
        ReadConfigFile(file, kDetected, items);
        ASSERT_EQ(items.aaModes.size(), 2u);
        EXPECT_EQ(std::string(items.aaModes[1].name), c.held);
        configtest::TextItemFile again;
        // Writes the held names to a second file and reads them again. The name has to come back
        // the same, so a further round of writing and reading cannot shorten it once more.
        WriteConfigFile(again, items);
        ConfigItems reread;
        ReadConfigFile(again, kDetected, reread);
        EXPECT_EQ(std::string(reread.aaModes[1].name), c.held);
    }
}

TEST(ConfigFile, NineModesWithTheCsaaNamesReadBackWhole)
{
    MemoryItemFile file;
    ConfigItems written;
    SetDefaultItems(written, SupportedAAModes({1, 17, 1, 17}));
    // 8 is the last valid index of a list of nine, so it also checks the upper end of the
    // selection range.
    written.selectedAAMode = 8;
    WriteConfigFile(file, written);
    // Read passes kDetected with its two modes, yet nine must come back: when the count in the
    // file is valid, the list is taken from the file and not from the device.
    const ConfigItems items = Read(file);
    ASSERT_EQ(items.aaModes.size(), 9u);
    EXPECT_EQ(ModeNames(items), ModeNames(written));
    EXPECT_EQ(items.aaModes[8].count, 8);
    EXPECT_EQ(items.aaModes[8].quality, 16);
    EXPECT_EQ(items.selectedAAMode, 8);
}

// Passes the same ConfigItems in twice. The list must be emptied before it is filled, or the
// second read would give "No AA;MSAA x4;No AA;". The lines of AA_mode_1 are still in the file but
// lie beyond the count of 1, so they are ignored.
TEST(ConfigFile, ReReadingReplacesTheModeList)
{
    MemoryItemFile file = DefaultFile();
    ConfigItems items = Read(file);
    file.Set("Supported AA modes", "1");
    ReadConfigFile(file, kDetected, items);
    EXPECT_EQ(ModeNames(items), "No AA;");
}

TEST(ConfigFile, NoFileCanBeMadeKeepsTheDefaultsInMemory)
{
    MemoryItemFile file;
    // With this flag Exists, CreateEmpty and Open all return false, so no pass can be opened for
    // writing and the values can come only from the defaults in memory.
    file.openFails = true;
    const ConfigItems items = Read(file);
    EXPECT_EQ(file.writes, 0);
    EXPECT_EQ(ModeNames(items), "No AA;MSAA x4;");
    EXPECT_EQ(items.supportedAAModes, 2);
    EXPECT_EQ(items.meshMipMaps, 2);
}

// ---------------------------------------------------------------------------------------------
// Applying
// ---------------------------------------------------------------------------------------------

TEST(ConfigApply, DerivedValuesOfTheItems)
{
    ConfigItems items;
    SetDefaultItems(items, kDetected);
    // Index 1 is MSAA x4 in kDetected, that is 4 samples with quality 0. It is the one pair that
    // the function passed to ClientSettingsOf accepts, so the selection is kept.
    items.selectedAAMode = 1;
    items.threading = 1;
    items.mfdTransparency = 45;
    items.meshMipMaps = 1;
    items.meshTextureFilter = 3;
    items.planetTextureFilter = 0;
    // Any value other than 0 switches the map on: 7 must come out as true, like the default 1 of
    // the normal maps.
    items.meshBumpMaps = 7;
    const ClientSettings s =
        ClientSettingsOf(items, [](int count, int quality) { return count == 4 && quality == 0; });
    const SurfaceSettings surface = SurfaceSettingsOf(items);
    EXPECT_EQ(s.sampleCount, 4);
    EXPECT_EQ(s.sampleQuality, 0);
    EXPECT_TRUE(s.threaded);
    EXPECT_FLOAT_EQ(surface.mfdTransparency, 0.45f);
    EXPECT_EQ(surface.meshMipLevels, 4);
    EXPECT_EQ(s.meshFilter, kFilterAnisotropic);
    EXPECT_EQ(s.meshAnisotropy, 8u);
    EXPECT_EQ(s.planetFilter, kFilterPoint);
    EXPECT_EQ(s.planetAnisotropy, 1u);
    EXPECT_TRUE(surface.normalMaps);
    EXPECT_TRUE(surface.bumpMaps);
    EXPECT_FALSE(surface.specularMaps);
    EXPECT_FALSE(s.preloadTiles);
}

// Four ways to have no usable mode: a pair the device refuses, an index past the end, a negative
// index, and an empty list. An index has to be checked before the list is read, since the last
// three rows have no entry to look at.
TEST(ConfigApply, UnsupportedOrMissingModeFallsBackToOneSample)
{
    struct Case {
        std::vector<AAModeEntry> modes;
        int selected;
    };
    std::vector<AAModeEntry> foreign = kDetected;
    foreign[1] = AAModeEntry{"CSAA x16Q", 8, 16};
    const Case cases[] = {{foreign, 1}, {kDetected, 5}, {kDetected, -2}, {{}, 0}};
    for (const Case& c : cases) {
        ConfigItems items;
        items.aaModes = c.modes;
        items.selectedAAMode = c.selected;
        const ClientSettings s = ClientSettingsOf(items, [](int count, int quality) {
            return count == 1 || (count == 4 && quality == 0);
        });
        EXPECT_EQ(s.sampleCount, 1) << c.selected;
        EXPECT_EQ(s.sampleQuality, 0) << c.selected;
        // ClientSettingsOf corrects the items it is given as well as its result. In the first row
        // the selection goes from 1 to 0, so the items agree with the single sample that is really
        // used.
        EXPECT_EQ(items.selectedAAMode, 0) << c.selected;
    }
}

TEST(ConfigApply, FilterValuesOutsideTheTableKeepTheAnisotropy)
{
    // The caller's 16 has to be set beforehand, because item 9 changes only the filter, to linear,
    // and leaves the anisotropy alone. Item 2 is in the table and sets both, with an anisotropy of
    // 4.
    unsigned filter = 0, anisotropy = 16;
    FilterFromItem(9, filter, anisotropy);
    EXPECT_EQ(filter, kFilterLinear);
    EXPECT_EQ(anisotropy, 16u);
    FilterFromItem(2, filter, anisotropy);
    EXPECT_EQ(filter, kFilterAnisotropic);
    EXPECT_EQ(anisotropy, 4u);
}

// A size of 0 is raised to 1 before the aspect is worked out, which avoids a division by zero:
// 1280 by 0 gives 1280 / 1, and 0 by 0 gives 1 / 1.
TEST(ConfigApply, ZeroRenderSizeIsTakenAsOne)
{
    RenderSize s = RenderSizeOf(1280, 0);
    EXPECT_EQ(s.height, 1u);
    EXPECT_FLOAT_EQ(s.aspect, 1280.0f);
    s = RenderSizeOf(0, 0);
    EXPECT_FLOAT_EQ(s.aspect, 1.0f);
    s = RenderSizeOf(1280, 720);
    EXPECT_FLOAT_EQ(s.aspect, 16.0f / 9.0f);
}
