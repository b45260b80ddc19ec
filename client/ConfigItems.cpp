// ConfigItems.cpp: defaults, corrections and derived values of the configuration items, and
// the anti-aliasing mode table. Pure code.
#include "client/ConfigItems.h"

#include <cstring>

namespace {

// ---------------------------------------------------------------------------------------------
// The anti-aliasing mode table
// ---------------------------------------------------------------------------------------------

struct AAModeRow {
    // At most 15 characters; MakeEntry cuts the rest.
    const char* name;
    int count;
    int quality;
    int levelsOf;       // the sample count whose quality levels decide (0: always offered)
    unsigned minimum;   // offered when those levels are at least this
};

// A device that reports N quality levels accepts qualities 0 to N - 1, so minimum is quality + 1:
// quality 16 needs 17 levels. "No AA" stays first because selection 0 is the fallback everywhere.
constexpr AAModeRow kAAModeTable[] = {
    {"No AA", 1, 0, 0, 0},
    {"MSAA x2", 2, 0, 2, 1},
    {"MSAA x4", 4, 0, 4, 1},
    {"MSAA x6", 6, 0, 6, 1},
    {"MSAA x8", 8, 0, 8, 1},
    {"CSAA x8", 4, 8, 4, 9},
    {"CSAA x8Q", 8, 8, 8, 9},
    {"CSAA x16", 4, 16, 4, 17},
    {"CSAA x16Q", 8, 16, 8, 17},
};

unsigned LevelsFor(const MultisampleLevels& levels, int samples)
{
    switch (samples) {
    case 2: return levels.samples2;
    case 4: return levels.samples4;
    case 6: return levels.samples6;
    case 8: return levels.samples8;
    // Zero levels is below the minimum of every row that asks, so a row with another sample count
    // would be left out.
    default: return 0;
    }
}

AAModeEntry MakeEntry(const char* name, int count, int quality)
{
    AAModeEntry entry = {};
    // At most 15 characters are copied into the zeroed entry, so the last byte stays NUL whatever
    // the length of the name.
    std::strncpy(entry.name, name, sizeof(entry.name) - 1);
    entry.count = count;
    entry.quality = quality;
    return entry;
}

// Both bounds are allowed values. A value outside gets the fallback, not the nearest bound: a tile
// frequency of 250 becomes 50, not 200.
int InRangeOr(int value, int low, int high, int fallback)
{
    return (value >= low && value <= high) ? value : fallback;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Modes
// ---------------------------------------------------------------------------------------------

std::vector<AAModeEntry> SupportedAAModes(const MultisampleLevels& levels)
{
    std::vector<AAModeEntry> modes;
    for (const AAModeRow& row : kAAModeTable) {
        // With 9 levels at 4 samples and none elsewhere, "No AA", "MSAA x4" and "CSAA x8" (9 >= 9)
        // stay, while "CSAA x16" (9 < 17) is skipped.
        if (row.levelsOf != 0 && LevelsFor(levels, row.levelsOf) < row.minimum) continue;
        modes.push_back(MakeEntry(row.name, row.count, row.quality));
    }
    return modes;
}

// The upper limit matches the nine rows of the table. The reader sizes its list by this count, so
// a negative or huge number from the file must be stopped here.
bool IsValidAAModeCount(int count) { return count >= 1 && count <= 9; }

// ---------------------------------------------------------------------------------------------
// Stored items
// ---------------------------------------------------------------------------------------------

void SetDefaultItems(ConfigItems& items, const std::vector<AAModeEntry>& detectedModes)
{
    // This empties the mode list too, so detectedModes must not refer to the list inside the same
    // items.
    items = ConfigItems{};
    items.aaModes = detectedModes;
    items.supportedAAModes = static_cast<int>(detectedModes.size());
    items.selectedAAMode = 0;
}

void CorrectItems(ConfigItems& items)
{
    // The fallbacks are not always the defaults: a missing "Mesh mip maps" keeps its default 2,
    // but a stored 7 becomes 0.
    items.threading = InRangeOr(items.threading, 0, 1, 0);
    items.sketchpadMode = InRangeOr(items.sketchpadMode, 0, 2, 0);
    items.meshMipMaps = InRangeOr(items.meshMipMaps, 0, 2, 0);
    items.meshTextureFilter = InRangeOr(items.meshTextureFilter, 0, 4, 0);
    items.planetTextureFilter = InRangeOr(items.planetTextureFilter, 0, 4, 0);
    items.tileLoadingFrequency = InRangeOr(items.tileLoadingFrequency, 0, 200, 50);
    const int held = static_cast<int>(items.aaModes.size());
    // The bound is the number of entries held, not the stored count. With an empty list the range
    // is 0 to -1 and the result is 0, which is still no valid index, so users test it against the
    // list again.
    items.selectedAAMode = InRangeOr(items.selectedAAMode, 0, held - 1, 0);
}

// ---------------------------------------------------------------------------------------------
// Derived settings
// ---------------------------------------------------------------------------------------------

void FilterFromItem(int item, unsigned& filter, unsigned& anisotropy)
{
    switch (item) {
    case 0: filter = kFilterPoint; anisotropy = 1; break;
    case 1: filter = kFilterLinear; anisotropy = 1; break;
    case 2: filter = kFilterAnisotropic; anisotropy = 4; break;
    case 3: filter = kFilterAnisotropic; anisotropy = 8; break;
    case 4: filter = kFilterAnisotropic; anisotropy = 16; break;
    // The anisotropy is left alone; for the fresh settings of ClientSettingsOf that means 1.
    default: filter = kFilterLinear; break;
    }
}

ClientSettings ClientSettingsOf(ConfigItems& items, const MultisamplePredicate& supported)
{
    ClientSettings s;
    const int held = static_cast<int>(items.aaModes.size());
    if (items.selectedAAMode >= 0 && items.selectedAAMode < held) {
        const AAModeEntry& mode = items.aaModes[items.selectedAAMode];
        // A file written on another adapter, or edited by hand, may name a pair this device
        // cannot render: the swap chain would then fail to be created.
        if (supported && supported(mode.count, mode.quality)) {
            s.sampleCount = mode.count;
            s.sampleQuality = mode.quality;
        } else {
            // The settings keep their initial one sample at quality 0, whatever entry 0 says. An
            // empty predicate also ends here, since calling it would throw.
            items.selectedAAMode = 0;
        }
    } else {
        items.selectedAAMode = 0;
    }
    s.threaded = (items.threading == 1);
    FilterFromItem(items.meshTextureFilter, s.meshFilter, s.meshAnisotropy);
    FilterFromItem(items.planetTextureFilter, s.planetFilter, s.planetAnisotropy);
    s.preloadTiles = false;
    return s;
}

RenderSize RenderSizeOf(unsigned width, unsigned height)
{
    RenderSize size;
    size.width = width == 0 ? 1 : width;
    size.height = height == 0 ? 1 : height;
    // Divided after the zeros are replaced: a window of 800 x 0 gives 800 x 1 and an aspect of
    // 800.
    size.aspect = static_cast<float>(size.width) / static_cast<float>(size.height);
    return size;
}
