// Glyph atlas rows and text layout from given font metrics.
#include "sketchpad/TextLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A font whose glyphs are all 8 pixels wide: cells of 15 rows, 42 glyphs per atlas row.
GlyphMetrics SmallMetrics()
{
    // With glyphs 8 wide these metrics give quads of 10 x 15, an x step of 12 and a row step of
    // 18, the numbers the expectations below are built from.
    GlyphMetrics m;
    m.height = 13;
    m.ascent = 10;
    m.descent = 3;
    m.internalLeading = 2;
    m.aveCharWidth = 7;
    m.maxCharWidth = 12;
    return m;
}

std::vector<int> Widths(int all) { return std::vector<int>(kGlyphCount, all); }

TEST(GlyphAtlas, RowsOfCellsAndTheHeightThatFits)
{
    const GlyphMetrics m = SmallMetrics();
    const std::vector<int> widths = Widths(8);
    // Seven rows: the seventh baseline (128) does not fit 128 rows, so 256 it is.
    EXPECT_EQ(AtlasHeightFor(widths.data(), m), 256);

    GlyphCell cells[kGlyphCount];
    GlyphOrigin origins[kGlyphCount];
    ASSERT_TRUE(PlaceGlyphs(widths.data(), m, 256, cells, origins));
    EXPECT_FALSE(PlaceGlyphs(widths.data(), m, 128, cells, origins));
    // The failed call was given the same arrays, so the glyphs are placed again before the cells
    // are read.
    ASSERT_TRUE(PlaceGlyphs(widths.data(), m, 256, cells, origins));
    const GlyphCell& first = cells[0];
    EXPECT_EQ(origins[0].x, 5);
    EXPECT_EQ(origins[0].baseline, 20);
    EXPECT_FLOAT_EQ(first.quadWidth, 10);
    EXPECT_FLOAT_EQ(first.quadHeight, 15);
    EXPECT_FLOAT_EQ(first.advance, 8);
    // One texel of margin surrounds the glyph: left is 5 - 1, top is the baseline 20 less the
    // ascent 10 less 1, and the 10 x 15 quad then gives right 14 and bottom 24.
    EXPECT_FLOAT_EQ(first.left, 4);
    EXPECT_FLOAT_EQ(first.top, 9);
    EXPECT_FLOAT_EQ(first.right, 14);
    EXPECT_FLOAT_EQ(first.bottom, 24);
    EXPECT_EQ(origins[1].x, 17);           // x advances by cx + 4
    EXPECT_EQ(origins[41].x, 5 + 41 * 12);
    EXPECT_EQ(origins[42].x, 5);           // 497 + 12 reaches 512: a new row
    EXPECT_EQ(origins[42].baseline, 38);   // 20 + 15 + 3
    // 254 = 6 * 42 + 2 puts this glyph third in the seventh row.
    EXPECT_EQ(origins[254].baseline, 20 + 6 * 18);
}

TEST(GlyphAtlas, FontsTooTallForTheLargestAtlasFail)
{
    GlyphMetrics m = SmallMetrics();
    // The height stays 13 here; ascent and descent set the rows: 100 + 20 + 2 = 122.
    m.ascent = 100;
    m.descent = 20;
    EXPECT_EQ(AtlasHeightFor(Widths(8).data(), m), 1024);  // seventh baseline 877 + 122 < 1024
    // Rows of 120 + 30 + 2 = 152 step by 155, so the seventh baseline is 157 + 6 * 155 = 1087,
    // past 1024, and 0 reports the failure.
    m.ascent = 120;
    m.descent = 30;
    EXPECT_EQ(AtlasHeightFor(Widths(8).data(), m), 0);
    // A glyph wider than a row does not fit anywhere either.
    std::vector<int> wide = Widths(8);
    wide['W'] = 600;
    EXPECT_EQ(AtlasHeightFor(wide.data(), SmallMetrics()), 0);
}

// Lengths 0 and -1 both count up to the terminating zero, while other negative lengths and a null
// text give -1. A positive length still stops at a zero inside the text.
TEST(TextLength, HostLengthsAndNegativeLengths)
{
    const struct {
        const char* text;
        int length;
        int count;
    } cases[] = {
        {"abc", 0, 3}, {"abc", -1, 3}, {"abc", 2, 2}, {"abc", -5, -1}, {"abc", -2, -1},
        {nullptr, 3, -1}, {"ab\0cd", 5, 2}, {"", 0, 0},
    };
    for (const auto& c : cases) {
        // Streaming a null char pointer is undefined, so the message names a null text instead.
        EXPECT_EQ(TextCharacterCount(c.text, c.length), c.count)
            << (c.text ? c.text : "(none)") << " " << c.length;
    }
}

struct Font {
    GlyphMetrics metrics = SmallMetrics();
    GlyphCell cells[kGlyphCount];
    GlyphOrigin origins[kGlyphCount];
    // The widths must fit 256 rows, the atlas height the layout tests also pass to LayoutText.
    Font(const std::vector<int>& widths) { PlaceGlyphs(widths.data(), metrics, 256, cells, origins); }
};

TEST(TextLength, WidthFromAdvancesWithHighCodesAndCode255)
{
    std::vector<int> widths = Widths(8);
    widths['i'] = 3;
    widths[0xE9] = 9;  // e acute
    const Font f(widths);
    EXPECT_FLOAT_EQ(TextWidth(f.cells, "iii", 3, 0), 9);
    EXPECT_FLOAT_EQ(TextWidth(f.cells, "\xE9", 1, 0), 9);
    EXPECT_FLOAT_EQ(TextWidth(f.cells, "i\xFFi", 3, 0), 6);  // 255 has no glyph
    EXPECT_FLOAT_EQ(TextWidth(f.cells, "ii", 2, 2), 8);     // one spacing between two
    EXPECT_FLOAT_EQ(TextWidth(f.cells, "\xFF", 1, 2), 0);
    EXPECT_FLOAT_EQ(TextWidth(f.cells, "ii", -5, 0), 0);
    // The average width 7 is the high word, and the height less the internal leading, 13 - 2 = 11,
    // the low word.
    EXPECT_EQ(CharacterSizeWord(f.metrics), (7u << 16) | 11u);
}

// Alignment comes first, then each coordinate goes to its ceiling less a half: 3.2 becomes 3.5,
// -2.7 becomes -2.5, and right-aligned text at 150 starts at 150 - 100 = 50, hence 49.5.
TEST(TextLayout, AlignmentThenSnapToHalfPixels)
{
    std::vector<int> widths = Widths(10);
    const Font f(widths);
    const std::string text(10, 'a');  // 100 pixels
    const struct {
        int h, v;
        float x, y;
        float x0, top;
    } cases[] = {
        {0, 0, 50, 20, 49.5f, 19.5f},
        {1, 0, 50, 20, -0.5f, 19.5f},   // centred at 50: starts at ceil(0) - 0.5
        {2, 0, 150, 20, 49.5f, 19.5f},
        {0, 1, 50, 20, 49.5f, 9.5f},    // baseline: up by the ascent
        {0, 2, 50, 20, 49.5f, 6.5f},    // bottom: up by the height
        {0, 0, 3.2f, -2.7f, 3.5f, -2.5f},
    };
    for (const auto& c : cases) {
        const TextRun run = LayoutText(f.cells, f.metrics, 256, text.c_str(), 10, c.x, c.y,
                                       {c.h, c.v, 0});
        EXPECT_FLOAT_EQ(run.x0, c.x0) << c.h << "/" << c.v;
        EXPECT_FLOAT_EQ(run.y, c.top) << c.h << "/" << c.v;
        EXPECT_FLOAT_EQ(run.xEnd, c.x0 + 100);
        EXPECT_EQ(run.quads, 10);
    }
}

TEST(TextLayout, OneQuadPerGlyphInCornerOrder)
{
    std::vector<int> widths = Widths(8);
    widths[0xE9] = 6;
    const Font f(widths);
    // The literal is split because A is a hex digit: joined up, it would be read as part of the
    // \xFF escape.
    const TextRun run = LayoutText(f.cells, f.metrics, 256, "\xE9\xFF" "A", 3, 10, 10, {});
    ASSERT_EQ(run.quads, 2);  // code 255 gives no quad
    ASSERT_EQ(run.vertices.size(), 8u);
    const GlyphCell& e = f.cells[0xE9];
    // Four vertices per quad run top left, top right, bottom right, bottom left, so q[4] begins
    // the second glyph.
    const TextVertex* q = run.vertices.data();
    EXPECT_FLOAT_EQ(q[0].x, 9.5f);
    EXPECT_FLOAT_EQ(q[0].y, 9.5f);
    EXPECT_FLOAT_EQ(q[1].x, 9.5f + e.quadWidth);
    EXPECT_FLOAT_EQ(q[2].y, 9.5f + e.quadHeight);
    EXPECT_FLOAT_EQ(q[3].x, 9.5f);
    EXPECT_FLOAT_EQ(q[3].y, 9.5f + 15);
    EXPECT_FLOAT_EQ(q[0].u, e.left / 512);
    EXPECT_FLOAT_EQ(q[0].v, e.top / 256);
    EXPECT_FLOAT_EQ(q[2].u, e.right / 512);
    EXPECT_FLOAT_EQ(q[2].v, e.bottom / 256);
    EXPECT_FLOAT_EQ(q[4].x, 9.5f + 6);  // 'A' follows after the advance of e acute
    EXPECT_FLOAT_EQ(q[4].u, f.cells['A'].left / 512);
    EXPECT_FLOAT_EQ(run.xEnd, 9.5f + 6 + 8);

    TextVertex box[4];
    // The box is one row shorter than the quads at top and bottom, 10.5 to 23.5, which leaves the
    // font's 13 rows; on the right it reaches one pixel past the last advance.
    BackgroundQuad(run, box);
    EXPECT_FLOAT_EQ(box[0].x, 9.5f);
    EXPECT_FLOAT_EQ(box[0].y, 10.5f);
    EXPECT_FLOAT_EQ(box[2].x, 9.5f + 14 + 1);
    EXPECT_FLOAT_EQ(box[2].y, 9.5f + 15 - 1);
}

// An atlas drawn as GDI draws it: B8G8R8A8 rows, top-down or bottom-up. 'A' has ink at two
// texels of its cell and 'B' at its cell's last one; a lit texel in the gap beside 'A' belongs
// to no cell, and the space has none.
TEST(TextLayout, QuadsCoverOnlyTheInkAndBlanksHaveNone)
{
    const Font f(Widths(8));
    constexpr int kHeight = 256, kPitch = kAtlasWidth * 4 + 12;
    for (const bool topDown : {true, false}) {
        std::vector<unsigned char> rows(size_t(kPitch) * kHeight, 0);
        const auto light = [&](int x, int y, int channel) {
            const int row = topDown ? y : kHeight - 1 - y;
            rows[size_t(row) * kPitch + size_t(x) * 4 + size_t(channel)] = 0x40;
        };
        const GlyphCell& a = f.cells['A'];
        const GlyphCell& b = f.cells['B'];
        light(int(a.left) + 2, int(a.top) + 11, 1);
        light(int(a.left) + 6, int(a.top) + 3, 0);
        light(int(a.right), int(a.top) + 5, 2);  // in the gap after the cell
        light(int(b.right) - 1, int(b.bottom) - 1, 2);

        GlyphInk ink[kGlyphCount];
        ASSERT_TRUE(MeasureInk(f.cells, rows.data(), kPitch, kHeight, topDown, ink));
        const std::string name = topDown ? "top-down" : "bottom-up";
        EXPECT_EQ(ink['A'].x0, 2) << name;
        EXPECT_EQ(ink['A'].y0, 3) << name;
        EXPECT_EQ(ink['A'].x1, 7) << name;
        EXPECT_EQ(ink['A'].y1, 12) << name;
        EXPECT_EQ(ink['B'].x0, 9) << name;
        EXPECT_EQ(ink['B'].y1, 15) << name;
        EXPECT_TRUE(ink[' '].Empty()) << name;
        EXPECT_TRUE(ink['C'].Empty()) << name;

        const TextRun run = LayoutText(f.cells, f.metrics, 256, "A B", 3, 10, 10, {}, ink);
        ASSERT_EQ(run.quads, 2) << name;
        const TextVertex* q = run.vertices.data();
        EXPECT_FLOAT_EQ(q[0].x, 9.5f + 2);
        EXPECT_FLOAT_EQ(q[0].y, 9.5f + 3);
        EXPECT_FLOAT_EQ(q[2].x, 9.5f + 7);
        EXPECT_FLOAT_EQ(q[2].y, 9.5f + 12);
        EXPECT_FLOAT_EQ(q[0].u, (a.left + 2) / 512);
        EXPECT_FLOAT_EQ(q[0].v, (a.top + 3) / 256);
        EXPECT_FLOAT_EQ(q[2].u, (a.left + 7) / 512);
        EXPECT_FLOAT_EQ(q[2].v, (a.top + 12) / 256);
        EXPECT_FLOAT_EQ(q[4].x, 9.5f + 16 + 9);  // 'B' after two advances
        EXPECT_FLOAT_EQ(q[6].x, 9.5f + 16 + 10);
        EXPECT_FLOAT_EQ(q[4].u, (b.left + 9) / 512);
        EXPECT_FLOAT_EQ(run.xEnd, 9.5f + 24);  // the blank still advances
    }

    // Rows too short for the atlas, or cells that lie outside it, are not read.
    std::vector<unsigned char> rows(size_t(kAtlasWidth) * 4 * 256, 0);
    GlyphInk ink[kGlyphCount];
    EXPECT_FALSE(MeasureInk(f.cells, rows.data(), kAtlasWidth * 4 - 4, 256, true, ink));
    EXPECT_FALSE(MeasureInk(f.cells, rows.data(), kAtlasWidth * 4, 128, true, ink));
    EXPECT_TRUE(MeasureInk(f.cells, rows.data(), kAtlasWidth * 4, 256, true, ink));
    EXPECT_TRUE(ink['A'].Empty());
}

}  // namespace
