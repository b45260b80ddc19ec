// TileManager.h: one spherical layer of a planet drawn as tiles: whole spheres up to level 4,
// latitude rows of patches from level 5, and above level 8 patches split by the tile tree and
// by the camera's nearness, their images loaded in the background (TileNodePool). The
// decisions are TileWalk's; this class gathers the frame's view of the planet from the host
// and its visual, takes TileLock around the walk, and leaves the drawing of a patch and the
// pipeline to its subclass (SurfaceManager; the cloud layer later).
//
// The patch templates of levels 1 to 14 and the planet effects are made once per render
// window by GlobalInit and released by GlobalExit (TileGlobals, owned by VisualClasses).
//
// Threads: SetRenderParams on the host's thread (update pass), Render on the thread that
// renders; the loader thread meets the nodes only under TileLock.
#pragma once

#include "client/Services.h"
#include "planet/PlanetEffect.h"
#include "planet/TileLod.h"
#include "planet/TileLoadQueue.h"

#include <d3d11.h>
#include <wrl/client.h>

#include <memory>
#include <string>
#include <vector>

using Microsoft::WRL::ComPtr;

class vPlanet;

// ---------------------------------------------------------------------------------------------
// Process-wide resources of the tile managers
// ---------------------------------------------------------------------------------------------

struct PatchTemplateBuffers {
    ComPtr<ID3D11Buffer> vertices;  // immutable, PlanetVertex
    ComPtr<ID3D11Buffer> indices;   // immutable, R16
    UINT vertexCount = 0;
    UINT indexCount = 0;
};

struct TileGlobals {
    PlanetEffects effects;
    std::vector<PatchTemplateBuffers> templates;  // by TemplateIndex(level, row)
    std::vector<TemplateSphere> spheres;          // the same order
    // The host's water reflections (2) and night lights (4), read once per render window.
    bool reflections = false;
    bool lights = false;
};

// The tile managers' resources of the current render window, none between render windows.
extern TileGlobals* gTileGlobals;

// ---------------------------------------------------------------------------------------------
// TileManager
// ---------------------------------------------------------------------------------------------

class TileManager : private TilePatchSink {
public:
    // owner and services are borrowed and outlive the manager.
    TileManager(const vPlanet& owner, Services& services);
    virtual ~TileManager();
    TileManager(const TileManager&) = delete;
    TileManager& operator=(const TileManager&) = delete;

    // --- operations of every layer, in this order -------------------------------------------
    // The detail texture "Textures\" + name; none when it cannot be loaded.
    virtual HRESULT SetMicroTexture(const char* name);
    virtual void SetMicroBlend(double value) { detailBlend = float(value); }
    virtual void RenderBegin() = 0;
    virtual void RenderEnd() = 0;
    // The `count` spheres of level 1 .. 4 with the images of `tiles`.
    virtual void RenderSimple(int level, int count, const TileNode* tiles,
                              const RenderParams& params) = 0;
    virtual void RenderPatch(const PatchPlace& place, const TileImages& images) = 0;

    // Host thread: the frame's view of the planet. `world` maps the unit sphere (scaled),
    // `level` is the planet's resolution level, a viewap of 0 asks for it to be computed.
    void SetRenderParams(const D3DXMATRIX& world, double scale, int level, double viewap,
                         bool fog);
    // Draws the layer with the params in use.
    void Render();

    // The resources of all tile managers: effects, templates, the host's two mask options.
    static HRESULT GlobalInit(Services& services, TileGlobals& globals);
    static void GlobalExit(TileGlobals& globals);

    const RenderParams& Params() const { return *params; }
    int MaxLevel() const { return maxLevel; }
    const TileWalk::Counts& LastCounts() const { return walkCounts; }

protected:
    // The full path of the layer's file name + suffix as the host finds it; false when the
    // name does not fit or the host has no such file.
    bool PlanetFilePath(const char* suffix, std::string& path);
    // Views of the archive at path, at most `count`, in file order, taken over by `out`.
    static int LoadArchiveViews(ID3D11Device* device, const std::string& path, int count,
                                std::vector<ComPtr<ID3D11ShaderResourceView>>& out);
    // Binds a patch template (stride 40, R16 indices) and draws all its indices.
    void DrawTemplate(const PatchTemplateBuffers& t);

    // --- TilePatchSink ------------------------------------------------------------------------
    bool SphereInView(const D3DXVECTOR3& centre, float radius) override;
    void DrawPatch(const PatchPlace& place, const TileImages& images) override;
    TileNode* AllocNode() override;
    void PruneChildren(TileNode* tile) override;
    void Enqueue(TileNode* node) override;

    const vPlanet& owner;
    Services& services;
    OBJHANDLE object;
    std::string name;

    TileArchives archives;            // "_tile.tex" and "_tile_lmask.tex"
    std::vector<TileNode> baseTiles;  // tiles 0 .. LevelStart[L] - 1
    std::vector<ComPtr<ID3D11ShaderResourceView>> baseViews;
    std::vector<ComPtr<ID3D11ShaderResourceView>> maskViews;
    ComPtr<ID3D11ShaderResourceView> detailTexture;
    bool hasTree = false;  // the tile tree had "PLTS"

    RenderParams primary;
    RenderParams* params = &primary;  // the params in use
    Double3 previousDirection = {1, 0, 0};
    float ambientFactor = 0.95f;
    float detailBlend = 0;
    int maxLevel = 0;
    TileWalk::Counts walkCounts;
};
