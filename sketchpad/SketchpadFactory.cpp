// SketchpadFactory.cpp: OpenSketchpad and CloseSketchpad.
#include "sketchpad/SketchpadFactory.h"

#include "sketchpad/D3D11Pad.h"
#include "sketchpad/GDIPad.h"
#include "sketchpad/PadHost.h"

#include <new>

namespace {

// A GPU pad on the surface's target or the layer; none when there is nothing to draw into.
// In two-thread mode it enters SceneLock (and, for a surface, brings the surface up to date
// with the queued operations first).
D3D11Pad* OpenGpuPad(PadHost& host, SURFHANDLE surface, bool runQueue)
{
    const bool locked = host.TwoThreaded();
    if (locked) {
        host.EnterSceneLock();
        if (surface && runQueue) host.RunQueuedOperations();
    }
    const PadTarget target = surface ? host.SurfaceTarget(surface) : LayerPadTarget(host);
    if (!target.view || !target.texture) {
        if (locked) host.LeaveSceneLock();
        return nullptr;
    }
    auto* pad = new (std::nothrow) D3D11Pad(&host, surface, target);
    if (!pad) {
        if (locked) host.LeaveSceneLock();
        return nullptr;
    }
    pad->SetHoldsSceneLock(locked);
    return pad;
}

GDIPad* OpenGdiPad(PadHost& host, SURFHANDLE surface)
{
    HDC dc = host.AcquireDC(surface);
    if (!dc) return nullptr;
    auto* pad = new (std::nothrow) GDIPad(surface, dc);
    if (!pad) host.ReleaseSurfaceDC(surface);
    return pad;
}

}  // namespace

vdx::Sketchpad* OpenSketchpad(PadHost& host, SURFHANDLE surface)
{
    if (!surface) host.NoteLayerAccess();

    // The head-up display (none until it is first drawn, so the back buffer meets this rule
    // until then) is drawn by the GPU whatever the mode.
    if (surface == host.HudSurface()) {
        if (surface && !host.IsSurface(surface)) return nullptr;
        return OpenGpuPad(host, surface, false);
    }

    const int mode = host.Items().sketchpadMode;
    if (mode <= 0) return OpenGdiPad(host, surface);
    if (mode == 1) return surface ? static_cast<vdx::Sketchpad*>(OpenGdiPad(host, surface))
                                  : OpenGpuPad(host, nullptr, false);
    if (!host.IsSurface(surface)) return nullptr;
    if (!surface) return OpenGpuPad(host, nullptr, false);
    if (host.IsFromFile(surface) && !host.MakeRenderable(surface)) return nullptr;
    return OpenGpuPad(host, surface, true);
}

vdx::Sketchpad* OpenGpuSketchpad(PadHost& host, SURFHANDLE surface)
{
    if (!host.IsSurface(surface)) return nullptr;
    if (surface && host.IsFromFile(surface) && !host.MakeRenderable(surface)) return nullptr;
    return OpenGpuPad(host, surface, surface != nullptr);
}

void CloseSketchpad(PadHost& host, vdx::Sketchpad* pad)
{
    if (!pad) return;
    if (auto* gdi = dynamic_cast<GDIPad*>(pad)) {
        const SURFHANDLE surface = gdi->GetSurface();
        delete gdi;  // reselects the DC's own objects before the DC goes back
        host.ReleaseSurfaceDC(surface);
        return;
    }
    if (auto* gpu = dynamic_cast<D3D11Pad*>(pad)) {
        const bool locked = gpu->HoldsSceneLock();
        delete gpu;
        if (locked) host.LeaveSceneLock();
    }
}
