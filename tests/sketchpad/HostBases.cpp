// The host's drawing-tool and sketchpad bases, as the test binary's own: the pads and tools
// under test derive from them, and in the client they come from Vandrel.exe. These do what
// the host's do where the pads rely on it (the surface handle, the DC member) and nothing
// else: the host's text boxes and polygon lists are the host's to test.
#include "sdk/DrawAPI.h"

namespace vdx {

DrawingTool::DrawingTool() = default;
DrawingTool::~DrawingTool() = default;

Font::Font(int, bool, const char*, FontStyle, int) {}
Font::~Font() = default;
HFONT Font::GetGDIFont() const { return nullptr; }

Pen::Pen(int, int, uint32_t) {}
Pen::~Pen() = default;

Brush::Brush(uint32_t) {}
Brush::~Brush() = default;

Sketchpad::Sketchpad(SURFHANDLE s) : surface(s) {}
Sketchpad::~Sketchpad() = default;

Font* Sketchpad::SelectFont(Font*) const { return nullptr; }
Pen* Sketchpad::SelectPen(Pen*) const { return nullptr; }
Brush* Sketchpad::SelectBrush(Brush*) const { return nullptr; }
void Sketchpad::SetTextAlignment(TAlign_horizontal, TAlign_vertical) {}
uint32_t Sketchpad::SetTextColour(uint32_t) { return 0; }
uint32_t Sketchpad::SetBackgroundColour(uint32_t) { return 0; }
void Sketchpad::SetBackgroundMode(BkgMode) {}
uint32_t Sketchpad::GetCharacterSize() { return 0; }
uint32_t Sketchpad::GetTextWidth(const char*, int) { return 0; }
void Sketchpad::SetDrawingOrigin(int, int) {}
bool Sketchpad::PrintText(int, int, const char*, int) { return false; }
bool Sketchpad::TextBox(int, int, int, int, const char*, int) { return false; }
void Sketchpad::DrawPixel(int, int, uint32_t) {}
void Sketchpad::MoveCursor(int, int) {}
void Sketchpad::DrawLineTo(int, int) {}
void Sketchpad::DrawLine(int, int, int, int) {}
void Sketchpad::DrawRectangle(int, int, int, int) {}
void Sketchpad::DrawEllipse(int, int, int, int) {}
void Sketchpad::DrawPolygon(const IVECTOR2*, int) {}
void Sketchpad::DrawPolyline(const IVECTOR2*, int) {}
void Sketchpad::PolyPolygon(const IVECTOR2*, const int*, int) {}
void Sketchpad::PolyPolyline(const IVECTOR2*, const int*, int) {}
HDC Sketchpad::GetGdiContext() { return gdiContext; }

}  // namespace vdx
