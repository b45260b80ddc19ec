// Services.h: what the subsystems take from the client, in one interface: the device and its
// immediate context, the shared state objects, shader compilation by the client's convention,
// the render window's targets and its 2D layer, the stored configuration items and the host's
// numbered parameters, MFD surfaces, texture paths, constellation lines, the geometry of surface
// bases, the visuals the host names and its cockpit displays, the host's log and the loading
// screen, and the thread mode with its SceneLock.
//
// Corvane.dll implements it once over its own objects (CorvaneServices); the tests implement it
// over a device made in the test. A subsystem keeps the reference it was given and reaches the
// client through nothing else. Subsystems with needs of their own extend it (PadHost).
//
// Every call arrives on the host's thread unless its comment says otherwise.
#pragma once

#include "client/ConfigItems.h"
#include "client/SharedStates.h"
#include "sdk/VandrelRecords.h"

#include <d3d11.h>
#include <dxgi.h>

#include <cstddef>
#include <cstdint>
#include <string>

struct ConstellationLine;  // celestial/CelestialGeometry.h: lng1, lat1, lng2, lat2 (rad)

// The back buffer's 2D layer: a B8G8R8A8 GDI-capable render target of the window's size,
// owned by the scene. The views are none before the scene has made its targets; the size is
// the render size (pixels) whenever a render window exists.
struct SurfaceLayer {
    ID3D11Texture2D* texture = nullptr;
    ID3D11RenderTargetView* target = nullptr;
    ID3D11ShaderResourceView* view = nullptr;
    IDXGISurface1* gdiSurface = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
};

class Services {
public:
    virtual ~Services() = default;

    // --- device ---------------------------------------------------------------------------
    virtual ID3D11Device* Device() = 0;
    virtual ID3D11DeviceContext* Context() = 0;
    // The shared state objects of the render window; none between render windows.
    virtual const SharedStates* Shared() = 0;
    // Shaders of "Modules\D3D11Shaders\" + file with the device's profile; a failure is
    // reported by the compile convention and leaves the shader none. layout is made when
    // elements are given.
    virtual HRESULT VertexShader(const char* file, const char* entry,
                                 const D3D11_INPUT_ELEMENT_DESC* elements, UINT elementCount,
                                 ComPtr<ID3D11VertexShader>& shader,
                                 ComPtr<ID3D11InputLayout>& layout) = 0;
    virtual HRESULT PixelShader(const char* file, const char* entry,
                                ComPtr<ID3D11PixelShader>& shader) = 0;

    // --- the render window ------------------------------------------------------------------
    virtual SurfaceLayer Layer() = 0;
    // The presented frame's target: the scene's own in single-thread mode, the back buffer that
    // the off-screen scene image is copied into in two-thread mode; the layer is composed
    // into it.
    virtual ID3D11RenderTargetView* MainTarget() = 0;
    // The target the host's panels are drawn into: the main target, or in two-thread mode
    // the panel overlay that the render thread composes over the frame.
    virtual ID3D11RenderTargetView* PanelTarget() { return MainTarget(); }
    // A GDI or sketchpad access to the 2D layer in this frame: the layer is composed over the
    // frame only when it was used since the last composition.
    virtual void NoteLayerAccess() = 0;
    // Layer pixels x0 .. x1, y0 .. y1 (edges included; not finite for all of them) that a draw
    // can touch: the composition draws only where something was drawn. Services that compose
    // no layer ignore it.
    virtual void NoteLayerDrawn(float x0, float y0, float x1, float y1)
    {
        (void)x0, (void)y0, (void)x1, (void)y1;
    }

    // --- settings and the host --------------------------------------------------------------
    // The stored items of "Corvane.cfg" as read; each subsystem derives its own settings.
    virtual const ConfigItems& Items() = 0;
    // The host's numbered configuration parameter; none when the host has no such parameter.
    virtual const void* ConfigParam(int number) = 0;
    // The host's MFD display `index` (0 .. 10) as a surface; none when it is not open.
    virtual SURFHANDLE MfdSurface(int index) = 0;
    // The full path of the texture file `name` as the host finds it; false (path untouched)
    // when the host has no such file.
    virtual bool TexturePath(const char* name, std::string& path) = 0;
    // The host object's numbered parameter, written through value in the type the number
    // fixes; false (value untouched) for an unknown number or object.
    virtual bool ObjectParam(OBJHANDLE object, int number, void* value) = 0;
    // The host's constellation lines: it writes at most maxCount records and answers how
    // many it wrote (an answer the caller must not trust beyond maxCount).
    virtual unsigned ConstellationLines(unsigned maxCount, ConstellationLine* lines) = 0;
    // Tells the host which visual draws a host object (vessels), so that its visual events
    // and mesh look-ups name it.
    virtual void RegisterVisual(OBJHANDLE, const void*) {}
    // The focus vessel's virtual-cockpit displays as the host gives them this frame: the HUD
    // and MFD i (0 .. 9), each with its {mesh index, group} pair ({-1, 0} when there is no
    // such display) and its surface (none without one).
    virtual SURFHANDLE CockpitHud(VCDISPLAYSPEC& spec)
    {
        spec = {-1, 0};
        return nullptr;
    }
    virtual SURFHANDLE CockpitMfd(int, VCDISPLAYSPEC& spec)
    {
        spec = {-1, 0};
        return nullptr;
    }
    // The bounding boxes of vessels are shown (F11 in the render window).
    virtual bool BoundingBoxesShown() { return false; }
    // A surface base's ground tiles: the count, and through tiles the host's records (which
    // live as long as the base). No tiles where the host has none.
    virtual unsigned BaseTiles(OBJHANDLE base, const SurftileSpec** tiles)
    {
        (void)base;
        if (tiles) *tiles = nullptr;
        return 0;
    }
    // A surface base's structure meshes, those drawn before the shadows and those that cast
    // them, as host arrays with their counts. None where the host has none.
    virtual void BaseStructures(OBJHANDLE base, MESHHANDLE** before, unsigned* beforeCount,
                                MESHHANDLE** after, unsigned* afterCount)
    {
        (void)base;
        if (before) *before = nullptr;
        if (beforeCount) *beforeCount = 0;
        if (after) *after = nullptr;
        if (afterCount) *afterCount = 0;
    }

    // --- messages ---------------------------------------------------------------------------
    virtual void WriteLog(const char* text) = 0;
    // A loading-screen progress line; nothing while there is no loading screen.
    virtual void SplashMessage(const char* text, uint32_t kind) = 0;

    // --- threads ----------------------------------------------------------------------------
    // Frames are drawn on the render thread: GPU work of host requests is queued, and what
    // changes what the render thread reads holds SceneLock.
    virtual bool TwoThreaded() = 0;
    virtual void EnterSceneLock() = 0;
    virtual void LeaveSceneLock() = 0;
};
