// DrawAPI.h: the host's 2D drawing interface. A graphics client derives its sketchpad and its
// drawing tools from these bases; the host creates tools through the registered client
// (vdxCreateFont, vdxCreatePen, vdxCreateBrush).
//
// Colours are 0xAABBGGRR with red in the low byte; an alpha byte of 0 means opaque.
#pragma once

#include "sdk/VandrelTypes.h"

namespace vdx {

enum FontStyle : int {
    FONT_NORMAL = 0,
    FONT_BOLD = 1,
    FONT_ITALIC = 2,
    FONT_UNDERLINE = 4,
};

// Pen styles: 0 invisible, 2 dotted, anything else solid.
enum PenStyle : int {
    PEN_INVISIBLE = 0,
    PEN_SOLID = 1,
    PEN_DOTTED = 2,
};

class VDXAPI DrawingTool {
public:
    DrawingTool();
    virtual ~DrawingTool();
};

class VDXAPI Font : public DrawingTool {
public:
    Font(int height, bool proportional, const char* face, FontStyle style = FONT_NORMAL,
         int orientation = 0);
    ~Font() override;
    // The host's answer is none; a client's font keeps its own GDI font.
    virtual HFONT GetGDIFont() const;
};

class VDXAPI Pen : public DrawingTool {
public:
    Pen(int style, int width, uint32_t colour);
    ~Pen() override;
};

class VDXAPI Brush : public DrawingTool {
public:
    explicit Brush(uint32_t colour);
    ~Brush() override;
};

// A drawing surface. The host's base does nothing on its own; TextBox, PolyPolygon and
// PolyPolyline are built from the primitives, so a derived pad gets them for free.
class VDXAPI Sketchpad {
public:
    enum TAlign_horizontal { LEFT = 0, CENTER = 1, RIGHT = 2 };
    enum TAlign_vertical { TOP = 0, BASELINE = 1, BOTTOM = 2 };
    enum BkgMode { BK_TRANSPARENT = 0, BK_OPAQUE = 1 };

    explicit Sketchpad(SURFHANDLE surface);
    virtual ~Sketchpad();

    virtual Font* SelectFont(Font* font) const;
    virtual Pen* SelectPen(Pen* pen) const;
    virtual Brush* SelectBrush(Brush* brush) const;
    virtual void SetTextAlignment(TAlign_horizontal tah = LEFT, TAlign_vertical tav = TOP);
    virtual uint32_t SetTextColour(uint32_t colour);
    virtual uint32_t SetBackgroundColour(uint32_t colour);
    virtual void SetBackgroundMode(BkgMode mode);
    // (average character width << 16) | (height - internal leading)
    virtual uint32_t GetCharacterSize();
    virtual uint32_t GetTextWidth(const char* text, int length = 0);
    virtual void SetDrawingOrigin(int x, int y);
    virtual bool PrintText(int x, int y, const char* text, int length);
    virtual bool TextBox(int x0, int y0, int x1, int y1, const char* text, int length);
    virtual void DrawPixel(int x, int y, uint32_t colour);
    virtual void MoveCursor(int x, int y);
    virtual void DrawLineTo(int x, int y);
    virtual void DrawLine(int x0, int y0, int x1, int y1);
    virtual void DrawRectangle(int left, int top, int right, int bottom);
    virtual void DrawEllipse(int left, int top, int right, int bottom);
    virtual void DrawPolygon(const IVECTOR2* points, int count);
    virtual void DrawPolyline(const IVECTOR2* points, int count);
    virtual void PolyPolygon(const IVECTOR2* points, const int* counts, int polygons);
    virtual void PolyPolyline(const IVECTOR2* points, const int* counts, int lines);
    virtual HDC GetGdiContext();

    SURFHANDLE GetSurface() const { return surface; }

protected:
    SURFHANDLE surface;
    HDC gdiContext = nullptr;  // a GDI-drawing pad keeps its device context here
};

}  // namespace vdx
