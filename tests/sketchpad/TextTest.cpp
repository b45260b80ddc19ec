// The glyph-atlas text renderer and the fonts that share it: atlas contents, widths against
// GDI, the length rules, alignment and background against the GDI pad, rotation, the font
// cache, and Init's failure paths.
#include "PadCompare.h"

#include "sketchpad/D3D11Pad.h"
#include "sketchpad/D3D11Text.h"
#include "sketchpad/DrawingTools.h"

#include <memory>
#include <string>

namespace {

// Pad colours carry red in the low byte (0x00BBGGRR), while pixels read back carry it in bits 16
// to 23. So each colour has two constants, and kRed equals kBlueRgb as a number: a mixed-up pair
// still compiles but counts the wrong colour.
constexpr uint32_t kRed = 0x0000FFu;
constexpr uint32_t kRedRgb = 0xFF0000u;
constexpr uint32_t kBlue = 0xFF0000u;
constexpr uint32_t kBlueRgb = 0x0000FFu;

using FontPtr = std::unique_ptr<vdx::Font, void (*)(vdx::Font*)>;

// Orientation is in tenths of a degree: 900 later reads back from the renderer as 90.0. The
// pointer gives the font back through DropFont at the end of its scope, so it must outlive any pad
// that still has it selected.
FontPtr Font(int height, bool proportional, const char* face, int style = 0, int orientation = 0)
{
    return FontPtr(MakeFont(&PadTestHost(), height, proportional, face, style, orientation), DropFont);
}

// The cast is unchecked and the pointer stays owned by f. Pass only fonts that came from Font()
// above.
D3D11PadFont* PadFont(const FontPtr& f) { return static_cast<D3D11PadFont*>(f.get()); }

// GDI's width of text in the font's own GDI form.
int GdiWidth(const D3D11PadFont* font, const std::string& text)
{
    // A memory DC is enough, because the extent depends on the selected font and no pixel is
    // drawn.
    HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, font->GdiFont());
    SIZE size = {};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    // The font belongs to the D3D11PadFont, so it is taken out of the DC before the DC is deleted.
    SelectObject(dc, old);
    DeleteDC(dc);
    return size.cx;
}

// Red text in font, over a blue box when opaque.
void SelectRedOnBlue(vdx::Sketchpad& p, vdx::Font* font, bool opaque)
{
    // The background colour is set in both modes. A transparent scene that shows any blue
    // therefore proves that the mode was ignored, not that no colour was chosen.
    p.SelectFont(font);
    p.SetTextColour(kRed);
    p.SetBackgroundColour(kBlue);
    p.SetBackgroundMode(opaque ? vdx::Sketchpad::BK_OPAQUE : vdx::Sketchpad::BK_TRANSPARENT);
}

// The GPU pad's picture and the GDI pad's cover the same box, within a pixel on every side.
void ExpectBoundsNear(const Picture& gpu, const Picture& gdi, const std::string& name)
{
    // The asserts leave only this helper, not the calling test, so a loop over several cases goes
    // on to its next case after a picture without bounds.
    int gx0, gy0, gx1, gy1, dx0, dy0, dx1, dy1;
    ASSERT_TRUE(gpu.Bounds(gx0, gy0, gx1, gy1)) << name << gpu.Art();
    ASSERT_TRUE(gdi.Bounds(dx0, dy0, dx1, dy1)) << name << gdi.Art();
    EXPECT_NEAR(gx0, dx0, 1) << name << gpu.Art() << gdi.Art();
    EXPECT_NEAR(gx1, dx1, 1) << name;
    EXPECT_NEAR(gy0, dy0, 1) << name;
    EXPECT_NEAR(gy1, dy1, 1) << name;
}

class TextTest : public ::testing::Test {
protected:
    // The host is shared by the whole binary, so its records start afresh here; checks that a
    // message was not logged depend on that. The fatal assert keeps the test body from running
    // without the text effect.
    void SetUp() override
    {
        PadTestHost().ResetRecords();
        ASSERT_TRUE(D3D11Text::EffectComplete()) << "D3D11Text.fx did not build";
    }
};

// Reads the atlas texture back to the CPU and counts lit texels inside the cells the renderer
// reports, so the cell table and the drawn glyphs are checked against each other.
TEST_F(TextTest, AtlasHoldsEveryCodeOfTheFont)
{
    const FontPtr font = Font(20, true, "Arial");
    D3D11Text* text = PadFont(font)->Renderer();
    ASSERT_NE(text, nullptr);
    ASSERT_TRUE(text->HasAtlas());
    EXPECT_EQ(text->Metrics().height, text->TextMetrics().tmHeight);
    Canvas atlas;
    // Only the texture is filled in, which is all this read-back needs; the atlas has no view of
    // its own here.
    atlas.texture = text->AtlasTexture();
    const std::vector<uint32_t> texels = PadTestHost().Read(atlas);
    D3D11_TEXTURE2D_DESC desc = {};
    atlas.texture->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 512u);
    EXPECT_EQ(static_cast<int>(desc.Height), text->AtlasHeight());
    // Every printable code, those above 127 included, has white coverage in its cell.
    for (int code : {int('A'), int('g'), int('~'), 0xC4, 0xE9, 0xFE}) {
        // The cast keeps codes above 127 positive: 0xE9 held in a signed char would be -23.
        const GlyphCell& g = text->Cell(static_cast<unsigned char>(code));
        int lit = 0;
        for (int y = int(g.top); y < int(g.bottom); ++y) {
            // Right and bottom are exclusive, and rows are 512 texels long, so texel (x, y) is at
            // y * 512 + x. The mask looks at the red channel alone.
            for (int x = int(g.left); x < int(g.right); ++x) lit += (texels[size_t(y) * 512 + x] & 0xFF0000u) != 0;
        }
        EXPECT_GT(g.advance, 0) << code;
        EXPECT_GT(lit, 3) << code;
    }
    EXPECT_EQ(text->Cell(255).advance, 0) << "255 has no glyph";
}

// Measures the same strings through the pad and through GDI with the font's own HFONT, so both
// sides use the very same font and the widths must be equal, not just close.
TEST_F(TextTest, WidthsEqualGdiForTheSameFont)
{
    const FontPtr arial = Font(16, true, "sans");
    const FontPtr courier = Font(14, false, "fixed", 1);
    TestPadHost& host = PadTestHost();
    // The pad has no surface handle and only measures; the layer is merely a valid target for it.
    D3D11Pad pad(&host, nullptr, host.LayerTarget());
    for (const FontPtr* f : {&arial, &courier}) {
        pad.SelectFont(f->get());
        for (const std::string s : {"Hello, World", "\xE9t\xE9", "iiiWWW 123", "A"}) {
            const int gdi = GdiWidth(PadFont(*f), s);
            EXPECT_EQ(pad.GetTextWidth(s.c_str(), static_cast<int>(s.size())), uint32_t(gdi)) << s;
            // For measuring, length 0 means the whole text, as -1 does. PrintText differs: there
            // length 0 prints nothing.
            EXPECT_EQ(pad.GetTextWidth(s.c_str(), 0), uint32_t(gdi)) << s << ", length 0";
            EXPECT_EQ(pad.GetTextWidth(s.c_str(), -1), uint32_t(gdi)) << s << ", length -1";
        }
        EXPECT_EQ(pad.GetTextWidth("abc", -5), 0u);
        const TEXTMETRICA& tm = PadFont(*f)->Renderer()->TextMetrics();
        // The average width is in the high word and the height without internal leading in the low
        // word. With width 7, height 13 and leading 2 that is (7 << 16) | 11 = 458763.
        EXPECT_EQ(pad.GetCharacterSize(),
                  (uint32_t(tm.tmAveCharWidth) << 16) | uint32_t(tm.tmHeight - tm.tmInternalLeading));
    }
}

// Pins the limit of 250 characters from both sides and the meaning of special lengths. The order
// of the calls matters: the log must be seen without the overload message before the first text of
// 251 characters is printed.
TEST_F(TextTest, LengthLimitsAndNegativeLengths)
{
    const FontPtr font = Font(8, false, "Courier New");
    const std::string limit(250, 'I'), over(251, 'I');
    const auto print = [&](const std::string& s, int length, bool* result) {
        // The canvas is wide and low, so a long line of small glyphs has room. Each call starts a
        // new picture, and the count of drawn pixels belongs to that one print.
        return DrawWithD3D11Pad([&](vdx::Sketchpad& p) {
            p.SelectFont(font.get());
            p.SetTextColour(kRed);
            *result = p.PrintText(0, 0, s.c_str(), length);
        }, 1600, 16);
    };
    bool ok = false;
    EXPECT_GT(print(limit, 250, &ok).DrawnCount(), 0);
    EXPECT_TRUE(ok);
    EXPECT_FALSE(PadTestHost().LogHas("buffer overload"));
    EXPECT_EQ(print(over, 251, &ok).DrawnCount(), 0);
    EXPECT_TRUE(PadTestHost().LogHas("D3D11Text - buffer overload"));
    // The limit applies to the counted length: -1 stands for the 251 characters found, so it fails
    // just as the explicit 251 does.
    EXPECT_EQ(print(over, -1, &ok).DrawnCount(), 0) << "-1 counts the characters first";
    // Negative lengths other than -1 are refused with a false result, unlike length 0 below, whose
    // result is left unchecked.
    EXPECT_EQ(print("IIII", -5, &ok).DrawnCount(), 0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(print("IIII", 0, &ok).DrawnCount(), 0) << "length 0 prints nothing";
    EXPECT_GT(print("IIII", -1, &ok).DrawnCount(), 0);
    // A length past the end of the text stops at its terminating zero.
    EXPECT_EQ(print("II", 200, &ok).DrawnCount(), print("II", 2, &ok).DrawnCount());
}

// Code 255 has no glyph, yet it must neither end the line nor fail the call; it stands between two
// accented letters to show that.
TEST_F(TextTest, HighCodesMeasureAndDraw)
{
    const FontPtr font = Font(20, true, "Arial");
    const Picture p = DrawWithD3D11Pad([&](vdx::Sketchpad& pad) {
        pad.SelectFont(font.get());
        pad.SetTextColour(kRed);
        EXPECT_EQ(pad.GetTextWidth("\xE9", 1), uint32_t(GdiWidth(PadFont(font), "\xE9")));
        EXPECT_GT(pad.GetTextWidth("\xE9", 1), 0u);
        EXPECT_TRUE(pad.PrintText(10, 10, "\xE9\xFF\xE9", 3));
    });
    EXPECT_GT(p.CountColour(kRedRgb), 10);
}

// Runs 3 x 3 alignments in two background modes, 18 scenes, through both pads. The anchor (48, 24)
// is the middle of the 96 x 48 picture, which leaves room for the text on whichever side of it the
// alignment puts it.
TEST_F(TextTest, AlignmentsAndBackgroundsAgreeWithGdi)
{
    const FontPtr font = Font(18, true, "Arial");
    for (int h = 0; h < 3; ++h) {
        for (int v = 0; v < 3; ++v) {
            for (bool opaque : {false, true}) {
                const Scene scene = [&](vdx::Sketchpad& p) {
                    SelectRedOnBlue(p, font.get(), opaque);
                    p.SetTextAlignment(static_cast<vdx::Sketchpad::TAlign_horizontal>(h),
                                       static_cast<vdx::Sketchpad::TAlign_vertical>(v));
                    EXPECT_TRUE(p.PrintText(48, 24, "Hg4", 3));
                };
                const Picture gpu = DrawWithD3D11Pad(scene, 96, 48);
                const Picture gdi = DrawWithGDIPad(scene, 96, 48);
                const std::string name = "h " + std::to_string(h) + " v " + std::to_string(v) +
                                         (opaque ? " opaque" : " transparent");
                EXPECT_GT(gpu.CountColour(kRedRgb), 20) << name;
                // Blue has to appear in opaque mode and must be absent in transparent mode, so one
                // comparison checks both directions.
                EXPECT_EQ(opaque, gpu.CountColour(kBlueRgb) > 0) << name;
                ExpectBoundsNear(gpu, gdi, name);
            }
        }
    }
}

// Blanks have no ink and so no glyph quads, but an opaque line of them still gets its box, where
// GDI puts it; a transparent one draws nothing.
TEST_F(TextTest, BlankTextDrawsOnlyItsBox)
{
    // Four spaces still have a width, so the opaque box has an extent although no glyph has ink.
    const FontPtr font = Font(18, true, "Arial");
    for (bool opaque : {false, true}) {
        const Scene scene = [&](vdx::Sketchpad& p) {
            SelectRedOnBlue(p, font.get(), opaque);
            EXPECT_TRUE(p.PrintText(20, 12, "    ", 4));
        };
        const uint32_t drawsBefore = D3D11Text::DrawCount();
        // The draw counter is static and keeps growing across tests, so only the difference around
        // this one picture means anything.
        const Picture gpu = DrawWithD3D11Pad(scene, 96, 48);
        const uint32_t draws = D3D11Text::DrawCount() - drawsBefore;
        const Picture gdi = DrawWithGDIPad(scene, 96, 48);
        EXPECT_EQ(gpu.CountColour(kRedRgb), 0);
        if (!opaque) {
            EXPECT_EQ(draws, 0u) << "blanks are not drawn";
            EXPECT_EQ(gpu.DrawnCount(), 0) << gpu.Art();
            // An empty picture has no bounds to compare, so the transparent case ends before the
            // comparison with GDI.
            continue;
        }
        EXPECT_EQ(draws, 1u) << "the box alone";
        // The two counts being equal means that whatever was drawn is pure box colour, with no
        // blended edge or stray glyph pixel.
        EXPECT_EQ(gpu.CountColour(kBlueRgb), gpu.DrawnCount());
        ExpectBoundsNear(gpu, gdi, "opaque blanks");
    }
}

// Unrotated text lights the very pixels GDI lights with the same font: each glyph's texels one
// to one, no row or column of a glyph sampled twice.
TEST_F(TextTest, UnrotatedTextLightsGdisPixels)
{
    // Sizes and faces vary together with odd and even positions, so that a half-pixel slip in
    // placement shows up in at least some of the cases.
    const struct {
        int height;
        bool proportional;
        const char* face;
        int x, y;
    } cases[] = {
        {12, false, "Courier New", 3, 2},
        {14, false, "Courier New", 10, 7},
        {16, true, "Arial", 5, 4},
        {18, true, "Arial", 8, 9},
        {20, true, "Times New Roman", 4, 3},
    };
    for (const auto& c : cases) {
        const FontPtr font = Font(c.height, c.proportional, c.face);
        const Scene scene = [&](vdx::Sketchpad& p) {
            p.SelectFont(font.get());
            p.SetTextColour(kRed);
            p.SetBackgroundMode(vdx::Sketchpad::BK_TRANSPARENT);
            EXPECT_TRUE(p.PrintText(c.x, c.y, "Vandrel HUD t = 0.10 s", 22));
            // The second line starts two rows below the first line's font height. For height 18 at
            // y = 9 that is row 29, and the picture has 2 * 18 + 16 = 52 rows, so both lines fit.
            EXPECT_TRUE(p.PrintText(c.x, c.y + c.height + 2, "nrlaed =0%&@Wq", 14));
        };
        const Picture gpu = DrawWithD3D11Pad(scene, 240, 2 * c.height + 16);
        const Picture gdi = DrawWithGDIPad(scene, 240, 2 * c.height + 16);
        const std::string name = std::string(c.face) + " " + std::to_string(c.height);
        // Without this guard two blank pictures would agree and the test would pass.
        EXPECT_GT(gdi.DrawnCount(), 50) << name;
        // Counts pixels lit in only one of the pictures, so missing and surplus pixels both count.
        // Colours are not compared here.
        int differ = 0;
        for (uint32_t y = 0; y < gpu.height; ++y)
            for (uint32_t x = 0; x < gpu.width; ++x)
                differ += gpu.Drawn(int(x), int(y)) != gdi.Drawn(int(x), int(y));
        EXPECT_EQ(differ, 0) << name << gpu.Art() << gdi.Art();
    }
}

// The flat and the turned font share one renderer and one atlas, so the rotation has to be applied
// when the text is drawn, not baked into the glyphs.
TEST_F(TextTest, RotatedFontDrawsRotated)
{
    const FontPtr flat = Font(16, true, "Arial");
    const FontPtr turned = Font(16, true, "Arial", 0, 900);
    EXPECT_EQ(PadFont(flat)->Renderer(), PadFont(turned)->Renderer());
    const auto draw = [&](const FontPtr& f) {
        return DrawWithD3D11Pad([&](vdx::Sketchpad& p) {
            p.SelectFont(f.get());
            p.SetTextColour(kRed);
            p.PrintText(30, 60, "HHHHHH", 6);
        }, 96, 96);
    };
    int x0, y0, x1, y1;
    ASSERT_TRUE(draw(flat).Bounds(x0, y0, x1, y1));
    // Six letters in a row are much wider than high; the turned text must show the opposite
    // proportion.
    EXPECT_GT(x1 - x0, 2 * (y1 - y0));
    const Picture up = draw(turned);
    ASSERT_TRUE(up.Bounds(x0, y0, x1, y1)) << up.Art();
    EXPECT_GT(y1 - y0, 2 * (x1 - x0)) << up.Art();
    EXPECT_LT(y0, 60 - 20) << "turned counter-clockwise, the text runs upwards";
    // The renderer is shared, so its rotation is that of the font drawn last. This check relies on
    // the turned picture being made after the flat one.
    EXPECT_FLOAT_EQ(PadFont(turned)->Renderer()->Rotation(), 90.0f);
}

// Text and shapes that touch no common pixel are drawn in whichever order saves draws; where
// they meet, the later one covers the earlier as if each were drawn at once. The same scene
// drawn with a flush after every call is the reference, pixel for pixel.
TEST_F(TextTest, TextBesideShapesSharesDrawsAndOverlapsKeepTheirOrder)
{
    const FontPtr font = Font(18, true, "Arial");
    const std::unique_ptr<vdx::Pen, void (*)(vdx::Pen*)> pen(MakePen(1, 1, kRed), DropPen);
    const std::unique_ptr<vdx::Brush, void (*)(vdx::Brush*)> brush(MakeBrush(0x00FF00u),
                                                                    DropBrush);
    uint32_t padDraws = 0, textDraws = 0;
    // Makes the scene for either mode. flushEach is captured by value because it is a parameter of
    // this outer lambda and is gone by the time the returned scene runs; the tools and counters
    // are the test's own locals and can be captured by reference.
    const auto scene = [&](bool flushEach) {
        return [&, flushEach](vdx::Sketchpad& p) {
            // Flush belongs to the GPU pad and is not called through the Sketchpad interface. The
            // reference cast throws if the scene is run on another kind of pad.
            auto& pad = dynamic_cast<D3D11Pad&>(p);
            const auto step = [&] {
                if (flushEach) pad.Flush();
            };
            // Both counters are static, so their values at the start are taken off at the end.
            const uint32_t pads = D3D11Pad::DrawCount(), texts = D3D11Text::DrawCount();
            p.SelectFont(font.get());
            p.SetTextColour(kBlue);
            p.SelectBrush(brush.get());
            p.DrawRectangle(0, 0, 40, 24);  // under the first line
            step();
            p.PrintText(2, 2, "Hg", 2);
            step();
            p.SelectBrush(nullptr);
            p.SelectPen(pen.get());
            p.DrawLine(50, 40, 90, 40);  // beside both lines
            step();
            p.PrintText(50, 2, "AB", 2);
            step();
            p.SelectPen(nullptr);
            p.SelectBrush(brush.get());
            p.DrawRectangle(10, 0, 40, 24);  // over the first line's "g"
            step();
            p.DrawPixel(60, 30, 0x00FFFFFFu);
            // Work still queued would be missing from the counts, so the pad is flushed in both
            // modes before the counters are read.
            pad.Flush();
            padDraws = D3D11Pad::DrawCount() - pads;
            textDraws = D3D11Text::DrawCount() - texts;
            p.SelectBrush(nullptr);
            p.SelectFont(nullptr);
        };
    };
    // Each run overwrites padDraws and textDraws, so the checks on a run must come before the next
    // one. Flushed after each step, the two lines of text take two draws.
    const Picture reference = DrawWithD3D11Pad(scene(true), 96, 48);
    EXPECT_EQ(textDraws, 2u);
    const Picture batched = DrawWithD3D11Pad(scene(false), 96, 48);
    // The first line must stay between the two rectangles, but the second line touches neither the
    // rectangles nor the red line, so it can join the first line's draw.
    EXPECT_EQ(padDraws, 4u);
    EXPECT_EQ(textDraws, 1u) << "both lines in one draw";

    // Columns 0 to 9 see only the first rectangle and line, 12 to 39 lie under the second
    // rectangle, and those from 48 on hold the second line. The columns between are skipped as
    // edges, and rows stop at 24, above the pixel and the red line.
    int left = 0, covered = 0, right = 0;
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 96; ++x) {
            const bool blue = Rgb(reference.At(x, y)) == kBlueRgb;
            if (x < 10) left += blue;
            else if (x > 11 && x < 40) covered += blue;
            else if (x >= 48) right += blue;
        }
    }
    EXPECT_GT(left, 10) << "the first line over the first fill" << reference.Art();
    EXPECT_EQ(covered, 0) << "the second fill over the first line" << reference.Art();
    EXPECT_GT(right, 10) << "the second line";
    EXPECT_GT(reference.CountColour(kRedRgb), 30) << "the line";
    // A fatal check, because the loop below indexes both pictures with one index.
    ASSERT_EQ(batched.pixels.size(), reference.pixels.size());
    int differ = 0;
    for (size_t i = 0; i < batched.pixels.size(); ++i)
        differ += batched.pixels[i] != reference.pixels[i];
    EXPECT_EQ(differ, 0) << batched.Art() << reference.Art();
}

TEST_F(TextTest, IdenticalFontsShareOneAtlas)
{
    // The cache outlives a test, so the count is taken relative to this point. Height 23 with this
    // face must not be cached by another test first, or fewer than three entries would be added.
    const size_t before = FontCacheCount();
    const FontPtr a = Font(23, true, "sans");
    const FontPtr b = Font(23, true, "ARIAL");
    const FontPtr turned = Font(23, true, "Arial", 0, 450);
    const FontPtr bold = Font(23, true, "Arial", 1);
    const FontPtr fixed = Font(23, false, "Arial");
    // Five fonts add three entries: a, b and turned share one, while bold and fixed have one each.
    // Aliases and letter case of the face do not make a new entry, but style and the proportional
    // flag do.
    EXPECT_EQ(FontCacheCount(), before + 3);
    EXPECT_EQ(PadFont(a)->Renderer(), PadFont(b)->Renderer());
    EXPECT_EQ(PadFont(a)->GdiFont(), PadFont(b)->GdiFont());
    EXPECT_EQ(PadFont(turned)->Renderer(), PadFont(a)->Renderer());
    // GDI needs its own HFONT for the turned text, even though the atlas is shared.
    EXPECT_NE(PadFont(turned)->GdiFont(), PadFont(a)->GdiFont());
    EXPECT_NE(PadFont(bold)->Renderer(), PadFont(a)->Renderer());
    EXPECT_NE(PadFont(fixed)->Renderer(), PadFont(a)->Renderer());
    EXPECT_EQ(PadFont(fixed)->Face(), "Arial");
}

TEST_F(TextTest, TheCacheNotesItIsFullAndGoesOnGrowing)
{
    // Distinct heights until the cache holds more than 120 entries; the next entry notes it.
    // Small heights in every style combination, so that each atlas fits.
    std::vector<FontPtr> fonts;
    // Counts up through style and height together: keys 0 to 7 are height 6 in eight styles, and
    // key 13 is height 7 with style 5. The loop below watches the cache count rather than the key,
    // since a font already cached by another test adds no entry; the cap of 400 ends it if the
    // cache stops growing.
    int key = 0;
    const auto next = [&key]() {
        const int k = key++;
        return Font(6 + k / 8, false, "Courier New", k % 8);
    };
    while (FontCacheCount() <= 120 && key < 400) fonts.push_back(next());
    // The loop stops at the first count above 120, so this also fails if the cache already held
    // more than 121 entries when the test began.
    ASSERT_EQ(FontCacheCount(), 121u);
    EXPECT_FALSE(PadTestHost().LogHas("cache is full"));
    const FontPtr more = next();
    // The 122nd entry triggers the note. The entry after it must still be added and get a working
    // atlas, so the limit is a notice and not a bound.
    EXPECT_TRUE(PadTestHost().LogHas("cache is full"));
    const FontPtr past = next();
    EXPECT_EQ(FontCacheCount(), 123u);
    ASSERT_NE(PadFont(past)->Renderer(), nullptr);
    EXPECT_TRUE(PadFont(past)->Renderer()->HasAtlas());
}

// ---------------------------------------------------------------------------------------------
// Init's failure paths
// ---------------------------------------------------------------------------------------------

struct GdiRecord {
    // The first surface Init draws on, with a reference of the test's own, so that its last
    // release can be observed after the renderer is gone.
    IDXGISurface1* surface = nullptr;  // held by the test while Init runs
    // DCs handed out and not yet returned; it has to be back at zero after Init.
    int dcs = 0;
    bool failSelect = false;
    bool failMetrics = false;
};
// The recording functions below have no parameter for test state, so they share this global. The
// test sets it anew before each case.
GdiRecord gRecord;

// Takes the reference on the first call only. The DC is counted only when GetDC succeeds, so a
// failure cannot upset the balance.
HRESULT RecordGetDC(IDXGISurface1* s, HDC* dc)
{
    if (!gRecord.surface) {
        gRecord.surface = s;
        s->AddRef();
    }
    const HRESULT hr = s->GetDC(FALSE, dc);
    if (SUCCEEDED(hr)) ++gRecord.dcs;
    return hr;
}
HRESULT RecordReleaseDC(IDXGISurface1* s)
{
    --gRecord.dcs;
    // A null rectangle marks the whole surface as changed.
    return s->ReleaseDC(nullptr);
}
// Null is what SelectObject itself returns on failure. The real call is skipped, so the font is
// never selected into the DC and can still be deleted.
HGDIOBJ RecordSelect(HDC dc, HGDIOBJ o) { return gRecord.failSelect ? nullptr : SelectObject(dc, o); }
BOOL RecordMetrics(HDC dc, TEXTMETRICA* tm) { return gRecord.failMetrics ? FALSE : GetTextMetricsA(dc, tm); }

// Makes Init fail at one chosen GDI step and checks that the DC, the font, the texture and the
// surface are all given up. The passing calls go through to GDI, so what is counted is real.
TEST_F(TextTest, InitFailuresGiveEverythingBack)
{
    const D3D11Text::GdiCalls recorded = {RecordGetDC, RecordReleaseDC, RecordSelect, RecordMetrics};
    const struct {
        bool select, metrics;
        const char* message;
    } cases[] = {{true, false, "D3D11Text::Init() - SelectObject() failed."},
                 {false, true, "D3D11Text::Init() - GetTextMetrics() failed."}};
    for (const auto& c : cases) {
        TestPadHost& host = PadTestHost();
        host.ResetRecords();
        // The previous case released its surface at its end, so overwriting the pointer loses no
        // reference.
        gRecord = GdiRecord{};
        gRecord.failSelect = c.select;
        gRecord.failMetrics = c.metrics;
        // Init takes over the font, even when it fails, so each case makes a new one and the test
        // does not delete it.
        HFONT font = CreateFontA(12, 0, 0, 0, 400, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
        ASSERT_NE(font, nullptr);
        {
            // The inner block destroys the renderer before the checks that follow; otherwise its
            // references could still be counted in the surface's final release.
            D3D11Text text(&host);
            EXPECT_FALSE(text.Init(font, 255, recorded));
            EXPECT_FALSE(text.HasAtlas());
            // Printing without an atlas has to be harmless: it advances by zero, here even with a
            // null last argument.
            EXPECT_EQ(text.Print({1, 0, 0, 1}, 0, 0, "x", 1, D3DXMATRIX::Identity(), nullptr), 0.0f);
        }
        EXPECT_TRUE(host.LogHas(c.message)) << c.message;
        EXPECT_EQ(gRecord.dcs, 0) << "the DC went back";
        // GetObjectType returns 0 for a handle that is no longer a GDI object.
        EXPECT_EQ(GetObjectType(font), 0u) << "the font was deleted";
        ASSERT_NE(gRecord.surface, nullptr);
        // Release returns the references that remain; 0 means that the test held the last one.
        EXPECT_EQ(gRecord.surface->Release(), 0u) << "texture and surface were released";
    }
    TestPadHost& host = PadTestHost();
    D3D11Text none(&host);
    EXPECT_FALSE(none.Init(nullptr, 255));
    EXPECT_TRUE(host.LogHas("D3D11Text::Init() NULL hFont"));
}

// A font that fits no atlas height still gets a renderer, only one without an atlas. Printing with
// it reports success and leaves the picture empty, so callers need no special case.
TEST_F(TextTest, FontTooTallForTheAtlasDrawsNothing)
{
    const FontPtr huge = Font(200, true, "Arial");
    D3D11Text* text = PadFont(huge)->Renderer();
    ASSERT_NE(text, nullptr);
    EXPECT_FALSE(text->HasAtlas());
    const Picture p = DrawWithD3D11Pad([&](vdx::Sketchpad& pad) {
        pad.SelectFont(huge.get());
        EXPECT_TRUE(pad.PrintText(0, 0, "W", 1));
    });
    EXPECT_EQ(p.DrawnCount(), 0);
}

}  // namespace
