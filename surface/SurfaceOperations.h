// SurfaceOperations.h: fills, blits and bitmap copies requested by the host, the conversion of
// file textures into render surfaces, and the queue of surface operations of two-thread mode:
// the checks and the clipping when they are requested, and their execution, at once or from
// the queue. Owns the blit pipeline and the scratch buffers.
//
// Host thread only. In two-thread mode GPU work that the host requests is queued and run where
// the render thread is idle (RunQueuedOperations). A none surface is the back buffer's 2D layer.
#pragma once

#include "client/Services.h"
#include "surface/BlitPipeline.h"
#include "surface/D3D11Surface.h"
#include "surface/SurfaceLists.h"
#include "surface/SurfaceRegistry.h"

#include <windows.h>

#include <memory>
#include <vector>

class SurfaceOperations {
public:
    SurfaceOperations(Services& services, SurfaceRegistry& registry);
    ~SurfaceOperations();
    SurfaceOperations(const SurfaceOperations&) = delete;
    SurfaceOperations& operator=(const SurfaceOperations&) = delete;

    // The blit effect, its buffers and the first scratch buffers. A failure leaves the
    // shader-drawn operations refused; plain copies and fills still work.
    HRESULT CreateBlitPipeline();
    // The queue, the pipeline and the scratch buffers go (the registry's surfaces stay).
    void Release();

    // --- requests: true when performed or queued ----------------------------------------------
    bool FillSurface(D3D11Surface* s, uint32_t colour);
    bool FillRect(D3D11Surface* s, uint32_t x, uint32_t y, uint32_t w, uint32_t h, uint32_t colour);
    bool Blit(D3D11Surface* t, uint32_t x, uint32_t y, D3D11Surface* s, uint32_t flags);
    bool BlitRect(D3D11Surface* t, uint32_t x, uint32_t y, D3D11Surface* s, uint32_t sx,
                  uint32_t sy, uint32_t w, uint32_t h, uint32_t flags);
    bool ScaledBlit(D3D11Surface* t, uint32_t tx, uint32_t ty, uint32_t tw, uint32_t th,
                    D3D11Surface* s, uint32_t sx, uint32_t sy, uint32_t sw, uint32_t sh,
                    uint32_t flags);
    bool CopyBitmap(D3D11Surface* s, HBITMAP bitmap, uint32_t x, uint32_t y, uint32_t w,
                    uint32_t h);

    // Turns a file texture into a GDI-capable render surface of the same handle; false (and s
    // unchanged) when the new texture cannot be made or s is not held. True for none and for
    // surfaces that are renderable already. The caller holds SceneLock in two-thread mode.
    bool MakeRenderable(D3D11Surface* s);
    // MakeRenderable inside SceneLock (two-thread mode).
    bool MakeRenderableLocked(D3D11Surface* s);

    void RunQueuedOperations();

    // Draws a held surface as it is, opaque, through four blit-space vertices onto a render
    // target of the given size: linear sampling for a picture, point sampling with wrapping
    // for text. Done at once in either thread mode (the caller
    // holds SceneLock in two-thread mode); false when a view or the pipeline is missing.
    bool DrawSurfaceOnTarget(ID3D11RenderTargetView* target, SurfaceSize size, D3D11Surface* s,
                             const BlitVertex (&vertices)[4], bool text);
    std::size_t QueuedOperationCount() const { return queue.size(); }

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

    // A copy needs a surface on one side at least (none is the layer), and both ends held.
    bool CopyEndsHeld(const D3D11Surface* t, const D3D11Surface* s) const;
    bool Submit(const SurfaceOperation& op);
    void Execute(const SurfaceOperation& op);
    void ExecuteFillRect(const SurfaceOperation& op);
    // A whole fill of a surface that GDI wrote last, put off for the surface's next DC (see
    // D3D11Surface::pendingFill); false (nothing done) when that does not apply.
    bool PutOffFill(D3D11Surface& s, uint32_t colour);
    void ExecuteCopy(D3D11Surface* t, Rect target, D3D11Surface* s, Rect source, uint32_t flags,
                     bool scaled);
    void CopyRegion(D3D11Surface* t, uint32_t x, uint32_t y, D3D11Surface* s, Rect source);
    void CopyRegion(ID3D11Texture2D* t, uint32_t x, uint32_t y, ID3D11Texture2D* s, Rect source);
    D3D11Surface* ScratchFor(uint32_t w, uint32_t h);
    Endpoint EndpointOf(D3D11Surface* s);
    BlitKey KeyFor(const D3D11Surface* t, const D3D11Surface* s, uint32_t flags) const;
    BlitSide SideOf(D3D11Surface* s, bool asTarget);

    Services& services;
    SurfaceRegistry& registry;
    ID3D11DeviceContext* context;  // borrowed
    BlitPipeline blit;
    std::vector<Scratch> scratch;  // sorted by edge
    std::vector<SurfaceOperation> queue;
};
