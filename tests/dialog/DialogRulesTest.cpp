// The dialog's rules without a window: numbers read from typed text, the aspect ratios and the
// fitting of width and height, the mode list entries, the button's place, and the option
// table with its help texts and working copy.
#include "dialog/ConfigOptions.h"
#include "dialog/TypedText.h"
#include "dialog/VideoPageRules.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <set>
#include <string>

namespace {

// The size goes along with the pointer, so a case may hold bytes that a NUL-terminated reading
// would cut short.
int32_t Parse(const std::string& text) { return ParseLeadingInteger(text.data(), text.size()); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Typed text
// ---------------------------------------------------------------------------------------------

TEST(TypedText, WindowSizeFromTheLeadingDigitsSaturated)
{
    struct Case {
        std::string text;
        int32_t value;
    };
    // 2147483648 is the first value past INT_MAX and must stick there instead of wrapping to a
    // negative number. The 400 nines also overflow 64 bits, so a wider accumulator alone would not
    // pass.
    const Case cases[] = {
        {"1280", 1280},          {"  720", 720},          {"800x600", 800},
        {"", 0},                 {"abc", 0},              {"-5", -5},
        {"+64", 64},             {"2147483647", INT_MAX}, {"2147483648", INT_MAX},
        {"99999999999", INT_MAX}, {"-99999999999", INT_MIN},
        {std::string(400, '9'), INT_MAX},
    };
    for (const Case& c : cases) EXPECT_EQ(Parse(c.text), c.value) << c.text;
    // The length bounds the read: no terminating NUL is needed, none past it is read.
    const char unterminated[4] = {'1', '2', '3', '4'};
    EXPECT_EQ(ParseLeadingInteger(unterminated, 2), 12);
    // A null pointer with a length of 5 still gives 0, so the pointer has to be checked before the
    // length is used.
    EXPECT_EQ(ParseLeadingInteger(nullptr, 5), 0);
}

TEST(TypedText, EditedNumberScannedTruncatedAndCutTo16Bits)
{
    struct Case {
        const char* text;
        bool scans;
        uint16_t value;  // when it scans
    };
    // The number is truncated toward zero and its low 16 bits are kept: 70000 - 65536 = 4464, and
    // -1 becomes 65535. 1e30 and -1e30 fit the results of first saturating to INT_MAX (low bits
    // 0xFFFF) and INT_MIN (low bits 0). 1e39 is beyond the range of a float and is refused like
    // nan and inf.
    const Case cases[] = {
        {"90", true, 90},         {"85.9", true, 85},       {"-1", true, 65535},
        {"-0.5", true, 0},        {"65536", true, 0},       {"70000", true, 4464},
        {"1e30", true, 65535},    {"-1e30", true, 0},       {"  12abc", true, 12},
        {"1e39", false, 0},       {"nan", false, 0},        {"inf", false, 0},
        {"", false, 0},           {"abc", false, 0},        {"-", false, 0},
    };
    for (const Case& c : cases) {
        uint16_t value = 4242;  // what the edit held before
        EXPECT_EQ(ScanEditedNumber(c.text, std::strlen(c.text), value), c.scans) << c.text;
        // A refused text must leave the caller's number alone, so 4242 is expected back and the 0
        // in those rows is not used.
        EXPECT_EQ(value, c.scans ? c.value : 4242) << c.text;
    }
}

TEST(TypedText, FuzzEntryTakesAnyBytes)
{
    // The literal is split after \0 because "\0720" would be read as the octal escape \072
    // followed by a 0. The explicit length 8 counts four digits, the NUL and three more digits, so
    // the NUL stays inside the input.
    const std::string inputs[] = {std::string("1280\0" "720", 8), std::string(300, '9'),
                                  std::string("\0\0\0", 3), "-2147483648", "nan\0inf"};
    for (const std::string& in : inputs) {
        // 0 is what a libFuzzer entry returns for an input it has processed. The real check is
        // that the call comes back at all for these bytes.
        EXPECT_EQ(FuzzTypedText(reinterpret_cast<const uint8_t*>(in.data()), in.size()), 0);
    }
    EXPECT_EQ(FuzzTypedText(nullptr, 0), 0);
}

// ---------------------------------------------------------------------------------------------
// Aspect ratios
// ---------------------------------------------------------------------------------------------

TEST(AspectRatio, DetectedFromTheWindowSize)
{
    struct Case {
        int32_t w, h;
        std::optional<int> aspect;
    };
    // Aspect 0 is 4:3, 1 is 16:10 and 2 is 16:9. 1680 x 1050 matches 16:10 because 1680 * 10 =
    // 1050 * 16 = 16800, while 1280 x 1024 is 5:4 and matches none. The INT_MAX square would
    // overflow if it were multiplied in 32 bits.
    const Case cases[] = {
        {1280, 720, 2},  {1680, 1050, 1}, {1280, 1024, std::nullopt}, {1024, 768, 0},
        {1920, 1080, 2}, {0, 0, 2},  // every ratio matches 0 x 0: the last one wins
        {INT_MAX, INT_MAX, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(DetectAspect(c.w, c.h), c.aspect) << c.w << "x" << c.h;
}

TEST(AspectRatio, FitsKeepTheRatioAndNeverOverflow)
{
    // {width, height, aspect} -> the fitted other number, or none when the pair is kept.
    EXPECT_EQ(FitHeightToWidth(1280, 0, 1), 800);
    // 1000 * 3 / 4 = 750. The old height of 0 has no part in the result; it is there so that the
    // pair does not fit yet.
    EXPECT_EQ(FitHeightToWidth(1000, 0, 0), 750);
    EXPECT_EQ(FitHeightToWidth(1280, 720, 2), std::nullopt);
    EXPECT_EQ(FitWidthToHeight(0, 720, 2), 1280);
    EXPECT_EQ(FitWidthToHeight(1280, 720, 2), std::nullopt);
    // Typed beyond the int range, the products are 64-bit and the answers saturate.
    EXPECT_EQ(FitHeightToWidth(INT_MAX, 720, 2), int32_t(int64_t{INT_MAX} * 9 / 16));
    // INT_MAX * 16 / 9 is about 3.8 billion, so the width sticks at INT_MAX. The next line is the
    // same at the negative end.
    EXPECT_EQ(FitWidthToHeight(1280, INT_MAX, 2), INT_MAX);
    EXPECT_EQ(FitWidthToHeight(1280, INT_MIN, 0), INT_MIN);
    // The fit of the other edit then finds the pair kept, or settles after one more step.
    const int32_t h = *FitHeightToWidth(INT_MAX, 5, 0);
    // The height is INT_MAX * 3 / 4 truncated, 1610612735. Computing the width back from it gives
    // 2147483646, one less than INT_MAX, so the pair must count as kept in spite of the rounding.
    // Otherwise the two edits would go on correcting each other.
    EXPECT_EQ(FitWidthToHeight(INT_MAX, h, 0), std::nullopt);
    // This width saturates at INT_MAX, which does not fit a height of INT_MAX at 16:9. One more
    // step brings the height down to 1207959551, and then the pair is stable.
    const int32_t w = *FitWidthToHeight(5, INT_MAX, 2);
    const int32_t h2 = *FitHeightToWidth(w, INT_MAX, 2);
    EXPECT_EQ(FitWidthToHeight(w, h2, 2), std::nullopt);
    // An aspect outside the table fits nothing.
    EXPECT_EQ(FitHeightToWidth(1280, 0, 3), std::nullopt);
    EXPECT_EQ(FitWidthToHeight(0, 720, -1), std::nullopt);
}

// ---------------------------------------------------------------------------------------------
// Display modes and the button
// ---------------------------------------------------------------------------------------------

TEST(ModeList, EntriesRatesAndIndices)
{
    // The last two flags decide whether a mode is listed at all; the numbers before them make up
    // the entry's text and item data.
    const auto mode = [](uint32_t w, uint32_t h, uint32_t num, uint32_t den, bool progressive,
                         bool unscaled) {
        DisplayModeRecord m;
        m.width = w;
        m.height = h;
        m.refreshNumerator = num;
        m.refreshDenominator = den;
        m.progressive = progressive;
        m.scalingUnspecified = unscaled;
        return m;
    };
    const std::vector<DisplayModeRecord> modes = {
        mode(640, 480, 60, 1, true, true),
        mode(800, 600, 60, 1, false, true),     // interlaced: not listed
        mode(800, 600, 60000, 1001, true, true),
        mode(1024, 768, 596, 10, true, true),   // 59.6 Hz
        mode(1280, 720, 60, 1, true, false),    // stretched: not listed
        mode(1920, 1080, 60, 0, true, true),    // no rate
    };
    const std::vector<ModeListEntry> entries = ModeListEntries(modes);
    // Two of the six modes are filtered out. The count is asserted because the lines below index
    // the entries directly.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_STREQ(entries[0].text, "640 x 480 60 Hz");
    EXPECT_STREQ(entries[1].text, "800 x 600 60 Hz");
    // 59.6 Hz is listed as 59 although 60000/1001, about 59.94, is listed as 60. The rate is
    // therefore neither plainly truncated nor rounded to the nearest number.
    EXPECT_STREQ(entries[2].text, "1024 x 768 59 Hz");
    EXPECT_STREQ(entries[3].text, "1920 x 1080 0 Hz");
    // The item data packs the width into the high 16 bits and the height into the low 16.
    EXPECT_EQ(entries[1].itemData, (800u << 16) | 600u);
    // An entry remembers its mode's position in the unfiltered list, so the numbers skip 1 and 4,
    // the modes that are not listed. Entry and mode index must not be used for one another.
    const int indices[] = {0, 2, 3, 5};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(entries[i].modeIndex, indices[i]);

    EXPECT_EQ(ModeIndexOfEntry(entries, 1), 2);
    EXPECT_EQ(ModeIndexOfEntry(entries, -1), std::nullopt);  // CB_ERR: no selection
    EXPECT_EQ(ModeIndexOfEntry(entries, 4), std::nullopt);
    EXPECT_EQ(ModeIndexOfEntry({}, 0), std::nullopt);
    EXPECT_EQ(EntryOfModeIndex(entries, 5), 3);
    // Mode 1 exists but was filtered out, so it has no entry that could be selected.
    EXPECT_EQ(EntryOfModeIndex(entries, 1), std::nullopt);

    EXPECT_EQ(RefreshRateHz(60000, 1001), 60u);
    EXPECT_EQ(RefreshRateHz(60, 0), 0u);
    // The largest numerator must come through unchanged, so whatever is added for the rounding
    // must not wrap around in 32 bits.
    EXPECT_EQ(RefreshRateHz(0xFFFFFFFFu, 1), 0xFFFFFFFFu);
}

TEST(ConfigButton, CentredInTheSpaceBeyond420x408)
{
    struct Case {
        int w, h, x, y;
    };
    // Half of the space beyond 420 x 408 is added to the base place 7, 305. For 620 x 508 that is
    // 7 + 100 = 107 and 305 + 50 = 355. A smaller size stays at the base place, and a single spare
    // pixel is lost in the integer division.
    const Case cases[] = {{420, 408, 7, 305}, {300, 200, 7, 305}, {620, 508, 107, 355},
                          {421, 409, 7, 305}, {INT_MAX, 408, (INT_MAX - 420) / 2 + 7, 305}};
    for (const Case& c : cases) {
        const ButtonPlace p = ConfigButtonPlace(c.w, c.h);
        EXPECT_EQ(p.x, c.x) << c.w << "x" << c.h;
        EXPECT_EQ(p.y, c.y) << c.w << "x" << c.h;
    }
}

// ---------------------------------------------------------------------------------------------
// The option table
// ---------------------------------------------------------------------------------------------

TEST(ConfigOptions, EveryEditableItemHasOneControlAndEveryOptionAHelpButton)
{
    // The items of "Corvane.cfg" that a person sets, each edited by exactly one control.
    const std::pair<int ConfigItems::*, int> items[] = {
        {&ConfigItems::threading, 9101},        {&ConfigItems::selectedAAMode, 9103},
        {&ConfigItems::sketchpadMode, 9105},    {&ConfigItems::mfdFilter, 9107},
        {&ConfigItems::mfdTransparency, 9111},  {&ConfigItems::meshMipMaps, 9201},
        {&ConfigItems::meshTextureFilter, 9203}, {&ConfigItems::meshNormalMaps, 9205},
        {&ConfigItems::meshBumpMaps, 9208},     {&ConfigItems::meshSpecularMaps, 9211},
        {&ConfigItems::meshEmissiveMaps, 9214}, {&ConfigItems::planetTextureFilter, 9305},
        {&ConfigItems::tileLoadingFrequency, 9303},
    };
    for (const auto& [item, id] : items) {
        // The whole table is walked and counted, so an item with a second editor fails as well as
        // one with none.
        int editors = 0;
        for (const ControlSpec& c : ConfigControls()) {
            if (c.item != item) continue;
            ++editors;
            EXPECT_EQ(c.id, id);
        }
        EXPECT_EQ(editors, 1) << id;
    }
    // Ten "?" buttons, each with a text, on the page of the option it explains.
    std::set<int> help;
    for (const ControlSpec& c : ConfigControls()) {
        if (c.kind != ControlKind::Help) continue;
        help.insert(c.id);
        ASSERT_NE(c.help, nullptr) << c.id;
        // EXPECT_EQ on C strings compares addresses, so the lookup must return the table's own
        // text and not a copy.
        EXPECT_EQ(HelpTextOf(c.id), c.help);
        EXPECT_EQ(c.width, 30);
        EXPECT_EQ(c.height, 20);
    }
    EXPECT_EQ(help, (std::set<int>{9113, 9114, 9115, 9206, 9209, 9212, 9215, 9223, 9224, 9306}));
    EXPECT_EQ(HelpTextOf(9101), nullptr);
    // Three texts as they are shown, including the blank that ends the normal maps' text.
    EXPECT_STREQ(HelpTextOf(9306), "Texture filtration mode for planet textures.");
    EXPECT_STREQ(HelpTextOf(9114), "Antialising modes that current GPU supports. CSAA modes "
                                   "available for NVidia cards only.");
    const std::string normal = HelpTextOf(9206);
    // The last 24 characters include the closing blank, which is easily lost when the text is
    // edited.
    EXPECT_EQ(normal.substr(normal.size() - 24), "Alpha channel not used. ");
    EXPECT_NE(std::string(HelpTextOf(9115)).find("back buffer.\n\nD3D11Pad only - force"),
              std::string::npos);
    // The entries of the lists, in the order of the values they store.
    const ControlSpec* filter = FindConfigControl(ConfigPage::Planets, 9305);
    ASSERT_NE(filter, nullptr);
    // An entry's position is the value that is stored, so reordering or inserting entries would
    // change what existing files mean.
    ASSERT_EQ(filter->entries.size(), 5u);
    EXPECT_STREQ(filter->entries[2], "Anisotropic x4");
    const ControlSpec* threading = FindConfigControl(ConfigPage::General, 9101);
    ASSERT_NE(threading, nullptr);
    ASSERT_EQ(threading->entries.size(), 1u);
    EXPECT_STREQ(threading->entries[0], "Single - Threaded");
    // The control 9305 exists, but on the Planets page: a lookup needs the right page as well as
    // the number.
    EXPECT_EQ(FindConfigControl(ConfigPage::General, 9305), nullptr);
    EXPECT_NE(PageOfButton(9004), nullptr);
    EXPECT_EQ(*PageOfButton(9004), ConfigPage::Vessel);
    // 9000 is the window's OK button. It switches no page, so the answer is null and must be
    // checked before it is dereferenced.
    EXPECT_EQ(PageOfButton(9000), nullptr);
}

TEST(ConfigOptions, WorkingCopyTakesEachControlAndPassesTheRestThrough)
{
    ConfigItems stored;
    // The threading list has a single entry, stored as 0, so a 1 cannot be shown as a selection.
    stored.threading = 1;
    stored.aaModes = {AAModeEntry{"No AA", 1, 0}, AAModeEntry{"MSAA x4", 4, 0}};
    stored.supportedAAModes = 2;
    WorkingCopy copy;
    copy.Start(stored);

    const ControlSpec& threading = *FindConfigControl(ConfigPage::General, 9101);
    const ControlSpec& aa = *FindConfigControl(ConfigPage::General, 9103);
    const ControlSpec& bump = *FindConfigControl(ConfigPage::Vessel, 9208);
    const ControlSpec& frequency = *FindConfigControl(ConfigPage::Planets, 9303);
    ControlInput none;  // a list without a selection
    copy.Take(threading, none);
    EXPECT_EQ(copy.Items().threading, 1) << "a stored 1 survives until the entry is picked";
    ControlInput second;
    second.selection = 1;
    copy.Take(aa, second);
    ControlInput unchecked;
    // The input carries the box's state at the click, and the result is the state it changes to.
    // Three clicks from 0 give 1, 0, 1, which is why the committed value further down is 1.
    EXPECT_TRUE(copy.Take(bump, unchecked));
    ControlInput checked;
    checked.checkedNow = true;
    EXPECT_FALSE(copy.Take(bump, checked));
    EXPECT_TRUE(copy.Take(bump, unchecked));
    ControlInput typed;
    typed.scanned = 65535;
    copy.Take(frequency, typed);

    EXPECT_EQ(stored.selectedAAMode, 0) << "nothing reaches the stored items before OK";
    // The result starts from defaults, so the supported count and the mode names, which no control
    // edits, can arrive only through the working copy.
    ConfigItems result;
    copy.CommitTo(result);
    EXPECT_EQ(result.selectedAAMode, 1);
    EXPECT_EQ(result.meshBumpMaps, 1);
    EXPECT_EQ(result.tileLoadingFrequency, 65535);
    EXPECT_EQ(result.threading, 1);
    EXPECT_EQ(result.supportedAAModes, 2);
    ASSERT_EQ(result.aaModes.size(), 2u);
    EXPECT_STREQ(result.aaModes[1].name, "MSAA x4");
}
