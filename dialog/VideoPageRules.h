// VideoPageRules.h: what the launch dialog's video page computes without a window: the aspect
// ratios and the fitting of width and height, the display-mode entries of the mode list, and
// the place of the "Corvane Configuration" button. Pure code: no windows.h, no DXGI header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Aspect ratios
// ---------------------------------------------------------------------------------------------

// Index 0 is 4:3, 1 is 16:10, 2 is 16:9 (radio buttons 1034, 1035, 1036).
constexpr int kAspectCount = 3;
struct AspectRatio {
    int numerator;
    int denominator;
};
constexpr AspectRatio kAspectRatios[kAspectCount] = {{4, 3}, {16, 10}, {16, 9}};

// The aspect ratio a window size matches (integer division, toward zero): 4:3 if w = 4h/3 or
// 3w/4 = h, then 16:10, then 16:9, a later match replacing an earlier one; none when nothing
// matches. Sizes of any int value are computed in 64 bits.
std::optional<int> DetectAspect(int32_t width, int32_t height);

// The height that keeps `aspect` for the typed width, or none when the pair already keeps it
// (w = h * num / den). Products are 64-bit; the answer saturates to the int range.
std::optional<int32_t> FitHeightToWidth(int32_t width, int32_t height, int aspect);
// The width that keeps `aspect` for the typed height, or none when h = w * den / num.
std::optional<int32_t> FitWidthToHeight(int32_t width, int32_t height, int aspect);

// ---------------------------------------------------------------------------------------------
// Display modes
// ---------------------------------------------------------------------------------------------

// What the mode list needs of one enumerated display mode.
struct DisplayModeRecord {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t refreshNumerator = 0;
    uint32_t refreshDenominator = 0;
    bool progressive = false;         // scanline order progressive
    bool scalingUnspecified = false;  // scaling unspecified
};

// One entry of the mode list (combo box 1024).
struct ModeListEntry {
    char text[48] = {};     // "%u x %u %u Hz"
    uint32_t itemData = 0;  // (width << 16) | height
    int modeIndex = 0;      // the mode's position in the enumerated array
};

// The rate shown for a mode: the integer part of numerator / denominator + 0.3, computed in
// double; 0 when the denominator is 0 (no rate). Saturates at UINT32_MAX.
uint32_t RefreshRateHz(uint32_t numerator, uint32_t denominator);

// The entries of the modes that are progressive with unspecified scaling, in enumeration order.
std::vector<ModeListEntry> ModeListEntries(const std::vector<DisplayModeRecord>& modes);

// The mode index of list entry `selection`; none for no selection (a negative number, as a
// combo box answers without one) or one past the list.
std::optional<int> ModeIndexOfEntry(const std::vector<ModeListEntry>& entries, int selection);

// The list entry that shows mode `modeIndex`; none when the mode is not listed.
std::optional<int> EntryOfModeIndex(const std::vector<ModeListEntry>& entries, int modeIndex);

// ---------------------------------------------------------------------------------------------
// The configuration button
// ---------------------------------------------------------------------------------------------

struct ButtonPlace {
    int x;
    int y;
};
constexpr int kConfigButtonWidth = 407;
constexpr int kConfigButtonHeight = 50;

// The button's place on a video tab whose window is W x H pixels: centred in what the tab has
// beyond 420 x 408, at (7, 305) for that size or less.
ButtonPlace ConfigButtonPlace(int tabWidth, int tabHeight);
