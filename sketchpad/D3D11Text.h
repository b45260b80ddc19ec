// D3D11Text.h: single-line ANSI text on the GPU from a glyph atlas. Init renders codes 0 to
// 254 of a GDI font once into a B8G8R8A8 texture with GDI (white on black) and records each
// glyph's cell and the part of it the glyph inked; Print then draws one textured quad per
// character with D3D11Text.fx, cut to the glyph's ink when the text is not rotated. Every
// distinct sketchpad font has one, shared through the font cache.
//
// Host thread only. The effect and its buffers are shared by all renderers (the render
// window's TextEffect, handed over by GlobalInit and taken back by GlobalExit); atlases live as
// long as their renderer.
#pragma once

#include "platform/math/D3DXMath.h"
#include "sketchpad/PadColour.h"
#include "client/Services.h"
#include "sketchpad/TextLayout.h"

#include <d3d11.h>
#include <dxgi.h>
#include <windows.h>
#include <wrl/client.h>

using Microsoft::WRL::ComPtr;

struct SharedStates;
struct TextEffect;

// What a sketchpad has drawn into the target and not yet sent to the device: shapes that text
// placed over them must not be drawn after it.
class TextUnderlay {
public:
    // Sends what can touch the target pixels x0 .. x1, y0 .. y1 to the device now.
    virtual void DrawUnder(float x0, float y0, float x1, float y1) = 0;

protected:
    ~TextUnderlay() = default;
};

class D3D11Text {
public:
    // The GDI calls of Init that can fail, replaceable to exercise the failure paths.
    struct GdiCalls {
        HRESULT (*getDC)(IDXGISurface1* surface, HDC* dc);
        HRESULT (*releaseDC)(IDXGISurface1* surface);
        HGDIOBJ (*selectObject)(HDC dc, HGDIOBJ object);
        BOOL (*getTextMetrics)(HDC dc, TEXTMETRICA* metrics);
    };
    static const GdiCalls kSystemGdi;

    explicit D3D11Text(Services* host);
    ~D3D11Text();
    D3D11Text(const D3D11Text&) = delete;
    D3D11Text& operator=(const D3D11Text&) = delete;

    // Builds the atlas of a GDI font with count (255) glyphs. Takes ownership of font: it is
    // deleted on success and on every failure. False (and no atlas) on failure.
    bool Init(HFONT font, int count, const GdiCalls& gdi = kSystemGdi);

    void SetAlignment(int horizontal, int vertical);
    void SetRotation(float degrees) { rotation = degrees; }
    float Rotation() const { return rotation; }

    // Width in pixels; length 0 or -1 runs to the terminating zero, other negatives give 0.
    float Length(const char* text, int length) const;

    // Draws text at (x, y) in target pixels with the target's projection (D3DX order); an
    // opaque box in background's colour first when given. Returns the advance from x, 0 when
    // nothing was drawn (length 0, another negative length than -1, more than 250 characters,
    // no atlas).
    float Print(const PadColour& colour, float x, float y, const char* text, int length,
                const D3DXMATRIX& projection, const PadColour* background);
    // The same for a sketchpad drawing into target: lines without a box or rotation are queued
    // and drawn together, as one draw, by FlushQueued (what was queued with another atlas,
    // colour, transform or target is drawn first). Before a line is queued or drawn, the
    // sketchpad's underlay draws what the line's pixels cover (all of it for a line drawn at
    // once). The sketchpad flushes the queue before it draws a shape over queued glyphs, and
    // when it closes.
    float Queue(const PadColour& colour, float x, float y, const char* text, int length,
                const D3DXMATRIX& projection, const PadColour* background,
                ID3D11RenderTargetView* target, TextUnderlay* underlay);
    // Draws the queued lines, if any, into the target they were queued for.
    static void FlushQueued();
    // True when lines are queued for another target than target, or their box overlaps the
    // target pixels x0 .. x1, y0 .. y1.
    static bool QueuedOverlaps(ID3D11RenderTargetView* target, float x0, float y0, float x1,
                               float y1);

    const GlyphMetrics& Metrics() const { return metrics; }
    const TEXTMETRICA& TextMetrics() const { return textMetrics; }
    bool HasAtlas() const { return atlasView != nullptr; }
    int AtlasHeight() const { return atlasHeight; }
    ID3D11Texture2D* AtlasTexture() const { return atlas.Get(); }
    const GlyphCell& Cell(unsigned char code) const;

    // The shared effect and buffers; Complete when drawing is possible.
    // The renderers draw with effect (borrowed) from GlobalInit to GlobalExit.
    static void GlobalInit(TextEffect* effect);
    static void GlobalExit();
    static bool EffectComplete();
    // Text draws that reached the device since GlobalInit (a queue of lines is one).
    static uint32_t DrawCount();

private:
    float Place(const PadColour& colour, float x, float y, const char* text, int length,
                const D3DXMATRIX& projection, const PadColour* background,
                ID3D11RenderTargetView* queueTarget, TextUnderlay* underlay);
    // The layout, shaders, states, transform and atlas of every text draw.
    void BindText(ID3D11DeviceContext* context, const SharedStates& shared,
                  const float (&transform)[16]) const;

    // One atlas of the given height; false when the glyphs do not fit (fits false) or a GDI
    // step failed (fits true).
    bool TryHeight(HFONT font, int height, bool first, const GdiCalls& gdi, bool& fatal);

    static TextEffect* effect;  // borrowed, none outside a render window
    static uint32_t draws;
    Services* host;  // borrowed
    GlyphCell cells[kGlyphCount] = {};
    GlyphInk ink[kGlyphCount] = {};  // read from the drawn atlas, when inkKnown
    bool inkKnown = false;
    ABC abc[223] = {};  // codes 33 .. 255, kept from the font
    TEXTMETRICA textMetrics = {};
    GlyphMetrics metrics;
    int widths[kGlyphCount] = {};
    int atlasHeight = 0;
    ComPtr<ID3D11Texture2D> atlas;
    ComPtr<ID3D11ShaderResourceView> atlasView;
    float lineHeight = 0;
    float spacing = 0;
    float rotation = 0;
    int horizontal = 0;
    int vertical = 0;
    float textAlpha = 1.0f;
};
