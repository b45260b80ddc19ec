// D3D11Text.cpp: the glyph atlas built with GDI and the text quads drawn from it.
#include "sketchpad/D3D11Text.h"

#include "client/D3D11Helpers.h"
#include "client/SharedStates.h"
#include "platform/d3dx/LiveObjects.h"
#include "sketchpad/TextEffect.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

namespace {


// ---------------------------------------------------------------------------------------------
// The system's GDI calls
// ---------------------------------------------------------------------------------------------

HRESULT SystemGetDC(IDXGISurface1* surface, HDC* dc) { return surface->GetDC(FALSE, dc); }
HRESULT SystemReleaseDC(IDXGISurface1* surface) { return surface->ReleaseDC(nullptr); }
HGDIOBJ SystemSelectObject(HDC dc, HGDIOBJ object) { return SelectObject(dc, object); }
BOOL SystemGetTextMetrics(HDC dc, TEXTMETRICA* metrics) { return GetTextMetricsA(dc, metrics); }

// ---------------------------------------------------------------------------------------------
// Creation helpers
// ---------------------------------------------------------------------------------------------

// The glyphs' ink, read from the memory of the DC GDI drew the atlas in; false when that
// memory is not the atlas's 32-bit rows.
bool ReadInk(HDC dc, int atlasHeight, const GlyphCell* cells, GlyphInk* ink)
{
    // GetObjectA fills a whole DIBSECTION only for a DIB section; for any other bitmap it returns
    // a smaller size, so the comparison with sizeof(dib) rejects bitmaps whose pixels cannot be
    // read through bmBits.
    DIBSECTION dib = {};
    const HGDIOBJ bitmap = GetCurrentObject(dc, OBJ_BITMAP);
    if (bitmap == nullptr || GetObjectA(bitmap, sizeof(dib), &dib) != int(sizeof(dib)) ||
        dib.dsBm.bmBits == nullptr || dib.dsBm.bmBitsPixel != 32 ||
        dib.dsBm.bmWidth != kAtlasWidth || dib.dsBm.bmHeight != atlasHeight) {
        return false;
    }
    // Which way up the rows lie is GDI's to say (the header's sign does not say it for the
    // DC of a texture): the atlas's first texel, outside every cell, is lit for a moment to
    // see at which end of the memory it lands.
    const auto* rows = static_cast<const unsigned char*>(dib.dsBm.bmBits);
    // Byte offset of the last row in memory: with rows of 2048 bytes and a height of 256 it is 255
    // * 2048 = 522240.
    const size_t lastRow = size_t(atlasHeight - 1) * size_t(dib.dsBm.bmWidthBytes);
    // GDI may batch drawing calls, so each pixel write is flushed before the memory is read or
    // handed on. The texel is set back to black afterwards because the atlas's colour channels are
    // read as coverage.
    SetPixelV(dc, 0, 0, RGB(255, 255, 255));
    GdiFlush();
    const bool top = rows[0] != 0, bottom = rows[lastRow] != 0;
    SetPixelV(dc, 0, 0, RGB(0, 0, 0));
    GdiFlush();
    // Equal ends mean that the test pixel did not show up at exactly one of them, so the row order
    // is unknown. The caller then keeps inkKnown false and text is laid out with whole quads.
    if (top == bottom) return false;
    return MeasureInk(cells, rows, dib.dsBm.bmWidthBytes, atlasHeight, top, ink);
}

HRESULT CreateAtlasTexture(ID3D11Device* device, int height, ComPtr<ID3D11Texture2D>& texture)
{
    // The atlas starts black: glyph coverage is read from the colour channels.
    std::vector<uint32_t> black(static_cast<size_t>(kAtlasWidth) * static_cast<size_t>(height), 0u);
    return CreateGdiTexture(device, kAtlasWidth, static_cast<UINT>(height), black.data(), texture);
}

}  // namespace

// The table is filled by position, so the order must stay that of GdiCalls: get the DC, release
// it, select an object, read the text metrics. Init and TryHeight make these four calls through
// the table they are given and call the rest of GDI directly.
const D3D11Text::GdiCalls D3D11Text::kSystemGdi = {SystemGetDC, SystemReleaseDC,
                                                   SystemSelectObject, SystemGetTextMetrics};

// ---------------------------------------------------------------------------------------------
// Shared effect
// ---------------------------------------------------------------------------------------------

TextEffect* D3D11Text::effect = nullptr;
// Counts DrawIndexed calls, not lines: a flushed queue adds one however many lines it holds, and a
// line with a background box adds up to two.
uint32_t D3D11Text::draws = 0;

void D3D11Text::GlobalInit(TextEffect* textEffect)
{
    effect = textEffect;
    draws = 0;
}

uint32_t D3D11Text::DrawCount() { return draws; }

// Drops the pointer without deleting the effect or drawing what is queued. From then on
// EffectComplete is false, Place returns 0 and the destructor skips its flush.
void D3D11Text::GlobalExit() { effect = nullptr; }

bool D3D11Text::EffectComplete() { return effect && effect->Complete(); }

// ---------------------------------------------------------------------------------------------
// Atlas
// ---------------------------------------------------------------------------------------------

D3D11Text::D3D11Text(Services* h) : host(h) {}

// Queued lines hold vertices but no reference to the atlas; FlushQueued reaches it through
// queuedBy. An object that still owns the queue must therefore draw it before its atlas is
// released, which also clears the pointer to itself.
D3D11Text::~D3D11Text()
{
    if (effect && effect->queuedBy == this) FlushQueued();  // while the atlas is there
    atlasView.Reset();
    atlas.Reset();
}

// Codes outside the table, such as 255, get a shared blank cell, so the returned reference is
// valid for every code.
const GlyphCell& D3D11Text::Cell(unsigned char code) const
{
    static const GlyphCell none;
    return code < kGlyphCount ? cells[code] : none;
}

// Builds the atlas at growing heights until the glyphs fit. The font is taken over: once it is
// known not to be null, it is deleted on success and on failure alike, so the caller must not use
// or delete it afterwards.
bool D3D11Text::Init(HFONT font, int count, const GdiCalls& gdi)
{
    atlasView.Reset();
    atlas.Reset();
    atlasHeight = 0;
    inkKnown = false;
    if (!font) {
        if (host) host->WriteLog("D3D11Text::Init() NULL hFont");
        return false;
    }
    // Codes 0 .. 254 are the table; a smaller count still builds all of it.
    (void)count;
    for (GlyphCell& cell : cells) cell = GlyphCell{};
    std::memset(abc, 0, sizeof(abc));
    std::memset(widths, 0, sizeof(widths));

    bool fatal = false;
    // Each try doubles the height, and the bound lets the maximum itself be tried: with a maximum
    // of 1024, a start at 256 would give 256, 512 and 1024, and 2048 ends the loop.
    for (int height = kAtlasFirstHeight; height < 2 * kAtlasMaxHeight; height *= 2) {
        if (TryHeight(font, height, height == kAtlasFirstHeight, gdi, fatal)) {
            // GDI does not delete a font that is selected into a DC; TryHeight has already put the
            // previous font back by the time it returns.
            DeleteObject(font);
            lineHeight = static_cast<float>(textMetrics.tmHeight);
            spacing = 0;
            return true;
        }
        if (fatal) break;
    }
    // A font whose glyphs do not fit 512 x 1024 fails without a message.
    DeleteObject(font);
    atlasView.Reset();
    atlas.Reset();
    atlasHeight = 0;
    return false;
}

// Makes one attempt at a given height in a texture of its own. The atlas members are set together
// at the very end, so a failed attempt leaves them as they were. The font is measured on the first
// attempt alone, since its metrics do not depend on the atlas height.
bool D3D11Text::TryHeight(HFONT font, int height, bool first, const GdiCalls& gdi, bool& fatal)
{
    // Failure is presumed final; only glyphs that do not fit clear the flag. A lost device or a
    // failed view would not be cured by a taller atlas, so Init stops at once.
    fatal = true;
    ID3D11Device* device = host ? host->Device() : nullptr;
    ComPtr<ID3D11Texture2D> texture;
    ComPtr<IDXGISurface1> surface;
    HDC dc = nullptr;
    if (!device || FAILED(CreateAtlasTexture(device, height, texture)) ||
        FAILED(texture.As(&surface)) || FAILED(gdi.getDC(surface.Get(), &dc)) || !dc) {
        // One message stands for the whole chain: no device, no texture, no DXGI surface or no DC.
        if (host) host->WriteLog("D3D11Text::Init() - GetDC() failed.");
        return false;
    }
    // From here on every way out gives the DC back; the surface and texture go with scope.
    const HGDIOBJ previous = gdi.selectObject(dc, font);
    if (!previous || previous == HGDI_ERROR) {
        host->WriteLog("D3D11Text::Init() - SelectObject() failed.");
        gdi.releaseDC(surface.Get());
        return false;
    }
    // The old font is selected again before the DC goes, which frees the caller's font for
    // deletion. Direct3D may not use the texture while its DC is out, so this must run before the
    // atlas is drawn from.
    const auto giveBack = [&]() {
        gdi.selectObject(dc, previous);
        gdi.releaseDC(surface.Get());
    };

    if (first) {
        // Codes 33 to 255 make 223 entries. Failure is logged but not fatal, because placing the
        // glyphs uses widths and metrics, not abc.
        if (!GetCharABCWidthsA(dc, 33, 255, abc)) {
            host->WriteLog("D3D11Text::Init() - GetCharABCWidths() failed.");
        }
        // Unlike the ABC widths, these are indispensable: glyph placement, text layout and the
        // line height all come from them.
        if (!gdi.getTextMetrics(dc, &textMetrics)) {
            host->WriteLog("D3D11Text::Init() - GetTextMetrics() failed.");
            giveBack();
            return false;
        }
        metrics.height = textMetrics.tmHeight;
        metrics.ascent = textMetrics.tmAscent;
        metrics.descent = textMetrics.tmDescent;
        metrics.internalLeading = textMetrics.tmInternalLeading;
        metrics.aveCharWidth = textMetrics.tmAveCharWidth;
        metrics.maxCharWidth = textMetrics.tmMaxCharWidth;
        for (int code = 0; code < kGlyphCount; ++code) {
            const char c = static_cast<char>(code);
            SIZE size = {};
            // Each code is measured alone, so a width is that character's own extent; a code that
            // GDI cannot measure counts as 0 wide.
            widths[code] = GetTextExtentPoint32A(dc, &c, 1, &size) ? size.cx : 0;
        }
    }

    GlyphOrigin origins[kGlyphCount];
    if (!PlaceGlyphs(widths, metrics, height, cells, origins)) {
        fatal = false;  // try a taller atlas
        giveBack();
        return false;
    }
    // With this alignment the y passed to TextOutA is the baseline and x the left edge, which is
    // how PlaceGlyphs states the origins.
    SetTextAlign(dc, TA_BASELINE);
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkColor(dc, RGB(0, 0, 0));
    // Transparent mode keeps a character's background rectangle from blacking out ink that a
    // neighbouring glyph has already put there.
    SetBkMode(dc, TRANSPARENT);
    for (int code = 0; code < kGlyphCount; ++code) {
        const char c = static_cast<char>(code);
        TextOutA(dc, origins[code].x, origins[code].baseline, &c, 1);
    }
    GdiFlush();
    // Must come after the flush and before giveBack: the memory is reached through the DC's
    // current bitmap. A failure here does not fail the atlas, it just leaves quads uncut.
    inkKnown = ReadInk(dc, height, cells, ink);
    giveBack();

    D3D11_SHADER_RESOURCE_VIEW_DESC desc = {};
    desc.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
    desc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
    desc.Texture2D.MostDetailedMip = 0;
    desc.Texture2D.MipLevels = 1;
    ComPtr<ID3D11ShaderResourceView> view;
    if (FAILED(device->CreateShaderResourceView(texture.Get(), &desc, &view))) return false;
    TrackLiveObject(view.Get());
    atlas = texture;
    atlasView = view;
    atlasHeight = height;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Text
// ---------------------------------------------------------------------------------------------

void D3D11Text::SetAlignment(int h, int v)
{
    // Anything other than 1 or 2 falls back to 0, that is left and top in the pad's numbering.
    horizontal = (h == 1 || h == 2) ? h : 0;
    vertical = (v == 1 || v == 2) ? v : 0;
}

float D3D11Text::Length(const char* text, int length) const
{
    const int count = TextCharacterCount(text, length);
    return count > 0 ? TextWidth(cells, text, count, spacing) : 0.0f;
}

float D3D11Text::Print(const PadColour& colour, float x, float y, const char* text, int length,
                       const D3DXMATRIX& projection, const PadColour* background)
{
    // Without a queue target, Place draws the line at once to whatever target is bound; without an
    // underlay, no waiting shapes are asked to draw first.
    return Place(colour, x, y, text, length, projection, background, nullptr, nullptr);
}

float D3D11Text::Queue(const PadColour& colour, float x, float y, const char* text, int length,
                       const D3DXMATRIX& projection, const PadColour* background,
                       ID3D11RenderTargetView* target, TextUnderlay* underlay)
{
    // Queuing is a request: a line with a background or a rotation is still drawn at once, after
    // the underlay and the queue have been emptied.
    return Place(colour, x, y, text, length, projection, background, target, underlay);
}

bool D3D11Text::QueuedOverlaps(ID3D11RenderTargetView* target, float x0, float y0, float x1,
                               float y1)
{
    // A queue for another target counts as overlapping wherever its box lies, so the caller
    // flushes it. On the same target the edges are inclusive: a queued box from x = 10 to 50
    // overlaps a shape starting at 50, but not one starting at 51.
    if (!effect || effect->queued.empty()) return false;
    const float* box = effect->queuedBox;
    return effect->queuedTarget != target ||
           (box[0] <= x1 && x0 <= box[2] && box[1] <= y1 && y0 <= box[3]);
}

// Sets everything that glyphs and background boxes share. The pixel shader and the colour in pixel
// constant buffer slot 1 are left to the caller, as they differ between the two. The effect must
// be complete and this object's atlas present.
void D3D11Text::BindText(ID3D11DeviceContext* context, const SharedStates& shared,
                         const float (&transform)[16]) const
{
    TextEffect& e = *effect;
    e.transform.Set(context, transform, 16);
    const UINT stride = sizeof(TextVertex);
    const UINT offset = 0;
    ID3D11Buffer* vertexBuffer = e.vertices.Get();
    ID3D11Buffer* matrixBuffer = e.transform.buffer.Get();
    const float blendFactor[4] = {1, 1, 1, 1};
    context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    context->IASetInputLayout(e.layout.Get());
    context->IASetVertexBuffers(0, 1, &vertexBuffer, &stride, &offset);
    context->IASetIndexBuffer(e.indices.Get(), DXGI_FORMAT_R16_UINT, 0);
    context->VSSetShader(e.vertexShader.Get(), nullptr, 0);
    context->VSSetConstantBuffers(0, 1, &matrixBuffer);
    context->GSSetShader(nullptr, nullptr, 0);
    context->RSSetState(shared.rasterSolidNoCull.Get());
    context->OMSetBlendState(shared.blendAlphaRGB.Get(), blendFactor, 0xFFFFFFFF);
    context->OMSetDepthStencilState(shared.depthOff.Get(), 0);
    ID3D11ShaderResourceView* view = atlasView.Get();
    ID3D11SamplerState* sampler = shared.pointWrapSampler.Get();
    context->PSSetShaderResources(0, 1, &view);
    context->PSSetSamplers(0, 1, &sampler);
}

// Draws all queued lines in one call, with the atlas and services of the object that queued them.
// The queue is emptied even when nothing could be drawn, so no pointer to that object or its
// target outlives the flush.
void D3D11Text::FlushQueued()
{
    if (!effect || effect->queued.empty()) return;
    TextEffect& e = *effect;
    const D3D11Text* owner = e.queuedBy;
    const size_t vertices = e.queued.size();
    ID3D11DeviceContext* context = owner && owner->host ? owner->host->Context() : nullptr;
    const SharedStates* shared = owner && owner->host ? owner->host->Shared() : nullptr;
    if (context && shared && owner->HasAtlas() && EffectComplete()) {
        // Whoever drew since the lines were queued may have bound another target.
        ID3D11RenderTargetView* bound = nullptr;
        context->OMGetRenderTargets(1, &bound, nullptr);
        // OMGetRenderTargets adds a reference. It can be given back straight away because the
        // pointer is merely compared, never used to reach the view.
        if (bound) bound->Release();
        if (bound != e.queuedTarget) {
            ID3D11RenderTargetView* target = e.queuedTarget;
            context->OMSetRenderTargets(1, &target, nullptr);
        }
        // A negative result means the upload failed. Otherwise it is where the vertices start in
        // the buffer, passed on as the base vertex so that the indices can count from 0.
        const int first = e.WriteVertices(context, e.queued.data(), vertices);
        if (first >= 0) {
            owner->BindText(context, *shared, e.queuedTransform);
            ID3D11Buffer* glyphBuffer =
                e.colours.Get(owner->host->Device(), e.queuedColour, sizeof(e.queuedColour));
            if (glyphBuffer) {
                context->PSSetConstantBuffers(1, 1, &glyphBuffer);
                context->PSSetShader(e.fontShader.Get(), nullptr, 0);
                // Four vertices and six indices per quad: 12 queued vertices are 3 quads and 18
                // indices.
                context->DrawIndexed(static_cast<UINT>(vertices / 4 * 6), 0, first);
                ++draws;
            }
        }
    }
    e.queued.clear();
    e.queuedBy = nullptr;
    e.queuedTarget = nullptr;
}

// Common path of Print and Queue. It checks the input, lays the line out, then either adds it to
// the queue or draws it immediately. The result is the advance from x to the end of the line, or 0
// when the text is refused or a needed resource is missing.
float D3D11Text::Place(const PadColour& colour, float x, float y, const char* text, int length,
                       const D3DXMATRIX& projection, const PadColour* background,
                       ID3D11RenderTargetView* queueTarget, TextUnderlay* underlay)
{
    if (!text || length == 0 || length < -1) return 0;
    const int count = TextCharacterCount(text, length);
    if (count <= 0) return 0;
    if (count > kMaxTextLength) {
        if (host) host->WriteLog("D3D11Text - buffer overload");
        return 0;
    }
    ID3D11DeviceContext* context = host ? host->Context() : nullptr;
    const SharedStates* shared = host ? host->Shared() : nullptr;
    if (!context || !shared || !HasAtlas() || !EffectComplete()) return 0;
    // Binding a null state would quietly select Direct3D's default, for example back-face culling
    // or no blending, so the line is refused instead.
    if (!shared->rasterSolidNoCull || !shared->blendAlphaRGB || !shared->depthOff ||
        !shared->pointWrapSampler) {
        return 0;
    }

    TextPlacement placement;
    placement.horizontal = horizontal;
    placement.vertical = vertical;
    placement.spacing = spacing;
    // A rotated run keeps its whole quads: its pixel centres do not lie where the ink's edges
    // would cut.
    const bool rotated = std::fabs(rotation) > 0.001f;
    const GlyphInk* cut = inkKnown && !rotated ? ink : nullptr;
    TextRun run = LayoutText(cells, metrics, atlasHeight, text, count, x, y, placement, cut);
    // A line of blanks without a box has nothing to draw but still advances. Past this point, no
    // background means at least one quad, so run.vertices[0] in the queue branch exists.
    if (run.quads == 0 && !background) return run.xEnd - x;

    D3DXMATRIX transform = projection;
    if (rotated) {
        // The pivot is the middle of the line: x0 = 10 and xEnd = 29 give (10 + 29 + 1) * 0.5 =
        // 20.
        const D3DXVECTOR2 centre((run.x0 + run.xEnd + 1) * 0.5f, run.y + 1);
        // Rotation is in degrees and runs against D3DX's sense: 90 becomes about -1.571 radians.
        const float radians = -rotation * static_cast<float>(std::numbers::pi) / 180.0f;
        D3DXMATRIX turn;
        D3DXMatrixTransformation2D(&turn, nullptr, 0, nullptr, &centre, radians, nullptr);
        // D3DX multiplies row vectors, so the turn stands first: vertices are rotated in target
        // pixels and then projected. The reverse order would turn them in the projected space,
        // where x and y may be scaled differently.
        D3DXMatrixMultiply(&transform, &turn, &projection);
    } else {
        CentreTexels(run, atlasHeight);
    }
    float transformValues[16];
    std::memcpy(transformValues, static_cast<const float*>(transform), sizeof(transformValues));
    // The opacity of glyphs comes from textAlpha; the alpha of the colour passed in is not used.
    const float glyph[4] = {colour.r, colour.g, colour.b, textAlpha};

    TextEffect& e = *effect;
    // A background needs a second draw with another colour, and a rotated line covers pixels that
    // its untransformed vertices do not describe. Neither fits a queue that has one colour and a
    // box in target pixels.
    if (queueTarget && !background && !rotated) {
        // Unrotated quads lie where their vertices say, in target pixels.
        float box[4] = {run.vertices[0].x, run.vertices[0].y, run.vertices[0].x,
                        run.vertices[0].y};
        for (const TextVertex& v : run.vertices) {
            box[0] = std::min(box[0], v.x);
            box[1] = std::min(box[1], v.y);
            box[2] = std::max(box[2], v.x);
            box[3] = std::max(box[3], v.y);
        }
        // One pixel of margin on each side: vertices from 10 to 50 give a box from 9 to 51.
        box[0] -= 1;
        box[1] -= 1;
        box[2] += 1;
        box[3] += 1;
        // Shapes waiting under this line are drawn before it is queued, so they cannot later be
        // painted over it.
        if (underlay) underlay->DrawUnder(box[0], box[1], box[2], box[3]);
        // The queue becomes a single draw, so a line may join only with the same atlas owner,
        // target, colour and transform, and while the total stays within kTextQuads quads.
        // Otherwise the older lines are drawn first and a new queue begins.
        const bool joins = e.queuedBy == this && e.queuedTarget == queueTarget &&
                           std::memcmp(e.queuedColour, glyph, sizeof(glyph)) == 0 &&
                           std::memcmp(e.queuedTransform, transformValues,
                                       sizeof(transformValues)) == 0 &&
                           e.queued.size() + run.vertices.size() <= size_t(kTextQuads) * 4;
        if (!joins) FlushQueued();
        // FlushQueued does not reset the box, so an empty queue must take the new one outright;
        // merging would keep the area of lines already drawn.
        if (e.queued.empty()) {
            std::memcpy(e.queuedBox, box, sizeof(box));
        } else {
            e.queuedBox[0] = std::min(e.queuedBox[0], box[0]);
            e.queuedBox[1] = std::min(e.queuedBox[1], box[1]);
            e.queuedBox[2] = std::max(e.queuedBox[2], box[2]);
            e.queuedBox[3] = std::max(e.queuedBox[3], box[3]);
        }
        e.queued.insert(e.queued.end(), run.vertices.begin(), run.vertices.end());
        e.queuedBy = this;
        e.queuedTarget = queueTarget;
        std::memcpy(e.queuedColour, glyph, sizeof(glyph));
        std::memcpy(e.queuedTransform, transformValues, sizeof(transformValues));
        // The width is known from the layout, so it is returned before anything reaches the
        // device; a later failure to draw is not reported.
        return run.xEnd - x;
    }
    // Drawn at once: everything drawn before goes first.
    constexpr float kEverywhere = 1e30f;
    if (underlay) underlay->DrawUnder(-kEverywhere, -kEverywhere, kEverywhere, kEverywhere);
    FlushQueued();

    // The box goes after the glyphs in the same upload.
    TextVertex box[4];
    BackgroundQuad(run, box);
    // With 5 glyph quads the glyphs hold vertices 0 to 19 and the box 20 to 23, so the box's
    // indices start at 6 * 5 = 30.
    if (background) run.vertices.insert(run.vertices.end(), box, box + 4);
    const int first = e.WriteVertices(context, run.vertices.data(), run.vertices.size());
    if (first < 0) return 0;
    BindText(context, *shared, transformValues);

    // Although stored last, the box is drawn first so that the glyphs blend over it. If its colour
    // buffer cannot be had, the box is skipped and the glyphs are still drawn.
    if (background) {
        const float fill[4] = {background->r, background->g, background->b, background->a};
        if (ID3D11Buffer* boxBuffer = e.colours.Get(host->Device(), fill, sizeof(fill))) {
            context->PSSetConstantBuffers(1, 1, &boxBuffer);
            context->PSSetShader(e.fillShader.Get(), nullptr, 0);
            context->DrawIndexed(6, static_cast<UINT>(6 * run.quads), first);
            ++draws;
        }
    }

    if (run.quads == 0) return run.xEnd - x;  // a box of blanks
    ID3D11Buffer* glyphBuffer = e.colours.Get(host->Device(), glyph, sizeof(glyph));
    if (!glyphBuffer) return 0;
    context->PSSetConstantBuffers(1, 1, &glyphBuffer);
    context->PSSetShader(e.fontShader.Get(), nullptr, 0);
    context->DrawIndexed(static_cast<UINT>(6 * run.quads), 0, first);
    ++draws;
    return run.xEnd - x;
}
