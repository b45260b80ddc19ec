// RunObjects.h: everything that lives for one render window, and the one place that makes it
// and releases it. In the order of making:
//
//   1. the Scene, with its swap chain, render targets and shared states (gScene, gShared);
//   2. the TextureManager with its blit pipeline (gTextureManager);
//   3. the effects of the visual classes (VisualClasses: the GPU sketchpad's, the text
//      renderer's, the Sun's billboard, gBillBoard, the planet effects and patch templates,
//      gTileGlobals), then the tile node pool with its loader thread, then the scene's own
//      resources;
//   4. the PanelRenderer, the 2D overlay renderer (gPanelRenderer);
//   5. the MeshTemplateStore, the host's persistent meshes (gMeshTemplates);
//   6. in two-thread mode, once the client has made the loading screen, the render thread
//      (StartRenderThread).
//
// Release, in this order: the render thread (stopped before anything it draws with goes),
// the effects of the visual classes, the tile node pool (its loader
// thread stopped before the planet visuals whose archives it reads go), the scene (with its
// visuals, targets and swap chain), the panel renderer, the mesh templates (which hold
// references to surfaces only through SetTexture), the texture manager. The device, the
// configuration record and the services belong to the client and outlive all of these.
//
// Host thread only, but for the passes the render thread draws through them.
#pragma once

#include "client/RenderThread.h"

#include <windows.h>

#include <memory>

class ClientConfig;
class MeshTemplateStore;
class Corvane;
class CorvaneServices;
class PanelRenderer;
class Scene;
class TextureManager;
class VisualClasses;
struct GraphicsObjects;

class RunObjects final : public RenderThread::Passes {
public:
    // Everything borrowed outlives the run.
    RunObjects(Corvane& client, ClientConfig& config, CorvaneServices& services,
               GraphicsObjects& graphics);
    ~RunObjects() override;
    RunObjects(const RunObjects&) = delete;
    RunObjects& operator=(const RunObjects&) = delete;

    // Makes everything in its order for the render window. False after a fatal failure (the
    // swap chain or a render target), with nothing left made; a missing effect is not fatal.
    bool Build(HWND window);
    // Releases what was made, in its order; safe on a partial or empty run.
    void Release();

    // Two-thread mode asked for by the configuration: starts the render thread and routes
    // SceneLock to it. False (frames then drawn on the host's thread) when it cannot start.
    bool StartRenderThread();
    // Stops the render thread (if it runs) and logs what its stop saw.
    void StopRenderThread();
    // The render thread runs: RenderFrame hands the frame over instead of drawing it.
    bool Threaded() const { return renderThread && renderThread->Started(); }
    RenderThread* GetRenderThread() const { return renderThread.get(); }

    Scene* GetScene() const { return scene.get(); }
    // After the 3D passes of a frame: the 2D layer is composed over the frame when it was used
    // since the last composition.
    void ComposeLayer();

    // --- RenderThread::Passes: render thread, inside SceneLock ---------------------------------
    void DrawFirstPasses() override;
    void DrawLastPassAndPresent() override;

private:
    Corvane& client;
    ClientConfig& config;
    CorvaneServices& services;
    GraphicsObjects& graphics;

    std::unique_ptr<VisualClasses> visualClasses;
    std::unique_ptr<Scene> scene;
    std::unique_ptr<TextureManager> textureManager;
    std::unique_ptr<PanelRenderer> panelRenderer;
    std::unique_ptr<MeshTemplateStore> meshTemplates;
    std::unique_ptr<RenderThread> renderThread;
};
