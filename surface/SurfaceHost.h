// SurfaceHost.h: what the surface managers need from the rest of the client, in one
// interface: the host's log, the loading screen, the render thread's lock, the back buffer's
// 2D layer, the configuration values, the shared state objects, shader compilation and the
// host's MFD surfaces. The client implements it over its process-wide objects
// (ClientSurfaceHost.cpp); the tests implement it over a device made in the test.
//
// Every call arrives on the host's thread.
#pragma once

#include "client/SharedStates.h"

#include <d3d11.h>
#include <dxgi.h>

#include <cstdint>

class D3D11Surface;

// The back buffer's 2D layer: a B8G8R8A8 GDI-capable render target of the window's size,
// owned by the scene. Members may be none before the scene has made its targets.
struct SurfaceLayer {
    ID3D11Texture2D* texture = nullptr;
    ID3D11RenderTargetView* target = nullptr;
    ID3D11ShaderResourceView* view = nullptr;
    IDXGISurface1* gdiSurface = nullptr;
    uint32_t width = 0;  // the render window's size (pixels)
    uint32_t height = 0;
};

// The configuration values the surface code reads.
struct SurfaceSettings {
    int meshMipLevels = 0;        // levels of loaded textures: 1, 4, or 0 for the full chain
    float bumpAmplitude = 4.0f;   // height-map slope scale of the bump-map conversion
    bool normalMaps = false;      // the four "Enable mesh ... maps" switches
    bool bumpMaps = false;
    bool specularMaps = false;
    bool emissiveMaps = false;
    int mfdFilter = 1;            // 1 linear, 0 point filtering of MFD surfaces on panels
    float mfdTransparency = 0.9f; // "MFD transparency" / 100
    bool twoThreaded = false;     // GPU work of host requests is queued, GDI takes SceneLock
};

class SurfaceHost {
public:
    virtual ~SurfaceHost() = default;

    virtual ID3D11Device* Device() = 0;
    virtual ID3D11DeviceContext* Context() = 0;
    // The shared state objects of the render window; none between render windows.
    virtual const SharedStates* Shared() = 0;
    virtual SurfaceSettings Settings() = 0;
    virtual SurfaceLayer Layer() = 0;
    // The main render target of the scene (the panels and the layer are drawn into it).
    virtual ID3D11RenderTargetView* MainTarget() = 0;

    virtual void WriteLog(const char* text) = 0;
    // A loading-screen progress line; does nothing while there is no loading screen.
    virtual void SplashMessage(const char* text, uint32_t kind) = 0;

    // The render thread's SceneLock (two-thread mode only).
    virtual void EnterSceneLock() = 0;
    virtual void LeaveSceneLock() = 0;
    // A GDI access to the back buffer's 2D layer in this frame (the scene counts them and
    // resets the count each frame; the layer is composed only when it is not 0).
    virtual void NoteLayerAccess() = 0;

    // Shaders of "Modules\D3D11Shaders\" + file by the client's compile convention; a failure
    // is reported there and leaves the shader none.
    virtual HRESULT VertexShader(const char* file, const char* entry,
                                 const D3D11_INPUT_ELEMENT_DESC* elements, UINT elementCount,
                                 ComPtr<ID3D11VertexShader>& shader,
                                 ComPtr<ID3D11InputLayout>& layout) = 0;
    virtual HRESULT PixelShader(const char* file, const char* entry,
                                ComPtr<ID3D11PixelShader>& shader) = 0;

    // The host's MFD display `index` (0 .. 10) as a surface; none when it is not open.
    virtual D3D11Surface* MfdSurface(int index) = 0;
};
