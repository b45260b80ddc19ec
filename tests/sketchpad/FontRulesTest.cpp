// Font faces, the font cache's sharing rules and pen styles.
#include "sketchpad/FontRules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the font and pen rules on plain values, with no device: how a requested face becomes a
// mapped one, when two requests share a cache entry, and how style numbers turn into pen kinds,
// weights and angles. The cache tests build their keys through MapFontFace, so the rules in the
// face table also decide which fonts meet in the cache.
TEST(FontFace, MappingTable)
{
    // The star is dropped and the 40 characters after it are cut to 31, the most a GDI face name
    // holds beside its terminator.
    const std::string longFace = "*" + std::string(40, 'x');
    const struct {
        const char* face;
        // Matters only for names off the list, null and empty, which give Arial when true and
        // Courier New when false; "SANS" is Arial even with false.
        bool proportional;
        std::string mapped;
    } cases[] = {
        {"sans", true, "Arial"},           {"SANS", false, "Arial"},
        {"fixed", true, "Courier New"},    {"Serif", false, "Times New Roman"},
        {"Verdana", true, "Arial"},        {"Verdana", false, "Courier New"},
        {"*Verdana", false, "Verdana"},    {"*sans", true, "sans"},
        {"arial", false, "arial"},         {"Times New Roman", false, "Times New Roman"},
        {nullptr, true, "Arial"},          {"", false, "Courier New"},
        {longFace.c_str(), true, std::string(31, 'x')},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MapFontFace(c.face, c.proportional), c.mapped) << (c.face ? c.face : "(none)");
    }
}

FontKey Key(int height, bool proportional, const char* face, int style)
{
    return {height, proportional, MapFontFace(face, proportional), style};
}

TEST(FontCache, SameKeySharesAnEntry)
{
    FontKeyList cache;
    const int arial = cache.Add(Key(14, true, "sans", 0));
    EXPECT_EQ(cache.Find(Key(14, true, "Arial", 0)), arial);
    EXPECT_EQ(cache.Find(Key(14, true, "ARIAL", 0)), arial);  // faces compare without case
    EXPECT_EQ(cache.Find(Key(14, true, "Verdana", 0)), arial); // mapped to Arial too
    EXPECT_EQ(cache.Find(Key(15, true, "Arial", 0)), -1);
    EXPECT_EQ(cache.Find(Key(14, true, "Arial", 1)), -1);
    EXPECT_EQ(cache.Find(Key(14, false, "Arial", 0)), -1);
    // The star keeps Verdana as it is, so this key no longer meets the Arial entry.
    EXPECT_EQ(cache.Find(Key(14, true, "*Verdana", 0)), -1);
    // Long faces are cut the same way for every font, so they still meet in the cache.
    const std::string a = "*" + std::string(35, 'q') + "A";
    // Differs from the first name only in the 36th character after the star, past the cut at 31.
    const std::string b = "*" + std::string(35, 'q') + "B";
    const int cut = cache.Add(Key(10, true, a.c_str(), 0));
    EXPECT_EQ(cache.Find(Key(10, true, b.c_str(), 0)), cut);
}

TEST(FontCache, GrowsPastItsWarningCount)
{
    FontKeyList cache;
    for (int h = 1; h <= 120; ++h) cache.Add(Key(h, true, "Arial", 0));
    EXPECT_FALSE(cache.Full());
    cache.Add(Key(121, true, "Arial", 0));
    EXPECT_TRUE(cache.Full());  // the 122nd entry notes it, and is still added
    for (int h = 122; h <= 200; ++h) cache.Add(Key(h, true, "Arial", 0));
    EXPECT_EQ(cache.Count(), 200u);
    // Indices count from 0 in the order of adding, so height h sits at h - 1, also for entries
    // added after Full() turned true.
    EXPECT_EQ(cache.Find(Key(200, true, "Arial", 0)), 199);
    EXPECT_EQ(cache.Find(Key(129, true, "Arial", 0)), 128);
}

TEST(DrawingTools, PenStylesWidthsAndFontStyles)
{
    const struct {
        int style;
        PenKind kind;
    } pens[] = {{0, PenKind::Invisible}, {1, PenKind::Solid}, {2, PenKind::Dotted},
                {3, PenKind::Solid},     {-1, PenKind::Solid}};
    // Numbers without a kind of their own, here 3 and -1, give a solid pen.
    for (const auto& p : pens) EXPECT_EQ(PenKindOf(p.style), p.kind) << p.style;
    EXPECT_EQ(PenWidthOf(0), 1);
    EXPECT_EQ(PenWidthOf(-3), 1);
    EXPECT_EQ(PenWidthOf(3), 3);
    EXPECT_EQ(FontWeight(1 | 4), 700);
    EXPECT_EQ(FontWeight(2), 400);
    EXPECT_TRUE(FontItalic(2 | 4));
    EXPECT_FALSE(FontUnderline(3));
    // Angles come in tenths of a degree and keep their sign.
    EXPECT_FLOAT_EQ(FontRotation(900), 90.0f);
    EXPECT_FLOAT_EQ(FontRotation(-450), -45.0f);
}

}  // namespace
