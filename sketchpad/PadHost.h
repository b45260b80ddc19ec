// PadHost.h: what the sketchpad factory needs beyond the client's services: the surfaces of
// the texture manager (which handles are surfaces, their render targets, their conversion from
// file textures, their device contexts), the queue of surface operations, and the surface that
// the virtual cockpit shows as its head-up display. The pads themselves, their tools and the
// text renderer need only the services.
//
// Corvane.dll implements it with its services (CorvaneServices); the tests over a device made
// in the test. Every call arrives on the host's thread. A none surface handle is the back
// buffer's 2D layer.
#pragma once

#include "client/Services.h"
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

// The services are a virtual base, so that an implementation of them can be shared with the
// other hosts of a test.
class PadHost : public virtual Services {
public:
    // The surface that the virtual cockpit last bound as the head-up display; none until then.
    virtual SURFHANDLE HudSurface() = 0;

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

// The 2D layer as a pad's target.
inline PadTarget LayerPadTarget(Services& services)
{
    const SurfaceLayer layer = services.Layer();
    return {layer.texture, layer.target, layer.width, layer.height};
}
