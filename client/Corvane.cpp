// Corvane.cpp: the client object: its construction and destruction, the render window's
// creation, frame and destruction, and the callbacks it answers itself.
#include "client/Corvane.h"

#include "client/ClientConfig.h"
#include "client/CorvaneServices.h"
#include "client/PerfTimer.h"
#include "client/RunObjects.h"
#include "client/SplashRing.h"
#include "dialog/ClientDialogConfig.h"
#include "dialog/VideoTab.h"
#include "mesh/MeshTemplateStore.h"
#include "platform/d3dx/LiveObjects.h"
#include "scene/D3D11ParticleStream.h"
#include "scene/Scene.h"
#include "sketchpad/DrawingTools.h"
#include "sketchpad/SketchpadFactory.h"
#include "surface/TextureManager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

Corvane* gClient = nullptr;
ID3D11Device* gDevice = nullptr;
ID3D11DeviceContext* gContext = nullptr;
bool gShowBoundingBoxes = false;

namespace {

constexpr const char* kWindowTitle = "Corvane. [271211]";
constexpr UINT kKeyDown = 0x0100;
constexpr WPARAM kKeyF11 = 0x7A;
constexpr LONG kPopupStyle = static_cast<LONG>(WS_VISIBLE | WS_OVERLAPPEDWINDOW);  // 0x10CF0000
constexpr int kSplashBitmap = 273;  // the host's own bitmap resource

// SceneLock for the life of a callback in two-thread mode; nothing in single-thread mode.
class SceneLockHold {
public:
    explicit SceneLockHold(CorvaneServices& services)
        : services(services), held(services.TwoThreaded())
    {
        if (held) services.EnterSceneLock();
    }
    ~SceneLockHold()
    {
        if (held) services.LeaveSceneLock();
    }
    SceneLockHold(const SceneLockHold&) = delete;
    SceneLockHold& operator=(const SceneLockHold&) = delete;

private:
    CorvaneServices& services;
    bool held;
};

const char* LevelName(D3D_FEATURE_LEVEL level)
{
    switch (level) {
    case D3D_FEATURE_LEVEL_11_0: return "11_0";
    case D3D_FEATURE_LEVEL_10_1: return "10_1";
    case D3D_FEATURE_LEVEL_10_0: return "10_0";
    default: return "other";
    }
}

void LogDevice(const ClientConfig& config, int deviceIndex)
{
    const char* name = "(first adapter, no output)";
    if (deviceIndex >= 0 && deviceIndex < static_cast<int>(config.devices.size())) {
        name = config.devices[deviceIndex].name;
    }
    char line[256];
    std::snprintf(line, sizeof(line), "Corvane: Direct3D 11 device on %s, feature level %s",
                  name, LevelName(config.featureLevel));
    vdxWriteLog(line);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction and destruction
// ---------------------------------------------------------------------------------------------

Corvane::Corvane(HINSTANCE module) : vdx::GraphicsClient(module)
{
    gClient = this;
    renderWindow = nullptr;
    deviceReady = false;
    popupsChanged = false;
    videoTabCreated = false;
    timer = std::make_unique<PerfTimer>();
    config = std::make_unique<ClientConfig>();
    gConfig = config.get();
    services = std::make_unique<CorvaneServices>(*this, *config, graphics);
    renderThreadId = 0;
    hudSurface = nullptr;
    gShowBoundingBoxes = false;
    splashActive = false;
}

Corvane::~Corvane()
{
    // A render window that the host never destroyed still holds views on the device. The video
    // page goes before the configuration record that it edits.
    ReleaseRunObjects();
    videoTab.reset();
    dialogConfig.reset();
    // The font cache's glyph atlases are textures on the device; its renderers keep the
    // services, which go after them.
    ReleaseFontCache();
    services.reset();
    gDevice = nullptr;
    gContext = nullptr;
    // Each interface only when it was made: the client may go without any simulation run, or
    // right after a refused registration.
    graphics.device.Reset();
    graphics.context.Reset();
    graphics.factory.Reset();
    timer.reset();
    gConfig = nullptr;
    config.reset();  // with it, the adapter and output references of the device list
    if (gClient == this) gClient = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Set-up
// ---------------------------------------------------------------------------------------------

bool Corvane::SetupGraphics()
{
    if (deviceReady) return true;
    if (deviceFailed) return false;
    const HRESULT hr = SetupDevice(videoSettings, *config, graphics, renderWindow);
    config->fullscreen = videoSettings.fullscreen != 0;
    if (FAILED(hr)) {
        deviceFailed = true;
        vdxWriteLog("Corvane: no graphics device, nothing will be drawn");
        return false;
    }
    gDevice = graphics.device.Get();
    gContext = graphics.context.Get();
    LogDevice(*config, videoSettings.deviceIndex);
    config->ReadFile(gDevice);
    config->Apply(gDevice);
    deviceReady = true;
    return true;
}

void Corvane::BuildRunObjects()
{
    run = std::make_unique<RunObjects>(*this, *config, *services, graphics);
    if (!run->Build(renderWindow)) run.reset();
}

void Corvane::ReleaseRunObjects()
{
    if (run) run->Release();
    run.reset();
}

Scene* Corvane::CurrentScene() const { return run ? run->GetScene() : nullptr; }

// ---------------------------------------------------------------------------------------------
// Render window
// ---------------------------------------------------------------------------------------------

HWND Corvane::clbkCreateRenderWindow()
{
    renderWindow = vdx::GraphicsClient::clbkCreateRenderWindow();
    if (!renderWindow) return nullptr;
    SetWindowTextA(renderWindow, kWindowTitle);

    WINDOWINFO info = {};
    info.cbSize = sizeof(info);
    GetWindowInfo(renderWindow, &info);
    config->SetRenderSize(
        static_cast<unsigned>(std::labs(info.rcClient.right - info.rcClient.left)),
        static_cast<unsigned>(std::labs(info.rcClient.bottom - info.rcClient.top)));

    try {
        if (!SetupGraphics()) return renderWindow;
        config->Apply(gDevice);
        config->LogItems();
        config->LogRenderMode();
        BuildRunObjects();
        if (run) {
            CreateSplash();
            if (run->StartRenderThread()) renderThreadId = run->GetRenderThread()->ThreadId();
            if (splashActive) {
                SplashMessage("write something here", 0xAFCFFF);
                SplashMessage("write something here 2", 0xFFFFFF);
            }
        }
    } catch (const std::bad_alloc&) {
        vdxWriteLog("Corvane: out of memory while the render window was set up");
        ReleaseRunObjects();
    }
    return renderWindow;
}

void Corvane::BuildVisuals()
{
    Scene* scene = CurrentScene();
    if (!scene) return;
    SceneLockHold hold(*services);
    try {
        scene->BuildVisuals();
    } catch (const std::bad_alloc&) {
        vdxWriteLog("Corvane: out of memory while the visuals were built");
    }
}

void Corvane::RenderFrame()
{
    RestylePopups();
    Scene* scene = CurrentScene();
    if (!scene) return;
    if (run->Threaded()) {
        // The render thread has drawn passes 1 and 2 and waits outside SceneLock until the
        // frame is released: the update pass and the host's overlay need no lock.
        RenderThread& thread = *run->GetRenderThread();
        thread.WaitFramePrepared();
        if (splashActive) ReleaseSplash();
        scene->UpdatePass();
        Render2DOverlay();
        thread.ReleaseFrame();
        return;
    }
    if (splashActive) ReleaseSplash();
    scene->UpdatePass();
    scene->RenderPass1();
    scene->RenderPass2();
    scene->RenderPass3();
    LastPassDrawn();
    // What GDI drew on the 2D layer since the last frame, before the host draws again.
    scene->ComposeSceneImage();
    run->ComposeLayer();
    Render2DOverlay();
    scene->Present();
    CountPresentedFrame();
}

void Corvane::clbkDestroyRenderWindow(bool fastClose)
{
    // The render thread stops first, before anything it draws with goes.
    if (run) run->StopRenderThread();
    renderThreadId = 0;
    if (splashActive) ReleaseSplash();
    ReleaseRunObjects();
    vdx::GraphicsClient::clbkDestroyRenderWindow(fastClose);
    renderWindow = nullptr;
}

void Corvane::RestylePopups()
{
    if (!popupsChanged) return;
    const HWND* windows = nullptr;
    const unsigned count = GetPopupList(&windows);
    // The system adds bits of its own to a top-level window's style (WS_CLIPSIBLINGS), so the
    // style is taken as set when it holds every bit of the popup style.
    const LONG first = count > 0 && windows ? GetWindowLongA(windows[0], GWL_STYLE) : 0;
    if (count == 0 || !windows || (first & kPopupStyle) == kPopupStyle) {
        popupsChanged = false;
        return;
    }
    // The flag stays set, so the next frame checks that the style took.
    for (unsigned i = 0; i < count; ++i) SetWindowLongA(windows[i], GWL_STYLE, kPopupStyle);
}

LRESULT Corvane::RenderWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kKeyDown && wParam == kKeyF11) {
        gShowBoundingBoxes = !gShowBoundingBoxes;
        vdxWriteLog(gShowBoundingBoxes ? "Corvane: vessel bounding boxes on (F11)"
                                       : "Corvane: vessel bounding boxes off (F11)");
        return 0;
    }
    return vdx::GraphicsClient::RenderWndProc(window, message, wParam, lParam);
}

LRESULT Corvane::VideoTabMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!videoTabCreated) {
        videoTabCreated = true;
        try {
            SetupGraphics();
            // Without a device the page still lists what the set-up found, and the
            // configuration is applied without multisampling.
            dialogConfig = std::make_unique<ClientDialogConfig>(*config, gDevice);
            videoTab = std::make_unique<VideoTab>(*dialogConfig, videoSettings, videoTabWindow,
                                                  GetModule());
            videoTab->Initialise();
        } catch (const std::bad_alloc&) {
            vdxWriteLog("Corvane: out of memory while the video page was set up");
            videoTab.reset();
        }
    }
    if (videoTab) return videoTab->HandleMessage(message, wParam, lParam);
    return vdx::GraphicsClient::VideoTabMessage(window, message, wParam, lParam);
}

void Corvane::CloseVideoTab()
{
    if (videoTab) videoTab->StoreSettings();
}

// ---------------------------------------------------------------------------------------------
// Vessels and panels
// ---------------------------------------------------------------------------------------------

void Corvane::NotifyVesselCreated(OBJHANDLE vessel)
{
    Scene* scene = CurrentScene();
    if (!scene) return;
    SceneLockHold hold(*services);
    try {
        scene->AddVessel(vessel);
    } catch (const std::bad_alloc&) {
        vdxWriteLog("Corvane: out of memory, a new vessel is not registered");
    }
}

void Corvane::NotifyVesselDeleted(OBJHANDLE vessel)
{
    Scene* scene = CurrentScene();
    if (!scene) return;
    SceneLockHold hold(*services);
    scene->RemoveVessel(vessel);
}

// ---------------------------------------------------------------------------------------------
// Particle streams
// ---------------------------------------------------------------------------------------------

template <typename Make> vdx::ParticleStream* Corvane::AddStream(Make make)
{
    Scene* scene = CurrentScene();
    if (!scene || !services) return nullptr;
    const bool lock = services->TwoThreaded();
    if (lock) services->EnterSceneLock();
    vdx::ParticleStream* added = nullptr;
    try {
        added = scene->AddStream(make());
    } catch (const std::bad_alloc&) {
        vdxWriteLog("Corvane: out of memory, a particle stream is not made");
    }
    if (lock) services->LeaveSceneLock();
    return added;
}

vdx::ParticleStream* Corvane::MakeExhaustStream(PARTICLESTREAMSPEC* spec, OBJHANDLE vessel,
                                                const double* level, const VECTOR3& position,
                                                const VECTOR3& direction)
{
    return AddStream([&] {
        return std::make_unique<ExhaustStream>(this, spec, vessel, level, position, direction,
                                               *services);
    });
}

vdx::ParticleStream* Corvane::MakeTrackedExhaustStream(PARTICLESTREAMSPEC* spec,
                                                       OBJHANDLE vessel, const double* level,
                                                       const VECTOR3* position,
                                                       const VECTOR3* direction)
{
    return AddStream([&] {
        return std::make_unique<ExhaustStream>(this, spec, vessel, level, position, direction,
                                               *services);
    });
}

vdx::ParticleStream* Corvane::MakeReentryStream(PARTICLESTREAMSPEC* spec, OBJHANDLE vessel)
{
    return AddStream(
        [&] { return std::make_unique<ReentryStream>(this, spec, vessel, *services); });
}

// The host names a visual by the handle it was given; one that is no vessel visual of the
// scene (stale after its vessel went, or foreign) is never used, in either thread mode.
int Corvane::ForwardVisualEvent(VISHANDLE visual, int event, int context)
{
    Scene* scene = CurrentScene();
    if (!scene) return 0;
    const bool locked = services->TwoThreaded();
    if (locked) services->EnterSceneLock();
    int answer = 0;
    try {
        if (VesselVisual* v = scene->FindVisual(visual)) answer = v->HandleEvent(event, context);
    } catch (const std::bad_alloc&) {
        vdxWriteLog("Corvane: out of memory, a visual event is refused");
        answer = 0;
    }
    if (locked) services->LeaveSceneLock();
    return answer;
}

DEVMESHHANDLE Corvane::LookupVisualMesh(VISHANDLE visual, int index)
{
    Scene* scene = CurrentScene();
    VesselVisual* v = scene ? scene->FindVisual(visual) : nullptr;
    return v ? v->GetMesh(index) : nullptr;
}

void Corvane::DrawPanelMesh(SURFHANDLE* surfaces, MESHHANDLE mesh, const MATRIX3& transform,
                            bool transparent)
{
    Scene* scene = CurrentScene();
    if (!scene) return;
    // Called from the host's overlay, while the render thread waits outside SceneLock: the
    // panel's surfaces are brought up to date with the queued blits and fills first.
    if (services->TwoThreaded() && gTextureManager) {
        gTextureManager->Operations().RunQueuedOperations();
    }
    try {
        scene->DrawPanel(surfaces, mesh, transform, transparent);
    } catch (const std::bad_alloc&) {
        vdxWriteLog("Corvane: out of memory, a panel is not drawn");
    }
}

// ---------------------------------------------------------------------------------------------
// Meshes: the mesh's own operations. A device-mesh handle that is no live mesh of this client
// is refused (false, 1 or the mesh's error value); in two-thread mode the changes hold
// SceneLock, so that the render thread never draws a mesh half changed.
// ---------------------------------------------------------------------------------------------

namespace {

// Runs `change` on the mesh behind the handle under SceneLock in two-thread mode; `refused`
// when the handle is no mesh.
template <typename Result, typename Change>
Result ChangeMesh(CorvaneServices& services, DEVMESHHANDLE handle, Result refused, Change change)
{
    D3D11TPLMesh* mesh = D3D11TPLMesh::FromHandle(handle);
    if (mesh == nullptr) return refused;
    const bool locked = services.TwoThreaded();
    if (locked) services.EnterSceneLock();
    const Result result = change(*mesh);
    if (locked) services.LeaveSceneLock();
    return result;
}

}  // namespace

bool Corvane::ChangeMeshTexture(DEVMESHHANDLE mesh, unsigned textureIndex, SURFHANDLE texture)
{
    return ChangeMesh(*services, mesh, false,
                      [&](D3D11TPLMesh& m) { return m.SetTexture(textureIndex, texture); });
}

int Corvane::ChangeMeshMaterial(DEVMESHHANDLE mesh, unsigned materialIndex,
                                const MATERIAL* material)
{
    // Two-thread mode reports any failure as 1.
    const bool twoThreaded = services->TwoThreaded();
    return ChangeMesh(*services, mesh, twoThreaded ? 1 : 4, [&](D3D11TPLMesh& m) {
        const int answer = int(m.SetMaterial(materialIndex, material));
        return answer != 0 && twoThreaded ? 1 : answer;
    });
}

bool Corvane::ChangeMeshProperty(DEVMESHHANDLE mesh, unsigned property, unsigned value)
{
    return ChangeMesh(*services, mesh, false,
                      [&](D3D11TPLMesh& m) { return m.SetProperty(property, value); });
}

int Corvane::ApplyMeshGroupEdit(DEVMESHHANDLE mesh, int group, GROUPEDITSPEC* edit)
{
    return ChangeMesh(*services, mesh, 1, [&](D3D11TPLMesh& m) {
        return group < 0 ? 1 : int(m.EditGroup(uint32_t(group), edit));
    });
}

const void* Corvane::KeepMeshTemplate(MESHHANDLE mesh, const void*)
{
    if (gMeshTemplates == nullptr) return nullptr;
    // The copy loads its textures and extended maps; a bump map is converted on the immediate
    // context, which the render thread may be using.
    SceneLockHold hold(*services);
    try {
        return gMeshTemplates->Store(mesh);
    } catch (const std::bad_alloc&) {
        vdxWriteLog("Corvane: out of memory, a mesh template is not kept");
        return nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// Surfaces, textures, fills and blits: the TextureManager's. Coordinates and sizes the host
// gives as ints are passed on as uint32_t, so a negative value is out of range and refused.
// Between render windows there is no manager: nothing is made and every operation fails.
// ---------------------------------------------------------------------------------------------

SURFHANDLE Corvane::RequestTexture(const char* fileName, int flags)
{
    if (!gTextureManager) return vdx::GraphicsClient::RequestTexture(fileName, flags);
    SceneLockHold hold(*services);
    return HandleOf(gTextureManager->Loader().LoadTexture(fileName, flags));
}

bool Corvane::DropTexture(SURFHANDLE texture)
{
    return gTextureManager && gTextureManager->Registry().ReleaseSurface(SurfaceOf(texture));
}

SURFHANDLE Corvane::MakeSurfaceFromBitmap(HBITMAP bitmap)
{
    if (!gTextureManager) return vdx::GraphicsClient::MakeSurfaceFromBitmap(bitmap);
    SceneLockHold hold(*services);
    return HandleOf(gTextureManager->Registry().CreateSurfaceFromBitmap(bitmap));
}

SURFHANDLE Corvane::MakeSurfaceWithAttributes(unsigned width, unsigned height, unsigned)
{
    return MakeSurface(width, height);
}

SURFHANDLE Corvane::MakeSurface(unsigned width, unsigned height)
{
    if (!gTextureManager) return vdx::GraphicsClient::MakeSurface(width, height);
    return HandleOf(gTextureManager->Registry().CreateSurface(width, height));
}

void Corvane::AddSurfaceReference(SURFHANDLE surface)
{
    if (gTextureManager) gTextureManager->Registry().AddReference(SurfaceOf(surface));
}

bool Corvane::DropSurface(SURFHANDLE surface)
{
    // False for a handle the manager does not hold, so the host learns of a double release.
    return gTextureManager && gTextureManager->Registry().ReleaseSurface(SurfaceOf(surface));
}

bool Corvane::QuerySurfaceSize(SURFHANDLE surface, unsigned* width, unsigned* height) const
{
    if (!gTextureManager) return false;
    // The manager answers a size for the 2D layer (none) and its surfaces and leaves the
    // outputs alone for any other handle, so those say false and no caller reads them unset.
    // A shared texture is the host's too: it has the size of its file.
    const D3D11Surface* s = SurfaceOf(surface);
    uint32_t w = 0;
    uint32_t h = 0;
    const SurfaceRegistry& registry = gTextureManager->Registry();
    if (registry.IsSharedTexture(s)) {
        w = s->Size().width;
        h = s->Size().height;
    } else if (!registry.IsSurface(s) || !gTextureManager->Registry().GetSurfaceSize(s, &w, &h)) {
        return false;
    }
    if (width) *width = w;
    if (height) *height = h;
    return true;
}

bool Corvane::ApplyColourKey(SURFHANDLE surface, uint32_t key)
{
    if (!gTextureManager || !surface) return false;
    return gTextureManager->Registry().SetColourKey(SurfaceOf(surface), key);
}

bool Corvane::BlitRectangle(SURFHANDLE target, int x, int y, SURFHANDLE source, int sx, int sy,
                            int width, int height, uint32_t flags)
{
    if (!gTextureManager) return false;
    return gTextureManager->Operations().BlitRect(SurfaceOf(target), uint32_t(x), uint32_t(y),
                                                  SurfaceOf(source), uint32_t(sx), uint32_t(sy),
                                                  uint32_t(width), uint32_t(height), flags);
}

bool Corvane::BlitAt(SURFHANDLE target, int x, int y, SURFHANDLE source, uint32_t flags)
{
    if (!gTextureManager) return false;
    return gTextureManager->Operations().Blit(SurfaceOf(target), uint32_t(x), uint32_t(y),
                                              SurfaceOf(source), flags);
}

bool Corvane::BlitScaled(SURFHANDLE target, int x, int y, int width, int height,
                         SURFHANDLE source, int sx, int sy, int sourceWidth, int sourceHeight,
                         uint32_t flags)
{
    if (!gTextureManager) return false;
    return gTextureManager->Operations().ScaledBlit(SurfaceOf(target), uint32_t(x), uint32_t(y),
                                       uint32_t(width), uint32_t(height), SurfaceOf(source),
                                       uint32_t(sx), uint32_t(sy), uint32_t(sourceWidth),
                                       uint32_t(sourceHeight), flags);
}

bool Corvane::FillRectangle(SURFHANDLE surface, int x, int y, int width, int height,
                            uint32_t colour)
{
    if (!gTextureManager) return false;
    return gTextureManager->Operations().FillRect(SurfaceOf(surface), uint32_t(x), uint32_t(y),
                                                  uint32_t(width), uint32_t(height), colour);
}

bool Corvane::FillWhole(SURFHANDLE surface, uint32_t colour)
{
    return gTextureManager && gTextureManager->Operations().FillSurface(SurfaceOf(surface), colour);
}

bool Corvane::CopyBitmapToSurface(SURFHANDLE surface, HBITMAP bitmap, int x, int y, int width,
                                  int height)
{
    if (!gTextureManager) return false;
    return gTextureManager->Operations().CopyBitmap(SurfaceOf(surface), bitmap, uint32_t(x),
                                                    uint32_t(y), uint32_t(width), uint32_t(height));
}

vdx::Sketchpad* Corvane::OpenSketchpad(SURFHANDLE surface)
{
    return ::OpenSketchpad(*services, surface);
}

void Corvane::CloseSketchpad(vdx::Sketchpad* pad) { ::CloseSketchpad(*services, pad); }

vdx::Font* Corvane::MakeFont(int height, bool proportional, const char* face, vdx::FontStyle style,
                             int orientation) const
{
    // The font cache's lists are shared with the render thread, whose last pass makes the
    // scene's label fonts with its first label.
    SceneLockHold hold(*services);
    return ::MakeFont(services.get(), height, proportional, face, style, orientation);
}

// No lock: dropping a font leaves the cache's lists as they are, and the host drops its fonts
// at the end of a run, while the render thread may still be inside its last pass.
void Corvane::DropFont(vdx::Font* font) const { ::DropFont(font); }

vdx::Pen* Corvane::MakePen(int style, int width, uint32_t colour) const
{
    return ::MakePen(style, width, colour);
}

void Corvane::DropPen(vdx::Pen* pen) const { ::DropPen(pen); }

vdx::Brush* Corvane::MakeBrush(uint32_t colour) const { return ::MakeBrush(colour); }

void Corvane::DropBrush(vdx::Brush* brush) const { ::DropBrush(brush); }

HDC Corvane::AcquireSurfaceDC(SURFHANDLE surface)
{
    if (!gTextureManager) return vdx::GraphicsClient::AcquireSurfaceDC(surface);
    return gTextureManager->AcquireDC(SurfaceOf(surface));
}

void Corvane::GiveBackSurfaceDC(SURFHANDLE surface, HDC)
{
    // The manager knows which DC it gave out on the surface.
    if (gTextureManager) gTextureManager->ReleaseSurfaceDC(SurfaceOf(surface));
}

// ---------------------------------------------------------------------------------------------
// Answers of the client itself
// ---------------------------------------------------------------------------------------------

bool Corvane::clbkInitialise() { return vdx::GraphicsClient::clbkInitialise(); }

void Corvane::NotePopupsChanged() { popupsChanged = true; }

int Corvane::clbkQueryA(int) { return 0; }

bool Corvane::QueryFullscreen() const { return config->fullscreen; }

void Corvane::QueryViewportSize(unsigned* width, unsigned* height) const
{
    if (width) *width = config->render.width;
    if (height) *height = config->render.height;
}

bool Corvane::QueryRenderParameter(int number, int* value) const
{
    int answer = 0;
    switch (number) {
    case 1: answer = 32; break;  // colour bits
    case 2: answer = 24; break;  // depth bits
    case 3: answer = 8; break;   // stencil bits
    case 4: answer = 12; break;  // local light sources
    default: return false;
    }
    if (!value) return false;
    *value = answer;
    return true;
}

uint32_t Corvane::ComposeDeviceColour(uint8_t red, uint8_t green, uint8_t blue) const
{
    return 0xFF000000u | (uint32_t(red) << 16) | (uint32_t(green) << 8) | uint32_t(blue);
}

bool Corvane::clbkQueryB() { return true; }

void Corvane::clbkNotifyA(int) {}

void Corvane::clbkNotifyB(int) {}

bool Corvane::clbkQueryC() { return true; }

// ---------------------------------------------------------------------------------------------
// Loading screen: host thread, before the first frame. In two-thread mode the render thread is
// then waiting for that frame outside SceneLock, and each line holds the lock while it draws.
// ---------------------------------------------------------------------------------------------

void Corvane::CreateSplash()
{
    if (!gTextureManager || !gScene) return;
    const unsigned width = config->render.width;
    const unsigned height = config->render.height;
    HBITMAP bitmap = LoadBitmapA(vdxGetVandrelInstance(), MAKEINTRESOURCEA(kSplashBitmap));
    if (bitmap) {
        splashImage = MakeSurfaceFromBitmap(bitmap);
        DeleteObject(bitmap);
    }
    if (!splashImage) {
        // A host without the bitmap: the lines are shown over black.
        splashImage = MakeSurface(width, height);
        if (splashImage) FillWhole(splashImage, 0);
    }
    splashText = MakeSurface(kSplashTextSize, kSplashTextSize);
    if (!splashText) {
        ReleaseSplash();
        return;
    }
    FillWhole(splashText, 0);
    const SplashRing ring = NewSplashRing();
    splashLine = ring.line;
    splashScrolled = ring.scrolled;
    std::memcpy(splashQuad, ring.quad, sizeof(splashQuad));
    // Its own glyph atlas, gone with the loading screen: a cached one would stay on the device
    // until the client goes.
    splashFont = ::MakeUncachedFont(services.get(), 14, true, "Consolas", vdx::FONT_NORMAL);
    splashActive = true;
}

void Corvane::SplashMessage(const char* text, uint32_t kind)
{
    // Lines are printed only while the loading screen is shown.
    if (!splashActive || !gTextureManager || !gScene) return;
    SceneLockHold hold(*services);
    if (vdx::Sketchpad* pad = OpenGpuSketchpad(*services, splashText)) {
        pad->SelectFont(splashFont);
        pad->SetTextColour(SplashColour(kind));
        pad->SetTextAlignment(vdx::Sketchpad::LEFT, vdx::Sketchpad::BOTTOM);
        pad->SetBackgroundMode(vdx::Sketchpad::BK_TRANSPARENT);
        const size_t length = text ? std::strlen(text) : 0;
        // The text renderer refuses lines it cannot hold; a refused line is left blank.
        pad->PrintText(5, int(splashLine), text ? text : "", int(length < 4096 ? length : 4096));
        pad->SelectFont(nullptr);
        ::CloseSketchpad(*services, pad);
    }

    SplashRing ring;
    ring.line = splashLine;
    ring.scrolled = splashScrolled;
    std::memcpy(ring.quad, splashQuad, sizeof(splashQuad));
    AdvanceSplashLine(ring);
    splashLine = ring.line;
    splashScrolled = ring.scrolled;

    DrawSplashFrame();

    ScrollSplashQuad(ring);
    std::memcpy(splashQuad, ring.quad, sizeof(splashQuad));
    const SplashBand band = NextSplashBand(ring);
    FillRectangle(splashText, 0, int(band.top), int(kSplashTextSize), int(band.height), 0);
    // The band is clean before the next line is drawn over it, in either thread mode.
    gTextureManager->Operations().RunQueuedOperations();
}

void Corvane::DrawSplashFrame()
{
    const SceneTargets& targets = gScene->Targets();
    ID3D11RenderTargetView* frame = targets.backBufferView.Get();
    const SurfaceSize size = {config->render.width, config->render.height};
    SurfaceOperations& operations = gTextureManager->Operations();
    // The picture over the whole window, then the text ring's quad over it.
    const BlitVertex whole[4] = {{0, 0, 0, 0}, {0, 1, 0, 1}, {1, 1, 1, 1}, {1, 0, 1, 0}};
    operations.DrawSurfaceOnTarget(frame, size, SurfaceOf(splashImage), whole, false);
    BlitVertex quad[4];
    for (int corner = 0; corner < 4; ++corner) {
        quad[corner] = {splashQuad[corner * 4], splashQuad[corner * 4 + 1],
                        splashQuad[corner * 4 + 2], splashQuad[corner * 4 + 3]};
    }
    operations.DrawSurfaceOnTarget(frame, size, SurfaceOf(splashText), quad, true);
    run->ComposeLayer();
    gScene->Present();
    CountPresentedFrame();
}

void Corvane::ReleaseSplash()
{
    splashActive = false;
    if (splashFont) DropFont(splashFont);
    splashFont = nullptr;
    if (gTextureManager) {
        // Only this thread ever drew them (the render thread is waiting or stopped), and
        // nothing queued may still name them once the queue has run: they go at once rather
        // than live on through the deferred release's frames.
        gTextureManager->Operations().RunQueuedOperations();
        SurfaceRegistry& registry = gTextureManager->Registry();
        for (SURFHANDLE surface : {splashText, splashImage}) {
            if (surface && !registry.DestroyAtOnce(SurfaceOf(surface))) {
                registry.ReleaseSurface(SurfaceOf(surface));
            }
        }
    }
    splashText = nullptr;
    splashImage = nullptr;
    splashLine = kSplashLineHeight;
}
