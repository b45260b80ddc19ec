// The PadHost of the sketchpad tests: a device made in the test with the client's shared
// states, shaders compiled from the runtime tree's Modules\D3D11Shaders by the client's
// convention, canvases (GDI-capable B8G8R8A8 textures) as the surfaces and the 2D layer, and
// a record of log lines, lock entries and layer accesses. One host serves the whole binary,
// because the font cache keeps the host its renderers were made with.
#pragma once

#include "client/SharedStates.h"
#include "sketchpad/PadHost.h"

#include <d3d11.h>
#include <dxgi.h>
#include <wrl/client.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

using Microsoft::WRL::ComPtr;

// A GDI-capable B8G8R8A8 texture with its render target view.
struct Canvas {
    ComPtr<ID3D11Texture2D> texture;
    ComPtr<ID3D11RenderTargetView> view;
    ComPtr<IDXGISurface1> gdi;
    uint32_t width = 0, height = 0;
    bool fromFile = false;  // a file texture: the factory must make it renderable first
    int dcOut = 0;          // device contexts handed out and not given back

    PadTarget Target() const { return {texture.Get(), view.Get(), width, height}; }
};

class TestPadHost : public PadHost {
public:
    ID3D11Device* Device() override { return device.Get(); }
    ID3D11DeviceContext* Context() override { return context.Get(); }
    const SharedStates* Shared() override { return &shared; }
    void WriteLog(const char* text) override { log.emplace_back(text); }
    HRESULT VertexShader(const char* file, const char* entry,
                         const D3D11_INPUT_ELEMENT_DESC* elements, UINT elementCount,
                         ComPtr<ID3D11VertexShader>& shader,
                         ComPtr<ID3D11InputLayout>& layout) override;
    HRESULT PixelShader(const char* file, const char* entry,
                        ComPtr<ID3D11PixelShader>& shader) override;

    int SketchpadMode() override { return mode; }
    bool TwoThreaded() override { return twoThreaded; }
    SURFHANDLE HudSurface() override { return hud; }
    void EnterSceneLock() override { ++lockDepth; ++lockEntries; }
    void LeaveSceneLock() override { --lockDepth; }
    void NoteLayerAccess() override { ++layerAccesses; }

    PadTarget LayerTarget() override { return layer.Target(); }
    bool IsSurface(SURFHANDLE s) override;
    bool IsFromFile(SURFHANDLE s) override;
    bool MakeRenderable(SURFHANDLE s) override;
    void RunQueuedOperations() override { ++queueRuns; }
    PadTarget SurfaceTarget(SURFHANDLE s) override;
    HDC AcquireDC(SURFHANDLE s) override;
    void ReleaseSurfaceDC(SURFHANDLE s) override;

    // --- test side --------------------------------------------------------------------------
    // Device, shared states, the pad and text effects, a 2D layer of w x h.
    HRESULT Create(uint32_t w, uint32_t h);
    // A canvas for the surface handle s (any distinct non-none value).
    Canvas& AddSurface(SURFHANDLE s, uint32_t w, uint32_t h);
    void RemoveSurfaces() { surfaces.clear(); }
    void Clear(Canvas& canvas, uint32_t argb);
    // Pixels as 0xAARRGGBB, row by row.
    std::vector<uint32_t> Read(const Canvas& canvas);
    bool LogHas(const std::string& text) const;
    void ResetRecords();

    ComPtr<ID3D11Device> device;
    ComPtr<ID3D11DeviceContext> context;
    SharedStates shared;
    Canvas layer;
    std::map<SURFHANDLE, std::unique_ptr<Canvas>> surfaces;

    int mode = 2;
    bool twoThreaded = false;
    SURFHANDLE hud = nullptr;
    std::vector<std::string> log;
    int lockDepth = 0;
    int lockEntries = 0;
    int layerAccesses = 0;
    int queueRuns = 0;
    int madeRenderable = 0;
};

// The binary's one host, made on first use (device creation failures fail the caller).
TestPadHost& PadTestHost();

// Canvas helpers.
HRESULT MakeCanvas(ID3D11Device* device, uint32_t w, uint32_t h, Canvas& canvas);
inline uint32_t Rgb(uint32_t argb) { return argb & 0xFFFFFFu; }
