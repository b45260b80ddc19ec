// D3D11Pad.cpp: the GPU sketchpad's state, text and shapes.
#include "sketchpad/D3D11Pad.h"

#include "sketchpad/D3D11Text.h"
#include "sketchpad/DrawingTools.h"
#include "sketchpad/PadEffect.h"
#include "sketchpad/Triangulate.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Shared resources
// ---------------------------------------------------------------------------------------------

PadEffect* D3D11Pad::effect = nullptr;
// The one pad whose shapes may be waiting. Batch flushes another pad before it stores itself here,
// and DrawBatch clears the pointer. The destructor ends in DrawBatch too, so the pointer does not
// outlast its pad.
D3D11Pad* D3D11Pad::batching = nullptr;
// Counts Draw calls, one for each run that reached the device: a batch of three drawn runs adds 3.
uint32_t D3D11Pad::draws = 0;

void D3D11Pad::GlobalInit(PadEffect* padEffect)
{
    effect = padEffect;
    draws = 0;
}

// Nothing is flushed here. A pad that is still open afterwards finds no complete effect in
// BindTarget, so its DrawBatch discards the waiting shapes.
void D3D11Pad::GlobalExit()
{
    effect = nullptr;
    batching = nullptr;
}

// Also the null guard for effect: callers test it before they dereference the pointer.
bool D3D11Pad::EffectComplete() { return effect && effect->Complete(); }
uint32_t D3D11Pad::VertexCapacity() { return effect ? effect->vertexCapacity : 0; }
uint32_t D3D11Pad::DrawCount() { return draws; }

// ---------------------------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------------------------

D3D11Pad::D3D11Pad(Services* h, SURFHANDLE s, const PadTarget& t)
    : vdx::Sketchpad(s), host(h), device(h ? h->Device() : nullptr),
      context(h ? h->Context() : nullptr), target(t), onLayer(s == nullptr)
{
    // A zero size becomes 1, which keeps the projection's divisions finite. On an 800 by 600
    // target, pixel (400, 150) maps to clip (0, 0.5).
    const float width = static_cast<float>(target.width ? target.width : 1);
    const float height = static_cast<float>(target.height ? target.height : 1);
    // Pixel (x, y) maps to clip (2x / width - 1, 1 - 2y / height).
    D3DXMatrixOrthoOffCenterLH(&projection, 0, width, height, 0, 0, 1);
    // A batch of another pad (and the text it queued) goes to its own target first.
    if (batching && batching != this) batching->Flush();
    // Runs even when no pad was batching, since queued text can wait without any shapes. Both
    // flushes must come before the binding below, because flushing another pad binds that pad's
    // target.
    D3D11Text::FlushQueued();
    // A pad without a context or view can still be constructed; Batch then returns null and its
    // shapes are skipped.
    if (!context || !target.view) return;
    ID3D11RenderTargetView* view = target.view;
    context->OMSetRenderTargets(1, &view, nullptr);
    D3D11_VIEWPORT viewport = {};
    viewport.TopLeftX = 0;
    viewport.TopLeftY = 0;
    viewport.Width = width;
    viewport.Height = height;
    viewport.MinDepth = 0;
    viewport.MaxDepth = 1;
    context->RSSetViewports(1, &viewport);
}

// The last chance for waiting shapes and text to reach the target, so the target view and the
// context must still be alive when a pad is destroyed.
D3D11Pad::~D3D11Pad() { Flush(); }

// ---------------------------------------------------------------------------------------------
// State
// ---------------------------------------------------------------------------------------------

vdx::Font* D3D11Pad::SelectFont(vdx::Font* f) const
{
    vdx::Font* previous = fontGiven;
    fontGiven = f;
    // An object of another class, or null, leaves font null, and text calls then draw and measure
    // nothing. The pointer as given is kept separately, so the next selection returns exactly what
    // the caller passed and it can be restored.
    font = dynamic_cast<D3D11PadFont*>(f);
    return previous;
}

vdx::Pen* D3D11Pad::SelectPen(vdx::Pen* p) const
{
    vdx::Pen* previous = penGiven;
    penGiven = p;
    pen = dynamic_cast<D3D11PadPen*>(p);
    // Deselecting the pen leaves the old colour in place; PenVisible tests pen first, so that
    // colour is not used for outlines.
    if (pen) penColour = pen->Colour();
    return previous;
}

vdx::Brush* D3D11Pad::SelectBrush(vdx::Brush* b) const
{
    vdx::Brush* previous = brushGiven;
    brushGiven = b;
    brush = dynamic_cast<D3D11PadBrush*>(b);
    // With no brush the colour becomes transparent black, but the shapes test brush itself and
    // skip the fill altogether.
    brushColour = brush ? brush->Colour() : PadColour{0, 0, 0, 0};
    return previous;
}

void D3D11Pad::SetTextAlignment(TAlign_horizontal h, TAlign_vertical v)
{
    // A value other than CENTER or RIGHT falls back to 0, which is left; the vertical setting
    // falls back to top in the same way.
    horizontal = (h == CENTER || h == RIGHT) ? static_cast<int>(h) : 0;
    vertical = (v == BASELINE || v == BOTTOM) ? static_cast<int>(v) : 0;
}

uint32_t D3D11Pad::SetTextColour(uint32_t colour)
{
    // The previous colour is converted back from the stored components, so the caller gets it in
    // the packed form that this method accepts.
    const uint32_t previous = SketchpadFromColour(textColour);
    textColour = ColourFromSketchpad(colour);
    return previous;
}

uint32_t D3D11Pad::SetBackgroundColour(uint32_t colour)
{
    const uint32_t previous = SketchpadFromColour(backgroundColour);
    backgroundColour = ColourFromSketchpad(colour);
    return previous;
}

void D3D11Pad::SetBackgroundMode(BkgMode mode)
{
    // A mode that is neither of the two leaves the setting as it was.
    if (mode == BK_TRANSPARENT) opaqueBackground = false;
    if (mode == BK_OPAQUE) opaqueBackground = true;
}

void D3D11Pad::SetDrawingOrigin(int x, int y) { origin = {x, y}; }

void D3D11Pad::MoveCursor(int x, int y)
{
    // The cursor is stored in target pixels with the origin already added. With the initial origin
    // (1, 1), moving to (10, 20) stores (11, 21), and a later SetDrawingOrigin does not shift it.
    cursorX = x + origin.x;
    cursorY = y + origin.y;
}

bool D3D11Pad::PenVisible() const { return pen && pen->Visible(); }
bool D3D11Pad::PenDotted() const { return pen && pen->Dotted(); }

// ---------------------------------------------------------------------------------------------
// Text
// ---------------------------------------------------------------------------------------------

uint32_t D3D11Pad::GetCharacterSize()
{
    // A font from another maker or one without a renderer measures as 0, as does no font at all.
    if (!font || !font->Renderer()) return 0;
    return CharacterSizeWord(font->Renderer()->Metrics());
}

uint32_t D3D11Pad::GetTextWidth(const char* text, int length)
{
    if (!font || !font->Renderer()) return 0;
    return static_cast<uint32_t>(font->Renderer()->Length(text, length));
}

bool D3D11Pad::PrintText(int x, int y, const char* text, int length)
{
    if (!font) return false;
    if (length < -1) return false;  // no character count stands for it
    D3D11Text* renderer = font->Renderer();
    // A selected font without a renderer still reports success, although nothing is queued; only a
    // missing font or a length below -1 returns false.
    if (!renderer) return true;
    // Alignment and rotation are set again for each line because the renderer belongs to the font,
    // and other pads may use it with other settings.
    renderer->SetAlignment(horizontal, vertical);
    renderer->SetRotation(font->Rotation());
    // One pixel left of and above where shapes with the same coordinates begin.
    renderer->Queue(textColour, static_cast<float>(x + origin.x - 1),
                    static_cast<float>(y + origin.y - 1), text, length, projection,
                    opaqueBackground ? &backgroundColour : nullptr, target.view, this);
    return true;
}

void D3D11Pad::DrawUnder(float x0, float y0, float x1, float y1)
{
    if (onLayer && host) host->NoteLayerDrawn(x0, y0, x1, y1);  // the line's pixels
    // The shapes drawn before lie under the text.
    PlacePrimitive();
    for (const Run& r : runs) {
        if (r.x0 <= x1 && x0 <= r.x1 && r.y0 <= y1 && y0 <= r.y1) {
            // One overlapping run is enough to draw the whole batch, which keeps the runs in their
            // order. Only shapes go out here; the text queue is left to the renderer.
            DrawBatch();
            return;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Batches
// ---------------------------------------------------------------------------------------------

std::vector<PadVertex>* D3D11Pad::Batch(Pass next, const PadColour& colour, bool dash)
{
    // Callers treat null as nothing to draw. The checks come before any state changes, so a
    // refused primitive leaves the current batch intact.
    if (!context || !target.view || !EffectComplete()) return nullptr;
    if (batching && batching != this) batching->Flush();
    batching = this;
    PlacePrimitive();
    primitive.pass = next;
    primitive.colour = colour;
    primitive.dash = dash;
    primitive.vertices.clear();
    // The caller must append before the next Batch call, which places these vertices and then
    // clears the same vector. The last primitive stays here until another Batch, a text line or
    // DrawBatch places it.
    return &primitive.vertices;
}

namespace {

// Exact comparison is enough: equal packed colours convert to equal components, and a near miss
// only costs one more draw.
bool SameValues(const PadColour& a, const PadColour& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

}  // namespace

void D3D11Pad::PlacePrimitive()
{
    Run& p = primitive;
    // A primitive that received no vertices has no box to compute, and one already placed is empty
    // again, so repeated calls do no harm.
    if (p.vertices.empty()) return;
    // The pixels the primitive can touch: its vertices' box and a pixel around it.
    p.x0 = p.x1 = p.vertices[0].x;
    p.y0 = p.y1 = p.vertices[0].y;
    for (const PadVertex& v : p.vertices) {
        p.x0 = std::min(p.x0, v.x);
        p.x1 = std::max(p.x1, v.x);
        p.y0 = std::min(p.y0, v.y);
        p.y1 = std::max(p.y1, v.y);
    }
    // The margin covers pixels that rasterisation can touch beyond the vertices. A line from (10,
    // 10) to (20, 10) gets the box (9, 9) to (21, 11).
    p.x0 -= 1;
    p.y0 -= 1;
    p.x1 += 1;
    p.y1 += 1;
    if (onLayer && host) host->NoteLayerDrawn(p.x0, p.y0, p.x1, p.y1);
    // The text queued before lies under the primitive where they meet.
    if (D3D11Text::QueuedOverlaps(target.view, p.x0, p.y0, p.x1, p.y1)) D3D11Text::FlushQueued();
    // Draws that touch no common pixel may go in either order: the primitive joins the latest
    // run of its values that no later run overlaps, so that a page's fills, outlines and marks
    // of one colour become one draw each.
    constexpr size_t kRunsSearched = 32;
    // Stays null when an overlapping run of other values or the search limit ends the search
    // first; the primitive then starts a new run at the end, above everything before it.
    Run* joined = nullptr;
    for (size_t i = runs.size(), searched = 0; i-- > 0 && searched < kRunsSearched; ++searched) {
        Run& r = runs[i];
        // Values are compared before boxes because overlap with a run of the same values is
        // harmless: the vertices are appended and still draw last within it. With a red run
        // followed by a white one, a new red shape joins the first run only if its box misses the
        // white one.
        if (r.pass == p.pass && r.dash == p.dash && SameValues(r.colour, p.colour)) {
            joined = &r;
            break;
        }
        if (r.x0 <= p.x1 && p.x0 <= r.x1 && r.y0 <= p.y1 && p.y0 <= r.y1) break;
    }
    if (!joined) {
        runs.push_back({p.pass, p.colour, p.dash, {}, p.x0, p.y0, p.x1, p.y1});
        joined = &runs.back();
    }
    joined->vertices.insert(joined->vertices.end(), p.vertices.begin(), p.vertices.end());
    // The joined run's box grows to cover the new primitive, since later overlap tests look only
    // at the box. It may also cover gaps between shapes, which can cause an extra run but not a
    // wrong order.
    joined->x0 = std::min(joined->x0, p.x0);
    joined->y0 = std::min(joined->y0, p.y0);
    joined->x1 = std::max(joined->x1, p.x1);
    joined->y1 = std::max(joined->y1, p.y1);
    p.vertices.clear();
}

bool D3D11Pad::BindTarget()
{
    const SharedStates* shared = host ? host->Shared() : nullptr;
    if (!context || !target.view || !shared || !EffectComplete()) return false;
    // These states are dereferenced here and in DrawBatch, so a missing one refuses the whole
    // batch before anything is bound.
    if (!shared->rasterSolidNoCull || !shared->blendAlphaRGB || !shared->blendOff ||
        !shared->depthOff) {
        return false;
    }
    PadEffect& e = *effect;

    // Whoever drew since the pad opened may have bound other targets.
    ID3D11RenderTargetView* bound = nullptr;
    context->OMGetRenderTargets(1, &bound, nullptr);
    // OMGetRenderTargets adds a reference to the view it returns. It is given back at once,
    // because only the pointer's value is compared afterwards.
    if (bound) bound->Release();
    if (bound != target.view) {
        ID3D11RenderTargetView* view = target.view;
        context->OMSetRenderTargets(1, &view, nullptr);
        D3D11_VIEWPORT viewport = {};
        viewport.Width = static_cast<float>(target.width ? target.width : 1);
        viewport.Height = static_cast<float>(target.height ? target.height : 1);
        viewport.MinDepth = 0;
        viewport.MaxDepth = 1;
        context->RSSetViewports(1, &viewport);
    }

    // Every batch is in target pixels: the shape rectangle stays zero.
    PadShapeConstants shape = {};
    std::memcpy(shape.projection, static_cast<const float*>(projection), sizeof(shape.projection));
    SetPadShape(context, e, shape);
    ID3D11Buffer* shapeBuffer = e.shapeConstants.Get();
    context->IASetInputLayout(e.layout.Get());
    context->RSSetState(shared->rasterSolidNoCull.Get());
    context->OMSetDepthStencilState(shared->depthOff.Get(), 0);
    context->VSSetShader(e.lineShader.Get(), nullptr, 0);
    context->VSSetConstantBuffers(0, 1, &shapeBuffer);
    // A geometry shader left bound by earlier drawing would otherwise process the pad's vertices.
    context->GSSetShader(nullptr, nullptr, 0);
    return true;
}

void D3D11Pad::Flush()
{
    DrawBatch();
    D3D11Text::FlushQueued();
}

void D3D11Pad::DrawBatch()
{
    if (batching == this) batching = nullptr;
    // Moves the last primitive into runs; without this step the final shape before a flush would
    // be lost.
    PlacePrimitive();
    const SharedStates* shared = host ? host->Shared() : nullptr;
    // If binding or the upload fails, the runs are still cleared at the end, so the shapes are
    // dropped and not retried.
    if (!runs.empty() && BindTarget()) {
        // One upload for every run; each run is one draw from its range of the buffer.
        batch.clear();
        for (const Run& run : runs)
            batch.insert(batch.end(), run.vertices.begin(), run.vertices.end());
        PadEffect& e = *effect;
        if (!batch.empty() &&
            UploadPadVertices(device, context, e, batch.data(), uint32_t(batch.size()))) {
            const UINT stride = sizeof(PadVertex), offset = 0;
            ID3D11Buffer* buffer = e.vertices.Get();
            context->IASetVertexBuffers(0, 1, &buffer, &stride, &offset);
            const float blendFactor[4] = {1, 1, 1, 1};
            // No run in the batch carries None, so the first one drawn sets the blend state, pixel
            // shader and topology. Later runs set them again only when the pass changes.
            Pass bound = Pass::None;
            size_t first = 0;
            for (const Run& run : runs) {
                const size_t count = run.vertices.size();
                const size_t start = first;
                // Advanced before the skips below, so a run that is not drawn still takes up its
                // range. Runs of 6, 8 and 1 vertices start at 0, 6 and 14 even if the second gets
                // no colour buffer.
                first += count;
                if (count == 0) continue;
                ID3D11Buffer* colour = PadColourBuffer(device, e, run.colour, run.dash);
                if (!colour) continue;
                if (run.pass != bound) {
                    const bool raw = run.pass == Pass::Pixels;
                    context->OMSetBlendState(
                        raw ? shared->blendOff.Get() : shared->blendAlphaRGB.Get(), blendFactor,
                        0xFFFFFFFF);
                    context->PSSetShader(raw ? e.fillPixelShader.Get() : e.drawShader.Get(),
                                         nullptr, 0);
                    context->IASetPrimitiveTopology(
                        run.pass == Pass::Lines  ? D3D11_PRIMITIVE_TOPOLOGY_LINELIST
                        : raw                    ? D3D11_PRIMITIVE_TOPOLOGY_POINTLIST
                                                 : D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
                    bound = run.pass;
                }
                context->PSSetConstantBuffers(0, 1, &colour);
                context->Draw(UINT(count), UINT(start));
                ++draws;
            }
        }
    }
    batch.clear();
    runs.clear();
    primitive.vertices.clear();
}

// ---------------------------------------------------------------------------------------------
// Pixels and lines
// ---------------------------------------------------------------------------------------------

void D3D11Pad::DrawPixel(int x, int y, uint32_t colour)
{
    // The coordinates are used as target pixels without the drawing origin, and a pixel outside
    // the target ends here before a batch is started.
    if (!PixelInside(x, y, target.width, target.height)) return;
    // An unblended point on the pixel's centre: the alpha byte is written as it is.
    std::vector<PadVertex>* out = Batch(Pass::Pixels, RawColourFromSketchpad(colour), false);
    if (!out) return;
    out->push_back({static_cast<float>(x) + kPenCentre, static_cast<float>(y) + kPenCentre, 0});
}

void D3D11Pad::DrawLineTo(int x, int y)
{
    // With no visible pen the cursor stays where it was, too.
    if (!PenVisible()) return;
    const vdx::IVECTOR2 points[2] = {{cursorX, cursorY}, {x + origin.x, y + origin.y}};
    if (std::vector<PadVertex>* out = Batch(Pass::Lines, penColour, PenDotted())) {
        // Both points already contain the origin, the cursor since it was stored, so a zero origin
        // is passed to avoid adding it twice.
        const std::vector<PadVertex> path = PathVertices(points, 2, {0, 0}, PenDotted(), false);
        AppendStripSegments(path.data(), path.size(), *out);
    }
    // The cursor moves to the end point even when Batch refused the line, so a chain of DrawLineTo
    // calls keeps its positions.
    cursorX = points[1].x;
    cursorY = points[1].y;
}

void D3D11Pad::DrawLine(int x0, int y0, int x1, int y1)
{
    if (!PenVisible()) return;
    cursorX = x0 + origin.x;
    cursorY = y0 + origin.y;
    // The end point is passed without the origin because DrawLineTo adds it; the start was shifted
    // above. The cursor ends at (x1, y1) plus the origin.
    DrawLineTo(x1, y1);
}

// ---------------------------------------------------------------------------------------------
// Shapes
// ---------------------------------------------------------------------------------------------

void D3D11Pad::DrawRectangle(int left, int top, int right, int bottom)
{
    // The pen's width alone selects this form, so a wide invisible pen still shapes the fill.
    if (pen && IsWideRectangle(pen->Width())) {
        const WideRectangle wide =
            MakeWideRectangle(left, top, right, bottom, origin, pen->Width());
        PadVertex corners[8];
        WideRectPoints(wide, corners);
        if (brush) {
            if (std::vector<PadVertex>* out = Batch(Pass::Triangles, brushColour, false))
                AppendTriangles(corners, 8, kWideRectFill, 6, 0.0f, *out);
        }
        if (PenVisible()) {
            // The outline is a band of filled triangles: 24 indices make 8 triangles. It follows
            // the fill so that it lies on top where they meet.
            if (std::vector<PadVertex>* out = Batch(Pass::Triangles, penColour, false))
                AppendTriangles(corners, 8, kWideRectBand, 24, 0.0f, *out);
        }
        return;
    }
    PadVertex corners[5];
    ThinRectPoints(ThinShapeRect(left, top, right, bottom, origin), corners);
    if (brush) {
        if (std::vector<PadVertex>* out = Batch(Pass::Triangles, brushColour, false))
            AppendTriangles(corners, 5, kThinRectFill, 6, kPenCentre, *out);
    }
    if (PenVisible()) {
        // Five corners, the last closing the path, give four segments and so eight line vertices.
        // Dash is passed as false, so a dotted pen outlines rectangles with solid lines.
        if (std::vector<PadVertex>* out = Batch(Pass::Lines, penColour, false))
            AppendStripSegments(corners, 5, *out);
    }
}

void D3D11Pad::DrawEllipse(int left, int top, int right, int bottom)
{
    // Needed before the ring tables are read: they belong to effect, which is null outside a
    // render window.
    if (!EffectComplete()) return;
    const ShapeRect shape = ThinShapeRect(left, top, right, bottom, origin);
    const bool small = UsesSmallRing(shape);
    const int segments = small ? kSmallRingSegments : kLargeRingSegments;
    const std::vector<PadVertex> ring =
        EllipsePoints(shape, small ? effect->smallRing : effect->largeRing);
    if (brush) {
        // The fill is batched first and the outline second; both use the same ring, so their edges
        // agree.
        if (std::vector<PadVertex>* out = Batch(Pass::Triangles, brushColour, false)) {
            const std::vector<uint16_t> fill = EllipseFillIndices(segments);
            AppendTriangles(ring.data(), ring.size(), fill.data(), fill.size(), kPenCentre,
                            *out);
        }
    }
    if (PenVisible()) {
        // The ring's vertices after the centre, the last one closing it.
        if (std::vector<PadVertex>* out = Batch(Pass::Lines, penColour, PenDotted()))
            AppendStripSegments(ring.data() + 1, static_cast<size_t>(segments) + 1, *out);
    }
}

void D3D11Pad::DrawPolygon(const vdx::IVECTOR2* points, int count)
{
    // The host calls this directly: a list too long to hold is not drawn, nothing is thrown.
    try {
        DrawPolygonVertices(points, count);
    } catch (const std::bad_alloc&) {
    }
}

void D3D11Pad::DrawPolygonVertices(const vdx::IVECTOR2* points, int count)
{
    if (!points || count < 3) return;
    // With neither a brush nor a visible pen, the triangulation would be wasted work.
    if (!brush && !PenVisible()) return;
    const bool dotted = PenDotted();
    // More points than 16-bit indices can name get their outline only.
    if (brush && PolygonFillable(count)) {
        std::vector<uint16_t> indices(static_cast<size_t>(TriangulationCapacity(count)));
        // The indices refer to the caller's points. Triangulating them before the origin is added
        // is enough, since a shift does not change which corners form triangles.
        const int written = Triangulate(points, count, indices.data());
        // When no triangles result, the fill is skipped and the outline below is still drawn.
        if (written > 0) {
            const std::vector<PadVertex> corners =
                PathVertices(points, count, origin, false, false);
            if (std::vector<PadVertex>* out = Batch(Pass::Triangles, brushColour, false)) {
                AppendTriangles(corners.data(), corners.size(), indices.data(),
                                static_cast<size_t>(written), kPenCentre, *out);
            }
        }
    }
    if (PenVisible()) {
        // Built separately from the fill's corners because the outline is closed and may be
        // dotted, while the fill needs vertices that match the triangulation's indices.
        const std::vector<PadVertex> outline = PathVertices(points, count, origin, dotted, true);
        if (std::vector<PadVertex>* out = Batch(Pass::Lines, penColour, dotted))
            AppendStripSegments(outline.data(), outline.size(), *out);
    }
}

void D3D11Pad::DrawPolyline(const vdx::IVECTOR2* points, int count)
{
    // Two points are enough because the path stays open; the brush plays no part.
    if (!points || count < 2 || !PenVisible()) return;
    try {
        const std::vector<PadVertex> path = PathVertices(points, count, origin, PenDotted(), false);
        if (std::vector<PadVertex>* out = Batch(Pass::Lines, penColour, PenDotted()))
            AppendStripSegments(path.data(), path.size(), *out);
    } catch (const std::bad_alloc&) {
    }
}
