// DrawingTools.h: the sketchpad fonts, pens and brushes that the host makes through the client.
// Each carries both forms: what D3D11Pad draws with (float colours, a glyph renderer) and the
// GDI object that GDIPad selects. Fonts share their glyph renderers (and, unrotated, their GDI
// fonts) through the process-wide font cache.
//
// Host thread only; the cache is not locked.
#pragma once

#include "sdk/DrawAPI.h"
#include "sketchpad/FontRules.h"
#include "sketchpad/PadColour.h"

#include <windows.h>

#include <memory>
#include <string>

class D3D11Text;
class Services;

class D3D11PadFont : public vdx::Font {
public:
    // Face mapping, cache look-up, GDI font and glyph renderer as the font cache rules say.
    // Without a device (host none or no device yet) the font has only its GDI form.
    D3D11PadFont(Services* host, int height, bool proportional, const char* face, int style,
                 int orientation);
    // A font outside the cache with a glyph renderer of its own, freed with the font: for the
    // client's own short-lived text, whose atlas must not stay on the device for the cache's
    // life. Unrotated; GDI-only without a device.
    struct OwnRenderer {};
    D3D11PadFont(Services* host, int height, bool proportional, const char* face, int style,
                 OwnRenderer);
    ~D3D11PadFont() override;

    D3D11Text* Renderer() const { return renderer; }  // none when the atlas could not be made
    HFONT GdiFont() const { return gdiFont; }
    float Rotation() const { return rotation; }
    const std::string& Face() const { return face; }

private:
    D3D11Text* renderer = nullptr;  // owned by the font cache, or by ownRenderer
    std::unique_ptr<D3D11Text> ownRenderer;
    HFONT gdiFont = nullptr;
    bool ownsHandle = false;        // rotated fonts (and fonts made without a cache) delete theirs
    float rotation = 0;             // degrees
    std::string face;
};

class D3D11PadPen : public vdx::Pen {
public:
    D3D11PadPen(int style, int width, uint32_t colour);
    ~D3D11PadPen() override;

    PenKind Kind() const { return kind; }
    bool Visible() const { return kind != PenKind::Invisible; }
    bool Dotted() const { return kind == PenKind::Dotted; }
    int Width() const { return width; }
    const PadColour& Colour() const { return colour; }
    HPEN GdiPen() const { return gdiPen; }

private:
    PenKind kind;
    int width;
    PadColour colour;
    HPEN gdiPen = nullptr;
};

class D3D11PadBrush : public vdx::Brush {
public:
    explicit D3D11PadBrush(uint32_t colour);
    ~D3D11PadBrush() override;

    const PadColour& Colour() const { return colour; }
    HBRUSH GdiBrush() const { return gdiBrush; }

private:
    PadColour colour;
    HBRUSH gdiBrush = nullptr;
};

// --- what the client's tool callbacks forward to ----------------------------------------------
vdx::Font* MakeFont(Services* host, int height, bool proportional, const char* face, int style,
                    int orientation);
// An unrotated font with its own glyph renderer (see D3D11PadFont::OwnRenderer); none when it
// cannot be allocated. Dropped with DropFont like any other.
vdx::Font* MakeUncachedFont(Services* host, int height, bool proportional, const char* face,
                            int style);
void DropFont(vdx::Font* font);
vdx::Pen* MakePen(int style, int width, uint32_t colour);
void DropPen(vdx::Pen* pen);
vdx::Brush* MakeBrush(uint32_t colour);
void DropBrush(vdx::Brush* brush);

// --- the font cache ---------------------------------------------------------------------------
size_t FontCacheCount();
// Deletes every cached renderer and GDI font (module shutdown, after the last font is dropped).
void ReleaseFontCache();
