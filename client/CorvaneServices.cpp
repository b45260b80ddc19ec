// CorvaneServices.cpp: the services over the client's objects.
#include "client/CorvaneServices.h"

#include "celestial/CelestialGeometry.h"
#include "client/ClientConfig.h"
#include "client/Corvane.h"
#include "client/RenderThread.h"
#include "client/ShaderUtils.h"
#include "scene/Scene.h"
#include "sdk/VandrelAPI.h"
#include "surface/D3D11Surface.h"
#include "surface/TextureManager.h"

#include <cstddef>
#include <cstring>
#include <memory>

// The host writes its own line records where the client's are asked for: the same four floats.
static_assert(sizeof(ConstellationLine) == sizeof(vdx::GraphicsClient::ConstRec));
// Equal size alone would not show fields in a different order, so the place of one field is
// compared too. ConstellationLines casts its array on the strength of both checks.
static_assert(offsetof(ConstellationLine, lat2) == offsetof(vdx::GraphicsClient::ConstRec, lat2));

// Only the references are bound here. The device, the scene and the texture manager are looked up
// again at each call, so they may come and go during the services' life.
CorvaneServices::CorvaneServices(Corvane& client, ClientConfig& config,
                                 GraphicsObjects& graphics)
    : client(client), config(config), graphics(graphics)
{
}

// ---------------------------------------------------------------------------------------------
// Device
// ---------------------------------------------------------------------------------------------

ID3D11Device* CorvaneServices::Device() { return graphics.device.Get(); }

// Lent without an added reference, as Device() does it: a caller that keeps the pointer must take
// its own.
ID3D11DeviceContext* CorvaneServices::Context() { return graphics.context.Get(); }

const SharedStates* CorvaneServices::Shared() { return gShared; }

HRESULT CorvaneServices::VertexShader(const char* file, const char* entry,
                                      const D3D11_INPUT_ELEMENT_DESC* elements,
                                      UINT elementCount, ComPtr<ID3D11VertexShader>& shader,
                                      ComPtr<ID3D11InputLayout>& layout)
{
    // The shader profiles come from gShared, so no shader can be built before the shared states
    // exist, even with a device. E_FAIL leaves shader and layout untouched.
    if (!Device() || !gShared) return E_FAIL;
    EffectBuilder builder(Device(), gShared->profiles);
    // addressof: ComPtr's own operator& would release what the layout holds.
    return builder.Vertex(file, entry, elements, elementCount, shader,
                          elements ? std::addressof(layout) : nullptr);
}

HRESULT CorvaneServices::PixelShader(const char* file, const char* entry,
                                     ComPtr<ID3D11PixelShader>& shader)
{
    if (!Device() || !gShared) return E_FAIL;
    EffectBuilder builder(Device(), gShared->profiles);
    return builder.Pixel(file, entry, shader);
}

// ---------------------------------------------------------------------------------------------
// The render window
// ---------------------------------------------------------------------------------------------

SurfaceLayer CorvaneServices::Layer()
{
    // The size comes from the configuration and is filled in even without a scene; only the
    // pointers then keep their defaults. NoteLayerDrawn relies on this size.
    SurfaceLayer layer;
    layer.width = config.render.width;
    layer.height = config.render.height;
    if (gScene == nullptr) return layer;
    const SceneTargets& t = gScene->Targets();
    // These pointers are borrowed from the scene's targets and are good only while the scene holds
    // them.
    layer.texture = t.layerTexture.Get();
    layer.target = t.layerTarget.Get();
    layer.view = t.layerView.Get();
    layer.gdiSurface = t.layerSurface.Get();
    return layer;
}

ID3D11RenderTargetView* CorvaneServices::MainTarget()
{
    return gScene ? gScene->Targets().backBufferView.Get() : nullptr;
}

ID3D11RenderTargetView* CorvaneServices::PanelTarget()
{
    if (gScene == nullptr) return nullptr;
    const SceneTargets& t = gScene->Targets();
    // The panel target needs both two-thread mode and an existing target; if either is lacking,
    // panels go straight to the back buffer, the same view that MainTarget returns.
    return TwoThreaded() && t.panelTarget ? t.panelTarget.Get() : t.backBufferView.Get();
}

void CorvaneServices::NoteLayerDrawn(float x0, float y0, float x1, float y1)
{
    // The layer is read before the lock is taken, so the lock covers nothing but the list of
    // boxes.
    const SurfaceLayer layer = Layer();
    std::lock_guard<std::mutex> hold(layerBoxLock);
    AddLayerBox(layerBoxes, x0, y0, x1, y1, layer.width, layer.height);
}

LayerBoxes CorvaneServices::TakeLayerBoxes()
{
    // Copy and reset happen under one lock. Were it released in between, a box noted by the other
    // thread would be wiped without having been returned.
    std::lock_guard<std::mutex> hold(layerBoxLock);
    const LayerBoxes boxes = layerBoxes;
    layerBoxes = LayerBoxes{};
    return boxes;
}

// The exchange reads and clears in one atomic step, so an access counted meanwhile falls into this
// result or the next. After three accesses it returns 3, and 0 if called again at once.
unsigned CorvaneServices::TakeLayerAccesses() { return layerAccesses.exchange(0); }

// ---------------------------------------------------------------------------------------------
// Settings, the host, messages, threads
// ---------------------------------------------------------------------------------------------

const ConfigItems& CorvaneServices::Items() { return config.items; }

const void* CorvaneServices::ConfigParam(int number) { return client.GetConfigParam(number); }

SURFHANDLE CorvaneServices::MfdSurface(int index) { return client.GetMFDSurface(index); }

bool CorvaneServices::TexturePath(const char* name, std::string& path)
{
    char full[MAX_PATH] = {};
    // On failure path keeps its old value; it is assigned only once the client has found the file.
    if (!name || !client.TexturePath(name, full)) return false;
    // The last byte is forced to zero so that the assignment to the string stops inside the
    // buffer, even if the client filled all MAX_PATH characters.
    full[MAX_PATH - 1] = '\0';
    path = full;
    return true;
}

bool CorvaneServices::ObjectParam(OBJHANDLE object, int number, void* value)
{
    // A null value is refused before the host is asked, as the host would have nowhere to write.
    return value != nullptr && vdxGetObjectParam(object, number, value);
}

unsigned CorvaneServices::ConstellationLines(unsigned maxCount, ConstellationLine* lines)
{
    // With no room for a record the answer is 0 and the client is not asked.
    if (lines == nullptr || maxCount == 0) return 0;
    return client.LoadConstellationLines(
        maxCount, reinterpret_cast<vdx::GraphicsClient::ConstRec*>(lines));
}

void CorvaneServices::RegisterVisual(OBJHANDLE object, const void* visual)
{
    // The cast drops const only because the host's handle type has none; the pointer itself serves
    // as the handle.
    client.RegisterVisObject(object, static_cast<VISHANDLE>(const_cast<void*>(visual)));
}

namespace {

// The host's pair, or {-1, 0} when it gives none.
SURFHANDLE DisplayOf(SURFHANDLE surface, const VCDISPLAYSPEC* given, VCDISPLAYSPEC& spec)
{
    spec = given ? *given : VCDISPLAYSPEC{-1, 0};
    // A surface that comes without a specification is dropped as well, so a non-null result is
    // always matched by the host's own values in spec.
    return given ? surface : nullptr;
}

}  // namespace

SURFHANDLE CorvaneServices::CockpitHud(VCDISPLAYSPEC& spec)
{
    // Starts null, so that a call which leaves it unset counts as no display.
    const VCDISPLAYSPEC* given = nullptr;
    const SURFHANDLE surface = client.GetVCHUDSurface(&given);
    return DisplayOf(surface, given, spec);
}

SURFHANDLE CorvaneServices::CockpitMfd(int index, VCDISPLAYSPEC& spec)
{
    const VCDISPLAYSPEC* given = nullptr;
    const SURFHANDLE surface = client.GetVCMFDSurface(index, &given);
    return DisplayOf(surface, given, spec);
}

bool CorvaneServices::BoundingBoxesShown() { return gShowBoundingBoxes; }

unsigned CorvaneServices::BaseTiles(OBJHANDLE base, const SurftileSpec** tiles)
{
    // Past this check the caller's pointer is cleared before the client is asked, so it never
    // keeps a list from an earlier call.
    if (tiles == nullptr) return 0;
    *tiles = nullptr;
    return client.GetBaseTileList(base, tiles);
}

void CorvaneServices::BaseStructures(OBJHANDLE base, MESHHANDLE** before, unsigned* beforeCount,
                                     MESHHANDLE** after, unsigned* afterCount)
{
    // The client gets four valid addresses whatever the caller passed, so a caller may give null
    // for the results it does not need. Results that the client leaves unset read as empty lists.
    MESHHANDLE* lists[2] = {nullptr, nullptr};
    unsigned counts[2] = {0, 0};
    client.GetBaseStructures(base, &lists[0], &counts[0], &lists[1], &counts[1]);
    if (before) *before = lists[0];
    if (beforeCount) *beforeCount = counts[0];
    if (after) *after = lists[1];
    if (afterCount) *afterCount = counts[1];
}

void CorvaneServices::WriteLog(const char* text) { vdxWriteLog(text); }

void CorvaneServices::SplashMessage(const char* text, uint32_t kind)
{
    client.SplashMessage(text, kind);
}

// Without a render thread nothing else reads the scene: there is nothing for SceneLock to
// exclude and no surface operation is queued.
bool CorvaneServices::TwoThreaded() { return renderThread != nullptr; }

void CorvaneServices::EnterSceneLock()
{
    // The thread pointer is tested on entering and again on leaving, so it must not change between
    // the two: otherwise one half of the pair would be skipped.
    if (renderThread) renderThread->EnterSceneLock();
}

void CorvaneServices::LeaveSceneLock()
{
    if (renderThread) renderThread->LeaveSceneLock();
}

// ---------------------------------------------------------------------------------------------
// Surfaces of the texture manager
// ---------------------------------------------------------------------------------------------

bool CorvaneServices::IsSurface(SURFHANDLE s)
{
    // Without a texture manager no handle counts as a surface, which also makes IsFromFile false
    // and SurfaceTarget empty.
    return gTextureManager != nullptr && gTextureManager->Registry().IsSurface(SurfaceOf(s));
}

bool CorvaneServices::IsFromFile(SURFHANDLE s)
{
    // The order matters: the handle is dereferenced only after the registry has recognised it.
    return s != nullptr && IsSurface(s) && SurfaceOf(s)->FromFile();
}

bool CorvaneServices::MakeRenderable(SURFHANDLE s)
{
    return gTextureManager != nullptr &&
           gTextureManager->Operations().MakeRenderable(SurfaceOf(s));
}

void CorvaneServices::RunQueuedOperations()
{
    if (gTextureManager != nullptr) gTextureManager->Operations().RunQueuedOperations();
}

PadTarget CorvaneServices::SurfaceTarget(SURFHANDLE s)
{
    PadTarget t;
    // A null or unknown handle gives a default PadTarget rather than an error, so callers have to
    // look at its fields.
    if (s == nullptr || !IsSurface(s)) return t;
    D3D11Surface* surface = SurfaceOf(s);
    t.texture = surface->Texture();
    t.view = surface->GetTargetView();
    t.width = surface->Size().width;
    t.height = surface->Size().height;
    return t;
}

HDC CorvaneServices::AcquireDC(SURFHANDLE s)
{
    // Gives null when there is no texture manager. A DC obtained here is given back through
    // ReleaseSurfaceDC with the same surface handle.
    return gTextureManager ? gTextureManager->AcquireDC(SurfaceOf(s)) : nullptr;
}

void CorvaneServices::ReleaseSurfaceDC(SURFHANDLE s)
{
    if (gTextureManager != nullptr) gTextureManager->ReleaseSurfaceDC(SurfaceOf(s));
}
