// TextureManager.h: the surfaces of one render window as the host and the rest of the client
// use them, composed of the SurfaceRegistry (every D3D11Surface, references, the deferred
// release, device contexts), the TextureLoader (texture files, shared textures, extended maps)
// and the SurfaceOperations (fills, blits, the queue of two-thread mode). Made with the render
// window, destroyed with it.
//
// Host thread only. In two-thread mode GDI access holds SceneLock. A none surface is the back
// buffer's 2D layer.
#pragma once

#include "client/Services.h"
#include "surface/D3D11Surface.h"
#include "surface/SurfaceOperations.h"
#include "surface/SurfaceRegistry.h"
#include "surface/TextureLoader.h"

#include <windows.h>

class TextureManager {
public:
    explicit TextureManager(Services& services);
    // The queue and the blit pipeline go first, then every surface.
    ~TextureManager();
    TextureManager(const TextureManager&) = delete;
    TextureManager& operator=(const TextureManager&) = delete;

    // The blit effect, its buffers and the first scratch buffers (SurfaceOperations).
    HRESULT CreateBlitPipeline() { return operations.CreateBlitPipeline(); }

    SurfaceRegistry& Registry() { return registry; }
    TextureLoader& Loader() { return loader; }
    SurfaceOperations& Operations() { return operations; }

    // Once per rendered frame, with the render thread parked: runs what is still queued, then
    // destroys the surfaces released more than five sweeps ago.
    void SweepReleased();

    // GDI access to a held surface (a file texture becomes renderable first) or the layer; in
    // two-thread mode it enters SceneLock, which the matching release leaves. None (and no
    // lock held) when the surface has no GDI form or GetDC fails ("GetDC() failed").
    HDC AcquireDC(D3D11Surface* s);
    void ReleaseSurfaceDC(D3D11Surface* s);

private:
    Services& services;
    SurfaceRegistry registry;
    TextureLoader loader;
    SurfaceOperations operations;
};

// The manager of the current render window, none between render windows.
extern TextureManager* gTextureManager;
