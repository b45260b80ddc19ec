// SurfaceManager.h: the tile manager of a planet's ground. It reads the planet's surface files
// (the mask flags, the tile tree, the base archive and the mask images, in that order), keeps
// the high-resolution archives' paths for the loader thread, and draws every patch with the
// surface effect of "Planet.fx": land, water with its reflection of the Sun, night lights.
//
// Built by the planet visual's constructor (host thread) and destroyed with it; draws on the
// thread that renders.
#pragma once

#include "planet/TileManager.h"

class SurfaceManager final : public TileManager {
public:
    SurfaceManager(const vPlanet& owner, Services& services);
    ~SurfaceManager() override;

    // Loads the water detail texture; the ambient factor is then 1.05 (0.95 without one).
    HRESULT SetMicroTexture(const char* name) override;

    void RenderBegin() override;
    void RenderEnd() override {}
    void RenderSimple(int level, int count, const TileNode* tiles,
                      const RenderParams& params) override;
    void RenderPatch(const PatchPlace& place, const TileImages& images) override;

    // --- what was read (for tests and the loading screen) -----------------------------------
    int BaseLevel() const { return baseLevel; }
    int BaseViewCount() const { return int(baseViews.size()); }
    int MaskViewCount() const { return int(maskViews.size()); }
    size_t TreeNodeCount() const { return treeNodes; }
    const std::vector<TileNode>& BaseTiles() const { return baseTiles; }
    bool HasDetailTexture() const { return detailTexture != nullptr; }

private:
    void ReadFiles();
    void ReadTree(bool reflections, bool lights);
    // Binds the pixel program of a patch when it is not bound already.
    void BindPixelProgram(bool hasMask);
    void SetTileFlags(uint32_t flags, bool hasMask);

    int baseLevel = 0;       // L: the base archive's level, at most 8
    int boundProgram = 10;   // the pixel program bound; 10: none
    // The tile flags' buffer bound at PS b1 (none: not known), held so that it cannot die and
    // be followed by another at its address while it is taken for bound.
    ComPtr<ID3D11Buffer> boundFlags;
    size_t treeNodes = 0;
    PlanetTileFlagsBuffer tileFlags = {};
};
