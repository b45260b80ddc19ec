// D3D11Pad.cpp: the GPU sketchpad's state, text and shapes.
#include "sketchpad/D3D11Pad.h"

#include "sketchpad/D3D11Text.h"
#include "sketchpad/DrawingTools.h"
#include "sketchpad/PadEffect.h"
#include "sketchpad/Triangulate.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Shared resources
// ---------------------------------------------------------------------------------------------

PadEffect* D3D11Pad::effect = nullptr;

void D3D11Pad::GlobalInit(PadEffect* padEffect) { effect = padEffect; }

void D3D11Pad::GlobalExit() { effect = nullptr; }

bool D3D11Pad::EffectComplete() { return effect && effect->Complete(); }
uint32_t D3D11Pad::VertexCapacity() { return effect ? effect->vertexCapacity : 0; }
uint32_t D3D11Pad::IndexCapacity() { return effect ? effect->indexCapacity : 0; }

// ---------------------------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------------------------

D3D11Pad::D3D11Pad(Services* h, SURFHANDLE s, const PadTarget& t)
    : vdx::Sketchpad(s), host(h), device(h ? h->Device() : nullptr),
      context(h ? h->Context() : nullptr), target(t)
{
    const float width = static_cast<float>(target.width ? target.width : 1);
    const float height = static_cast<float>(target.height ? target.height : 1);
    // Pixel (x, y) maps to clip (2x / width - 1, 1 - 2y / height).
    D3DXMatrixOrthoOffCenterLH(&projection, 0, width, height, 0, 0, 1);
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

D3D11Pad::~D3D11Pad() = default;

// ---------------------------------------------------------------------------------------------
// State
// ---------------------------------------------------------------------------------------------

vdx::Font* D3D11Pad::SelectFont(vdx::Font* f) const
{
    vdx::Font* previous = fontGiven;
    fontGiven = f;
    font = dynamic_cast<D3D11PadFont*>(f);
    return previous;
}

vdx::Pen* D3D11Pad::SelectPen(vdx::Pen* p) const
{
    vdx::Pen* previous = penGiven;
    penGiven = p;
    pen = dynamic_cast<D3D11PadPen*>(p);
    if (pen) penColour = pen->Colour();
    return previous;
}

vdx::Brush* D3D11Pad::SelectBrush(vdx::Brush* b) const
{
    vdx::Brush* previous = brushGiven;
    brushGiven = b;
    brush = dynamic_cast<D3D11PadBrush*>(b);
    brushColour = brush ? brush->Colour() : PadColour{0, 0, 0, 0};
    return previous;
}

void D3D11Pad::SetTextAlignment(TAlign_horizontal h, TAlign_vertical v)
{
    horizontal = (h == CENTER || h == RIGHT) ? static_cast<int>(h) : 0;
    vertical = (v == BASELINE || v == BOTTOM) ? static_cast<int>(v) : 0;
}

uint32_t D3D11Pad::SetTextColour(uint32_t colour)
{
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
    if (mode == BK_TRANSPARENT) opaqueBackground = false;
    if (mode == BK_OPAQUE) opaqueBackground = true;
}

void D3D11Pad::SetDrawingOrigin(int x, int y) { origin = {x, y}; }

void D3D11Pad::MoveCursor(int x, int y)
{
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
    if (!renderer) return true;
    renderer->SetAlignment(horizontal, vertical);
    renderer->SetRotation(font->Rotation());
    // One pixel left of and above where shapes with the same coordinates begin.
    renderer->Print(textColour, static_cast<float>(x + origin.x - 1),
                    static_cast<float>(y + origin.y - 1), text, length, projection,
                    opaqueBackground ? &backgroundColour : nullptr);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Draw set-up
// ---------------------------------------------------------------------------------------------

bool D3D11Pad::BeginDraw(const ShapeRect& shape)
{
    const SharedStates* shared = host ? host->Shared() : nullptr;
    if (!context || !target.view || !shared || !EffectComplete()) return false;
    if (!shared->rasterSolidNoCull || !shared->blendAlphaRGB || !shared->depthOff) return false;
    PadEffect& e = *effect;
    PadShapeConstants constants = {};
    std::memcpy(constants.projection, static_cast<const float*>(projection), sizeof(constants.projection));
    constants.shape = shape;
    SetPadShape(context, e, constants);

    const float blendFactor[4] = {1, 1, 1, 1};
    ID3D11Buffer* shapeBuffer = e.shapeConstants.Get();
    context->IASetInputLayout(e.layout.Get());
    context->RSSetState(shared->rasterSolidNoCull.Get());
    context->OMSetBlendState(shared->blendAlphaRGB.Get(), blendFactor, 0xFFFFFFFF);
    context->OMSetDepthStencilState(shared->depthOff.Get(), 0);
    context->VSSetConstantBuffers(0, 1, &shapeBuffer);
    context->GSSetShader(nullptr, nullptr, 0);
    return true;
}

void D3D11Pad::SetColour(const PadColour& colour, bool dash)
{
    PadEffect& e = *effect;
    PadColourConstants constants = {};
    constants.colour[0] = colour.r;
    constants.colour[1] = colour.g;
    constants.colour[2] = colour.b;
    constants.colour[3] = colour.a;
    constants.dash = dash ? 1 : 0;
    SetPadColour(context, e, constants);
    ID3D11Buffer* colourBuffer = e.colourConstants.Get();
    context->PSSetConstantBuffers(0, 1, &colourBuffer);
}

void D3D11Pad::DrawPath(const std::vector<PadVertex>& vertices, D3D11_PRIMITIVE_TOPOLOGY topology)
{
    PadEffect& e = *effect;
    const uint32_t count = static_cast<uint32_t>(vertices.size());
    if (!UploadPadVertices(device, context, e, vertices.data(), count)) return;
    const UINT stride = sizeof(PadVertex), offset = 0;
    ID3D11Buffer* buffer = e.vertices.Get();
    context->IASetVertexBuffers(0, 1, &buffer, &stride, &offset);
    context->IASetPrimitiveTopology(topology);
    context->Draw(count, 0);
}

void D3D11Pad::DrawIndexedDynamic(const uint16_t* indices, uint32_t count)
{
    PadEffect& e = *effect;
    if (!UploadPadIndices(device, context, e, indices, count)) return;
    context->IASetIndexBuffer(e.indices.Get(), DXGI_FORMAT_R16_UINT, 0);
    context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    context->DrawIndexed(count, 0, 0);
}

// ---------------------------------------------------------------------------------------------
// Pixels and lines
// ---------------------------------------------------------------------------------------------

void D3D11Pad::DrawPixel(int x, int y, uint32_t colour)
{
    if (!PixelInside(x, y, target.width, target.height)) return;
    if (!context || !target.texture || !effect) return;
    D3D11_TEXTURE2D_DESC desc = {};
    target.texture->GetDesc(&desc);
    if (FAILED(PixelTargetFor(device, *effect, desc.Format))) return;
    // The alpha byte is written as it is: this bypasses blending.
    const PadColour raw = RawColourFromSketchpad(colour);
    const float clear[4] = {raw.r, raw.g, raw.b, raw.a};
    context->ClearRenderTargetView(effect->pixelTarget.Get(), clear);
    D3D11_BOX box = {};
    box.left = 0;
    box.top = 0;
    box.front = 0;
    box.right = 1;
    box.bottom = 1;
    box.back = 1;
    context->CopySubresourceRegion(target.texture, 0, static_cast<UINT>(x), static_cast<UINT>(y), 0,
                                   effect->pixelTexture.Get(), 0, &box);
}

void D3D11Pad::DrawLineTo(int x, int y)
{
    if (!PenVisible()) return;
    const vdx::IVECTOR2 points[2] = {{cursorX, cursorY}, {x + origin.x, y + origin.y}};
    if (BeginDraw({})) {
        context->VSSetShader(effect->lineShader.Get(), nullptr, 0);
        context->PSSetShader(effect->drawShader.Get(), nullptr, 0);
        SetColour(penColour, PenDotted());
        DrawPath(PathVertices(points, 2, {0, 0}, PenDotted(), false),
                 D3D11_PRIMITIVE_TOPOLOGY_LINELIST);
    }
    cursorX = points[1].x;
    cursorY = points[1].y;
}

void D3D11Pad::DrawLine(int x0, int y0, int x1, int y1)
{
    if (!PenVisible()) return;
    cursorX = x0 + origin.x;
    cursorY = y0 + origin.y;
    DrawLineTo(x1, y1);
}

// ---------------------------------------------------------------------------------------------
// Shapes
// ---------------------------------------------------------------------------------------------

void D3D11Pad::DrawRectangle(int left, int top, int right, int bottom)
{
    PadEffect* e = effect;
    if (pen && IsWideRectangle(pen->Width())) {
        const WideRectangle wide = MakeWideRectangle(left, top, right, bottom, origin, pen->Width());
        if (!BeginDraw(wide.rect)) return;
        context->VSSetShader(e->wideRectShader.Get(), nullptr, 0);
        context->PSSetShader(e->fillPixelShader.Get(), nullptr, 0);
        const std::vector<PadVertex> vertices(wide.vertices, wide.vertices + 8);
        if (!UploadPadVertices(device, context, *e, vertices.data(), 8)) return;
        const UINT stride = sizeof(PadVertex), offset = 0;
        ID3D11Buffer* buffer = e->vertices.Get();
        context->IASetVertexBuffers(0, 1, &buffer, &stride, &offset);
        if (brush) {
            SetColour(brushColour, false);
            DrawIndexedDynamic(kWideRectFill, 6);
        }
        if (PenVisible()) {
            SetColour(penColour, false);
            DrawIndexedDynamic(kWideRectBand, 24);
        }
        return;
    }
    if (!BeginDraw(ThinShapeRect(left, top, right, bottom, origin))) return;
    context->VSSetShader(e->ellipseShader.Get(), nullptr, 0);
    context->PSSetShader(e->drawShader.Get(), nullptr, 0);
    if (!UploadPadVertices(device, context, *e, kThinRectVertices, 5)) return;
    const UINT stride = sizeof(PadVertex), offset = 0;
    ID3D11Buffer* buffer = e->vertices.Get();
    context->IASetVertexBuffers(0, 1, &buffer, &stride, &offset);
    if (brush) {
        SetColour(brushColour, false);
        DrawIndexedDynamic(kThinRectFill, 6);
    }
    if (PenVisible()) {
        SetColour(penColour, false);
        context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_LINESTRIP);
        context->Draw(5, 0);
    }
}

void D3D11Pad::DrawEllipse(int left, int top, int right, int bottom)
{
    const ShapeRect shape = ThinShapeRect(left, top, right, bottom, origin);
    if (!BeginDraw(shape)) return;
    PadEffect* e = effect;
    const bool small = UsesSmallRing(shape);
    const int segments = small ? kSmallRingSegments : kLargeRingSegments;
    ID3D11Buffer* ring = small ? e->smallRing.Get() : e->largeRing.Get();
    const UINT stride = sizeof(PadVertex), offset = 0;
    context->IASetVertexBuffers(0, 1, &ring, &stride, &offset);
    context->VSSetShader(e->ellipseShader.Get(), nullptr, 0);
    context->PSSetShader(e->drawShader.Get(), nullptr, 0);
    if (brush) {
        SetColour(brushColour, false);
        const std::vector<uint16_t> fill = EllipseFillIndices(segments);
        DrawIndexedDynamic(fill.data(), static_cast<uint32_t>(fill.size()));
    }
    if (PenVisible()) {
        SetColour(penColour, PenDotted());
        context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_LINESTRIP);
        context->Draw(static_cast<UINT>(segments + 1), 1);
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
    if (!brush && !PenVisible()) return;
    const bool dotted = PenDotted();
    const std::vector<PadVertex> outline = PathVertices(points, count, origin, dotted, true);
    if (!BeginDraw({})) return;
    PadEffect* e = effect;
    context->VSSetShader(e->lineShader.Get(), nullptr, 0);
    context->PSSetShader(e->drawShader.Get(), nullptr, 0);
    if (!UploadPadVertices(device, context, *e, outline.data(), static_cast<uint32_t>(outline.size()))) return;
    const UINT stride = sizeof(PadVertex), offset = 0;
    ID3D11Buffer* buffer = e->vertices.Get();
    context->IASetVertexBuffers(0, 1, &buffer, &stride, &offset);
    // More points than 16-bit indices can name get their outline only.
    if (brush && PolygonFillable(count)) {
        std::vector<uint16_t> indices(static_cast<size_t>(TriangulationCapacity(count)));
        const int written = Triangulate(points, count, indices.data());
        if (written > 0) {
            SetColour(brushColour, false);
            DrawIndexedDynamic(indices.data(), static_cast<uint32_t>(written));
        }
    }
    if (PenVisible()) {
        SetColour(penColour, dotted);
        context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_LINESTRIP);
        context->Draw(static_cast<UINT>(outline.size()), 0);
    }
}

void D3D11Pad::DrawPolyline(const vdx::IVECTOR2* points, int count)
{
    if (!points || count < 2 || !PenVisible()) return;
    try {
        const std::vector<PadVertex> vertices = PathVertices(points, count, origin, PenDotted(), false);
        if (!BeginDraw({})) return;
        context->VSSetShader(effect->lineShader.Get(), nullptr, 0);
        context->PSSetShader(effect->drawShader.Get(), nullptr, 0);
        SetColour(penColour, PenDotted());
        DrawPath(vertices, D3D11_PRIMITIVE_TOPOLOGY_LINESTRIP);
    } catch (const std::bad_alloc&) {
    }
}
