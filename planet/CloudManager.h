// CloudManager.h: the tile manager of a planet's cloud layer: a second tiled sphere a little
// larger than the planet, textured from "<planet>_cloud.tex" (the images' alpha is the
// cover), drawn from inside while the camera is under it and from outside while above it,
// and its shadows: the same tiles drawn at the ground's radius, darkening the day side. The
// layer never goes above level 8, so it never splits a patch and always maps whole images.
//
// Built by the planet visual's constructor (host thread); its two layers' params are set in
// the update pass (SetCloudParams, SetShadowParams) and drawn on the thread that renders.
#pragma once

#include "planet/LayerConstants.h"
#include "planet/LayerEffects.h"
#include "planet/TileManager.h"

class CloudManager final : public TileManager {
public:
    CloudManager(const vPlanet& owner, Services& services);
    ~CloudManager() override;

    void RenderBegin() override;
    void RenderEnd() override {}
    void RenderSimple(int level, int count, const TileNode* tiles,
                      const RenderParams& params) override;
    void RenderPatch(const PatchPlace& place, const TileImages& images) override;

    // Host thread: the frame of the cloud layer (at the layer's radius) and of its shadows
    // (at the ground's), each with its own params; level is the planet's, at most 8.
    void SetCloudParams(const D3DXMATRIX& world, double scale, int level, double viewap);
    void SetShadowParams(const D3DXMATRIX& world, double scale, int level, double viewap);
    // The layer from above (outer faces) or below (inner faces); the depth state is left as
    // the draw before set it.
    void RenderClouds(bool fromAbove);
    // The shadows, `strength` the darkening under a full cover (0 .. 1).
    void RenderShadows(float strength);

    // The cloud effects, one set per render window.
    static HRESULT GlobalInit(Services& services, CloudEffect& effect);
    static void GlobalExit(CloudEffect& effect);

    // --- what was read (for tests and the loading screen) -----------------------------------
    int BaseLevel() const { return baseLevel; }
    int BaseViewCount() const { return int(baseViews.size()); }
    bool HasDetailTexture() const { return detailTexture != nullptr; }
    const RenderParams& ShadowParams() const { return shadow; }

private:
    void ReadArchive();
    // The detail texture, its sampler and CloudDetail when the blend asks for them; the
    // pixel program index (0 or 1).
    int BindDetail();

    RenderParams shadow;                 // the shadow layer's; `primary` is the cloud layer's
    CloudTransformBuffer transform = {};  // the CPU copy of CloudTransform
    int baseLevel = 0;
};
