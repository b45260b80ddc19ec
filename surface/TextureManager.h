// TextureManager.h: the one owner of every D3D11Surface: creation for the host's requests,
// texture files and their extended maps, reference counts and the deferred release, GDI
// access, colour keys, fills and blits with the blit pipeline, scratch buffers and the queue
// of surface operations of two-thread mode. Made with the render window, destroyed with it.
//
// Host thread only. In two-thread mode GPU work that the host requests is queued and run
// where the render thread is idle (RunQueuedOperations), and GDI access holds SceneLock.
// A none surface is the back buffer's 2D layer.
#pragma once

#include "surface/BlitPipeline.h"
#include "surface/D3D11Surface.h"
#include "surface/SurfaceHost.h"
#include "surface/SurfaceLists.h"
#include "surface/TextureNames.h"

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

// The host's texture-load flag that makes a texture shared (kept by name, never released).
constexpr int kTextureShared = 8;

// The extended maps of one mesh texture; none where a map is off or missing.
struct ExtendedMaps {
    D3D11Surface* normal = nullptr;    // the "_bump" map's conversion when that loaded
    D3D11Surface* specular = nullptr;
    D3D11Surface* emissive = nullptr;
};

class TextureManager {
public:
    explicit TextureManager(SurfaceHost* host);
    ~TextureManager();
    TextureManager(const TextureManager&) = delete;
    TextureManager& operator=(const TextureManager&) = delete;

    // The blit effect, its buffers and the first scratch buffers. A failure leaves the
    // shader-drawn operations refused; plain copies and fills still work.
    HRESULT CreateBlitPipeline();

    // --- creation (TextureManager.cpp) -------------------------------------------------------
    // A render surface of w x h (1 .. 4096 each); none otherwise or when creation fails.
    D3D11Surface* CreateSurface(uint32_t w, uint32_t h);
    // A bitmap surface from a GDI bitmap of 8, 16, 24 or 32 bits; none for an unreadable
    // header, a size of 0 or above the device's limit, or a failed creation.
    D3D11Surface* CreateSurfaceFromBitmap(HBITMAP bitmap);

    // --- texture files (TextureLoading.cpp) --------------------------------------------------
    // "Textures\" + name; a surface without texture when it is missing or unreadable.
    D3D11Surface* LoadTexture(const char* name, int flags);
    std::unique_ptr<D3D11Surface> LoadImageFile(const std::string& path);
    D3D11Surface* LoadNormalMap(const std::string& path);
    D3D11Surface* LoadSpecularMap(const std::string& path);
    D3D11Surface* LoadEmissiveMap(const std::string& path);
    D3D11Surface* LoadBumpMap(const std::string& path);
    // The maps whose switches are on, named after the texture's path.
    ExtendedMaps LoadExtendedMaps(const D3D11Surface* texture);

    // --- references and queries --------------------------------------------------------------
    void AddReference(D3D11Surface* s);
    // False for handles that are not held (shared textures included); a texture that was not
    // found goes to the deferred release and answers true.
    bool ReleaseSurface(D3D11Surface* s);
    // Once per rendered frame, with the render thread parked: runs what is still queued, then
    // destroys the surfaces released more than five sweeps ago.
    void SweepReleased();
    bool IsSurface(const D3D11Surface* s) const;        // none, or in the surface list
    bool IsSharedTexture(const D3D11Surface* s) const;
    // A surface in either list (not none): what blits and panels may use.
    bool IsHeldSurface(const D3D11Surface* s) const { return s != nullptr && IsHeld(s); }
    bool GetSurfaceSize(const D3D11Surface* s, uint32_t* w, uint32_t* h);
    bool SetColourKey(D3D11Surface* s, uint32_t colour);

    // --- GDI access (TextureManager.cpp) -------------------------------------------------------
    HDC AcquireDC(D3D11Surface* s);
    void ReleaseSurfaceDC(D3D11Surface* s);
    // Turns a file texture into a GDI-capable render surface of the same handle; false (and s
    // unchanged) when the new texture cannot be made or s is not held. True for none and for
    // surfaces that are renderable already.
    bool MakeRenderable(D3D11Surface* s);

    // --- fills and blits (SurfaceBlits.cpp): true when performed or queued ---------------------
    bool FillSurface(D3D11Surface* s, uint32_t colour);
    bool FillRect(D3D11Surface* s, uint32_t x, uint32_t y, uint32_t w, uint32_t h, uint32_t colour);
    bool Blit(D3D11Surface* t, uint32_t x, uint32_t y, D3D11Surface* s, uint32_t flags);
    bool BlitRect(D3D11Surface* t, uint32_t x, uint32_t y, D3D11Surface* s, uint32_t sx,
                  uint32_t sy, uint32_t w, uint32_t h, uint32_t flags);
    bool ScaledBlit(D3D11Surface* t, uint32_t tx, uint32_t ty, uint32_t tw, uint32_t th,
                    D3D11Surface* s, uint32_t sx, uint32_t sy, uint32_t sw, uint32_t sh,
                    uint32_t flags);
    bool CopyBitmap(D3D11Surface* s, HBITMAP bitmap, uint32_t x, uint32_t y, uint32_t w, uint32_t h);
    void RunQueuedOperations();
    std::size_t QueuedOperationCount() const { return queue.size(); }

    std::size_t PendingReleaseCount() const { return deferred.Count(); }
    std::size_t SurfaceCount() const { return surfaces.Count(); }

private:
    // One side of a copy: a surface or the 2D layer (none).
    struct Endpoint {
        ID3D11Texture2D* texture = nullptr;
        SurfaceSize size;
    };
    struct Scratch {
        std::unique_ptr<D3D11Surface> surface;
        uint32_t edge;
    };

    // creation helpers
    std::unique_ptr<D3D11Surface> MakeGdiSurface(uint32_t w, uint32_t h, const void* bgra);
    void Destroy(D3D11Surface* s);
    bool IsHeld(const D3D11Surface* s) const;  // none, surface list or shared list
    void ReportFoundMap(D3D11Surface* map, const char* format);

    // operations (SurfaceBlits.cpp)
    bool MakeRenderableLocked(D3D11Surface* s);
    bool Submit(const SurfaceOperation& op);
    void Execute(const SurfaceOperation& op);
    void ExecuteFillRect(const SurfaceOperation& op);
    void ExecuteCopy(D3D11Surface* t, Rect target, D3D11Surface* s, Rect source, uint32_t flags,
                     bool scaled);
    void CopyRegion(D3D11Surface* t, uint32_t x, uint32_t y, D3D11Surface* s, Rect source);
    void CopyRegion(ID3D11Texture2D* t, uint32_t x, uint32_t y, ID3D11Texture2D* s, Rect source);
    D3D11Surface* ScratchFor(uint32_t w, uint32_t h);
    Endpoint EndpointOf(D3D11Surface* s);
    BlitKey KeyFor(const D3D11Surface* t, const D3D11Surface* s, uint32_t flags) const;
    BlitSide SideOf(D3D11Surface* s, bool asTarget);

    SurfaceHost* host;  // borrowed
    ID3D11Device* device;         // borrowed
    ID3D11DeviceContext* context; // borrowed
    BlitPipeline blit;
    SurfaceList surfaces{512};
    SurfaceList sharedTextures{128};
    SurfaceList notFound{16};
    DeferredReleaseList deferred;
    std::vector<Scratch> scratch;  // sorted by edge
    std::vector<SurfaceOperation> queue;
    std::vector<const void*> openDCs;  // surfaces with a DC out; `this` stands for the layer
};

// The manager of the current render window, none between render windows.
extern TextureManager* gTextureManager;
