// CorvaneServices.h: the client's one implementation of the services that the subsystems take
// (Services, and the sketchpads' PadHost), over the client object, its configuration record
// and device, and the objects of the current render window (the scene's targets and shared
// states, the texture manager). It lives as long as the client: the font cache's glyph
// renderers keep it between render windows.
//
// Host thread, except what the render thread of two-thread mode calls while it draws: the
// device, the targets, SceneLock, the layer count and the head-up display's surface (both
// atomic, as they are written on one thread and read on the other).
#pragma once

#include "sketchpad/PadHost.h"
#include "surface/SurfaceRules.h"

#include <atomic>
#include <mutex>

class ClientConfig;
class RenderThread;
class Corvane;
struct GraphicsObjects;

class CorvaneServices final : public PadHost {
public:
    // All three are borrowed and outlive the services.
    CorvaneServices(Corvane& client, ClientConfig& config, GraphicsObjects& graphics);

    // --- Services ----------------------------------------------------------------------------
    ID3D11Device* Device() override;
    ID3D11DeviceContext* Context() override;
    const SharedStates* Shared() override;
    HRESULT VertexShader(const char* file, const char* entry,
                         const D3D11_INPUT_ELEMENT_DESC* elements, UINT elementCount,
                         ComPtr<ID3D11VertexShader>& shader,
                         ComPtr<ID3D11InputLayout>& layout) override;
    HRESULT PixelShader(const char* file, const char* entry,
                        ComPtr<ID3D11PixelShader>& shader) override;
    SurfaceLayer Layer() override;
    ID3D11RenderTargetView* MainTarget() override;
    ID3D11RenderTargetView* PanelTarget() override;
    void NoteLayerAccess() override { layerAccesses.fetch_add(1); }
    void NoteLayerDrawn(float x0, float y0, float x1, float y1) override;
    const ConfigItems& Items() override;
    const void* ConfigParam(int number) override;
    SURFHANDLE MfdSurface(int index) override;
    bool TexturePath(const char* name, std::string& path) override;
    bool ObjectParam(OBJHANDLE object, int number, void* value) override;
    unsigned ConstellationLines(unsigned maxCount, ConstellationLine* lines) override;
    void RegisterVisual(OBJHANDLE object, const void* visual) override;
    SURFHANDLE CockpitHud(VCDISPLAYSPEC& spec) override;
    SURFHANDLE CockpitMfd(int index, VCDISPLAYSPEC& spec) override;
    bool BoundingBoxesShown() override;
    unsigned BaseTiles(OBJHANDLE base, const SurftileSpec** tiles) override;
    void BaseStructures(OBJHANDLE base, MESHHANDLE** before, unsigned* beforeCount,
                        MESHHANDLE** after, unsigned* afterCount) override;
    void WriteLog(const char* text) override;
    void SplashMessage(const char* text, uint32_t kind) override;
    bool TwoThreaded() override;
    void EnterSceneLock() override;
    void LeaveSceneLock() override;

    // --- PadHost -----------------------------------------------------------------------------
    SURFHANDLE HudSurface() override { return hudSurface.load(); }
    bool IsSurface(SURFHANDLE surface) override;
    bool IsFromFile(SURFHANDLE surface) override;
    bool MakeRenderable(SURFHANDLE surface) override;
    void RunQueuedOperations() override;
    PadTarget SurfaceTarget(SURFHANDLE surface) override;
    HDC AcquireDC(SURFHANDLE surface) override;
    void ReleaseSurfaceDC(SURFHANDLE surface) override;

    // --- what the client records -------------------------------------------------------------
    // The surface that mesh rendering last bound as the head-up display's texture.
    // Render thread in two-thread mode.
    void NoteHudSurface(SURFHANDLE surface) { hudSurface.store(surface); }
    // The layer accesses since the last call, which starts the count again.
    unsigned TakeLayerAccesses();
    // The layer's parts drawn since the last call, which starts them again.
    LayerBoxes TakeLayerBoxes();
    // The render window's render thread while it runs (two-thread mode), none otherwise.
    void SetRenderThread(RenderThread* thread) { renderThread = thread; }

private:
    Corvane& client;
    ClientConfig& config;
    GraphicsObjects& graphics;
    std::atomic<SURFHANDLE> hudSurface{nullptr};
    std::atomic<unsigned> layerAccesses{0};
    // The layer's drawn parts: noted by pads on the host thread and by the labels' pad on the
    // render thread (two-thread mode), taken when the layer is composed.
    std::mutex layerBoxLock;
    LayerBoxes layerBoxes;
    RenderThread* renderThread = nullptr;
};
