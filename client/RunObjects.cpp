// RunObjects.cpp: making and releasing the objects of one render window.
#include "client/RunObjects.h"

#include "client/ClientConfig.h"
#include "client/Corvane.h"
#include "client/CorvaneServices.h"
#include "client/VisualClasses.h"
#include "mesh/MeshEffects.h"
#include "mesh/MeshTemplateStore.h"
#include "planet/TileLoader.h"
#include "platform/d3dx/LiveObjects.h"
#include "scene/Scene.h"
#include "sdk/VandrelAPI.h"
#include "surface/PanelRenderer.h"
#include "surface/TextureManager.h"

#include <cstdio>

// Makes, publishes and releases the objects that one render window needs, and draws its frames as
// the render thread's Passes. Build creates them in dependency order and sets the global pointers,
// which do not own anything; Release clears those and destroys the objects, after the render
// thread has ended. StartRenderThread needs the scene from Build, and from then on the thread
// calls the two drawing methods in turn. The scene, the 2D layer and the panels are composed in
// the second of them, just before the present.
RunObjects::RunObjects(Corvane& client, ClientConfig& config, CorvaneServices& services,
                       GraphicsObjects& graphics)
    : client(client), config(config), services(services), graphics(graphics)
{
}

RunObjects::~RunObjects() { Release(); }

// ---------------------------------------------------------------------------------------------
// Making
// ---------------------------------------------------------------------------------------------

bool RunObjects::Build(HWND window)
{
    int maxLocalLights = 0;
    client.QueryRenderParameter(4, &maxLocalLights);
    visualClasses = std::make_unique<VisualClasses>(services);
    scene = std::make_unique<Scene>(services, *visualClasses, config, maxLocalLights);
    gScene = scene.get();
    if (FAILED(scene->CreateTargets(window, graphics.factory.Get()))) {
        services.WriteLog("Corvane: the swap chain or a render target could not be created");
        // Only the visual classes and the scene exist here, so Release has to cope with a
        // half-built set; the destructor calls it again later.
        Release();
        return false;
    }
    gShared = scene->SharedStateObjects();

    // Without its blit effect the manager still makes, fills and copies surfaces.
    textureManager = std::make_unique<TextureManager>(services);
    gTextureManager = textureManager.get();
    if (FAILED(textureManager->CreateBlitPipeline())) {
        services.WriteLog(
            "Corvane: the blit effect could not be made, surfaces are not drawn scaled");
    }

    visualClasses->CreateEffects(*textureManager);
    // The cockpit path records the head-up display's surface for the sketchpads.
    if (gMeshEffects) {
        // The callback captures the services pointer and not this object, so it does not depend on
        // the RunObjects staying alive.
        CorvaneServices* recorder = &services;
        gMeshEffects->noteHudSurface = [recorder](SURFHANDLE s) { recorder->NoteHudSurface(s); };
    }
    TileLoaderSettings tiles;
    tiles.device = services.Device();
    tiles.frequencyHz = services.Items().tileLoadingFrequency;
    // This callback does capture this object, so the pool must not log through it after the object
    // is gone; Release destroys the pool.
    tiles.log = [this](const char* line) { services.WriteLog(line); };
    CreateTileNodePool(tiles);
    scene->CreateResources();

    panelRenderer = std::make_unique<PanelRenderer>(services, *textureManager);
    gPanelRenderer = panelRenderer.get();
    if (FAILED(panelRenderer->Create())) {
        services.WriteLog("Corvane: the overlay effect could not be made, panels are not drawn");
    }

    // The store is given a reference to the texture manager, so Release destroys the store first.
    meshTemplates = std::make_unique<MeshTemplateStore>(*textureManager, ReadHostMesh);
    gMeshTemplates = meshTemplates.get();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Release
// ---------------------------------------------------------------------------------------------

void RunObjects::Release()
{
    // Must come first: a waiting thread may draw one more last pass while it is being stopped, and
    // that pass uses the scene and the panel renderer released below.
    StopRenderThread();
    // The effects are released while both objects exist; after an early failure in Build there is
    // no texture manager and the step is skipped.
    if (visualClasses && textureManager) visualClasses->ReleaseEffects(*textureManager);
    DestroyTileNodePool();
    services.NoteHudSurface(nullptr);

    gShared = nullptr;
    gScene = nullptr;
    scene.reset();
    visualClasses.reset();

    gPanelRenderer = nullptr;
    panelRenderer.reset();
    gMeshTemplates = nullptr;
    meshTemplates.reset();
    // After the scene: its visuals hold surfaces of the manager until they go.
    gTextureManager = nullptr;
    textureManager.reset();
    services.TakeLayerAccesses();
}

// ---------------------------------------------------------------------------------------------
// The render thread
// ---------------------------------------------------------------------------------------------

bool RunObjects::StartRenderThread()
{
    if (!config.settings.threaded || !scene) return false;
    // A repeated call keeps the running thread and reports success.
    if (Threaded()) return true;
    renderThread = std::make_unique<RenderThread>();
    if (!renderThread->Start(*this)) {
        renderThread.reset();
        services.WriteLog("Corvane: the render thread could not be started, frames are drawn "
                          "on the host's thread");
        return false;
    }
    // Handed over only after a successful start. The new thread draws nothing until the first
    // frame is released, so no pass runs ahead of this call.
    services.SetRenderThread(renderThread.get());
    char line[96];
    std::snprintf(line, sizeof(line), "Corvane: frames are drawn on the render thread %lu",
                  static_cast<unsigned long>(renderThread->ThreadId()));
    services.WriteLog(line);
    return true;
}

void RunObjects::StopRenderThread()
{
    if (!renderThread) return;
    // Returns only when the thread has ended, so the pointer can then be withdrawn and the object
    // destroyed.
    renderThread->Stop();
    services.SetRenderThread(nullptr);
    // The report is a reference into renderThread, so the line must be formatted before the reset
    // below.
    const RenderThread::StopReport& stop = renderThread->LastStop();
    char line[192];
    std::snprintf(line, sizeof(line),
                  "Corvane: render thread stopped %s after %llu frames, exit code %lu, "
                  "SceneLock %s",
                  stop.wasWaiting ? "while waiting" : "while drawing",
                  static_cast<unsigned long long>(stop.frames),
                  static_cast<unsigned long>(stop.exitCode),
                  stop.lockWasFree ? "free" : "still held");
    services.WriteLog(line);
    renderThread.reset();
}

// ---------------------------------------------------------------------------------------------
// Per frame
// ---------------------------------------------------------------------------------------------

void RunObjects::ComposeLayer()
{
    // What was drawn stays on the layer, and in its boxes, until a composition clears it.
    const unsigned accesses = services.TakeLayerAccesses();
    // Leaves before the boxes are taken, so they stay recorded for the next composition that has
    // accesses.
    if (accesses == 0) return;
    const LayerBoxes drawn = services.TakeLayerBoxes();
    if (panelRenderer) panelRenderer->ComposeLayer(accesses, drawn);
}

// The render thread calls this inside SceneLock and signals the host after leaving the lock. The
// scene is not tested here: the thread starts only with a scene and is stopped before the scene
// goes.
void RunObjects::DrawFirstPasses()
{
    scene->RenderPass1();
    scene->RenderPass2();
}

void RunObjects::DrawLastPassAndPresent()
{
    scene->RenderPass3();
    client.LastPassDrawn();
    // The frame as single-thread mode builds it: the scene, the 2D layer over it, the panels
    // over both.
    scene->ComposeSceneImage();
    // Each step draws over the previous one, so changing the order would hide the layer or the
    // panels behind the scene.
    ComposeLayer();
    if (panelRenderer) {
        const SceneTargets& t = scene->Targets();
        panelRenderer->ComposePanels(t.panelView.Get(), t.panelTarget.Get());
    }
    scene->Present();
    // Counted after the present, separately from the render thread's own count used in the stop
    // report.
    CountPresentedFrame();
}
