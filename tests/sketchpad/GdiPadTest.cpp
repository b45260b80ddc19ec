// The GDI sketchpad on a canvas's device context: what GDI refuses, the origin and the
// current position, the DC's own font and stock objects, text boxes and polygon lists.
#include "PadCompare.h"

#include "sketchpad/DrawingTools.h"
#include "sketchpad/GDIPad.h"

#include <cstring>
#include <memory>

namespace {

// Runs GDIPad on a real device context taken from a canvas's texture and checks it against GDI's
// own answers or the pixels left behind. GdiCanvas clears the texture and takes the DC; the test
// then draws through a pad that lives in an inner block. The block must end before the tools are
// dropped and before Read, which gives the DC back and only then copies the pixels.
constexpr uint32_t kRed = 0x0000FFu;
// The same red as Read returns it: the pads take red in the lowest byte, the pixels hold it in
// bits 16 to 23.
constexpr uint32_t kRedRgb = 0xFF0000u;

// A canvas with its DC out for one test.
class GdiCanvas {
public:
    GdiCanvas()
    {
        TestPadHost& host = PadTestHost();
        EXPECT_HRESULT_SUCCEEDED(corvane::test::MakeCanvas(host.device.Get(), 64, 48, true, canvas));
        host.Clear(canvas, 0xFF000000u);
        // GDI is about to draw into this texture, so it must not stay bound as the device's render
        // target.
        ID3D11RenderTargetView* none = nullptr;
        host.context->OMSetRenderTargets(1, &none, nullptr);
        // FALSE keeps the contents: the black from Clear has to survive, because every pixel that
        // is not black counts as drawn.
        EXPECT_HRESULT_SUCCEEDED(canvas.gdi->GetDC(FALSE, &dc));
    }
    ~GdiCanvas() { GiveBack(); }
    // Clearing dc makes a second call do nothing, which happens whenever Read has run before the
    // destructor.
    void GiveBack()
    {
        if (dc) canvas.gdi->ReleaseDC(nullptr);
        dc = nullptr;
    }
    // Ends the drawing: dc is null afterwards, so a pad on it must be gone by now.
    Picture Read()
    {
        GiveBack();
        Picture p;
        p.width = canvas.width;
        p.height = canvas.height;
        p.pixels = PadTestHost().Read(canvas);
        return p;
    }

    Canvas canvas;
    HDC dc = nullptr;
};

TEST(GDIPad, RefusedMeasurementsGiveZero)
{
    GdiCanvas c;
    vdx::Font* font = MakeFont(&PadTestHost(), 16, true, "Arial", 0, 0);
    {
        GDIPad pad(nullptr, c.dc);
        pad.SelectFont(font);
        SIZE whole = {};
        // Measured by GDI itself with the pad's font still selected in the DC, so both widths come
        // from the same font.
        ASSERT_TRUE(GetTextExtentPoint32A(c.dc, "Width", 5, &whole));
        EXPECT_EQ(pad.GetTextWidth("Width", 0), uint32_t(whole.cx));  // 0: the whole string
        EXPECT_EQ(pad.GetTextWidth("Width", 5), uint32_t(whole.cx));
        EXPECT_EQ(pad.GetTextWidth("Width", -1), 0u);  // GDI refuses -1
        EXPECT_EQ(pad.GetTextWidth(nullptr, 3), 0u);
        TEXTMETRICA tm = {};
        ASSERT_TRUE(GetTextMetricsA(c.dc, &tm));
        // Two values in one number: the average width in the high word, the height without
        // internal leading in the low word. A width of 7 and a height of 13 give 0x0007000D.
        EXPECT_EQ(pad.GetCharacterSize(),
                  (uint32_t(tm.tmAveCharWidth) << 16) | uint32_t(tm.tmHeight - tm.tmInternalLeading));
        pad.SelectFont(nullptr);
    }
    DropFont(font);
    // Without a DC the measurements fail, and the pad must report 0 rather than values left unset.
    GDIPad broken(nullptr, nullptr);
    EXPECT_EQ(broken.GetCharacterSize(), 0u);
    EXPECT_EQ(broken.GetTextWidth("x", 1), 0u);
}

TEST(GDIPad, OriginMovesPixelsAndTheCursorMovesWithoutAPen)
{
    GdiCanvas c;
    vdx::Pen* pen = MakePen(1, 1, kRed);
    {
        GDIPad pad(nullptr, c.dc);
        pad.DrawRectangle(2, 2, 20, 20);  // no pen and no brush yet: nothing
        pad.SetDrawingOrigin(5, 5);
        pad.DrawPixel(2, 2, kRed);        // lands at (7, 7)
        pad.SetDrawingOrigin(0, 0);
        pad.MoveCursor(30, 2);
        pad.DrawLineTo(50, 2);            // the null pen draws nothing but moves on
        pad.SelectPen(pen);
        pad.DrawLineTo(50, 12);           // from (50, 2) down
        pad.SelectPen(nullptr);
    }
    DropPen(pen);
    const Picture p = c.Read();
    EXPECT_EQ(p.At(7, 7) & 0xFFFFFFu, kRedRgb);
    EXPECT_FALSE(p.Drawn(2, 2));
    int x0, y0, x1, y1;
    ASSERT_TRUE(p.Bounds(x0, y0, x1, y1));
    // One pixel from DrawPixel and ten from the line: GDI leaves out a line's end point, so (50,
    // 2) to (50, 12) covers rows 2 to 11.
    EXPECT_EQ(p.DrawnCount(), 1 + 10) << p.Art();
    for (int y = 2; y < 12; ++y) EXPECT_TRUE(p.Drawn(50, y)) << y;
}

TEST(GDIPad, TheDcsOwnObjectsComeBack)
{
    GdiCanvas c;
    // Kept for comparison: selecting null and closing the pad must both bring this very object
    // back.
    const HGDIOBJ ownFont = GetCurrentObject(c.dc, OBJ_FONT);
    vdx::Font* font = MakeFont(&PadTestHost(), 12, false, "fixed", 0, 0);
    vdx::Pen* pen = MakePen(1, 1, kRed);
    vdx::Brush* brush = MakeBrush(kRed);
    const HGDIOBJ padFont = static_cast<D3D11PadFont*>(font)->GdiFont();
    {
        GDIPad pad(nullptr, c.dc);
        EXPECT_EQ(GetCurrentObject(c.dc, OBJ_PEN), GetStockObject(NULL_PEN));
        EXPECT_EQ(GetCurrentObject(c.dc, OBJ_BRUSH), GetStockObject(NULL_BRUSH));
        // SelectFont returns the tool selected before, and null stands for the DC's own font.
        EXPECT_EQ(pad.SelectFont(font), nullptr);
        EXPECT_EQ(GetCurrentObject(c.dc, OBJ_FONT), padFont);
        EXPECT_EQ(pad.SelectFont(nullptr), font);
        EXPECT_EQ(GetCurrentObject(c.dc, OBJ_FONT), ownFont);
        pad.SelectFont(font);
        pad.SelectPen(pen);
        pad.SelectBrush(brush);
        EXPECT_EQ(GetCurrentObject(c.dc, OBJ_PEN), static_cast<D3D11PadPen*>(pen)->GdiPen());
        EXPECT_EQ(pad.GetGdiContext(), c.dc);
    }
    // The pad closed with font, pen and brush still selected, so putting these objects back was
    // its destructor's work. The tools can be dropped only after that, since GDI objects must not
    // be deleted while a DC holds them.
    EXPECT_EQ(GetCurrentObject(c.dc, OBJ_FONT), ownFont);
    EXPECT_EQ(GetCurrentObject(c.dc, OBJ_PEN), GetStockObject(NULL_PEN));
    EXPECT_EQ(GetCurrentObject(c.dc, OBJ_BRUSH), GetStockObject(NULL_BRUSH));
    DropFont(font);
    DropPen(pen);
    DropBrush(brush);
}

TEST(GDIPad, TextBoxesAndPolygonLists)
{
    GdiCanvas c;
    vdx::Pen* pen = MakePen(1, 1, kRed);
    {
        GDIPad pad(nullptr, c.dc);
        pad.SetTextColour(kRed);
        const char* text = "two words";
        EXPECT_TRUE(pad.TextBox(2, 2, 30, 40, text, static_cast<int>(std::strlen(text))));
        pad.SelectPen(pen);
        const vdx::IVECTOR2 points[] = {{40, 2}, {60, 2}, {50, 12}, {40, 20}, {60, 20}, {60, 40}, {40, 40}};
        // The polygons share one array: the first takes points 0 to 2, the second points 3 to 6.
        const int counts[] = {3, 4};
        pad.PolyPolygon(points, counts, 2);
        const int refused[] = {3, -4};
        pad.PolyPolygon(points, refused, 2);   // a negative count: nothing, and no read past
        pad.PolyPolyline(points, refused, 2);
        pad.SelectPen(nullptr);
    }
    DropPen(pen);
    const Picture p = c.Read();
    int text = 0;
    for (int y = 0; y < 48; ++y) {
        // Stops at the box's right edge, 32; the polygons begin at x = 40, so only text is counted
        // here.
        for (int x = 0; x < 32; ++x) text += p.Drawn(x, y);
    }
    EXPECT_GT(text, 20) << "the box's text" << p.Art();
    EXPECT_TRUE(p.Drawn(50, 2)) << "first polygon";
    EXPECT_TRUE(p.Drawn(50, 40) || p.Drawn(50, 39)) << "second polygon";
}

}  // namespace
