// PlanetEffect.cpp: creation and release of the planet states and the surface effect.
#include "planet/PlanetEffect.h"

#include "client/ConfigItems.h"
#include "client/D3D11Helpers.h"

#include <cfloat>
#include <cstring>

// Builds the Direct3D 11 objects the planet layers share, in two independent groups: fixed
// pipeline states, and the surface program with its buffers and samplers. Small helpers each fill
// one description and hand back the device's result. Both creation functions run through every
// step after a failure and return the first error, so a failed call can leave a partly filled set;
// the release functions accept such a set. While drawing, WriteDynamicBuffer refills buffers like
// those made here. The functions work on the structures they are given, and this pointer is only
// defined here.
PlanetEffects* gPlanetEffects = nullptr;

namespace {

constexpr const char* kSurfaceFile = "Planet.fx";
// The order is the index into pixelShaders, so entry i must stay the program a caller expects at
// i.
constexpr const char* kPixelEntries[3] = {"PS_Planet_0", "PS_Planet_1", "PS_Planet_2"};

// One flag drives both test and writes because Direct3D 11 writes no depth while DepthEnable is
// off. A pass that must store depth without rejecting a pixel therefore enables the test with
// ALWAYS.
HRESULT DepthState(ID3D11Device* device, bool test, ComPtr<ID3D11DepthStencilState>& state)
{
    D3D11_DEPTH_STENCIL_DESC desc = {};
    desc.DepthEnable = test ? TRUE : FALSE;
    desc.DepthWriteMask = test ? D3D11_DEPTH_WRITE_MASK_ALL : D3D11_DEPTH_WRITE_MASK_ZERO;
    desc.DepthFunc = D3D11_COMPARISON_ALWAYS;
    desc.StencilEnable = FALSE;
    return device->CreateDepthStencilState(&desc, &state);
}

HRESULT RasterState(ID3D11Device* device, D3D11_FILL_MODE fill, D3D11_CULL_MODE cull,
                    ComPtr<ID3D11RasterizerState>& state)
{
    D3D11_RASTERIZER_DESC desc = {};
    desc.FillMode = fill;
    desc.CullMode = cull;
    desc.FrontCounterClockwise = FALSE;
    // With clipping off, geometry beyond the far plane is still rasterized and its depth is
    // clamped to the viewport's range.
    desc.DepthClipEnable = FALSE;
    desc.ScissorEnable = FALSE;
    desc.MultisampleEnable = FALSE;
    desc.AntialiasedLineEnable = FALSE;
    return device->CreateRasterizerState(&desc, &state);
}

HRESULT BlendState(ID3D11Device* device, bool enable, ComPtr<ID3D11BlendState>& state)
{
    D3D11_BLEND_DESC desc = {};
    desc.AlphaToCoverageEnable = FALSE;
    desc.IndependentBlendEnable = FALSE;
    D3D11_RENDER_TARGET_BLEND_DESC& t = desc.RenderTarget[0];
    t.BlendEnable = enable ? TRUE : FALSE;
    // Colour is mixed by source alpha while the target's alpha is replaced: at alpha 0.25 the
    // result is a quarter new colour and three quarters old, and the stored alpha is 0.25.
    t.SrcBlend = D3D11_BLEND_SRC_ALPHA;
    t.DestBlend = D3D11_BLEND_INV_SRC_ALPHA;
    t.BlendOp = D3D11_BLEND_OP_ADD;
    t.SrcBlendAlpha = D3D11_BLEND_ONE;
    t.DestBlendAlpha = D3D11_BLEND_ZERO;
    t.BlendOpAlpha = D3D11_BLEND_OP_ADD;
    t.RenderTargetWriteMask = D3D11_COLOR_WRITE_ENABLE_ALL;
    return device->CreateBlendState(&desc, &state);
}

HRESULT Sampler(ID3D11Device* device, D3D11_FILTER filter, D3D11_TEXTURE_ADDRESS_MODE address,
                UINT anisotropy, ComPtr<ID3D11SamplerState>& state)
{
    D3D11_SAMPLER_DESC desc = {};
    desc.Filter = filter;
    desc.AddressU = address;
    desc.AddressV = address;
    desc.AddressW = address;
    desc.MaxAnisotropy = anisotropy;
    desc.ComparisonFunc = D3D11_COMPARISON_ALWAYS;
    desc.MinLOD = 0;
    // A zero left here would hold sampling to the largest mip level.
    desc.MaxLOD = FLT_MAX;
    return device->CreateSamplerState(&desc, &state);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// States
// ---------------------------------------------------------------------------------------------

HRESULT CreatePlanetStates(ID3D11Device* device, PlanetStates& s)
{
    if (!device) return E_INVALIDARG;
    HRESULT first = S_OK;
    // Keeps the earliest failure: if the third call fails and the fifth fails differently, the
    // third's code is returned.
    const auto keep = [&first](HRESULT hr) {
        if (FAILED(hr) && SUCCEEDED(first)) first = hr;
    };
    keep(DepthState(device, false, s.noDepth));
    keep(DepthState(device, true, s.depthAlways));
    keep(RasterState(device, D3D11_FILL_SOLID, D3D11_CULL_BACK, s.solidCullBack));
    keep(RasterState(device, D3D11_FILL_WIREFRAME, D3D11_CULL_BACK, s.wireCullBack));
    keep(RasterState(device, D3D11_FILL_SOLID, D3D11_CULL_FRONT, s.solidCullFront));
    keep(RasterState(device, D3D11_FILL_SOLID, D3D11_CULL_NONE, s.solidCullNone));
    keep(RasterState(device, D3D11_FILL_WIREFRAME, D3D11_CULL_NONE, s.wireCullNone));
    keep(BlendState(device, false, s.noBlend));
    keep(BlendState(device, true, s.alphaBlend));
    return first;
}

// Reset drops this set's reference and nulls the pointer, so empty members and a repeated call do
// nothing.
void ReleasePlanetStates(PlanetStates& s)
{
    s.noDepth.Reset();
    s.depthAlways.Reset();
    s.solidCullBack.Reset();
    s.wireCullBack.Reset();
    s.solidCullFront.Reset();
    s.solidCullNone.Reset();
    s.wireCullNone.Reset();
    s.noBlend.Reset();
    s.alphaBlend.Reset();
}

// ---------------------------------------------------------------------------------------------
// Surface effect
// ---------------------------------------------------------------------------------------------

bool SurfaceEffect::Complete() const
{
    // The two block caches are not tested, since creation does not fill them.
    return vertexShader && layout && pixelShaders[0] && pixelShaders[1] && pixelShaders[2] &&
           light && transform && planetSampler && detailSampler;
}

// Offsets must follow PlanetVertex: 12 + 12 + 8 + 8 = 40 bytes. The array reference makes the
// compiler refuse an array of another length.
void PlanetLayout(D3D11_INPUT_ELEMENT_DESC (&e)[kPlanetLayoutElements])
{
    e[0] = VertexElement("POSITION", DXGI_FORMAT_R32G32B32_FLOAT, 0);
    e[1] = VertexElement("NORMAL", DXGI_FORMAT_R32G32B32_FLOAT, 12);
    e[2] = VertexElement("TEXCOORD", DXGI_FORMAT_R32G32_FLOAT, 24);
    e[3] = VertexElement("TEXCOORD", DXGI_FORMAT_R32G32_FLOAT, 32);
    // Both texture coordinates share a semantic name, so the index alone tells TEXCOORD1 from
    // TEXCOORD0.
    e[3].SemanticIndex = 1;
}

HRESULT CreateSurfaceEffect(Services& services, SurfaceEffect& effect)
{
    ID3D11Device* device = services.Device();
    if (!device) return E_INVALIDARG;
    HRESULT first = S_OK;
    const auto keep = [&first](HRESULT hr) {
        if (FAILED(hr) && SUCCEEDED(first)) first = hr;
    };
    D3D11_INPUT_ELEMENT_DESC elements[kPlanetLayoutElements];
    PlanetLayout(elements);
    keep(services.VertexShader(kSurfaceFile, "VS_Planet", elements, kPlanetLayoutElements,
                               effect.vertexShader, effect.layout));
    for (int i = 0; i < 3; ++i)
        keep(services.PixelShader(kSurfaceFile, kPixelEntries[i], effect.pixelShaders[i]));

    const UINT bind = D3D11_BIND_CONSTANT_BUFFER;
    // Direct3D 11 wants constant buffer sizes in multiples of 16; these records are 64 and 144
    // bytes, so a new field needs matching padding.
    keep(CreateDynamicBuffer(device, bind, sizeof(PlanetLightBuffer), effect.light));
    keep(CreateDynamicBuffer(device, bind, sizeof(PlanetTransformBuffer), effect.transform));

    unsigned filter = kFilterLinear, anisotropy = 1;
    FilterFromItem(services.Items().planetTextureFilter, filter, anisotropy);
    // The cast converts nothing: the number in filter must already be a D3D11_FILTER value.
    keep(Sampler(device, D3D11_FILTER(filter), D3D11_TEXTURE_ADDRESS_CLAMP, anisotropy,
                 effect.planetSampler));
    keep(Sampler(device, D3D11_FILTER_MIN_MAG_MIP_LINEAR, D3D11_TEXTURE_ADDRESS_WRAP, 4,
                 effect.detailSampler));
    return first;
}

void ReleaseSurfaceEffect(SurfaceEffect& effect)
{
    effect.detailSampler.Reset();
    effect.planetSampler.Reset();
    effect.colourBlocks.Clear();
    effect.flagBlocks.Clear();
    effect.transform.Reset();
    effect.light.Reset();
    for (ComPtr<ID3D11PixelShader>& shader : effect.pixelShaders) shader.Reset();
    effect.layout.Reset();
    effect.vertexShader.Reset();
}

// ---------------------------------------------------------------------------------------------
// Dynamic buffers
// ---------------------------------------------------------------------------------------------

bool WriteDynamicBuffer(ID3D11DeviceContext* context, ID3D11Buffer* buffer, const void* data,
                        size_t size)
{
    // The buffer must be dynamic and hold at least size bytes.
    if (!context || !buffer) return false;
    D3D11_MAPPED_SUBRESOURCE mapped = {};
    // Discarding gives fresh memory, so queued draws keep the old contents. Nothing carries over,
    // which is why the whole record is written each time.
    if (FAILED(context->Map(buffer, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped)) || !mapped.pData)
        return false;
    std::memcpy(mapped.pData, data, size);
    context->Unmap(buffer, 0);
    return true;
}
