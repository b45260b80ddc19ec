// DrawingTools.cpp: fonts with the font cache, pens and brushes.
#include "sketchpad/DrawingTools.h"

#include "sketchpad/D3D11Text.h"
#include "client/Services.h"

#include <memory>
#include <new>
#include <vector>

namespace {

// ---------------------------------------------------------------------------------------------
// The font cache: keys, and per key the shared renderer and unrotated GDI font
// ---------------------------------------------------------------------------------------------

struct CachedFont {
    // Owned here, while fonts hold plain pointers to it. The pointer stays valid when the vector
    // grows, because only the unique_ptr moves.
    std::unique_ptr<D3D11Text> renderer;
    HFONT gdiFont = nullptr;  // none when a rotated font made the entry
};

struct FontCache {
    // The two lists run in parallel: the index Find returns for a key is used directly in entries.
    FontKeyList keys;
    std::vector<CachedFont> entries;
};

FontCache& Cache()
{
    static FontCache cache;
    return cache;
}

HFONT CreatePadFont(const FontKey& key, int orientation)
{
    const int weight = FontWeight(key.style);
    const DWORD italic = FontItalic(key.style) ? TRUE : FALSE;
    const DWORD underline = FontUnderline(key.style) ? TRUE : FALSE;
    // CreateFontA takes the angle in tenths of a degree, once for the line and once for the
    // characters, so both get the same value.
    HFONT font = CreateFontA(key.height, 0, orientation, orientation, weight, italic, underline,
                             FALSE, ANSI_CHARSET, OUT_STROKE_PRECIS, CLIP_STROKE_PRECIS,
                             NONANTIALIASED_QUALITY, FF_MODERN | FIXED_PITCH, key.face.c_str());
    if (font) return font;
    // The second try keeps size, style and angle but falls back to a stock face. It can fail too,
    // so the result may be null.
    return CreateFontA(key.height, 0, orientation, orientation, weight, italic, underline, FALSE,
                       ANSI_CHARSET, OUT_STROKE_PRECIS, CLIP_STROKE_PRECIS, DRAFT_QUALITY,
                       FF_MODERN | FIXED_PITCH, key.proportional ? "Arial" : "Courier New");
}

// What tells a font apart in the cache: the face after the sketchpad's face mapping.
FontKey PadFontKey(int height, bool proportional, const char* faceName, int style)
{
    FontKey key;
    key.height = height;
    key.proportional = proportional;
    key.face = MapFontFace(faceName, proportional);
    key.style = style;
    return key;
}

int GdiPenStyle(PenKind kind)
{
    switch (kind) {
    case PenKind::Invisible: return PS_NULL;
    case PenKind::Dotted: return PS_DOT;
    case PenKind::Solid: break;
    }
    return PS_SOLID;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Fonts
// ---------------------------------------------------------------------------------------------

D3D11PadFont::D3D11PadFont(Services* host, int height, bool proportional, const char* faceName,
                           int style, int orientation)
    : vdx::Font(height, proportional, faceName, static_cast<vdx::FontStyle>(style), orientation)
{
    // The orientation is not part of the key: fonts that differ only in angle share one renderer
    // and its atlas.
    const FontKey key = PadFontKey(height, proportional, faceName, style);
    face = key.face;
    rotation = FontRotation(orientation);

    FontCache& cache = Cache();
    const int found = cache.keys.Find(key);
    if (found >= 0) {
        CachedFont& entry = cache.entries[static_cast<size_t>(found)];
        renderer = entry.renderer.get();
        if (orientation == 0) gdiFont = entry.gdiFont;
    }
    // Reached with no handle for a new key, for a rotated font, or for an entry that has no
    // unrotated handle yet. Rotated handles belong to the font object; unrotated ones of a cached
    // key belong to the entry.
    if (!gdiFont) {
        gdiFont = CreatePadFont(key, orientation);
        if (orientation != 0) {
            ownsHandle = true;
        } else if (found >= 0) {
            // The entry was made by a rotated font: its unrotated fonts share this one.
            cache.entries[static_cast<size_t>(found)].gdiFont = gdiFont;
        }
    }
    if (found >= 0) {
        // The angle is state of the shared renderer, so the latest font constructed for this key
        // sets it for all of them.
        if (renderer) renderer->SetRotation(rotation);
        return;
    }

    if (!host || !host->Device()) {
        // No device to hold an atlas yet: a GDI-only font, not cached.
        if (orientation == 0) ownsHandle = true;
        return;
    }
    auto text = std::make_unique<D3D11Text>(host);
    // A failed atlas leaves a renderer that draws nothing; fonts of this key share that.
    text->Init(CreatePadFont(key, 0), kGlyphCount);
    text->SetRotation(rotation);
    if (cache.keys.Full()) host->WriteLog("cache is full");
    cache.keys.Add(key);
    CachedFont entry;
    entry.renderer = std::move(text);
    // A rotated handle is not stored, as it would be wrong for upright fonts; the first unrotated
    // font of this key fills the gap.
    entry.gdiFont = orientation == 0 ? gdiFont : nullptr;
    renderer = entry.renderer.get();
    cache.entries.push_back(std::move(entry));
}

D3D11PadFont::D3D11PadFont(Services* host, int height, bool proportional, const char* faceName,
                           int style, OwnRenderer)
    : vdx::Font(height, proportional, faceName, static_cast<vdx::FontStyle>(style), 0)
{
    // This variant neither looks in the cache nor adds to it. The GDI handle and the renderer both
    // belong to the font, so its rotation and lifetime do not touch other fonts.
    const FontKey key = PadFontKey(height, proportional, faceName, style);
    face = key.face;
    gdiFont = CreatePadFont(key, 0);
    ownsHandle = true;
    if (!host || !host->Device()) return;
    ownRenderer = std::make_unique<D3D11Text>(host);
    // A failed atlas leaves a renderer that draws nothing, as in the cache.
    ownRenderer->Init(CreatePadFont(key, 0), kGlyphCount);
    renderer = ownRenderer.get();
}

D3D11PadFont::~D3D11PadFont()
{
    // A shared renderer outlives the font, so the angle is put back to upright. This call also
    // means that the font must be destroyed before ReleaseFontCache frees the renderer.
    if (renderer && !ownRenderer) renderer->SetRotation(0);
    if (ownsHandle && gdiFont) DeleteObject(gdiFont);
}

// ---------------------------------------------------------------------------------------------
// Pens and brushes
// ---------------------------------------------------------------------------------------------

D3D11PadPen::D3D11PadPen(int style, int w, uint32_t c)
    : vdx::Pen(style, w, c), kind(PenKindOf(style)), width(PenWidthOf(w)),
      colour(ColourFromSketchpad(c))
{
    // GDI gets the low 24 bits only: 0x80112233 becomes 0x112233. The full value goes to
    // ColourFromSketchpad.
    gdiPen = CreatePen(GdiPenStyle(kind), width, c & 0xFFFFFFu);
}

D3D11PadPen::~D3D11PadPen()
{
    if (gdiPen) DeleteObject(gdiPen);
}

D3D11PadBrush::D3D11PadBrush(uint32_t c) : vdx::Brush(c), colour(ColourFromSketchpad(c))
{
    gdiBrush = CreateSolidBrush(c & 0xFFFFFFu);
}

D3D11PadBrush::~D3D11PadBrush()
{
    if (gdiBrush) DeleteObject(gdiBrush);
}

// ---------------------------------------------------------------------------------------------
// Client callbacks
// ---------------------------------------------------------------------------------------------

// The host calls these directly: nothing may be thrown back to it, so a font that cannot be
// allocated is none.
vdx::Font* MakeFont(Services* host, int height, bool proportional, const char* face, int style,
                    int orientation)
{
    try {
        return new D3D11PadFont(host, height, proportional, face, style, orientation);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

vdx::Font* MakeUncachedFont(Services* host, int height, bool proportional, const char* face,
                            int style)
{
    try {
        return new D3D11PadFont(host, height, proportional, face, style,
                                D3D11PadFont::OwnRenderer{});
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void DropFont(vdx::Font* font) { delete font; }

vdx::Pen* MakePen(int style, int width, uint32_t colour)
{
    // The nothrow form turns a failed allocation into null without a try block.
    return new (std::nothrow) D3D11PadPen(style, width, colour);
}

void DropPen(vdx::Pen* pen) { delete pen; }

vdx::Brush* MakeBrush(uint32_t colour) { return new (std::nothrow) D3D11PadBrush(colour); }

void DropBrush(vdx::Brush* brush) { delete brush; }

size_t FontCacheCount() { return Cache().keys.Count(); }

void ReleaseFontCache()
{
    FontCache& cache = Cache();
    for (CachedFont& entry : cache.entries) {
        // Destroying a renderer can still flush lines it has queued, so the text effect and device
        // context should be alive at this point if those lines are to be drawn.
        entry.renderer.reset();
        if (entry.gdiFont) DeleteObject(entry.gdiFont);
    }
    // Both lists are emptied together so that indices match again when the next font is cached.
    cache.entries.clear();
    cache.keys.Clear();
}
