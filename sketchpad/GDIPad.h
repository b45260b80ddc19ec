// GDIPad.h: the sketchpad drawn with GDI on a surface's device context (or the 2D layer's),
// which the sketchpad factory obtained with AcquireDC and gives back with ReleaseSurfaceDC.
// Colours go to GDI unchanged; the drawing tools are the D3D11PadFont, D3D11PadPen and
// D3D11PadBrush of the client, whose GDI objects it selects.
//
// Host thread only.
#pragma once

#include "sdk/DrawAPI.h"

#include <windows.h>

class GDIPad : public vdx::Sketchpad {
public:
    // Origin (0, 0), left-aligned transparent text, the stock null brush and null pen.
    GDIPad(SURFHANDLE surface, HDC dc);
    // Reselects the DC's first font and the null pen and brush where they were replaced.
    ~GDIPad() override;

    // --- vdx::Sketchpad, in slot order ------------------------------------------------------
    vdx::Font* SelectFont(vdx::Font* font) const override;
    vdx::Pen* SelectPen(vdx::Pen* pen) const override;
    vdx::Brush* SelectBrush(vdx::Brush* brush) const override;
    void SetTextAlignment(TAlign_horizontal h = LEFT, TAlign_vertical v = TOP) override;
    uint32_t SetTextColour(uint32_t colour) override;
    uint32_t SetBackgroundColour(uint32_t colour) override;
    void SetBackgroundMode(BkgMode mode) override;
    uint32_t GetCharacterSize() override;
    uint32_t GetTextWidth(const char* text, int length = 0) override;
    void SetDrawingOrigin(int x, int y) override;
    bool PrintText(int x, int y, const char* text, int length) override;
    bool TextBox(int x0, int y0, int x1, int y1, const char* text, int length) override;
    void DrawPixel(int x, int y, uint32_t colour) override;
    void MoveCursor(int x, int y) override;
    void DrawLineTo(int x, int y) override;
    void DrawLine(int x0, int y0, int x1, int y1) override;
    void DrawRectangle(int left, int top, int right, int bottom) override;
    void DrawEllipse(int left, int top, int right, int bottom) override;
    void DrawPolygon(const vdx::IVECTOR2* points, int count) override;
    void DrawPolyline(const vdx::IVECTOR2* points, int count) override;
    void PolyPolygon(const vdx::IVECTOR2* points, const int* counts, int polygons) override;
    void PolyPolyline(const vdx::IVECTOR2* points, const int* counts, int lines) override;
    HDC GetGdiContext() override { return gdiContext; }

private:
    mutable HGDIOBJ firstFont = nullptr;  // the DC's own font, saved at the first selection
    mutable vdx::Font* font = nullptr;
    mutable vdx::Pen* pen = nullptr;
    mutable vdx::Brush* brush = nullptr;
};
