// SceneTargets.h: the swap chain and the render targets of one render window: the back buffer,
// the depth buffer, the GDI-capable 2D layer and the target the scene is drawn into.
#pragma once

#include <d3d11.h>
#include <dxgi.h>
#include <wrl/client.h>

using Microsoft::WRL::ComPtr;

struct TargetSpec {
    HWND window = nullptr;
    unsigned width = 1;          // the render size (never 0)
    unsigned height = 1;
    int sampleCount = 1;         // of the selected anti-aliasing mode
    int sampleQuality = 0;
    bool separateSceneTarget = false;  // the scene is drawn off-screen (two-thread frames)
};

// Owned by the scene; released in the order of ReleaseSceneTargets.
struct SceneTargets {
    ComPtr<IDXGISwapChain> swapChain;
    ComPtr<IDXGISurface1> layerSurface;       // the 2D layer, for GDI drawing
    ComPtr<ID3D11Texture2D> backBuffer;
    ComPtr<ID3D11Texture2D> sceneTexture;     // backBuffer itself unless separate
    ComPtr<ID3D11Texture2D> layerTexture;
    ComPtr<ID3D11RenderTargetView> backBufferView;
    ComPtr<ID3D11RenderTargetView> sceneTarget;  // backBufferView itself unless separate
    ComPtr<ID3D11RenderTargetView> layerTarget;
    ComPtr<ID3D11ShaderResourceView> sceneView;  // none unless separate
    ComPtr<ID3D11ShaderResourceView> layerView;
    ComPtr<ID3D11DepthStencilView> depthView;    // holds the depth texture
    D3D11_VIEWPORT viewport = {};
};

// Swap chain (windowed, one buffer, discard, R8G8B8A8 at 60 Hz) on spec.window, then the views
// and textures. On failure everything made so far is released and the failure returned.
HRESULT CreateSceneTargets(IDXGIFactory* factory, ID3D11Device* device, const TargetSpec& spec,
                           SceneTargets& targets);

// The 2D layer and the separate scene target first, then the back buffer's view, the back
// buffer and the depth view; the swap chain goes with the shared states, before these.
void ReleaseSceneTargets(SceneTargets& targets);
