// CloudManager.cpp: a planet's cloud layer and its shadows.
#include "planet/CloudManager.h"

#include "planet/CloudFrame.h"
#include "planet/PlanetFiles.h"
#include "planet/PlanetRules.h"
#include "planet/vPlanet.h"
#include "scene/Scene.h"
#include "sdk/VandrelAPI.h"

#include <cstdio>

namespace {

constexpr uint32_t kSplashPlanetKind = 4;

int IntParam(OBJHANDLE object, Services& services, int number, int fallback)
{
    int value = fallback;
    // The fallback is returned outright on failure, so anything the call may have written to value
    // is ignored.
    if (!services.ObjectParam(object, number, &value)) return fallback;
    return value;
}

int ConfigInt(Services& services, int number, int fallback)
{
    // The cast is unchecked: number must name a setting that the host stores as an int. A null
    // answer means the fallback.
    const auto* value = static_cast<const int*>(services.ConfigParam(number));
    return value ? *value : fallback;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------------------------

CloudManager::CloudManager(const vPlanet& owner, Services& services)
    : TileManager(owner, services)
{
    // The suffix must be in place before the loading message below prints the name.
    name += "_cloud";
    const int configLevel = ConfigInt(services, CFGPRM_SURFACEMAXLEVEL, 0);
    const int objectLevel = IntParam(object, services, OBJPRM_PLANET_SURFACEMAXLEVEL, 0);
    maxLevel = MaxTileLevel(configLevel, objectLevel);
    baseLevel = StartingBaseLevel(maxLevel);
    previousDirection = {1, 0, 0};
    TileNode land{};
    land.flags = TILE_LAND;
    // Sized before ReadArchive, which only fills in the surfaces of existing nodes. Tiles that get
    // no texture stay as plain land nodes with a null surface.
    baseTiles.assign(size_t(LevelStart[baseLevel]), land);
    if (maxLevel < kMinTileLevel) return;  // no tiles: the layer draws nothing
    char line[320];
    std::snprintf(line, sizeof(line), "Loading cloud textures: %s", name.c_str());
    services.SplashMessage(line, kSplashPlanetKind);
    ReadArchive();
}

// The nodes hold raw pointers borrowed from baseViews, so they are dropped here, before any member
// or base class is destroyed.
CloudManager::~CloudManager() { baseTiles.clear(); }

void CloudManager::ReadArchive()
{
    std::string path;
    if (!PlanetFilePath(".tex", path)) return;  // untextured: the layer shows no cover
    const int made = LoadArchiveViews(services.Device(), path, LevelStart[baseLevel], baseViews);
    if (made <= 0) return;
    // An archive with too few tiles for the starting level lowers the base level to one it can
    // fill. maxLevel drops with it, so a short archive also rules out the finer levels.
    const int lowered = LoweredBaseLevel(baseLevel, made);
    if (lowered < baseLevel) {
        baseLevel = lowered;
        maxLevel = lowered;
    }
    baseViews.resize(size_t(LevelStart[baseLevel]));
    // baseTiles keeps its original length when the level was lowered, hence the double bound. The
    // surfaces take no reference of their own: baseViews must hold the views for as long as the
    // tiles are drawn.
    for (size_t i = 0; i < baseViews.size() && i < baseTiles.size(); ++i)
        baseTiles[i].surface = baseViews[i].Get();
}

HRESULT CloudManager::GlobalInit(Services& services, CloudEffect& effect)
{
    // Releasing first lets a repeated call start afresh. The pointer is set even when creation
    // fails, and the draws then rely on Complete(). The effect stays the caller's and must outlive
    // its use through gCloudEffect.
    GlobalExit(effect);
    const HRESULT hr = CreateCloudEffect(services, effect);
    gCloudEffect = &effect;
    return hr;
}

void CloudManager::GlobalExit(CloudEffect& effect)
{
    // The pointer is cleared before the release, and only if it refers to this effect, so that
    // releasing one effect does not disable another that is in use.
    if (gCloudEffect == &effect) gCloudEffect = nullptr;
    ReleaseCloudEffect(effect);
}

// ---------------------------------------------------------------------------------------------
// The frame (host thread)
// ---------------------------------------------------------------------------------------------

void CloudManager::SetCloudParams(const D3DXMATRIX& world, double scale, int level,
                                  double viewap)
{
    params = &primary;
    SetRenderParams(world, scale, level, viewap, false);
}

void CloudManager::SetShadowParams(const D3DXMATRIX& world, double scale, int level,
                                   double viewap)
{
    // params selects which of the two parameter sets is in use. It goes back to the primary set
    // afterwards, as it does in RenderShadows, so that code outside the shadow calls finds the
    // cloud's values.
    params = &shadow;
    SetRenderParams(world, scale, level, viewap, false);
    params = &primary;
}

// ---------------------------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------------------------

int CloudManager::BindDetail()
{
    // The result is the index into the callers' pixel shader pairs. A loaded texture with a blend
    // of 0.005 still gives 0, and then slot 1 and the detail buffer are left alone. Callers must
    // have checked gCloudEffect, which is dereferenced below without a test.
    const int program = CloudPixelProgram(detailTexture != nullptr, detailBlend);
    if (program == 0) return 0;
    ID3D11DeviceContext* context = services.Context();
    const CloudEffect& e = *gCloudEffect;
    ID3D11SamplerState* wrap = e.wrapSampler.Get();
    context->PSSetSamplers(1, 1, &wrap);
    ID3D11ShaderResourceView* view = detailTexture.Get();
    context->PSSetShaderResources(1, 1, &view);
    CloudDetailBuffer detail = {};
    detail.detailBlend = detailBlend;
    WriteDynamicBuffer(context, e.detail.Get(), detail);
    ID3D11Buffer* buffer = e.detail.Get();
    context->PSSetConstantBuffers(0, 1, &buffer);
    return 1;
}

void CloudManager::RenderClouds(bool fromAbove)
{
    ID3D11DeviceContext* context = services.Context();
    const SharedStates* shared = services.Shared();
    if (!context || !shared || !gCloudEffect || !gPlanetEffects || !gScene) return;
    if (!gCloudEffect->Complete() || maxLevel < kMinTileLevel) return;
    const CloudEffect& e = *gCloudEffect;

    const PlanetLighting& l = owner.Lighting();
    CloudLightBuffer light = {};
    for (int i = 0; i < 3; ++i) light.sunDirection[i] = l.sunDirection[i];
    light.densityFactor = l.densityFactor;
    light.sunRadius = l.sunRadius;
    light.hazeStrength = l.hazeStrength;
    light.ambient = l.ambient;
    WriteDynamicBuffer(context, e.light.Get(), light);
    // The transform buffer is only bound here; RenderSimple and RenderPatch fill it with each
    // world matrix just before they draw.
    ID3D11Buffer* vertexBuffers[2] = {e.light.Get(), e.transform.Get()};
    context->VSSetConstantBuffers(0, 2, vertexBuffers);

    context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    context->IASetInputLayout(gPlanetEffects->surface.layout.Get());
    context->VSSetShader(e.cloudVertexShader.Get(), nullptr, 0);
    context->GSSetShader(nullptr, nullptr, 0);
    context->PSSetShader(e.cloudPixelShaders[BindDetail()].Get(), nullptr, 0);
    ID3D11SamplerState* clamp = e.clampSampler.Get();
    context->PSSetSamplers(0, 1, &clamp);
    const float factor[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    context->OMSetBlendState(shared->blendAlphaRGB.Get(), factor, 0xFFFFFFFF);
    // From below, the camera sees the inner side of the sphere, so the front faces are culled
    // instead of the back ones. The depth state is not set here and stays as the caller left it.
    context->RSSetState(fromAbove ? shared->rasterSolidCullBack.Get()
                                  : shared->rasterSolidCullFront.Get());
    params = &primary;
    Render();
}

void CloudManager::RenderShadows(float strength)
{
    ID3D11DeviceContext* context = services.Context();
    const SharedStates* shared = services.Shared();
    if (!context || !shared || !gCloudEffect || !gPlanetEffects || !gScene) return;
    // Strength 0 is how CloudShadowStrength reports no shadows, for example at a depth of 0.995,
    // where 0.005 is under its limit. The negated test also stops NaN.
    if (!gCloudEffect->Complete() || maxLevel < kMinTileLevel || !(strength > 0)) return;
    const CloudEffect& e = *gCloudEffect;

    const PlanetLighting& l = owner.Lighting();
    CloudShadowFogBuffer fog = {};
    fog.fogMode = l.fogMode;
    fog.fogDensity = l.fogDensity;
    fog.strength = strength;
    for (int i = 0; i < 3; ++i) fog.sunDirection[i] = l.sunDirection[i];
    WriteDynamicBuffer(context, e.shadowFog.Get(), fog);
    ID3D11Buffer* vertexBuffers[2] = {e.shadowFog.Get(), e.transform.Get()};
    context->VSSetConstantBuffers(0, 2, vertexBuffers);

    context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    context->IASetInputLayout(gPlanetEffects->surface.layout.Get());
    context->VSSetShader(e.shadowVertexShader.Get(), nullptr, 0);
    context->GSSetShader(nullptr, nullptr, 0);
    context->PSSetShader(e.shadowPixelShaders[BindDetail()].Get(), nullptr, 0);
    ID3D11SamplerState* clamp = e.clampSampler.Get();
    context->PSSetSamplers(0, 1, &clamp);
    const float factor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    context->OMSetBlendState(gPlanetEffects->states.alphaBlend.Get(), factor, 0xFFFFFFFF);
    // This state is still bound on return, so a later draw that needs depth must set its own. The
    // rasteriser state, in contrast, is taken over from the caller.
    context->OMSetDepthStencilState(shared->depthOff.Get(), 0);
    params = &shadow;
    Render();
    params = &primary;
}

void CloudManager::RenderBegin()
{
    // RenderPatch writes the whole transform but refreshes only its world matrix, so the camera's
    // matrix must be stored here before the first patch.
    if (gScene) transform.viewProjection = gScene->RenderCamera().viewProjection;
}

void CloudManager::RenderSimple(int level, int count, const TileNode* tiles,
                                const RenderParams& p)
{
    ID3D11DeviceContext* context = services.Context();
    if (!context || !gCloudEffect || !gTileGlobals || !gScene) return;
    transform.world = p.world;
    transform.viewProjection = gScene->RenderCamera().viewProjection;
    // One write serves the whole loop, because all tiles of a level share the world matrix and
    // differ only in template and texture.
    WriteDynamicBuffer(context, gCloudEffect->transform.Get(), transform);
    for (int k = 0; k < count; ++k) {
        const int index = TemplateIndex(level, k);
        if (index < 0 || size_t(index) >= gTileGlobals->templates.size()) continue;
        // A null surface is bound as well: Direct3D 11 then samples zeros, where skipping the call
        // would show the previous tile's texture.
        ID3D11ShaderResourceView* view = tiles[k].surface;
        context->PSSetShaderResources(0, 1, &view);
        DrawTemplate(gTileGlobals->templates[size_t(index)]);
    }
}

void CloudManager::RenderPatch(const PatchPlace& place, const TileImages& images)
{
    ID3D11DeviceContext* context = services.Context();
    if (!context || !gCloudEffect || !gTileGlobals) return;
    // The template depends on the latitude band alone; patches along one band reuse it and are
    // told apart by place.world, which is why the buffer is rewritten for each patch.
    const int index = TemplateIndex(place.level, place.ilat);
    if (index < 0 || size_t(index) >= gTileGlobals->templates.size()) return;
    transform.world = place.world;
    WriteDynamicBuffer(context, gCloudEffect->transform.Get(), transform);
    ID3D11ShaderResourceView* view = images.surface;
    context->PSSetShaderResources(0, 1, &view);
    DrawTemplate(gTileGlobals->templates[size_t(index)]);
}
