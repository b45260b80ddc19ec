// PanelRenderer.cpp: panel meshes and the composition of the 2D layer.
#include "surface/PanelRenderer.h"

#include "client/D3D11Helpers.h"
#include "client/SharedStates.h"
#include "platform/d3dx/LiveObjects.h"
#include "surface/D3D11Surface.h"
#include "surface/SurfaceSettings.h"
#include "surface/TextureManager.h"

#include <cstring>
#include <vector>

// Draws panel meshes and lays whole-window images over the frame. RenderPanelGroups() gathers mesh
// groups into batches, copies them into two dynamic buffers that grow on demand and draws each
// group with its own picture. In two-threaded running the panels are blended for an overlay, which
// ComposePanels() later lays on the main target and clears for the next round; ComposeLayer() does
// the like for the 2D layer, box by box. Create() has to come first. Panels and window quads write
// their matrices into the same shared buffer, so each path sets its own before drawing.
PanelRenderer* gPanelRenderer = nullptr;

namespace {

constexpr const char* kOverlayFile = "Overlay.fx";
// Only starting sizes: Reserve() replaces a buffer as soon as a batch needs more.
constexpr unsigned kFirstVertexCapacity = 512;
constexpr unsigned kFirstIndexCapacity = 1024;
// 16-bit indices reach 65536 vertices; a group claiming more (or more indices than any panel
// has) is not drawn, so no buffer size can wrap.
constexpr uint32_t kMaxGroupVertices = 65536;
// 4,194,304 indices of two bytes are 8,388,608 bytes, far below where a 32-bit byte count would
// wrap.
constexpr uint32_t kMaxGroupIndices = 1u << 22;
// Panel groups with texture indices -11 .. -1 show MFD 0 .. 10.
constexpr uint32_t kFirstMfdIndex = 0xFFFFFFF5u;
constexpr float kMfdEdgeCoordinate = 1.002f;

// Laid out for the shader's constant buffer in slot 1. Direct3D 11 wants constant buffer sizes in
// multiples of 16 bytes, so the two used values (8 bytes) are padded with two floats.
struct PanelPixelBlock {
    int32_t mfd;
    float transparency;
    float reserved[2];
};
static_assert(sizeof(PanelPixelBlock) == 16);

// The size comes from the layer and not from the bound target, so panels and window quads cover
// the same area whichever target is set.
void SetWindowViewport(ID3D11DeviceContext* context, const SurfaceLayer& layer)
{
    D3D11_VIEWPORT vp = {};
    vp.Width = float(layer.width);
    vp.Height = float(layer.height);
    vp.MinDepth = 0.0f;
    vp.MaxDepth = 1.0f;
    context->RSSetViewports(1, &vp);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Life
// ---------------------------------------------------------------------------------------------

PanelRenderer::PanelRenderer(Services& services, TextureManager& manager)
    : services(services), manager(manager)
{
}

// Resetting an empty pointer does nothing, so this also serves after a Create() that stopped
// halfway.
PanelRenderer::~PanelRenderer()
{
    scissorCullFront.Reset();
    premultipliedBlend.Reset();
    overlayBlend.Reset();
    quadIndices.Reset();
    quadVertices.Reset();
    indexBuffer.Reset();
    vertexBuffer.Reset();
    gdiShader.Reset();
    overlayShader.Reset();
    vertexShader.Reset();
    layout.Reset();
}

// Stops at the first failure and returns its code; what was made until then stays in the members
// until the destructor lets it go.
HRESULT PanelRenderer::Create()
{
    ID3D11Device* device = services.Device();
    if (device == nullptr) return E_INVALIDARG;

    // The offsets follow NTVERTEX: three floats of position take bytes 0 to 11, three of normal 12
    // to 23, and the texture coordinates start at 24. A change to that struct has to be repeated
    // here.
    const D3D11_INPUT_ELEMENT_DESC elements[3] = {
        VertexElement("POSITION", DXGI_FORMAT_R32G32B32_FLOAT, 0),
        VertexElement("NORMAL", DXGI_FORMAT_R32G32B32_FLOAT, 12),
        VertexElement("TEXCOORD", DXGI_FORMAT_R32G32_FLOAT, 24),
    };

    HRESULT hr =
        services.VertexShader(kOverlayFile, "VS_Overlay", elements, 3, vertexShader, layout);
    if (FAILED(hr)) return hr;
    hr = services.PixelShader(kOverlayFile, "PS_Overlay", overlayShader);
    if (FAILED(hr)) return hr;
    hr = services.PixelShader(kOverlayFile, "PS_GDI", gdiShader);
    if (FAILED(hr)) return hr;

    if (!Reserve(kFirstVertexCapacity, kFirstIndexCapacity)) return E_OUTOFMEMORY;
    // A unit square whose texture coordinates equal its x and y, so one buffer serves any window
    // size and BlitMatrix() does the placing. The normals stay zero.
    const NTVERTEX quad[4] = {{0, 0, 0, 0, 0, 0, 0, 0},
                              {0, 1, 0, 0, 0, 0, 0, 1},
                              {1, 1, 0, 0, 0, 0, 1, 1},
                              {1, 0, 0, 0, 0, 0, 1, 0}};
    hr = CreateImmutableBuffer(device, D3D11_BIND_VERTEX_BUFFER, sizeof(quad), quad, quadVertices);
    if (FAILED(hr)) return hr;
    // Two triangles over the diagonal from corner 0 to corner 2, both wound the same way, so one
    // culling state fits the pair.
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    hr = CreateImmutableBuffer(device, D3D11_BIND_INDEX_BUFFER, sizeof(indices), indices,
                               quadIndices);
    if (FAILED(hr)) return hr;
    return CreateOverlayBlends(device);
}

HRESULT PanelRenderer::CreateOverlayBlends(ID3D11Device* device)
{
    // Drawn into an overlay that starts at (0, 0, 0, 0), colour blended as on the frame and
    // coverage as a + a' (1 - a), the overlay holds what the panels would have made of any
    // frame under them: composed as colour + frame (1 - coverage) it gives the same picture.
    D3D11_BLEND_DESC desc = {};
    // Traced with a white panel and then a black one, both with alpha 0.5: the overlay's colour
    // goes 0, 0.5, 0.25 and its coverage 0, 0.5, 0.75. Over a white frame that composes to 0.25 +
    // 1 * (1 - 0.75) = 0.5, the same as blending the two straight onto the frame.
    D3D11_RENDER_TARGET_BLEND_DESC& rt = desc.RenderTarget[0];
    rt.BlendEnable = TRUE;
    rt.SrcBlend = D3D11_BLEND_SRC_ALPHA;
    rt.DestBlend = D3D11_BLEND_INV_SRC_ALPHA;
    rt.BlendOp = D3D11_BLEND_OP_ADD;
    // ONE and not SRC_ALPHA, which would multiply the alpha by itself: a panel of 0.5 would then
    // count as a coverage of only 0.25 and let too much of the frame through.
    rt.SrcBlendAlpha = D3D11_BLEND_ONE;
    rt.DestBlendAlpha = D3D11_BLEND_INV_SRC_ALPHA;
    rt.BlendOpAlpha = D3D11_BLEND_OP_ADD;
    rt.RenderTargetWriteMask = D3D11_COLOR_WRITE_ENABLE_ALL;
    HRESULT hr = device->CreateBlendState(&desc, &overlayBlend);
    if (FAILED(hr)) return hr;
    TrackLiveObject(overlayBlend.Get());

    D3D11_BLEND_DESC compose = {};
    D3D11_RENDER_TARGET_BLEND_DESC& c = compose.RenderTarget[0];
    c.BlendEnable = TRUE;
    // The overlay's colour was already multiplied by alpha when the panels were drawn into it;
    // SRC_ALPHA here would darken it a second time.
    c.SrcBlend = D3D11_BLEND_ONE;
    c.DestBlend = D3D11_BLEND_INV_SRC_ALPHA;
    c.BlendOp = D3D11_BLEND_OP_ADD;
    c.SrcBlendAlpha = D3D11_BLEND_ZERO;
    c.DestBlendAlpha = D3D11_BLEND_ONE;
    c.BlendOpAlpha = D3D11_BLEND_OP_ADD;
    // Alpha is left out of the mask, so the frame keeps the alpha it had.
    c.RenderTargetWriteMask = D3D11_COLOR_WRITE_ENABLE_RED | D3D11_COLOR_WRITE_ENABLE_GREEN |
                              D3D11_COLOR_WRITE_ENABLE_BLUE;
    hr = device->CreateBlendState(&compose, &premultipliedBlend);
    if (SUCCEEDED(hr)) TrackLiveObject(premultipliedBlend.Get());
    return hr;
}

// Buffers grow to exactly the size asked for and never shrink: after 600 vertices, a batch of 500
// reuses the buffer and one of 601 makes a new one. It has to run before UploadIndices(), which
// writes into whatever index buffer is there.
bool PanelRenderer::Reserve(unsigned vertices, unsigned indices)
{
    ID3D11Device* device = services.Device();
    if (vertices > vertexCapacity || !vertexBuffer) {
        vertexBuffer.Reset();
        // Zeroed before the creation, so that a failure does not leave the old capacity standing
        // for a buffer that is gone.
        vertexCapacity = 0;
        if (FAILED(CreateDynamicBuffer(device, D3D11_BIND_VERTEX_BUFFER,
                                       vertices * sizeof(NTVERTEX), vertexBuffer)))
            return false;
        vertexCapacity = vertices;
    }
    if (indices > indexCapacity || !indexBuffer) {
        indexBuffer.Reset();
        indexCapacity = 0;
        // The new buffer holds nothing yet. With the old list kept, UploadIndices() could find the
        // batch unchanged, skip the write and let the draws read undefined indices.
        uploadedIndices.clear();
        if (FAILED(CreateDynamicBuffer(device, D3D11_BIND_INDEX_BUFFER,
                                       indices * sizeof(uint16_t), indexBuffer)))
            return false;
        indexCapacity = indices;
    }
    return true;
}

bool PanelRenderer::UploadIndices()
{
    // A panel's indices rarely change between frames, and a map of a dynamic index buffer is
    // not renamed on the app thread here: the map and the unmap each wait until the command
    // thread has run everything queued before them, a stall of the whole frame. So the buffer
    // is written only when the batch's indices differ from what it holds.
    if (batchIndices == uploadedIndices) return true;
    ID3D11DeviceContext* context = services.Context();
    D3D11_MAPPED_SUBRESOURCE mapped = {};
    if (FAILED(context->Map(indexBuffer.Get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped))) {
        // An empty list stands for unknown contents. It matches no batch, since groups without
        // indices are left out before batching, so the next call writes again.
        uploadedIndices.clear();
        return false;
    }
    std::memcpy(mapped.pData, batchIndices.data(), batchIndices.size() * sizeof(uint16_t));
    context->Unmap(indexBuffer.Get(), 0);
    // Swapping spares a copy and keeps the storage of both vectors for later batches. batchIndices
    // then holds the former list, which is why drawBatch clears it before filling it.
    uploadedIndices.swap(batchIndices);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Panels
// ---------------------------------------------------------------------------------------------

D3D11Surface* PanelRenderer::PictureOf(SURFHANDLE* surfaces, const MESHGROUP& group, bool& mfd)
{
    // Read as unsigned, the negative indices become the highest values: -11 is 0xFFFFFFF5 and
    // gives display 0, -1 is 0xFFFFFFFF and gives display 10. One comparison thus tells displays
    // from entries of the surface array.
    const uint32_t index = uint32_t(group.TexIdx);
    D3D11Surface* picture = nullptr;
    mfd = index >= kFirstMfdIndex;
    if (mfd) {
        picture = SurfaceOf(services.MfdSurface(int(index - kFirstMfdIndex)));
    } else if (surfaces != nullptr) {
        // The array's length is the host's contract; its entries are checked.
        picture = SurfaceOf(surfaces[index]);
    }
    // SurfaceOf() merely casts the handle, so the registry is asked whether it holds such a
    // surface before the caller uses the pointer.
    if (picture == nullptr || !manager.Registry().IsHeldSurface(picture)) return nullptr;
    return picture;
}

bool PanelRenderer::RenderPanelGroups(SURFHANDLE* surfaces, MESHGROUP* const* groups,
                                      unsigned groupCount, const MATRIX3& transform)
{
    ID3D11DeviceContext* context = services.Context();
    const SharedStates* shared = services.Shared();
    // Returns true although nothing is drawn, so the result does not tell the caller whether a
    // panel appeared.
    if (context == nullptr || shared == nullptr || !vertexShader || !overlayShader) return true;
    const SurfaceLayer layer = services.Layer();
    const SurfaceSettings settings = SurfaceSettingsOf(services.Items());

    SetWindowViewport(context, layer);
    context->IASetInputLayout(layout.Get());
    context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    context->VSSetShader(vertexShader.Get(), nullptr, 0);
    context->GSSetShader(nullptr, nullptr, 0);
    context->PSSetShader(overlayShader.Get(), nullptr, 0);
    // The overlay blend also gathers coverage in alpha, which ComposePanels() needs; panels that
    // are not drawn for an overlay take the plain alpha blend.
    const bool overlay = services.TwoThreaded() && overlayBlend;
    context->OMSetBlendState(overlay ? overlayBlend.Get() : shared->blendAlphaRGB.Get(), nullptr,
                             0xFFFFFFFF);
    context->OMSetDepthStencilState(shared->depthOff.Get(), 0);
    context->RSSetState(shared->rasterSolidCullBack.Get());
    ID3D11RenderTargetView* target = services.PanelTarget();
    // Counts calls, not groups, and before any group is looked at: ComposePanels() may then lay an
    // overlay to which this call added nothing, which changes no pixel.
    ++panelsDrawn;
    context->OMSetRenderTargets(1, &target, nullptr);

    // Just these four elements of the transform are read; whatever the others hold has no effect
    // on the panel.
    const std::array<float, 16> matrix = PanelMatrix(transform.m11, transform.m13, transform.m22,
                                                     transform.m23, layer.width, layer.height);
    WriteConstants(context, shared->matrixBuffer.Get(), matrix.data(), sizeof(matrix));
    ID3D11Buffer* vsBuffer = shared->matrixBuffer.Get();
    context->VSSetConstantBuffers(0, 1, &vsBuffer);

    // The groups to draw, in order: their vertices and indices go into the dynamic buffers in
    // one upload each (groups past kMaxGroupVertices vertices or kMaxGroupIndices indices
    // together in the next one), and each group is one draw from its ranges.
    struct Drawn {
        const MESHGROUP* group;
        ID3D11ShaderResourceView* view;
        bool mfd;
    };
    std::vector<Drawn> drawn;
    drawn.reserve(groupCount);
    // Held: a buffer the cache lets go could otherwise die and another come at its address.
    ComPtr<ID3D11Buffer> boundBlock;
    const auto drawBatch = [&](uint32_t vertices, uint32_t indices) {
        if (drawn.empty()) return;
        if (!Reserve(vertices, indices)) return;
        batchIndices.clear();
        for (const Drawn& d : drawn)
            batchIndices.insert(batchIndices.end(), d.group->Idx, d.group->Idx + d.group->nIdx);
        if (!UploadIndices()) return;
        D3D11_MAPPED_SUBRESOURCE v = {};
        if (FAILED(context->Map(vertexBuffer.Get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &v))) return;
        uint32_t firstVertex = 0, firstIndex = 0;
        // Vertices are laid end to end in the order of `drawn`, the same order as the indices
        // above; the drawing loop finds each group's ranges again by adding up the same counts.
        for (const Drawn& d : drawn) {
            std::memcpy(static_cast<NTVERTEX*>(v.pData) + firstVertex, d.group->Vtx,
                        size_t(d.group->nVtx) * sizeof(NTVERTEX));
            firstVertex += d.group->nVtx;
        }
        context->Unmap(vertexBuffer.Get(), 0);
        const UINT stride = sizeof(NTVERTEX), offset = 0;
        ID3D11Buffer* vb = vertexBuffer.Get();
        context->IASetVertexBuffers(0, 1, &vb, &stride, &offset);
        context->IASetIndexBuffer(indexBuffer.Get(), DXGI_FORMAT_R16_UINT, 0);
        // The indices stay as the group numbers them, from 0, and the base vertex moves them into
        // place. With two quads of 4 vertices and 6 indices, the second draws from index 6 with
        // base vertex 4, so its index 0 means vertex 4.
        firstVertex = firstIndex = 0;
        for (const Drawn& d : drawn) {
            ID3D11SamplerState* sampler = shared->linearWrapSampler.Get();
            // A filter setting of 0 gives the displays unsmoothed texels; the panel's background
            // stays linear whatever the setting.
            if (d.mfd && settings.mfdFilter == 0) sampler = shared->pointWrapSampler.Get();
            ID3D11ShaderResourceView* view = d.view;
            context->PSSetSamplers(0, 1, &sampler);
            context->PSSetShaderResources(0, 1, &view);
            // The block changes only between the background and the displays.
            const PanelPixelBlock block = {d.mfd ? 1 : 0, settings.mfdTransparency, {0, 0}};
            ID3D11Buffer* blockBuffer = pixelBlocks.Get(services.Device(), &block, sizeof(block));
            // boundBlock starts empty in each call, so the first group binds its block whatever
            // DrawWindowQuad() last left in the slot; after that, only a different buffer costs a
            // bind.
            if (blockBuffer != nullptr && blockBuffer != boundBlock.Get()) {
                context->PSSetConstantBuffers(1, 1, &blockBuffer);
                boundBlock = blockBuffer;
            }
            if (blockBuffer != nullptr)
                context->DrawIndexed(d.group->nIdx, firstIndex, INT(firstVertex));
            // Advanced even when the draw was left out for want of a block, or every later group
            // would read its neighbour's vertices and indices.
            firstVertex += d.group->nVtx;
            firstIndex += d.group->nIdx;
        }
        drawn.clear();
    };

    uint32_t vertices = 0, indices = 0;
    for (unsigned g = 0; g < groupCount; ++g) {
        MESHGROUP* group = groups[g];
        // Groups that are left out here or below add nothing to the counts, so the ranges of the
        // others stay gapless.
        if (group == nullptr || (group->UsrFlag & GRPFLAG_HIDDEN) != 0) continue;
        if (group->Vtx == nullptr || group->Idx == nullptr || group->nIdx == 0) continue;
        if (group->nVtx > kMaxGroupVertices || group->nIdx > kMaxGroupIndices) continue;
        bool mfd = false;
        D3D11Surface* picture = PictureOf(surfaces, *group, mfd);
        if (picture == nullptr) continue;
        // Taken before the batch's first draw: the displays' copies are then made in a row.
        ID3D11ShaderResourceView* view =
            mfd ? picture->GetShownView(context) : picture->GetShaderView();
        if (view == nullptr) continue;
        // The host's MFD quads reach just past the texture's edge; a group too small to be
        // such a quad is left as it is.
        if (mfd && group->nVtx >= 4) {
            // Written into the host's own vertices, where the values stay after the call; writing
            // the same constants again for the next frame changes nothing. It happens before the
            // batch is copied, so the copy has them.
            group->Vtx[1].tu = kMfdEdgeCoordinate;
            group->Vtx[2].tv = kMfdEdgeCoordinate;
            group->Vtx[3].tu = kMfdEdgeCoordinate;
            group->Vtx[3].tv = kMfdEdgeCoordinate;
        }
        // Checked before the group is added: with 40,000 vertices gathered, one of 30,000 would
        // make 70,000, past 65,536, so the gathered groups are drawn first and this one opens the
        // next batch. Order matters, as there is no depth test and later groups cover earlier
        // ones.
        if (vertices + group->nVtx > kMaxGroupVertices ||
            indices + group->nIdx > kMaxGroupIndices) {
            drawBatch(vertices, indices);
            vertices = indices = 0;
        }
        drawn.push_back({group, view, mfd});
        vertices += group->nVtx;
        indices += group->nIdx;
    }
    drawBatch(vertices, indices);
    ID3D11ShaderResourceView* none = nullptr;
    // Unbound so that the last picture is free to be drawn into again; Direct3D 11 does not let a
    // texture be read and be a render target at once.
    context->PSSetShaderResources(0, 1, &none);
    return true;
}

// ---------------------------------------------------------------------------------------------
// The 2D layer
// ---------------------------------------------------------------------------------------------

void PanelRenderer::ComposeLayer(unsigned layerAccesses, const LayerBoxes& drawn)
{
    if (layerAccesses == 0) return;
    ID3D11DeviceContext* context = services.Context();
    const SharedStates* shared = services.Shared();
    const SurfaceLayer layer = services.Layer();
    if (context == nullptr || shared == nullptr || layer.view == nullptr || !gdiShader) return;
    LayerBoxes boxes = drawn;
    // Until this class has cleared the layer once, pixels outside the reported boxes may hold
    // anything, so the whole layer counts as drawn.
    if (!layerCleared) {
        boxes.count = 1;
        boxes.boxes[0] = {0, 0, layer.width, layer.height};
    }
    if (boxes.count == 0) return;  // nothing drawn since the layer was cleared
    // Made on first need as the shared state plus the scissor test, so its culling follows that
    // state. If it cannot be made, the whole quad is drawn below and the next call tries again.
    if (!scissorCullFront && shared->rasterSolidCullFront) {
        D3D11_RASTERIZER_DESC desc = {};
        shared->rasterSolidCullFront->GetDesc(&desc);
        desc.ScissorEnable = TRUE;
        ID3D11Device* device = services.Device();
        if (device && SUCCEEDED(device->CreateRasterizerState(&desc, &scissorCullFront)))
            TrackLiveObject(scissorCullFront.Get());
    }

    BindWindowQuad(context, *shared, layer, gdiShader.Get(), layer.view,
                   shared->blendAlphaRGB.Get());
    // The quad runs counter-clockwise on screen. The whole quad is drawn in each box, cut by
    // the scissor, so every pixel is shaded as the whole layer's quad would shade it.
    if (scissorCullFront) {
        context->RSSetState(scissorCullFront.Get());
        for (int i = 0; i < boxes.count; ++i) {
            const LayerBoxes::Box& b = boxes.boxes[i];
            // A scissor rectangle leaves out its right and bottom edges, so the box from 0, 0 to
            // width, height covers the layer exactly.
            const D3D11_RECT rect = {LONG(b.x0), LONG(b.y0), LONG(b.x1), LONG(b.y1)};
            context->RSSetScissorRects(1, &rect);
            context->DrawIndexed(6, 0, 0);
        }
    } else {
        context->RSSetState(shared->rasterSolidCullFront.Get());
        context->DrawIndexed(6, 0, 0);
    }

    ID3D11ShaderResourceView* none = nullptr;
    context->PSSetShaderResources(0, 1, &none);
    if (layer.target != nullptr) {
        // Opaque black, unlike the panels' overlay, which is cleared to alpha 0. Without a target
        // nothing is cleared, layerCleared stays as it was, and a layer never cleared goes on
        // being drawn whole.
        const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        context->ClearRenderTargetView(layer.target, black);
        layerCleared = true;
    }
}

void PanelRenderer::ComposePanels(ID3D11ShaderResourceView* overlay,
                                  ID3D11RenderTargetView* overlayTarget)
{
    if (panelsDrawn == 0) return;
    // Reset before the checks, so panels that cannot be composed now are not counted again for a
    // later frame.
    panelsDrawn = 0;
    if (overlay == nullptr || !premultipliedBlend) return;
    DrawWindowQuad(overlay, premultipliedBlend.Get());
    ID3D11DeviceContext* context = services.Context();
    if (context != nullptr && overlayTarget != nullptr) {
        // The clear follows the draw that reads the overlay. All four channels must be zero:
        // colour left behind would be added to the next frame, and coverage left behind would
        // darken it.
        const float clear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        context->ClearRenderTargetView(overlayTarget, clear);
    }
}

// With blending off the image replaces every pixel in the window, whatever its alpha.
void PanelRenderer::ComposeOpaque(ID3D11ShaderResourceView* image)
{
    const SharedStates* shared = services.Shared();
    if (image == nullptr || shared == nullptr) return;
    DrawWindowQuad(image, shared->blendOff.Get());
}

// Sets everything for a window quad except the rasterizer state and the pixel constants in slot 1.
// Those are up to the caller: ComposeLayer() needs its scissor state, and DrawWindowQuad() binds a
// block for the overlay shader.
void PanelRenderer::BindWindowQuad(ID3D11DeviceContext* context, const SharedStates& shared,
                                   const SurfaceLayer& layer, ID3D11PixelShader* pixelShader,
                                   ID3D11ShaderResourceView* view, ID3D11BlendState* blend)
{
    SetWindowViewport(context, layer);
    ID3D11RenderTargetView* target = services.MainTarget();
    context->OMSetRenderTargets(1, &target, nullptr);
    const std::array<float, 16> matrix = BlitMatrix();
    // Overwrites the matrix of any panel drawn before; RenderPanelGroups() writes its own again on
    // each call.
    WriteConstants(context, shared.matrixBuffer.Get(), matrix.data(), sizeof(matrix));
    ID3D11Buffer* vsBuffer = shared.matrixBuffer.Get();
    context->VSSetConstantBuffers(0, 1, &vsBuffer);
    const UINT stride = sizeof(NTVERTEX), offset = 0;
    ID3D11Buffer* vb = quadVertices.Get();
    context->IASetVertexBuffers(0, 1, &vb, &stride, &offset);
    context->IASetIndexBuffer(quadIndices.Get(), DXGI_FORMAT_R16_UINT, 0);
    context->IASetInputLayout(layout.Get());
    context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    context->VSSetShader(vertexShader.Get(), nullptr, 0);
    context->GSSetShader(nullptr, nullptr, 0);
    context->PSSetShader(pixelShader, nullptr, 0);
    context->PSSetShaderResources(0, 1, &view);
    // Point sampling keeps texels unmixed, so an image of the window's size comes out pixel for
    // pixel.
    ID3D11SamplerState* sampler = shared.pointWrapSampler.Get();
    context->PSSetSamplers(0, 1, &sampler);
    context->OMSetBlendState(blend, nullptr, 0xFFFFFFFF);
    context->OMSetDepthStencilState(shared.depthOff.Get(), 0);
}

void PanelRenderer::DrawWindowQuad(ID3D11ShaderResourceView* view, ID3D11BlendState* blend)
{
    ID3D11DeviceContext* context = services.Context();
    const SharedStates* shared = services.Shared();
    const SurfaceLayer layer = services.Layer();
    if (context == nullptr || shared == nullptr || view == nullptr || !overlayShader) return;

    BindWindowQuad(context, *shared, layer, overlayShader.Get(), view, blend);
    // The values of a plain picture: not a display, transparency 1. The panels' shader is used
    // here as well, so a block left over from a display group would otherwise still apply.
    const PanelPixelBlock block = {0, 1.0f, {0, 0}};
    ID3D11Buffer* psBuffer = pixelBlocks.Get(services.Device(), &block, sizeof(block));
    if (psBuffer == nullptr) return;
    context->PSSetConstantBuffers(1, 1, &psBuffer);
    // The quad runs counter-clockwise on screen.
    context->RSSetState(shared->rasterSolidCullFront.Get());
    context->DrawIndexed(6, 0, 0);
    ID3D11ShaderResourceView* none = nullptr;
    context->PSSetShaderResources(0, 1, &none);
}
