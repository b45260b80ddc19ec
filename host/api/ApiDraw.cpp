// ApiDraw.cpp: the drawing-tool bases, the base Sketchpad (whose TextBox, PolyPolygon and
// PolyPolyline are built from a derived pad's primitives) and the tool creators, which go
// through the registered graphics client.
#include "host/session/HostRuntime.h"
#include "sdk/VandrelAPI.h"

#include <cstring>
#include <string>
#include <vector>

using host::Runtime;

namespace vdx {

// ---------------------------------------------------------------------------------------------
// Drawing tools
// ---------------------------------------------------------------------------------------------

DrawingTool::DrawingTool() = default;
DrawingTool::~DrawingTool() = default;

Font::Font(int, bool, const char*, FontStyle, int) {}
Font::~Font() = default;
HFONT Font::GetGDIFont() const { return nullptr; }

Pen::Pen(int, int, uint32_t) {}
Pen::~Pen() = default;

Brush::Brush(uint32_t) {}
Brush::~Brush() = default;

// ---------------------------------------------------------------------------------------------
// Sketchpad: the base draws nothing itself
// ---------------------------------------------------------------------------------------------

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
void Sketchpad::DrawPixel(int, int, uint32_t) {}
void Sketchpad::MoveCursor(int, int) {}
void Sketchpad::DrawLineTo(int, int) {}
void Sketchpad::DrawLine(int, int, int, int) {}
void Sketchpad::DrawRectangle(int, int, int, int) {}
void Sketchpad::DrawEllipse(int, int, int, int) {}
void Sketchpad::DrawPolygon(const IVECTOR2*, int) {}
void Sketchpad::DrawPolyline(const IVECTOR2*, int) {}
HDC Sketchpad::GetGdiContext() { return gdiContext; }

// Word-wrapped text: lines break at blanks (or inside a word longer than the box) and at line
// breaks, each printed with PrintText one character height below the last. Text that does not
// fit below y1 is not printed; the answer is false then, or when a PrintText failed.
bool Sketchpad::TextBox(int x0, int y0, int x1, int y1, const char* text, int length)
{
    if (!text || length <= 0) return true;
    // The text ends at its length or at a NUL, whichever comes first.
    std::string all(text, strnlen(text, static_cast<size_t>(length)));
    length = static_cast<int>(all.size());
    int lineHeight = static_cast<int>(GetCharacterSize() & 0xFFFF);
    int width = x1 - x0;
    if (lineHeight <= 0 || width <= 0) return PrintText(x0, y0, all.c_str(), length);

    auto fits = [&](const std::string& s) {
        return static_cast<int>(GetTextWidth(s.c_str(), static_cast<int>(s.size()))) <= width;
    };
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos <= all.size()) {
        size_t end = all.find('\n', pos);
        std::string paragraph =
            all.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        std::string line;
        size_t i = 0;
        while (i < paragraph.size()) {
            size_t next = paragraph.find(' ', i);
            std::string word =
                paragraph.substr(i, next == std::string::npos ? std::string::npos : next - i);
            i = next == std::string::npos ? paragraph.size() : next + 1;
            std::string candidate = line.empty() ? word : line + " " + word;
            if (fits(candidate)) {
                line = candidate;
                continue;
            }
            if (!line.empty()) lines.push_back(line);
            line.clear();
            // A word wider than the box is cut where it stops fitting.
            while (!word.empty() && !fits(word)) {
                size_t cut = word.size() > 1 ? word.size() - 1 : 1;
                while (cut > 1 && !fits(word.substr(0, cut))) --cut;
                lines.push_back(word.substr(0, cut));
                word.erase(0, cut);
            }
            line = word;
        }
        lines.push_back(line);
        if (end == std::string::npos) break;
        pos = end + 1;
    }
    bool allPrinted = true;
    int y = y0;
    for (const std::string& line : lines) {
        if (y + lineHeight > y1) return false;
        if (!line.empty() && !PrintText(x0, y, line.c_str(), static_cast<int>(line.size()))) {
            allPrinted = false;
        }
        y += lineHeight;
    }
    return allPrinted;
}

// Polygons one after the other; a count below 1 ends the list (the rest cannot be located).
void Sketchpad::PolyPolygon(const IVECTOR2* points, const int* counts, int polygons)
{
    if (!points || !counts) return;
    const IVECTOR2* p = points;
    for (int i = 0; i < polygons; ++i) {
        if (counts[i] < 1) return;
        DrawPolygon(p, counts[i]);
        p += counts[i];
    }
}

void Sketchpad::PolyPolyline(const IVECTOR2* points, const int* counts, int lines)
{
    if (!points || !counts) return;
    const IVECTOR2* p = points;
    for (int i = 0; i < lines; ++i) {
        if (counts[i] < 1) return;
        DrawPolyline(p, counts[i]);
        p += counts[i];
    }
}

}  // namespace vdx

// ---------------------------------------------------------------------------------------------
// Creators: the registered client makes the tools its pads can use
// ---------------------------------------------------------------------------------------------

vdx::Font* vdxCreateFont(int height, bool proportional, const char* face, vdx::FontStyle style,
                         int orientation)
{
    vdx::GraphicsClient* c = Runtime().client;
    return c ? c->MakeFont(height, proportional, face ? face : "", style, orientation) : nullptr;
}

bool vdxReleaseFont(vdx::Font* font)
{
    vdx::GraphicsClient* c = Runtime().client;
    if (!c || !font) return false;
    c->DropFont(font);
    return true;
}

vdx::Pen* vdxCreatePen(int style, int width, uint32_t colour)
{
    vdx::GraphicsClient* c = Runtime().client;
    return c ? c->MakePen(style, width, colour) : nullptr;
}

bool vdxReleasePen(vdx::Pen* pen)
{
    vdx::GraphicsClient* c = Runtime().client;
    if (!c || !pen) return false;
    c->DropPen(pen);
    return true;
}

vdx::Brush* vdxCreateBrush(uint32_t colour)
{
    vdx::GraphicsClient* c = Runtime().client;
    return c ? c->MakeBrush(colour) : nullptr;
}

bool vdxReleaseBrush(vdx::Brush* brush)
{
    vdx::GraphicsClient* c = Runtime().client;
    if (!c || !brush) return false;
    c->DropBrush(brush);
    return true;
}
