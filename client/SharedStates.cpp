// SharedStates.cpp: constant buffers, blend, rasterizer, sampler and depth states shared by all
// drawing, the single-pixel target and the shader profiles.
#include "client/SharedStates.h"

#include <cfloat>
#include <cstdio>

SharedStates* gShared = nullptr;

HRESULT CreateBuffer(ID3D11Device* device, UINT size, D3D11_USAGE usage, UINT bind, UINT cpu,
                     const void* data, ComPtr<ID3D11Buffer>& buffer)
{
    D3D11_BUFFER_DESC desc = {};
    desc.ByteWidth = size;
    desc.Usage = usage;
    desc.BindFlags = bind;
    desc.CPUAccessFlags = cpu;
    D3D11_SUBRESOURCE_DATA init = {};
    init.pSysMem = data;
    return device->CreateBuffer(&desc, data ? &init : nullptr, &buffer);
}

D3D11_INPUT_ELEMENT_DESC VertexElement(const char* semantic, DXGI_FORMAT format, UINT offset)
{
    D3D11_INPUT_ELEMENT_DESC element = {};
    element.SemanticName = semantic;
    element.SemanticIndex = 0;
    element.Format = format;
    element.InputSlot = 0;
    element.AlignedByteOffset = offset;
    element.InputSlotClass = D3D11_INPUT_PER_VERTEX_DATA;
    element.InstanceDataStepRate = 0;
    return element;
}

namespace {

// ---------------------------------------------------------------------------------------------
// One helper per kind of object
// ---------------------------------------------------------------------------------------------

HRESULT CreateConstantBuffer(ID3D11Device* device, UINT size, ComPtr<ID3D11Buffer>& buffer)
{
    return CreateBuffer(device, size, D3D11_USAGE_DEFAULT, D3D11_BIND_CONSTANT_BUFFER, 0, nullptr,
                        buffer);
}

HRESULT CreateBlendState(ID3D11Device* device, bool enable, D3D11_BLEND source,
                         D3D11_BLEND destination, UINT8 writeMask,
                         ComPtr<ID3D11BlendState>& state)
{
    D3D11_BLEND_DESC desc = {};
    D3D11_RENDER_TARGET_BLEND_DESC& rt = desc.RenderTarget[0];
    rt.BlendEnable = enable ? TRUE : FALSE;
    rt.SrcBlend = source;
    rt.DestBlend = destination;
    rt.BlendOp = D3D11_BLEND_OP_ADD;
    rt.SrcBlendAlpha = D3D11_BLEND_ONE;
    rt.DestBlendAlpha = D3D11_BLEND_ZERO;
    rt.BlendOpAlpha = D3D11_BLEND_OP_ADD;
    rt.RenderTargetWriteMask = writeMask;
    return device->CreateBlendState(&desc, &state);
}

HRESULT CreateRasterizerState(ID3D11Device* device, D3D11_FILL_MODE fill, D3D11_CULL_MODE cull,
                              bool multisample, ComPtr<ID3D11RasterizerState>& state)
{
    D3D11_RASTERIZER_DESC desc = {};
    desc.FillMode = fill;
    desc.CullMode = cull;
    desc.FrontCounterClockwise = FALSE;
    desc.DepthBias = 0;
    // Depth clipping stays off: the far sky and billboards with w = 0 lie on or past the far
    // plane and must still be drawn.
    desc.DepthClipEnable = FALSE;
    desc.ScissorEnable = FALSE;
    desc.MultisampleEnable = multisample ? TRUE : FALSE;
    desc.AntialiasedLineEnable = FALSE;
    return device->CreateRasterizerState(&desc, &state);
}

HRESULT CreateSamplerState(ID3D11Device* device, D3D11_FILTER filter,
                           D3D11_TEXTURE_ADDRESS_MODE address, ComPtr<ID3D11SamplerState>& state)
{
    D3D11_SAMPLER_DESC desc = {};
    desc.Filter = filter;
    desc.AddressU = address;
    desc.AddressV = address;
    desc.AddressW = address;
    desc.MipLODBias = 0;
    desc.MaxAnisotropy = 4;
    desc.ComparisonFunc = D3D11_COMPARISON_ALWAYS;
    desc.MinLOD = 0;
    desc.MaxLOD = FLT_MAX;
    return device->CreateSamplerState(&desc, &state);
}

HRESULT CreateDepthState(ID3D11Device* device, bool test, ComPtr<ID3D11DepthStencilState>& state)
{
    D3D11_DEPTH_STENCIL_DESC desc = {};
    desc.DepthEnable = test ? TRUE : FALSE;
    desc.DepthWriteMask = D3D11_DEPTH_WRITE_MASK_ZERO;
    desc.DepthFunc = D3D11_COMPARISON_LESS_EQUAL;
    desc.StencilEnable = FALSE;
    return device->CreateDepthStencilState(&desc, &state);
}

HRESULT CreatePixelTarget(ID3D11Device* device, ComPtr<ID3D11Texture2D>& texture,
                          ComPtr<ID3D11RenderTargetView>& target)
{
    D3D11_TEXTURE2D_DESC desc = {};
    desc.Width = 2;
    desc.Height = 2;
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.SampleDesc.Count = 1;
    desc.Usage = D3D11_USAGE_DEFAULT;
    desc.BindFlags = D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE;
    HRESULT hr = device->CreateTexture2D(&desc, nullptr, &texture);
    if (SUCCEEDED(hr)) hr = device->CreateRenderTargetView(texture.Get(), nullptr, &target);
    return hr;
}

void SetProfiles(ShaderProfiles& p, const char* vertex, const char* geometry, const char* pixel)
{
    std::snprintf(p.vertex, sizeof(p.vertex), "%s", vertex);
    std::snprintf(p.geometry, sizeof(p.geometry), "%s", geometry);
    std::snprintf(p.pixel, sizeof(p.pixel), "%s", pixel);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Profiles
// ---------------------------------------------------------------------------------------------

ShaderProfiles ProfilesForLevel(D3D_FEATURE_LEVEL level)
{
    ShaderProfiles p;
    if (level >= D3D_FEATURE_LEVEL_11_0) {
        SetProfiles(p, "vs_5_0", "gs_5_0", "ps_5_0");
    } else if (level >= D3D_FEATURE_LEVEL_10_0) {
        SetProfiles(p, "vs_4_0", "gs_4_0", "ps_4_0");
    } else if (level == D3D_FEATURE_LEVEL_9_3) {
        SetProfiles(p, "vs_4_0_level_9_3", "gs_4_0_level_9_3", "ps_4_0_level_9_3");
    } else {
        SetProfiles(p, "vs_4_0_level_9_1", "gs_4_0_level_9_1", "ps_4_0_level_9_1");
    }
    return p;
}

// ---------------------------------------------------------------------------------------------
// Creation and release
// ---------------------------------------------------------------------------------------------

HRESULT CreateSharedStates(ID3D11Device* device, int sampleCount, SharedStates& s)
{
    if (!device) return E_INVALIDARG;
    HRESULT first = S_OK;
    const auto keep = [&first](HRESULT hr) {
        if (FAILED(hr) && SUCCEEDED(first)) first = hr;
    };
    const bool multisample = sampleCount != 1;

    keep(CreateConstantBuffer(device, 64, s.matrixBuffer));
    keep(CreateConstantBuffer(device, 128, s.twoMatrixBuffer));
    keep(CreateConstantBuffer(device, 16, s.colourBuffer));

    keep(CreateBlendState(device, false, D3D11_BLEND_SRC_ALPHA, D3D11_BLEND_INV_SRC_ALPHA,
                          D3D11_COLOR_WRITE_ENABLE_ALL, s.blendOff));
    keep(CreateBlendState(device, true, D3D11_BLEND_SRC_ALPHA, D3D11_BLEND_INV_SRC_ALPHA,
                          D3D11_COLOR_WRITE_ENABLE_RED | D3D11_COLOR_WRITE_ENABLE_GREEN |
                              D3D11_COLOR_WRITE_ENABLE_BLUE,
                          s.blendAlphaRGB));
    keep(CreateBlendState(device, true, D3D11_BLEND_SRC_COLOR, D3D11_BLEND_INV_SRC_COLOR,
                          D3D11_COLOR_WRITE_ENABLE_ALL, s.blendColour));

    keep(CreateRasterizerState(device, D3D11_FILL_SOLID, D3D11_CULL_BACK, multisample,
                               s.rasterSolidCullBack));
    keep(CreateRasterizerState(device, D3D11_FILL_WIREFRAME, D3D11_CULL_BACK, multisample,
                               s.rasterWireCullBack));
    keep(CreateRasterizerState(device, D3D11_FILL_SOLID, D3D11_CULL_FRONT, multisample,
                               s.rasterSolidCullFront));
    keep(CreateRasterizerState(device, D3D11_FILL_SOLID, D3D11_CULL_FRONT, multisample,
                               s.rasterSolidCullFront2));
    keep(CreateRasterizerState(device, D3D11_FILL_SOLID, D3D11_CULL_NONE, multisample,
                               s.rasterSolidNoCull));
    keep(CreateRasterizerState(device, D3D11_FILL_WIREFRAME, D3D11_CULL_NONE, multisample,
                               s.rasterWireNoCull));

    s.profiles = ProfilesForLevel(device->GetFeatureLevel());
    s.compileFlags = kShaderCompileFlags;

    keep(CreateSamplerState(device, D3D11_FILTER_MIN_MAG_MIP_POINT, D3D11_TEXTURE_ADDRESS_WRAP,
                            s.pointWrapSampler));
    keep(CreateSamplerState(device, D3D11_FILTER_MIN_MAG_MIP_LINEAR, D3D11_TEXTURE_ADDRESS_WRAP,
                            s.linearWrapSampler));
    keep(CreateSamplerState(device, D3D11_FILTER_MIN_MAG_MIP_LINEAR, D3D11_TEXTURE_ADDRESS_CLAMP,
                            s.linearClampSampler));

    keep(CreatePixelTarget(device, s.pixelTexture, s.pixelTarget));

    keep(CreateDepthState(device, false, s.depthOff));
    keep(CreateDepthState(device, true, s.depthTestNoWrite));
    return first;
}

void ReleaseSharedStates(SharedStates& s)
{
    s.matrixBuffer.Reset();
    s.twoMatrixBuffer.Reset();
    s.colourBuffer.Reset();
    s.blendOff.Reset();
    s.blendAlphaRGB.Reset();
    s.blendColour.Reset();
    s.rasterSolidCullBack.Reset();
    s.rasterWireCullBack.Reset();
    s.rasterSolidCullFront.Reset();
    s.rasterSolidCullFront2.Reset();
    s.rasterSolidNoCull.Reset();
    s.rasterWireNoCull.Reset();
    s.pointWrapSampler.Reset();
    s.linearWrapSampler.Reset();
    s.linearClampSampler.Reset();
    s.pixelTarget.Reset();
    s.pixelTexture.Reset();
    s.depthOff.Reset();
    s.depthTestNoWrite.Reset();
}
