// SurfaceRegistry.h: the one owner of every D3D11Surface: the host's surfaces and textures,
// the shared textures kept by name, the textures that were not found, their reference counts,
// the deferred release, and the device contexts handed out on surfaces and on the 2D layer.
//
// Host thread only. A none surface is the back buffer's 2D layer.
#pragma once

#include "client/Services.h"
#include "surface/D3D11Surface.h"
#include "surface/SurfaceLists.h"

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

class SurfaceRegistry {
public:
    explicit SurfaceRegistry(Services& services);
    // Destroys every surface it holds, those waiting for their release first.
    ~SurfaceRegistry();
    SurfaceRegistry(const SurfaceRegistry&) = delete;
    SurfaceRegistry& operator=(const SurfaceRegistry&) = delete;

    // --- creation ----------------------------------------------------------------------------
    // A GDI-capable render surface of w x h with bgra (w * 4 bytes a row) as its content when
    // given; held by nobody. None for a size of 0 or a failed creation.
    std::unique_ptr<D3D11Surface> MakeGdiSurface(uint32_t w, uint32_t h, const void* bgra);
    // A held render surface of w x h (1 .. 4096 each); none otherwise or when creation fails.
    D3D11Surface* CreateSurface(uint32_t w, uint32_t h);
    // A held surface from a GDI bitmap of 8, 16, 24 or 32 bits; none for an unreadable header,
    // a size of 0 or above the device's limit, or a failed creation.
    D3D11Surface* CreateSurfaceFromBitmap(HBITMAP bitmap);

    // --- holding -----------------------------------------------------------------------------
    void Hold(D3D11Surface* s) { surfaces.Add(s); }
    void HoldShared(D3D11Surface* s) { sharedTextures.Add(s); }
    // A texture that was not found: held apart, so that nothing binds it.
    void HoldNotFound(D3D11Surface* s) { notFound.Add(s); }
    // The shared texture loaded from path; none when there is none.
    D3D11Surface* FindShared(const std::string& path) const;
    // Destroyed by a later sweep: released surfaces and the temporaries of queued operations.
    void Defer(D3D11Surface* s) { deferred.Add(s); }

    // --- references --------------------------------------------------------------------------
    void AddReference(D3D11Surface* s);
    // False for handles that are not held (shared textures included); a texture that was not
    // found goes to the deferred release and answers true.
    bool ReleaseSurface(D3D11Surface* s);
    // Destroys a held surface at once instead of after the deferred release's frames: for a
    // surface of the client's own that only its maker holds, with no context out on it, used
    // by no queued operation (the caller has run the queue) and drawn by no other thread.
    // False, and nothing changed, for any other surface.
    bool DestroyAtOnce(D3D11Surface* s);
    // One frame of the deferred release: destroys the surfaces released more than five sweeps
    // ago.
    void Sweep();

    // --- queries -----------------------------------------------------------------------------
    bool IsSurface(const D3D11Surface* s) const;  // none, or in the surface list
    bool IsSharedTexture(const D3D11Surface* s) const;
    // None, or a surface in either list: what blits and panels may use.
    bool IsHeld(const D3D11Surface* s) const;
    // A surface in either list (not none).
    bool IsHeldSurface(const D3D11Surface* s) const { return s != nullptr && IsHeld(s); }
    // The layer's size for none, a listed surface's size; outputs unchanged otherwise.
    bool GetSurfaceSize(const D3D11Surface* s, uint32_t* w, uint32_t* h);
    bool SetColourKey(D3D11Surface* s, uint32_t colour);
    std::size_t SurfaceCount() const { return surfaces.Count(); }
    std::size_t PendingReleaseCount() const { return deferred.Count(); }

    // --- device contexts ---------------------------------------------------------------------
    // The GDI context of s's texture (or of the layer for none), recorded as out; none when
    // there is no GDI surface or GetDC fails.
    HDC OpenDC(D3D11Surface* s);
    // Gives back the context recorded on s; false when none of ours is out on it.
    bool CloseDC(D3D11Surface* s);
    // Whether a context of ours is out on s (none: the layer).
    bool DCOpen(const D3D11Surface* s) const;

private:
    static void Destroy(D3D11Surface* s);
    // `this` stands for the layer in the list of contexts that are out.
    const void* DCKey(const D3D11Surface* s) const;

    Services& services;
    ID3D11Device* device;  // borrowed
    SurfaceList surfaces{512};
    SurfaceList sharedTextures{128};
    SurfaceList notFound{16};
    DeferredReleaseList deferred;
    std::vector<const void*> openDCs;
};
