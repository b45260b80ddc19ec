// BlitPipeline.cpp: creation of the blit effect and its draws.
#include "surface/BlitPipeline.h"

#include "client/D3D11Helpers.h"

#include <cstring>

namespace {

// Create compiles both entry points, VSBlit and PSBlit, from this one effect.
constexpr const char* kBlitFile = "Blit.fx";

// The bytes of this struct are handed to the shader as they lie: the key at offsets 0, 4 and 8,
// the mode at 12, so the order of the fields must match the shader's block.
struct PixelBlock {
    float key[3];
    float mode;
};
// Direct3D 11 takes constant buffers in multiples of 16 bytes; three floats and one fill exactly
// one such unit without padding.
static_assert(sizeof(PixelBlock) == 16);

}  // namespace

// ---------------------------------------------------------------------------------------------
// Creation
// ---------------------------------------------------------------------------------------------

HRESULT BlitPipeline::Create(Services& services)
{
    // Releasing first lets Create run again on another device. It also clears ready, so after a
    // failed return below Draw refuses, even though some objects may already exist.
    Release();
    ID3D11Device* device = services.Device();
    if (device == nullptr) return E_INVALIDARG;

    // The offsets follow BlitVertex: two floats of position take bytes 0 to 7, two of texture
    // coordinate start at 8.
    const D3D11_INPUT_ELEMENT_DESC elements[2] = {
        VertexElement("POSITION", DXGI_FORMAT_R32G32_FLOAT, 0),
        VertexElement("TEXCOORD", DXGI_FORMAT_R32G32_FLOAT, 8),
    };

    HRESULT hr = services.VertexShader(kBlitFile, "VSBlit", elements, 2, vertexShader, layout);
    if (FAILED(hr)) return hr;
    hr = services.PixelShader(kBlitFile, "PSBlit", pixelShader);
    if (FAILED(hr)) return hr;

    // Dynamic because Draw rewrites the four corners for each quad; the indices below never
    // change.
    hr =
        CreateDynamicBuffer(device, D3D11_BIND_VERTEX_BUFFER, 4 * sizeof(BlitVertex), vertexBuffer);
    if (FAILED(hr)) return hr;
    // Both triangles share the diagonal from corner 0 to corner 2, so callers must give the
    // corners in order round the edge. Row order, with the last two swapped, would fold the quad.
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    hr = CreateImmutableBuffer(device, D3D11_BIND_INDEX_BUFFER, sizeof(indices), indices,
                               indexBuffer);
    if (FAILED(hr)) return hr;
    const std::array<float, 16> matrix = BlitMatrix();
    hr = CreateConstantBuffer(device, 64, matrixBuffer, matrix.data());
    if (FAILED(hr)) return hr;
    // Kept without a reference, for Draw to make pixel blocks on. Ready is set last, once
    // everything has succeeded.
    blocksDevice = device;
    ready = true;
    return S_OK;
}

void BlitPipeline::Release()
{
    ready = false;
    pixelBlocks.Clear();
    blocksDevice = nullptr;
    matrixBuffer.Reset();
    indexBuffer.Reset();
    vertexBuffer.Reset();
    pixelShader.Reset();
    vertexShader.Reset();
    layout.Reset();
}

// ---------------------------------------------------------------------------------------------
// Draws
// ---------------------------------------------------------------------------------------------

bool BlitPipeline::DrawQuad(ID3D11DeviceContext* context, const SharedStates& shared,
                            const BlitSide& to, Rect target, const BlitSide& from, Rect source,
                            const BlitKey& key)
{
    const std::array<BlitVertex, 4> quad = BlitQuad(to.size, target, from.size, source);
    const BlitVertex vertices[4] = {quad[0], quad[1], quad[2], quad[3]};
    // Widths alone decide: 64 x 32 into 64 x 64 is point sampled although it is stretched in
    // height, while 64 x 32 into 128 x 32 is linear.
    ID3D11SamplerState* sampler = target.w == source.w ? shared.pointWrapSampler.Get()
                                                       : shared.linearWrapSampler.Get();
    return Draw(context, shared, to, from, vertices, key.keyed ? kBlitModeKeyed : kBlitModeCopy,
                key.colour, sampler, to.size);
}

bool BlitPipeline::DrawConversion(ID3D11DeviceContext* context, const SharedStates& shared,
                                  const BlitSide& to, const BlitSide& from)
{
    // Position and texture coordinate are equal at each corner, so the texture is neither flipped
    // nor cropped.
    const BlitVertex vertices[4] = {{0, 0, 0, 0}, {0, 1, 0, 1}, {1, 1, 1, 1}, {1, 0, 1, 0}};
    // The viewport takes the source's size, not the target's, so one texel falls on one pixel.
    return Draw(context, shared, to, from, vertices, kBlitModeConvert, ColourFloats{},
                shared.pointWrapSampler.Get(), from.size);
}

bool BlitPipeline::DrawVertices(ID3D11DeviceContext* context, const SharedStates& shared,
                                const BlitSide& to, const BlitSide& from,
                                const BlitVertex (&vertices)[4], ID3D11SamplerState* sampler,
                                ID3D11BlendState* blend)
{
    return Draw(context, shared, to, from, vertices, kBlitModeConvert, ColourFloats{}, sampler,
                to.size, blend);
}

bool BlitPipeline::Draw(ID3D11DeviceContext* context, const SharedStates& shared,
                        const BlitSide& to, const BlitSide& from,
                        const BlitVertex (&vertices)[4], float mode, const ColourFloats& key,
                        ID3D11SamplerState* sampler, SurfaceSize viewport,
                        ID3D11BlendState* blend)
{
    if (!ready || context == nullptr || to.target == nullptr || from.view == nullptr) return false;

    D3D11_MAPPED_SUBRESOURCE mapped = {};
    // Discard hands out fresh memory, so draws still queued keep their own corners. The old
    // contents are lost, which is why all four vertices are written.
    if (FAILED(context->Map(vertexBuffer.Get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped)))
        return false;
    std::memcpy(mapped.pData, vertices, sizeof(vertices));
    context->Unmap(vertexBuffer.Get(), 0);

    // The matrix buffer holds the blit matrix from its creation on; the pixel block is the
    // buffer of its value (most blits of a frame share key and mode).
    const PixelBlock block = {{key.r, key.g, key.b}, mode};
    // Fetched before any state is set: a failure here returns with the context's bindings as they
    // were.
    ID3D11Buffer* psBuffer = pixelBlocks.Get(blocksDevice, &block, sizeof(block));
    if (psBuffer == nullptr) return false;

    const UINT stride = sizeof(BlitVertex), offset = 0;
    ID3D11Buffer* vb = vertexBuffer.Get();
    context->IASetVertexBuffers(0, 1, &vb, &stride, &offset);
    context->IASetIndexBuffer(indexBuffer.Get(), DXGI_FORMAT_R16_UINT, 0);
    context->IASetInputLayout(layout.Get());
    context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    ID3D11Buffer* vsBuffer = matrixBuffer.Get();
    context->VSSetConstantBuffers(0, 1, &vsBuffer);
    context->VSSetShader(vertexShader.Get(), nullptr, 0);
    // A geometry shader left bound by an earlier pass would otherwise still run on these
    // triangles.
    context->GSSetShader(nullptr, nullptr, 0);
    context->PSSetConstantBuffers(1, 1, &psBuffer);
    context->PSSetShader(pixelShader.Get(), nullptr, 0);
    context->PSSetSamplers(0, 1, &sampler);
    // Without culling the corners may run in either direction, as DrawVertices takes them from its
    // caller.
    context->RSSetState(shared.rasterSolidNoCull.Get());

    // The target first: a view of the same texture still bound as a shader input from an
    // earlier draw is unbound by the runtime when it becomes the target.
    context->OMSetRenderTargets(1, &to.target, nullptr);
    ID3D11ShaderResourceView* view = from.view;
    context->PSSetShaderResources(0, 1, &view);
    D3D11_VIEWPORT vp = {};
    vp.Width = float(viewport.width);
    vp.Height = float(viewport.height);
    vp.MinDepth = 0.0f;
    vp.MaxDepth = 1.0f;
    context->RSSetViewports(1, &vp);
    context->OMSetDepthStencilState(shared.depthOff.Get(), 0);
    const float factor[4] = {1, 1, 1, 1};
    // A null blend state, the default argument, means blending off. The factor matters just to
    // states that use it, and the mask lets all samples through.
    context->OMSetBlendState(blend ? blend : shared.blendOff.Get(), factor, 0xFFFFFFFF);
    context->DrawIndexed(6, 0, 0);

    // Source and target are unbound again, so that either can be a target, a source or a GDI
    // surface next; the scene binds its own targets before it draws.
    ID3D11ShaderResourceView* none = nullptr;
    context->PSSetShaderResources(0, 1, &none);
    // Shaders, buffers, sampler, viewport and the other states stay bound, so whatever draws next
    // must set its own.
    context->OMSetRenderTargets(0, nullptr, nullptr);
    return true;
}
