// TileManager.cpp: the tile managers' resources and the frame of one layer.
#include "planet/TileManager.h"

#include "client/D3D11Helpers.h"
#include "planet/PlanetFiles.h"
#include "planet/PlanetTextures.h"
#include "planet/TileLoader.h"
#include "planet/vPlanet.h"
#include "scene/Scene.h"
#include "sdk/VandrelAPI.h"

#include <algorithm>

// Holds the resources shared by the tile layers and runs one layer's frame. GlobalInit builds the
// effects, patch templates and bounding spheres and publishes them through gTileGlobals, which the
// patch levels need. For each frame SetRenderParams gathers the host's view into params, then
// Render draws whole spheres or runs a TileWalk that calls back into this class as its sink. Those
// callbacks pass node work to the shared pool and drawing to the subclass. Render also stores the
// camera direction from which the next SetRenderParams measures the turn.
TileGlobals* gTileGlobals = nullptr;

namespace {

// The host hands back an untyped pointer, so number must name a bool option. A null pointer reads
// as off.
bool ConfigFlag(Services& services, int number)
{
    const auto* value = static_cast<const bool*>(services.ConfigParam(number));
    return value && *value;
}

HRESULT CreateTemplateBuffers(ID3D11Device* device, const PatchGeometry& g,
                              PatchTemplateBuffers& t)
{
    HRESULT hr = CreateImmutableBuffer(device, D3D11_BIND_VERTEX_BUFFER,
                                       UINT(g.vertices.size() * sizeof(PlanetVertex)),
                                       g.vertices.data(), t.vertices);
    if (SUCCEEDED(hr)) {
        hr = CreateImmutableBuffer(device, D3D11_BIND_INDEX_BUFFER,
                                   UINT(g.indices.size() * sizeof(uint16_t)), g.indices.data(),
                                   t.indices);
    }
    // The counts describe the geometry and are filled in whatever hr says.
    t.vertexCount = UINT(g.vertices.size());
    t.indexCount = UINT(g.indices.size());
    return hr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Global initialisation and shutdown
// ---------------------------------------------------------------------------------------------

HRESULT TileManager::GlobalInit(Services& services, TileGlobals& g)
{
    // Releases what an earlier call left in g, so initialising the same g again starts from empty.
    GlobalExit(g);
    ID3D11Device* device = services.Device();
    if (!device) return E_INVALIDARG;
    HRESULT first = CreatePlanetStates(device, g.effects.states);
    // Keeps the first failure and carries on, so one failed buffer does not stop the remaining
    // templates from being built. The caller gets that first error.
    const auto keep = [&first](HRESULT hr) {
        if (FAILED(hr) && SUCCEEDED(first)) first = hr;
    };
    keep(CreateSurfaceEffect(services, g.effects.surface));
    g.reflections = ConfigFlag(services, CFGPRM_SURFACEREFLECT);
    g.lights = ConfigFlag(services, CFGPRM_SURFACELIGHTS);

    const int count = TotalTemplateCount();
    g.templates.resize(size_t(count));
    g.spheres.resize(size_t(count));
    for (int level = kMinTileLevel; level <= kMaxTileLevel; ++level) {
        for (int i = 0; i < LevelTemplateCount(level); ++i) {
            const size_t index = size_t(TemplateIndex(level, i));
            const PatchGeometry geometry = BuildTemplate(level, i);
            // Stored under the same index as the buffers, since the walk looks spheres up by
            // TemplateIndex.
            g.spheres[index] = {geometry.centre, geometry.radius};
            keep(CreateTemplateBuffers(device, geometry, g.templates[index]));
        }
    }
    // Published last, once the tables are filled, and also when a step failed; the return value is
    // what reports that.
    gPlanetEffects = &g.effects;
    gTileGlobals = &g;
    return first;
}

void TileManager::GlobalExit(TileGlobals& g)
{
    // The global pointers are withdrawn before anything is released, and only if they refer to
    // this g, so shutting down one set leaves another one published. GlobalInit calls this first,
    // so it also has to cope with a g that was never filled.
    if (gTileGlobals == &g) gTileGlobals = nullptr;
    if (gPlanetEffects == &g.effects) gPlanetEffects = nullptr;
    g.templates.clear();
    g.spheres.clear();
    ReleaseSurfaceEffect(g.effects.surface);
    ReleasePlanetStates(g.effects.states);
}

// ---------------------------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------------------------

TileManager::TileManager(const vPlanet& owner, Services& services)
    : owner(owner), services(services), object(owner.Object()), name(owner.Name())
{
}

TileManager::~TileManager() = default;

HRESULT TileManager::SetMicroTexture(const char* file)
{
    // The old texture goes first, so a failed load leaves the layer with no detail texture rather
    // than the previous one.
    detailTexture.Reset();
    ID3D11ShaderResourceView* view = nullptr;
    const HRESULT hr = LoadTextureFile(services.Device(), file, &view);
    // Attach takes over the reference the loader returned without adding one.
    if (SUCCEEDED(hr) && view) detailTexture.Attach(view);
    return hr;
}

bool TileManager::PlanetFilePath(const char* suffix, std::string& path)
{
    char file[kPlanetFileNameBuffer];
    if (!ComposePlanetFileName(name.c_str(), suffix, file, sizeof(file))) return false;
    return services.TexturePath(file, path);
}

int TileManager::LoadArchiveViews(ID3D11Device* device, const std::string& path, int count,
                                  std::vector<ComPtr<ID3D11ShaderResourceView>>& out)
{
    out.clear();
    if (count <= 0) return 0;
    std::vector<ID3D11ShaderResourceView*> views(size_t(count), nullptr);
    const int made = LoadTextureArchive(device, path.c_str(), count, views.data());
    // Bounded by both numbers: with count 8 and 5 views made, out gets 5 entries. Each view's
    // reference passes to out, so nothing is released here.
    for (int i = 0; i < made && i < count; ++i) {
        ComPtr<ID3D11ShaderResourceView> view;
        view.Attach(views[size_t(i)]);
        out.push_back(std::move(view));
    }
    return int(out.size());
}

void TileManager::DrawTemplate(const PatchTemplateBuffers& t)
{
    // Sets the buffers only; shaders, input layout and topology must already be bound on the
    // context.
    ID3D11DeviceContext* context = services.Context();
    ID3D11Buffer* vertices = t.vertices.Get();
    const UINT stride = sizeof(PlanetVertex), offset = 0;
    context->IASetVertexBuffers(0, 1, &vertices, &stride, &offset);
    context->IASetIndexBuffer(t.indices.Get(), DXGI_FORMAT_R16_UINT, 0);
    context->DrawIndexed(t.indexCount, 0, 0);
}

// ---------------------------------------------------------------------------------------------
// The frame
// ---------------------------------------------------------------------------------------------

void TileManager::SetRenderParams(const D3DXMATRIX& world, double scale, int level,
                                  double viewap, bool fog)
{
    RenderInputs in;
    in.world = world;
    in.scale = scale;
    in.level = level;
    in.viewap = viewap;
    in.fog = fog;
    in.maxLevel = maxLevel;
    const MATRIX3& r = owner.RenderRotation();
    const double rows[3][3] = {{r.m11, r.m12, r.m13}, {r.m21, r.m22, r.m23},
                               {r.m31, r.m32, r.m33}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) in.rotation[i][j] = rows[i][j];
    in.planetGlobal = owner.RenderPosition();
    in.planetRelative = owner.RenderRelative();
    in.cameraDistance = owner.CameraDistance();
    in.radius = owner.Size();
    in.cockpit = vdxCameraMode() == 0;
    // The turn is measured from the direction of the last Render, so repeated calls between two
    // renders all compare with the same one.
    PrepareRenderParams(in, previousDirection, *params);
}

void TileManager::Render()
{
    RenderParams& p = *params;
    const int target = p.tgtlvl;
    if (target >= kMinTileLevel && target <= 4) {
        // LevelStart[n] is where the tiles of level n + 1 begin, so the difference of two
        // neighbours is the tile count of the target level. Nothing is drawn when the base tiles
        // do not reach that far.
        const int first = LevelStart[target - 1];
        const int count = LevelStart[target] - first;
        if (int(baseTiles.size()) >= LevelStart[target])
            RenderSimple(target, count, &baseTiles[size_t(first)], p);
    } else if (target >= kPatchLevelStart && gTileGlobals) {
        TileNodePool* pool = GetTileNodePool();
        RenderBegin();
        TileWalk walk(gTileGlobals->spheres, *this);
        if (pool) {
            // The lock covers only the walk, which reads and changes nodes shared with the loader
            // thread; RenderBegin and RenderEnd run outside it. Without a pool the walk goes
            // unlocked and gets no new nodes.
            TileLockGuard guard(pool->Lock());
            walk.Walk(p, baseTiles.data(), int(baseTiles.size()));
        } else {
            walk.Walk(p, baseTiles.data(), int(baseTiles.size()));
        }
        walkCounts = walk.LastCounts();
        RenderEnd();
    }
    // Stored even when nothing was drawn, so the next turn spans one frame and not the time since
    // the last visible one.
    previousDirection = p.cdir;
}

// ---------------------------------------------------------------------------------------------
// What the walk asks for (TileLock held)
// ---------------------------------------------------------------------------------------------

bool TileManager::SphereInView(const D3DXVECTOR3& centre, float radius)
{
    // Without a scene each sphere counts as visible, which leaves the culling to the horizon
    // tests.
    return gScene ? gScene->SphereInView(centre, radius) : true;
}

void TileManager::DrawPatch(const PatchPlace& place, const TileImages& images)
{
    // Runs in the middle of the walk, so with a pool present TileLock is held for as long as the
    // subclass takes to draw.
    RenderPatch(place, images);
}

TileNode* TileManager::AllocNode()
{
    TileNodePool* pool = GetTileNodePool();
    // Null without a pool; the walk then draws the child from its parent's images.
    return pool ? pool->AllocNode() : nullptr;
}

void TileManager::PruneChildren(TileNode* tile)
{
    if (TileNodePool* pool = GetTileNodePool()) pool->PruneChildren(tile);
}

void TileManager::Enqueue(TileNode* node)
{
    // The pool is not tied to one layer, so the request carries this layer's archives along with
    // the node.
    if (TileNodePool* pool = GetTileNodePool()) pool->Enqueue(&archives, node);
}
