// RunObjects.cpp: making and releasing the objects of one render window.
#include "client/RunObjects.h"

#include "client/ClientConfig.h"
#include "client/Corvane.h"
#include "client/CorvaneServices.h"
#include "client/VisualClasses.h"
#include "mesh/MeshEffects.h"
#include "mesh/MeshTemplateStore.h"
#include "planet/TileLoader.h"
#include "scene/Scene.h"
#include "sdk/VandrelAPI.h"
#include "surface/PanelRenderer.h"
#include "surface/TextureManager.h"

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
        CorvaneServices* recorder = &services;
        gMeshEffects->noteHudSurface = [recorder](SURFHANDLE s) { recorder->NoteHudSurface(s); };
    }
    TileLoaderSettings tiles;
    tiles.device = services.Device();
    tiles.frequencyHz = services.Items().tileLoadingFrequency;
    tiles.log = [this](const char* line) { services.WriteLog(line); };
    CreateTileNodePool(tiles);
    scene->CreateResources();
    if (config.settings.threaded) {
        services.WriteLog("Corvane: \"Threading\" is 1, but frames are drawn on the host's thread");
    }

    panelRenderer = std::make_unique<PanelRenderer>(services, *textureManager);
    gPanelRenderer = panelRenderer.get();
    if (FAILED(panelRenderer->Create())) {
        services.WriteLog("Corvane: the overlay effect could not be made, panels are not drawn");
    }

    meshTemplates = std::make_unique<MeshTemplateStore>(*textureManager, ReadHostMesh);
    gMeshTemplates = meshTemplates.get();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Release
// ---------------------------------------------------------------------------------------------

void RunObjects::Release()
{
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
// Per frame
// ---------------------------------------------------------------------------------------------

void RunObjects::ComposeLayer()
{
    // What was drawn stays on the layer, and in its boxes, until a composition clears it.
    const unsigned accesses = services.TakeLayerAccesses();
    if (accesses == 0) return;
    const LayerBoxes drawn = services.TakeLayerBoxes();
    if (panelRenderer) panelRenderer->ComposeLayer(accesses, drawn);
}
