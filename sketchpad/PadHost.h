// PadHost.h: what the sketchpads, their drawing tools and the text renderer need from the rest
// of the client, in one interface: the device, the shared state objects, the host's log,
// shader compilation by the client's convention, the configuration that picks a pad, the
// render thread's lock, the back buffer's 2D layer and the surfaces of the texture manager.
// Corvane.dll implements it over its process-wide objects (ClientPadHost.cpp); the tests over
// a device made in the test.
//
// Every call arrives on the host's thread. A none surface handle is the back buffer's 2D layer.
#pragma once

#include "client/SharedStates.h"
#include "sdk/VandrelRecords.h"

#include <d3d11.h>
#include <windows.h>

#include <cstdint>

// A texture that a GPU sketchpad draws into, with its render target view and size (pixels).
struct PadTarget {
    ID3D11Texture2D* texture = nullptr;
    ID3D11RenderTargetView* view = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
};

class PadHost {
public:
    virtual ~PadHost() = default;

    // --- device, effects, log ---------------------------------------------------------------
    virtual ID3D11Device* Device() = 0;
    virtual ID3D11DeviceContext* Context() = 0;
    // The shared state objects of the render window; none between render windows.
    virtual const SharedStates* Shared() = 0;
    virtual void WriteLog(const char* text) = 0;
    // Shaders of "Modules\D3D11Shaders\" + file; a failure is reported there and leaves the
    // shader none.
    virtual HRESULT VertexShader(const char* file, const char* entry,
                                 const D3D11_INPUT_ELEMENT_DESC* elements, UINT elementCount,
                                 ComPtr<ID3D11VertexShader>& shader,
                                 ComPtr<ID3D11InputLayout>& layout) = 0;
    virtual HRESULT PixelShader(const char* file, const char* entry,
                                ComPtr<ID3D11PixelShader>& shader) = 0;

    // --- what decides the kind of pad -------------------------------------------------------
    // "Sketchpad mode": 0 GDI only, 1 GPU pads for the back buffer only, 2 GPU pads for all.
    virtual int SketchpadMode() = 0;
    // Frames are drawn on the render thread: GPU pads hold SceneLock while they draw.
    virtual bool TwoThreaded() = 0;
    // The surface that the virtual cockpit last bound as the head-up display; none until then.
    virtual SURFHANDLE HudSurface() = 0;
    virtual void EnterSceneLock() = 0;
    virtual void LeaveSceneLock() = 0;
    // A sketchpad or device context on the back buffer's 2D layer in this frame.
    virtual void NoteLayerAccess() = 0;

    // --- targets and surfaces ---------------------------------------------------------------
    // The 2D layer (B8G8R8A8) with the render window's size; members none before the scene's
    // targets exist.
    virtual PadTarget LayerTarget() = 0;
    // True for none and for handles in the texture manager's surface list.
    virtual bool IsSurface(SURFHANDLE surface) = 0;
    virtual bool IsFromFile(SURFHANDLE surface) = 0;
    // A file texture becomes a render surface of the same handle; false when it cannot.
    virtual bool MakeRenderable(SURFHANDLE surface) = 0;
    // Brings every surface up to date with the queued fills and blits (two-thread mode).
    virtual void RunQueuedOperations() = 0;
    // The surface's texture, its render target view (made on first use) and size; the view is
    // none for surfaces that cannot be drawn into.
    virtual PadTarget SurfaceTarget(SURFHANDLE surface) = 0;
    // GDI access to a surface (or the layer); takes SceneLock in two-thread mode, which the
    // matching release leaves. None when the surface has no GDI form.
    virtual HDC AcquireDC(SURFHANDLE surface) = 0;
    virtual void ReleaseSurfaceDC(SURFHANDLE surface) = 0;
};
