// SharedStates.cpp: constant buffers, blend, rasterizer, sampler and depth states shared by all
// drawing, the single-pixel target and the shader profiles.
#include "client/SharedStates.h"

#include "client/D3D11Helpers.h"
#include "platform/d3dx/LiveObjects.h"

#include <cstdio>

// Builds the fixed set of D3D11 objects that drawing code shares and keeps in one SharedStates
// record. CreateSharedStates sends every creation result through one small recorder, so a failure
// leaves its own member empty while the rest are still made. The shader profiles come from the
// feature level of the device itself, and the compile flags are stored beside them.
// ReleaseSharedStates drops the objects again but leaves this pointer alone, so whoever sets it
// must also clear it.
SharedStates* gShared = nullptr;

namespace {

HRESULT CreatePixelTarget(ID3D11Device* device, ComPtr<ID3D11Texture2D>& texture,
                          ComPtr<ID3D11RenderTargetView>& target)
{
    // The texture is bound both as render target and as shader resource, so what is drawn into it
    // can be sampled afterwards.
    const D3D11_TEXTURE2D_DESC desc =
        TextureDesc(2, 2, DXGI_FORMAT_R8G8B8A8_UNORM,
                    D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE);
    HRESULT hr = CreateTexture(device, desc, nullptr, 0, texture);
    // The view is made from the texture, so it is tried only once that exists; hr then holds the
    // result of whichever step failed.
    if (SUCCEEDED(hr)) hr = device->CreateRenderTargetView(texture.Get(), nullptr, &target);
    TrackLiveObject(target.Get());
    return hr;
}

void SetProfiles(ShaderProfiles& p, const char* vertex, const char* geometry, const char* pixel)
{
    // snprintf cuts to the 32-byte field and always terminates it. The longest name used here,
    // "vs_4_0_level_9_3", takes 17 bytes with its terminator.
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
    // Feature levels are ordered numerically, so the tests run from the highest down: 10_1 fails
    // this one and passes the next, giving the 4_0 profiles.
    if (level >= D3D_FEATURE_LEVEL_11_0) {
        SetProfiles(p, "vs_5_0", "gs_5_0", "ps_5_0");
    } else if (level >= D3D_FEATURE_LEVEL_10_0) {
        // Covers 10_0 and 10_1 alike.
        SetProfiles(p, "vs_4_0", "gs_4_0", "ps_4_0");
    } else if (level == D3D_FEATURE_LEVEL_9_3) {
        SetProfiles(p, "vs_4_0_level_9_3", "gs_4_0_level_9_3", "ps_4_0_level_9_3");
    } else {
        // Takes what is left below 10_0, so a 9_2 device gets the 9_1 profiles.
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
    // Remembers only the first failure; later ones do not overwrite it, and no failure stops the
    // creations that follow.
    const auto keep = [&first](HRESULT hr) {
        if (FAILED(hr) && SUCCEEDED(first)) first = hr;
    };
    // One sample means no multisampling: 1 gives false, 4 gives true. The same flag goes to all
    // the rasterizer states below.
    const bool multisample = sampleCount != 1;

    // Direct3D 11 wants constant buffer sizes in multiples of 16 bytes. 64 bytes hold one 4 x 4
    // float matrix, 128 hold two, and 16 hold four floats.
    keep(CreateDynamicConstantBuffer(device, 64, s.matrixBuffer));
    keep(CreateDynamicConstantBuffer(device, 128, s.twoMatrixBuffer));
    keep(CreateDynamicConstantBuffer(device, 16, s.colourBuffer));

    keep(CreateBlendState(device, false, D3D11_BLEND_SRC_ALPHA, D3D11_BLEND_INV_SRC_ALPHA,
                          D3D11_COLOR_WRITE_ENABLE_ALL, s.blendOff));
    // The write mask leaves out alpha, so the target's alpha channel keeps its value whatever is
    // drawn.
    keep(CreateBlendState(device, true, D3D11_BLEND_SRC_ALPHA, D3D11_BLEND_INV_SRC_ALPHA,
                          D3D11_COLOR_WRITE_ENABLE_RED | D3D11_COLOR_WRITE_ENABLE_GREEN |
                              D3D11_COLOR_WRITE_ENABLE_BLUE,
                          s.blendAlphaRGB));
    // The factors work per channel: a source red of 0.25 leaves the target's red a weight of 0.75.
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

    // Wrap repeats the texture and clamp holds its edge: a coordinate of 1.25 reads at 0.25 with
    // the first two samplers and at the border with the third.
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
    // Reset on an empty ComPtr does nothing, so this also works after a partly failed creation.
    // Profiles and compile flags are plain data and stay as they are.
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
    // The view holds its own reference to the texture, so the texture's memory goes only when both
    // have been let go.
    s.pixelTarget.Reset();
    s.pixelTexture.Reset();
    s.depthOff.Reset();
    s.depthTestNoWrite.Reset();
}
