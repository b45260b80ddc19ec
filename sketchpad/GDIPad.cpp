// GDIPad.cpp: the sketchpad operations as GDI calls.
#include "sketchpad/GDIPad.h"

#include "sketchpad/DrawingTools.h"

#include <cstring>
#include <new>
#include <vector>

namespace {

// GDI takes points as POINT, which has the host's layout (two 32-bit ints).
static_assert(sizeof(POINT) == sizeof(vdx::IVECTOR2));

// Reinterprets the caller's array in place without copying, so the points must stay valid for the
// whole GDI call.
const POINT* AsPoints(const vdx::IVECTOR2* points) { return reinterpret_cast<const POINT*>(points); }

// GDI refuses lists with a negative count only after reading them; refuse them first.
bool CountsValid(const int* counts, int n)
{
    if (!counts || n <= 0) return false;
    for (int i = 0; i < n; ++i) {
        if (counts[i] < 0) return false;
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------------------------

GDIPad::GDIPad(SURFHANDLE s, HDC dc) : vdx::Sketchpad(s)
{
    gdiContext = dc;
    // Without a device context there is no state to set up; the destructor and the tool selections
    // test for this case too.
    if (!dc) return;
    SetViewportOrgEx(dc, 0, 0, nullptr);
    SetTextAlign(dc, TA_LEFT);
    SetBkMode(dc, TRANSPARENT);
    // With the null brush and null pen in place, shapes leave no fill and no outline until a tool
    // is selected.
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    SelectObject(dc, GetStockObject(NULL_PEN));
}

GDIPad::~GDIPad()
{
    if (!gdiContext) return;
    // The client's tools must leave the DC here, because GDI objects should not be deleted while
    // they are selected into one. firstFont is set only while the DC's own font is replaced.
    if (firstFont) SelectObject(gdiContext, firstFont);
    if (pen) SelectObject(gdiContext, GetStockObject(NULL_PEN));
    if (brush) SelectObject(gdiContext, GetStockObject(NULL_BRUSH));
}

// ---------------------------------------------------------------------------------------------
// Tools and text state
// ---------------------------------------------------------------------------------------------

vdx::Font* GDIPad::SelectFont(vdx::Font* f) const
{
    vdx::Font* previous = font;
    // The cast gives null for a null font and for one of another class. The latter leaves the DC's
    // font alone but is still remembered as the current font.
    const auto* padFont = dynamic_cast<D3D11PadFont*>(f);
    if (padFont && padFont->GdiFont() && gdiContext) {
        const HGDIOBJ replaced = SelectObject(gdiContext, padFont->GdiFont());
        // Only the first selection saves the DC's font. Selecting A, then B, then null saves it at
        // A, leaves it untouched at B and restores it at null; clearing firstFont there lets the
        // next selection save again.
        if (!font && !firstFont) firstFont = replaced;
    } else if (!f && firstFont && gdiContext) {
        SelectObject(gdiContext, firstFont);
        firstFont = nullptr;
    }
    font = f;
    return previous;
}

vdx::Pen* GDIPad::SelectPen(vdx::Pen* p) const
{
    vdx::Pen* previous = pen;
    const auto* padPen = dynamic_cast<D3D11PadPen*>(p);
    if (gdiContext) {
        // A null pen, a pen of another class or one without a GDI object all select the stock null
        // pen. The replaced object is not kept, since the destructor returns to the stock pen and
        // not to an earlier one.
        SelectObject(gdiContext, padPen && padPen->GdiPen() ? static_cast<HGDIOBJ>(padPen->GdiPen())
                                                            : GetStockObject(NULL_PEN));
    }
    pen = p;
    return previous;
}

vdx::Brush* GDIPad::SelectBrush(vdx::Brush* b) const
{
    vdx::Brush* previous = brush;
    const auto* padBrush = dynamic_cast<D3D11PadBrush*>(b);
    if (gdiContext) {
        SelectObject(gdiContext, padBrush && padBrush->GdiBrush()
                                     ? static_cast<HGDIOBJ>(padBrush->GdiBrush())
                                     : GetStockObject(NULL_BRUSH));
    }
    brush = b;
    return previous;
}

void GDIPad::SetTextAlignment(TAlign_horizontal h, TAlign_vertical v)
{
    // Horizontal and vertical flags occupy separate bits, so they can be joined with OR: RIGHT
    // with BASELINE is 2 | 24 = 26. Unrecognised values fall back to left and top.
    UINT align = h == CENTER ? TA_CENTER : h == RIGHT ? TA_RIGHT : TA_LEFT;
    align |= v == BASELINE ? TA_BASELINE : v == BOTTOM ? TA_BOTTOM : TA_TOP;
    SetTextAlign(gdiContext, align);
}

uint32_t GDIPad::SetTextColour(uint32_t colour) { return SetTextColor(gdiContext, colour); }

uint32_t GDIPad::SetBackgroundColour(uint32_t colour) { return SetBkColor(gdiContext, colour); }

void GDIPad::SetBackgroundMode(BkgMode mode)
{
    // The two known modes are translated to GDI's constants; any other value reaches GDI as the
    // number it is.
    const int gdiMode = mode == BK_TRANSPARENT ? TRANSPARENT : mode == BK_OPAQUE ? OPAQUE
                                                                                 : static_cast<int>(mode);
    SetBkMode(gdiContext, gdiMode);
}

// ---------------------------------------------------------------------------------------------
// Text
// ---------------------------------------------------------------------------------------------

uint32_t GDIPad::GetCharacterSize()
{
    TEXTMETRICA tm = {};
    if (!GetTextMetricsA(gdiContext, &tm)) return 0;
    // Packs the average width into the high word and the height without internal leading into the
    // low word. Width 7, height 16 and leading 3 give (7 << 16) | 13. The mask keeps the low part
    // from spilling into the width.
    return (static_cast<uint32_t>(tm.tmAveCharWidth) << 16) |
           (static_cast<uint32_t>(tm.tmHeight - tm.tmInternalLeading) & 0xFFFFu);
}

uint32_t GDIPad::GetTextWidth(const char* text, int length)
{
    if (!text) return 0;
    // A length of 0 means up to the terminating zero, which GDI itself would take as no
    // characters.
    if (length == 0) length = static_cast<int>(std::strlen(text));
    // Other lengths go to GDI as they are; when it refuses them the width is 0.
    SIZE size = {};
    if (!GetTextExtentPoint32A(gdiContext, text, length, &size)) return 0;
    return static_cast<uint32_t>(size.cx);
}

// Replaces the earlier origin instead of adding to it. After an origin of (100, 50), drawing at
// (10, 10) lands on (110, 60).
void GDIPad::SetDrawingOrigin(int x, int y) { SetViewportOrgEx(gdiContext, x, y, nullptr); }

bool GDIPad::PrintText(int x, int y, const char* text, int length)
{
    if (!text) return false;
    // The length goes to GDI unchanged, so 0 draws no characters here, unlike in GetTextWidth. The
    // alignment set earlier decides which point of the text lies at (x, y).
    return TextOutA(gdiContext, x, y, text, length) != FALSE;
}

bool GDIPad::TextBox(int x0, int y0, int x1, int y1, const char* text, int length)
{
    if (!text) return false;
    RECT box = {x0, y0, x1, y1};
    // DT_NOPREFIX prints '&' literally instead of underlining the next character, and DT_WORDBREAK
    // wraps lines at the box's width. DrawTextA returns the text's height, so 0 means failure.
    return DrawTextA(gdiContext, text, length, &box, DT_NOPREFIX | DT_WORDBREAK) != 0;
}

// ---------------------------------------------------------------------------------------------
// Pixels, lines and shapes
// ---------------------------------------------------------------------------------------------

void GDIPad::DrawPixel(int x, int y, uint32_t colour) { SetPixel(gdiContext, x, y, colour); }

// Sets the DC's current position, from which DrawLineTo starts.
void GDIPad::MoveCursor(int x, int y) { MoveToEx(gdiContext, x, y, nullptr); }

// GDI leaves out the end pixel itself but moves the current position there, so chained calls join
// up.
void GDIPad::DrawLineTo(int x, int y) { LineTo(gdiContext, x, y); }

// Also moves the current position, so a following DrawLineTo continues from (x1, y1).
void GDIPad::DrawLine(int x0, int y0, int x1, int y1)
{
    MoveToEx(gdiContext, x0, y0, nullptr);
    LineTo(gdiContext, x1, y1);
}

void GDIPad::DrawRectangle(int left, int top, int right, int bottom)
{
    // The right and bottom edges are exclusive: left 0 and right 10 reach no further than column
    // 9.
    Rectangle(gdiContext, left, top, right, bottom);
}

void GDIPad::DrawEllipse(int left, int top, int right, int bottom)
{
    Ellipse(gdiContext, left, top, right, bottom);
}

void GDIPad::DrawPolygon(const vdx::IVECTOR2* points, int count)
{
    if (!points || count <= 0) return;
    // GDI closes the figure from last point to first and fills it with the current brush;
    // DrawPolyline does neither.
    Polygon(gdiContext, AsPoints(points), count);
}

void GDIPad::DrawPolyline(const vdx::IVECTOR2* points, int count)
{
    if (!points || count <= 0) return;
    Polyline(gdiContext, AsPoints(points), count);
}

void GDIPad::PolyPolygon(const vdx::IVECTOR2* points, const int* counts, int polygons)
{
    // The points of all polygons lie one after another, so counts of 3 and 4 read 7 points; the
    // caller must supply that many.
    if (!points || !CountsValid(counts, polygons)) return;
    ::PolyPolygon(gdiContext, AsPoints(points), counts, polygons);
}

void GDIPad::PolyPolyline(const vdx::IVECTOR2* points, const int* counts, int lines)
{
    if (!points || !CountsValid(counts, lines)) return;
    try {
        // GDI wants DWORD counts here, hence the copy. Negative counts had to be refused before
        // it, since -1 would turn into 4294967295.
        const std::vector<DWORD> dwordCounts(counts, counts + lines);
        ::PolyPolyline(gdiContext, AsPoints(points), dwordCounts.data(), static_cast<DWORD>(lines));
    } catch (const std::bad_alloc&) {
        // The host calls this directly: nothing is thrown back to it.
    }
}
