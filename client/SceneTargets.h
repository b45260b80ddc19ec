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
    // Two-thread frames: the scene is drawn off-screen, into a texture of the back buffer's
    // format and sample count, and the host's panels into an overlay of their own.
    bool separateSceneTarget = false;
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
    // Separate only: the scene image as the frame's composition reads it, the scene texture's
    // own view, or with multisampling the view of its single-sampled resolve.
    ComPtr<ID3D11ShaderResourceView> sceneView;
    ComPtr<ID3D11Texture2D> sceneResolved;       // multisampled separate scene only
    ComPtr<ID3D11ShaderResourceView> layerView;
    ComPtr<ID3D11DepthStencilView> depthView;    // holds the depth texture
    // Separate only: the host's panels of one frame, B8G8R8A8 of the render size, cleared to
    // (0, 0, 0, 0) and composed over the frame with premultiplied alpha.
    ComPtr<ID3D11Texture2D> panelTexture;
    ComPtr<ID3D11RenderTargetView> panelTarget;
    ComPtr<ID3D11ShaderResourceView> panelView;
    D3D11_VIEWPORT viewport = {};
};

// Swap chain (windowed, one buffer, discard, R8G8B8A8 at 60 Hz) on spec.window, then the views
// and textures. On failure everything made so far is released and the failure returned.
HRESULT CreateSceneTargets(IDXGIFactory* factory, ID3D11Device* device, const TargetSpec& spec,
                           SceneTargets& targets);

// The 2D layer and the separate scene target first, then the back buffer's view, the back
// buffer and the depth view; the swap chain goes with the shared states, before these.
void ReleaseSceneTargets(SceneTargets& targets);
