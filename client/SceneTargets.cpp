// SceneTargets.cpp: swap chain, back buffer, depth buffer, 2D layer and scene target.
#include "client/SceneTargets.h"

#include "client/D3D11Helpers.h"
#include "platform/d3dx/LiveObjects.h"

namespace {

// Builds what one render window draws into and takes it down again. CreateSceneTargets checks its
// arguments and calls CreateAll, which runs the helpers in dependency order: swap chain, back
// buffer and its view, depth buffer, viewport, 2D layer, then either an off-screen scene with a
// panel overlay or second references to the back buffer. A failed step ends the sequence, and what
// was made before it stays in the SceneTargets record, where the release on failure finds it.
constexpr DXGI_FORMAT kBackBufferFormat = DXGI_FORMAT_R8G8B8A8_UNORM;
// Used for both the depth texture and its view, so the two formats cannot drift apart.
constexpr DXGI_FORMAT kDepthFormat = DXGI_FORMAT_D24_UNORM_S8_UINT;

// ---------------------------------------------------------------------------------------------
// One helper per object
// ---------------------------------------------------------------------------------------------

HRESULT CreateSwapChain(IDXGIFactory* factory, ID3D11Device* device, const TargetSpec& spec,
                        ComPtr<IDXGISwapChain>& swapChain)
{
    DXGI_SWAP_CHAIN_DESC desc = {};
    desc.BufferDesc.Width = spec.width;
    desc.BufferDesc.Height = spec.height;
    desc.BufferDesc.RefreshRate.Numerator = 60;
    desc.BufferDesc.RefreshRate.Denominator = 1;
    desc.BufferDesc.Format = kBackBufferFormat;
    desc.SampleDesc.Count = static_cast<UINT>(spec.sampleCount);
    desc.SampleDesc.Quality = static_cast<UINT>(spec.sampleQuality);
    desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    desc.BufferCount = 1;
    desc.OutputWindow = spec.window;
    desc.Windowed = TRUE;  // whatever the host's fullscreen flag says
    // Discard accepts a single buffer and a multisampled one. The flip-model effects refuse both,
    // so changing this means rethinking BufferCount and SampleDesc as well.
    desc.SwapEffect = DXGI_SWAP_EFFECT_DISCARD;
    return factory->CreateSwapChain(device, &desc, &swapChain);
}

HRESULT CreateBackBufferView(ID3D11Device* device, ID3D11Texture2D* backBuffer, int samples,
                             ComPtr<ID3D11RenderTargetView>& view)
{
    D3D11_RENDER_TARGET_VIEW_DESC desc = {};
    desc.Format = kBackBufferFormat;
    // The view dimension has to match the texture or the view is not created: 4 samples give
    // TEXTURE2DMS, 1 gives TEXTURE2D.
    desc.ViewDimension =
        samples != 1 ? D3D11_RTV_DIMENSION_TEXTURE2DMS : D3D11_RTV_DIMENSION_TEXTURE2D;
    const HRESULT hr = device->CreateRenderTargetView(backBuffer, &desc, &view);
    if (SUCCEEDED(hr)) TrackLiveObject(view.Get());
    return hr;
}

HRESULT CreateDepthView(ID3D11Device* device, const TargetSpec& spec,
                        ComPtr<ID3D11DepthStencilView>& view)
{
    D3D11_TEXTURE2D_DESC desc =
        TextureDesc(spec.width, spec.height, kDepthFormat, D3D11_BIND_DEPTH_STENCIL);
    // A depth buffer bound together with a colour target must have the same sample count and
    // quality, so both come from the same spec fields as the swap chain's.
    desc.SampleDesc.Count = static_cast<UINT>(spec.sampleCount);
    desc.SampleDesc.Quality = static_cast<UINT>(spec.sampleQuality);
    // This reference ends with the function. The depth view keeps its own reference to the
    // texture, so the view is all the caller has to hold.
    ComPtr<ID3D11Texture2D> texture;
    HRESULT hr = CreateTexture(device, desc, nullptr, 0, texture);
    if (FAILED(hr)) return hr;

    D3D11_DEPTH_STENCIL_VIEW_DESC viewDesc = {};
    viewDesc.Format = kDepthFormat;
    viewDesc.ViewDimension =
        spec.sampleCount != 1 ? D3D11_DSV_DIMENSION_TEXTURE2DMS : D3D11_DSV_DIMENSION_TEXTURE2D;
    hr = device->CreateDepthStencilView(texture.Get(), &viewDesc, &view);
    if (SUCCEEDED(hr)) TrackLiveObject(view.Get());
    return hr;
}

// A render-size, single-sampled, GDI-capable colour texture with both views.
HRESULT CreateLayerTexture(ID3D11Device* device, const TargetSpec& spec,
                           ComPtr<ID3D11Texture2D>& texture, ComPtr<ID3D11RenderTargetView>& target,
                           ComPtr<ID3D11ShaderResourceView>& view)
{
    HRESULT hr = CreateGdiTexture(device, spec.width, spec.height, nullptr, texture);
    // A null description makes each view take the texture's own format and cover the whole
    // resource. A failed step skips the ones after it, and its code is what the function returns.
    if (SUCCEEDED(hr)) hr = device->CreateShaderResourceView(texture.Get(), nullptr, &view);
    if (SUCCEEDED(hr)) hr = device->CreateRenderTargetView(texture.Get(), nullptr, &target);
    TrackLiveObject(view.Get());
    TrackLiveObject(target.Get());
    return hr;
}

// The off-screen scene image: the back buffer's size, format and sample count, so that the
// depth buffer's sample count matches it; multisampled, it is resolved into a single-sampled
// texture that the frame's composition reads.
HRESULT CreateSceneTexture(ID3D11Device* device, ID3D11Texture2D* backBuffer, SceneTargets& t)
{
    D3D11_TEXTURE2D_DESC desc = {};
    backBuffer->GetDesc(&desc);
    // Size, format and sampling stay as copied from the back buffer. Usage and flags are replaced,
    // because this texture is drawn into and, when single-sampled, also read by a shader.
    desc.Usage = D3D11_USAGE_DEFAULT;
    desc.BindFlags = D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE;
    desc.CPUAccessFlags = 0;
    desc.MiscFlags = 0;
    const bool ms = desc.SampleDesc.Count > 1;
    HRESULT hr = CreateTexture(device, desc, nullptr, 0, t.sceneTexture);
    if (FAILED(hr)) return hr;
    D3D11_RENDER_TARGET_VIEW_DESC targetDesc = {};
    targetDesc.Format = desc.Format;
    targetDesc.ViewDimension =
        ms ? D3D11_RTV_DIMENSION_TEXTURE2DMS : D3D11_RTV_DIMENSION_TEXTURE2D;
    hr = device->CreateRenderTargetView(t.sceneTexture.Get(), &targetDesc, &t.sceneTarget);
    if (FAILED(hr)) return hr;
    TrackLiveObject(t.sceneTarget.Get());
    // The texture the shader view will cover. With one sample it is the scene texture itself; with
    // 4 samples, say, it becomes the one-sample sceneResolved, which holds no image until the
    // scene has been resolved into it.
    ID3D11Texture2D* read = t.sceneTexture.Get();
    if (ms) {
        D3D11_TEXTURE2D_DESC single = desc;
        single.SampleDesc.Count = 1;
        single.SampleDesc.Quality = 0;
        // Filled by a resolve rather than by drawing, so it needs no render target binding.
        single.BindFlags = D3D11_BIND_SHADER_RESOURCE;
        hr = CreateTexture(device, single, nullptr, 0, t.sceneResolved);
        if (FAILED(hr)) return hr;
        read = t.sceneResolved.Get();
    }
    D3D11_SHADER_RESOURCE_VIEW_DESC viewDesc = {};
    viewDesc.Format = desc.Format;
    // Plain TEXTURE2D is right in both cases, since read points to a single-sampled texture either
    // way.
    viewDesc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
    viewDesc.Texture2D.MipLevels = 1;
    hr = device->CreateShaderResourceView(read, &viewDesc, &t.sceneView);
    if (SUCCEEDED(hr)) TrackLiveObject(t.sceneView.Get());
    return hr;
}

HRESULT CreateAll(IDXGIFactory* factory, ID3D11Device* device, const TargetSpec& spec,
                  SceneTargets& t)
{
    // Each step needs the result of an earlier one, so a failure falls through the SUCCEEDED tests
    // to the single return below.
    HRESULT hr = CreateSwapChain(factory, device, spec, t.swapChain);
    if (SUCCEEDED(hr)) hr = t.swapChain->GetBuffer(0, IID_PPV_ARGS(&t.backBuffer));
    if (SUCCEEDED(hr)) {
        hr = CreateBackBufferView(device, t.backBuffer.Get(), spec.sampleCount, t.backBufferView);
    }
    if (SUCCEEDED(hr)) hr = CreateDepthView(device, spec, t.depthView);
    if (FAILED(hr)) return hr;

    t.viewport = {};
    t.viewport.TopLeftX = 0;
    t.viewport.TopLeftY = 0;
    // Covers the whole render size with the full depth range: a 1920 x 1080 spec gives x 0 to
    // 1920, y 0 to 1080.
    t.viewport.Width = static_cast<float>(spec.width);
    t.viewport.Height = static_cast<float>(spec.height);
    t.viewport.MinDepth = 0.0f;
    t.viewport.MaxDepth = 1.0f;

    hr = CreateLayerTexture(device, spec, t.layerTexture, t.layerTarget, t.layerView);
    if (FAILED(hr)) return hr;
    if (spec.separateSceneTarget) {
        hr = CreateSceneTexture(device, t.backBuffer.Get(), t);
        if (FAILED(hr)) return hr;
        hr = CreateLayerTexture(device, spec, t.panelTexture, t.panelTarget, t.panelView);
        if (FAILED(hr)) return hr;
    } else {
        // Both names now hold extra references to the back buffer and its view, so code drawing
        // the scene need not know the mode. sceneView, sceneResolved and the panel members stay
        // empty here.
        t.sceneTexture = t.backBuffer;
        t.sceneTarget = t.backBufferView;
    }
    // The same texture seen through its DXGI interface, not a copy: GDI drawing on the surface
    // lands in layerTexture.
    return t.layerTexture.As(&t.layerSurface);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Creation and release
// ---------------------------------------------------------------------------------------------

HRESULT CreateSceneTargets(IDXGIFactory* factory, ID3D11Device* device, const TargetSpec& spec,
                           SceneTargets& targets)
{
    // Zero sizes are refused because DXGI would replace them with the window's client size, while
    // the depth buffer and layer would still be asked for at zero. targets is left untouched on
    // this path.
    if (!factory || !device || !spec.window || spec.width == 0 || spec.height == 0) {
        return E_INVALIDARG;
    }
    const HRESULT hr = CreateAll(factory, device, spec, targets);
    if (FAILED(hr)) {
        // ReleaseSceneTargets leaves the swap chain alone, so it is dropped separately, after the
        // references to its buffer.
        ReleaseSceneTargets(targets);
        targets.swapChain.Reset();
    }
    return hr;
}

// Resetting an empty ComPtr does nothing, so this works on a partly built record and can be
// repeated. Without a separate scene, sceneTarget and sceneTexture are further references to the
// back buffer's objects, which is why clearing backBuffer alone would not free it. swapChain and
// viewport keep their values.
void ReleaseSceneTargets(SceneTargets& t)
{
    t.panelView.Reset();
    t.panelTarget.Reset();
    t.panelTexture.Reset();
    t.layerSurface.Reset();
    t.layerTarget.Reset();
    t.layerView.Reset();
    t.layerTexture.Reset();
    t.sceneTarget.Reset();
    t.sceneView.Reset();
    t.sceneResolved.Reset();
    t.sceneTexture.Reset();
    t.backBufferView.Reset();
    t.backBuffer.Reset();
    t.depthView.Reset();
}
