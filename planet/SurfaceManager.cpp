// SurfaceManager.cpp: a planet's ground: its files and its drawing.
#include "planet/SurfaceManager.h"

#include "planet/PlanetFiles.h"
#include "planet/PlanetRules.h"
#include "planet/PlanetTextures.h"
#include "planet/TileLoader.h"
#include "planet/vPlanet.h"
#include "scene/Scene.h"
#include "sdk/VandrelAPI.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t kSplashPlanetKind = 4;

// The result of ObjectParam decides, not the variable: when the call returns false the fallback is
// returned even if the call wrote to value.
int IntParam(OBJHANDLE object, Services& services, int number, int fallback)
{
    int value = fallback;
    if (!services.ObjectParam(object, number, &value)) return fallback;
    return value;
}

// The parameter comes back as an untyped pointer and is read as an int, so this fits only
// parameters that the host stores as int. A null pointer yields the fallback.
int ConfigInt(Services& services, int number, int fallback)
{
    const auto* value = static_cast<const int*>(services.ConfigParam(number));
    return value ? *value : fallback;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------------------------

SurfaceManager::SurfaceManager(const vPlanet& owner, Services& services)
    : TileManager(owner, services)
{
    const int configLevel = ConfigInt(services, CFGPRM_SURFACEMAXLEVEL, 0);
    const int objectLevel = IntParam(object, services, OBJPRM_PLANET_SURFACEMAXLEVEL, 0);
    // Both fallbacks above are 0, so if either the configuration or the object level is missing
    // the maximum becomes 0 and the constructor returns before it reads a file.
    maxLevel = MaxTileLevel(configLevel, objectLevel);
    baseLevel = StartingBaseLevel(maxLevel);
    previousDirection = {1, 0, 0};
    ambientFactor = AmbientFactorOf(false);
    // Sized for the starting base level and not resized when ReadFiles lowers that level, because
    // ReadTree hangs nodes on these elements by address before the base archive is read.
    baseTiles.assign(size_t(LevelStart[baseLevel]), TileNode{});
    if (maxLevel < kMinTileLevel) return;  // no tiles: the layer draws nothing

    std::string path;
    if (PlanetFilePath("_tile.tex", path)) archives.surface = path;
    if (PlanetFilePath("_tile_lmask.tex", path)) archives.mask = path;
    char line[320];
    std::snprintf(line, sizeof(line), "Loading planet textures: %s", name.c_str());
    services.SplashMessage(line, kSplashPlanetKind);
    ReadFiles();
    boundProgram = 0;
}

SurfaceManager::~SurfaceManager()
{
    // The nodes below the base tiles belong to the node pool.
    baseTiles.clear();
}

// The order matters. The flags come first because their count of masked tiles says how many mask
// images to load; the tree is read while maxLevel still has its starting value, which the base
// archive may then lower; the tiles are filled last, once the flags and both view lists are final.
// A missing tile globals object counts as reflections and lights both off, and then no mask file
// is opened.
void SurfaceManager::ReadFiles()
{
    const bool reflections = gTileGlobals && gTileGlobals->reflections;
    const bool lights = gTileGlobals && gTileGlobals->lights;
    ID3D11Device* device = services.Device();

    // Mask flags.
    std::vector<uint32_t> flags = LandOnlyTileFlags(baseLevel);
    std::string path;
    std::vector<uint8_t> bytes;
    if ((reflections || lights) && PlanetFilePath("_lmask.bin", path) &&
        ReadPlanetFile(path.c_str(), bytes)) {
        MaskFile mask;
        // The land-only flags stay in force unless the file parses completely for this base level.
        if (ReadMaskFile(bytes.data(), bytes.size(), baseLevel, mask) == MaskFileStatus::Ok)
            flags = mask.tileFlags;
    }
    const int needed = reflections || lights ? CountTilesNeedingMask(flags) : 0;

    // Tile tree, above level 8 only.
    if (maxLevel > kMaxBaseLevel) ReadTree(reflections, lights);

    // Base archive: a short one lowers the base level and with it the maximum level.
    if (PlanetFilePath(".tex", path)) {
        // With no view made at all the levels stay as they are and the tiles keep a null surface.
        const int made = LoadArchiveViews(device, path, LevelStart[baseLevel], baseViews);
        if (made > 0) {
            const int lowered = LoweredBaseLevel(baseLevel, made);
            if (lowered < baseLevel) {
                baseLevel = lowered;
                maxLevel = lowered;
            }
            // Drops the views past the last tile of the lowered base level.
            baseViews.resize(size_t(LevelStart[baseLevel]));
        }
    }

    // Mask images: all or nothing.
    int maskCount = 0;
    if (needed > 0 && PlanetFilePath("_lmask.tex", path))
        maskCount = LoadArchiveViews(device, path, needed, maskViews);
    // Runs before the loop below because the flags are passed to it and the tiles then copy them
    // as it leaves them.
    if (!SettleMaskFlags(flags, needed, maskCount, reflections, lights)) maskViews.clear();

    // Mask images are stored only for the tiles that need one, in tile order, so this counter
    // moves only on those tiles. If tiles 0 and 3 are the first to need a mask, tile 3 takes
    // maskViews[1], not maskViews[3].
    size_t nextMask = 0;
    for (size_t i = 0; i < baseTiles.size(); ++i) {
        TileNode& tile = baseTiles[i];
        if (i < flags.size()) tile.flags = flags[i];
        // The tile borrows a raw pointer; baseViews and maskViews hold the references and must
        // keep them for as long as the tiles are drawn.
        if (i < baseViews.size()) tile.surface = baseViews[i].Get();
        if (!maskViews.empty() && TileNeedsMask(tile.flags) && nextMask < maskViews.size())
            tile.mask = maskViews[nextMask++].Get();
    }
}

// Turns the parsed node list into linked pool nodes below the base tiles. Any failure before the
// loop leaves the base tiles without children. A parent has to come before its children in the
// list, since a child finds it through the made array.
void SurfaceManager::ReadTree(bool reflections, bool lights)
{
    std::string path;
    std::vector<uint8_t> bytes;
    if (!PlanetFilePath("_tile.bin", path) || !ReadPlanetFile(path.c_str(), bytes)) return;
    TileTree tree;
    if (ReadTileTree(bytes.data(), bytes.size(), maxLevel, reflections, lights, tree) !=
        TileTreeStatus::Ok)
        return;
    TileNodePool* pool = GetTileNodePool();
    // The tree's roots are indices into the full set of base tiles, so a planet whose base tiles
    // stop at a lower level gets no tree.
    if (!pool || baseTiles.size() < size_t(kBaseTileCount)) return;
    hasTree = tree.plts;
    std::vector<TileNode*> made(tree.nodes.size(), nullptr);
    // Held to the end of the function, so that both the allocations and the linking happen under
    // the pool's lock.
    TileLockGuard guard(pool->Lock());
    for (size_t i = 0; i < tree.nodes.size(); ++i) {
        const TileTreeNode& n = tree.nodes[i];
        // A node with parent -1, baseTile 5 and quarter 2 becomes baseTiles[5].children[2]; one
        // with parent 0 hangs below made[0].
        TileNode* parent = n.parent < 0 ? &baseTiles[size_t(n.baseTile)]
                                        : made[size_t(n.parent)];
        // A skipped node leaves its entry in made null, so its descendants are skipped in turn.
        if (!parent || n.quarter < 0 || n.quarter > 3) continue;
        TileNode* node = pool->AllocNode();
        // When the pool gives no more nodes, those linked so far stay in use and the rest of the
        // list is dropped.
        if (!node) break;
        node->surfaceIndex = n.surfaceIndex;
        node->maskIndex = n.maskIndex;
        node->flags = n.flags;
        parent->children[n.quarter] = node;
        made[i] = node;
        ++treeNodes;
    }
}

HRESULT SurfaceManager::SetMicroTexture(const char* file)
{
    const HRESULT hr = TileManager::SetMicroTexture(file);
    // Recomputed whatever the result, from the texture actually held, so that the factor agrees
    // with the detail state RenderBegin uses.
    ambientFactor = AmbientFactorOf(detailTexture != nullptr);
    return hr;
}

// ---------------------------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------------------------

void SurfaceManager::RenderBegin()
{
    // Sets the state shared by the patches of a pass and resets the binding caches. RenderSimple
    // calls this itself; RenderPatch does not, so it has to run before the first patch. It also
    // dereferences params, which must be set by then.
    ID3D11DeviceContext* context = services.Context();
    const PlanetEffects* fx = gPlanetEffects;
    if (!context || !fx) return;
    const SurfaceEffect& e = fx->surface;
    context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    context->IASetInputLayout(e.layout.Get());
    context->VSSetShader(e.vertexShader.Get(), nullptr, 0);
    context->GSSetShader(nullptr, nullptr, 0);
    // The transform buffer is bound once here and rewritten in place for each draw, so the patches
    // need not bind it again.
    ID3D11Buffer* vertexBuffers[2] = {e.light.Get(), e.transform.Get()};
    context->VSSetConstantBuffers(0, 2, vertexBuffers);
    ID3D11SamplerState* sampler = e.planetSampler.Get();
    context->PSSetSamplers(0, 1, &sampler);
    const float factor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    context->OMSetBlendState(fx->states.noBlend.Get(), factor, 0xFFFFFFFF);
    context->OMSetDepthStencilState(fx->states.noDepth.Get(), 0);
    context->RSSetState(fx->states.solidCullBack.Get());

    const bool detail = detailTexture != nullptr;
    const PlanetLighting& l = owner.Lighting();
    PlanetLightBuffer light = {};
    for (int i = 0; i < 3; ++i) {
        light.sunDirection[i] = l.sunDirection[i];
        light.fogColour[i] = l.fogColour[i];
    }
    light.specularPower = SpecularPowerOf(detail);
    light.hazeStrength = l.hazeStrength;
    light.ambient = l.ambient;
    light.fogDensity = l.fogDensity;
    light.fogMode = l.fogMode;
    light.sunRadius = l.sunRadius;
    light.densityFactor = l.densityFactor;
    WriteDynamicBuffer(context, e.light.Get(), light);

    const RenderParams& p = *params;
    const ATMCONST* atmosphere = vdxGetPlanetAtmConstants(object);
    const double colour[3] = {atmosphere ? atmosphere->color0.x : 0,
                              atmosphere ? atmosphere->color0.y : 0,
                              atmosphere ? atmosphere->color0.z : 0};
    PlanetColourBuffer tint = {};
    // The sum is the cosine of the angle between the camera and Sun directions. With the camera
    // opposite the Sun it is -1, the half-angle sine is 1, and a colour component of 0.5 lowers
    // the ambient factor by 0.35; at 1 nothing is subtracted.
    AtmosphereTint(p.cdir.x * p.sdir.x + p.cdir.y * p.sdir.y + p.cdir.z * p.sdir.z, colour,
                   atmosphere != nullptr, ambientFactor, tint.tint);
    // For the planet the camera belongs to, the sky colour stays zero.
    if (gScene && !owner.IsCameraPlanet()) {
        const SkyState& sky = gScene->Sky();
        tint.skyColour[0] = sky.colour.x;
        tint.skyColour[1] = sky.colour.y;
        tint.skyColour[2] = sky.colour.z;
    }
    tint.one = 1.0f;
    tint.specularPower = light.specularPower;
    ID3D11Buffer* colourBlock =
        gPlanetEffects->surface.colourBlocks.Get(services.Device(), &tint, sizeof(tint));
    context->PSSetConstantBuffers(0, 1, &colourBlock);
    // Forces the first SetTileFlags of the pass to bind its block, whatever slot 1 holds by now.
    boundFlags.Reset();

    // hasDetail is set once per pass; SetTileFlags changes only the other fields, so this clearing
    // must come before the first patch.
    tileFlags = {};
    if (detail) {
        ID3D11ShaderResourceView* view = detailTexture.Get();
        context->PSSetShaderResources(2, 1, &view);
        ID3D11SamplerState* detailSampler = e.detailSampler.Get();
        context->PSSetSamplers(1, 1, &detailSampler);
        tileFlags.hasDetail = 1.0f;
    }
    // PixelProgramOf returns 0, 1 or 2, so 10 matches none and the first patch always sets its
    // shader.
    boundProgram = 10;
}

// Skips the call when the program is already bound. With the detail texture loaded, masked patches
// use 2 and the others 0, so a run of patches of one kind sets the shader once.
void SurfaceManager::BindPixelProgram(bool hasMask)
{
    const int program = PixelProgramOf(hasMask, detailTexture != nullptr);
    if (program == boundProgram || !gPlanetEffects) return;
    services.Context()->PSSetShader(gPlanetEffects->surface.pixelShaders[program].Get(), nullptr,
                                    0);
    boundProgram = program;
}

// Callers must have checked gPlanetEffects, which is used here without a test.
void SurfaceManager::SetTileFlags(uint32_t flags, bool hasMask)
{
    tileFlags.waterMode = WaterMode(flags);
    tileFlags.hasMask = hasMask ? 1 : 0;
    tileFlags.nightLights = (flags & TILE_LIGHTS) != 0 ? 1.0f : 0.0f;
    ID3D11Buffer* flagsBlock =
        gPlanetEffects->surface.flagBlocks.Get(services.Device(), &tileFlags, sizeof(tileFlags));
    if (flagsBlock != boundFlags.Get())
        services.Context()->PSSetConstantBuffers(1, 1, &flagsBlock);
    boundFlags = flagsBlock;
}

// Draws one whole level from a flat run of base tiles: tile k goes with the k-th template of the
// level. All share the planet's world matrix, so the transform is written once before the loop.
void SurfaceManager::RenderSimple(int level, int count, const TileNode* tiles,
                                  const RenderParams& p)
{
    ID3D11DeviceContext* context = services.Context();
    if (!context || !gPlanetEffects || !gTileGlobals || !gScene) return;
    if (!gPlanetEffects->surface.Complete()) return;
    RenderBegin();
    PlanetTransformBuffer transform = {};
    D3DXMatrixMultiply(&transform.worldViewProjection, &p.world,
                       &gScene->RenderCamera().viewProjection);
    transform.world = p.world;
    // Scale 1 in u and v; the offsets stay 0 from the initialiser, as each tile here uses its
    // whole image.
    transform.textureRange[0] = 1;
    transform.textureRange[2] = 1;
    WriteDynamicBuffer(context, gPlanetEffects->surface.transform.Get(), transform);
    for (int k = 0; k < count; ++k) {
        const int index = TemplateIndex(level, k);
        if (index < 0 || size_t(index) >= gTileGlobals->templates.size()) continue;
        const TileNode& tile = tiles[k];
        SetTileFlags(tile.flags, tile.mask != nullptr);
        BindPixelProgram(tile.mask != nullptr);
        ID3D11ShaderResourceView* views[2] = {tile.surface, tile.mask};
        // Both slots are set even when the mask is null, which clears the previous tile's mask.
        context->PSSetShaderResources(0, 2, views);
        DrawTemplate(gTileGlobals->templates[size_t(index)]);
    }
}

// Patches of the same level and ilat share one template and differ by place.world, so the
// transform is written for each patch.
void SurfaceManager::RenderPatch(const PatchPlace& place, const TileImages& images)
{
    ID3D11DeviceContext* context = services.Context();
    if (!context || !gPlanetEffects || !gTileGlobals || !gScene) return;
    if (!gPlanetEffects->surface.Complete()) return;
    const int index = TemplateIndex(place.level, place.ilat);
    if (index < 0 || size_t(index) >= gTileGlobals->templates.size()) return;

    PlanetTransformBuffer transform = {};
    D3DXMatrixMultiply(&transform.worldViewProjection, &place.world,
                       &gScene->RenderCamera().viewProjection);
    transform.world = place.world;
    const TileRange& r = images.range;
    // Only u is tested: a range that covers all of u gets the full v range too.
    if (r.umin == 0 && r.umax == 1) {
        transform.textureRange[0] = 1;
        transform.textureRange[1] = 0;
        transform.textureRange[2] = 1;
        transform.textureRange[3] = 0;
    } else {
        // Stored as span and start: a patch using the right half of an ancestor's image has umin
        // 0.5 and umax 1, which gives 0.5 and 0.5.
        transform.textureRange[0] = r.umax - r.umin;
        transform.textureRange[1] = r.umin;
        transform.textureRange[2] = r.vmax - r.vmin;
        transform.textureRange[3] = r.vmin;
    }
    WriteDynamicBuffer(context, gPlanetEffects->surface.transform.Get(), transform);

    const bool hasMask = images.mask != nullptr;
    ID3D11ShaderResourceView* views[2] = {images.surface, images.mask};
    // Without a mask, slot 1 keeps what an earlier patch bound there; the patch is then drawn with
    // program 0 and hasMask 0.
    context->PSSetShaderResources(0, hasMask ? 2 : 1, views);
    SetTileFlags(images.flags, hasMask);
    BindPixelProgram(hasMask);
    DrawTemplate(gTileGlobals->templates[size_t(index)]);
}
