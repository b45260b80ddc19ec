// VideoPageRules.cpp: aspect ratios, the mode list entries and the button's place. Pure code.
#include "dialog/VideoPageRules.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

// Clamps before it narrows, so a 64-bit result outside the int32 range becomes the nearest bound
// instead of wrapping: 4294967296 gives 2147483647.
int32_t Saturated(int64_t value)
{
    constexpr int64_t kLow = std::numeric_limits<int32_t>::min();
    constexpr int64_t kHigh = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::clamp(value, kLow, kHigh));
}

// Guards the index into kAspectRatios: the fits answer none for anything outside 0 to 2.
bool ValidAspect(int aspect) { return aspect >= 0 && aspect < kAspectCount; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Aspect ratios
// ---------------------------------------------------------------------------------------------

std::optional<int> DetectAspect(int32_t width, int32_t height)
{
    const int64_t w = width;
    const int64_t h = height;
    std::optional<int> match;
    for (int i = 0; i < kAspectCount; ++i) {
        const int64_t num = kAspectRatios[i].numerator;
        const int64_t den = kAspectRatios[i].denominator;
        // Both directions are tested because each division drops its remainder. For 1366 x 768 at
        // 16:9, 16 * 768 / 9 is 1365 and misses, but 9 * 1366 / 16 is 768 and matches. The loop
        // runs on after a match, so 0 x 0, which fits all three, gives 2.
        if (w == num * h / den || den * w / num == h) match = i;
    }
    return match;
}

std::optional<int32_t> FitHeightToWidth(int32_t width, int32_t height, int aspect)
{
    if (!ValidAspect(aspect)) return std::nullopt;
    const int64_t num = kAspectRatios[aspect].numerator;
    const int64_t den = kAspectRatios[aspect].denominator;
    // Tests the width that the height implies, so the answer may equal the height passed in: 1366
    // x 768 at 16:9 fails the test (1365) and returns 768.
    if (int64_t{width} == int64_t{height} * num / den) return std::nullopt;
    return Saturated(int64_t{width} * den / num);
}

std::optional<int32_t> FitWidthToHeight(int32_t width, int32_t height, int aspect)
{
    if (!ValidAspect(aspect)) return std::nullopt;
    const int64_t num = kAspectRatios[aspect].numerator;
    const int64_t den = kAspectRatios[aspect].denominator;
    // A height made by FitHeightToWidth passes this test, which is what ends the exchange between
    // the two edits.
    if (int64_t{height} == int64_t{width} * den / num) return std::nullopt;
    return Saturated(int64_t{height} * num / den);
}

// ---------------------------------------------------------------------------------------------
// Display modes
// ---------------------------------------------------------------------------------------------

uint32_t RefreshRateHz(uint32_t numerator, uint32_t denominator)
{
    if (denominator == 0) return 0;
    // 60000 / 1001 is 59.94; adding 0.3 makes 60.24, shown as 60, while 59.6 becomes 59.9 and
    // shows 59.
    const double rate = static_cast<double>(numerator) / static_cast<double>(denominator) + 0.3;
    // Converting a double beyond the uint32 range is undefined, so the limit is tested first.
    if (rate >= 4294967295.0) return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(rate);
}

std::vector<ModeListEntry> ModeListEntries(const std::vector<DisplayModeRecord>& modes)
{
    std::vector<ModeListEntry> entries;
    for (size_t i = 0; i < modes.size(); ++i) {
        const DisplayModeRecord& m = modes[i];
        if (!m.progressive || !m.scalingUnspecified) continue;
        ModeListEntry e;
        std::snprintf(e.text, sizeof(e.text), "%u x %u %u Hz", m.width, m.height,
                      RefreshRateHz(m.refreshNumerator, m.refreshDenominator));
        // 1920 x 1080 packs to 0x07800438.
        e.itemData = (m.width << 16) | m.height;
        // The position counts skipped modes too: if mode 0 is interlaced, the first entry carries
        // 1.
        e.modeIndex = static_cast<int>(std::min<size_t>(i, std::numeric_limits<int>::max()));
        entries.push_back(e);
    }
    return entries;
}

std::optional<int> ModeIndexOfEntry(const std::vector<ModeListEntry>& entries, int selection)
{
    // The sign is tested before the cast, which would turn -1 into a huge index.
    if (selection < 0 || static_cast<size_t>(selection) >= entries.size()) return std::nullopt;
    return entries[static_cast<size_t>(selection)].modeIndex;
}

std::optional<int> EntryOfModeIndex(const std::vector<ModeListEntry>& entries, int modeIndex)
{
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].modeIndex == modeIndex) return static_cast<int>(i);
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// The configuration button
// ---------------------------------------------------------------------------------------------

ButtonPlace ConfigButtonPlace(int tabWidth, int tabHeight)
{
    // The max keeps the offset from going negative. A 620 x 508 tab gives x = 100 + 7 and y = 50 +
    // 305.
    const int x = (std::max(tabWidth, 420) - 420) / 2 + 7;
    const int y = (std::max(tabHeight, 408) - 408) / 2 + 305;
    return {x, y};
}
