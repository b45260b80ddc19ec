// Corvane.h: the graphics client object that the module registers with the host. It owns the
// process-wide objects (configuration record, timer, device, the services the subsystems take)
// and, for each render window, the RunObjects; every host callback it overrides forwards to
// the object that owns the work.
//
// All callbacks arrive on the host's thread. In two-thread mode the frame is drawn by the
// RunObjects' render thread, and the callbacks that change what it reads hold SceneLock.
// Callbacks not overridden here keep the host's base behaviour.
#pragma once

#include "client/GraphicsDevice.h"
#include "sdk/VandrelAPI.h"

#include <memory>

class ClientConfig;
class ClientDialogConfig;
class CorvaneServices;
class PerfTimer;
class RunObjects;
class Scene;
class VideoTab;

class Corvane : public vdx::GraphicsClient {
public:
    explicit Corvane(HINSTANCE module);
    ~Corvane() override;

    // --- host callbacks, in the order of the host's virtual table ----------------------------
    void NotifyVesselCreated(OBJHANDLE vessel) override;
    void NotifyVesselDeleted(OBJHANDLE vessel) override;
    bool clbkInitialise() override;
    void CloseVideoTab() override;
    SURFHANDLE RequestTexture(const char* fileName, int flags) override;
    bool DropTexture(SURFHANDLE texture) override;
    bool ChangeMeshTexture(DEVMESHHANDLE mesh, unsigned textureIndex, SURFHANDLE texture) override;
    int ChangeMeshMaterial(DEVMESHHANDLE mesh, unsigned materialIndex,
                           const MATERIAL* material) override;
    bool ChangeMeshProperty(DEVMESHHANDLE mesh, unsigned property, unsigned value) override;
    int ForwardVisualEvent(VISHANDLE visual, int event, int context) override;
    DEVMESHHANDLE LookupVisualMesh(VISHANDLE visual, int index) override;
    int ApplyMeshGroupEdit(DEVMESHHANDLE mesh, int group, GROUPEDITSPEC* edit) override;
    void NotePopupsChanged() override;
    int clbkQueryA(int argument) override;
    vdx::ParticleStream* MakeExhaustStream(PARTICLESTREAMSPEC* spec, OBJHANDLE vessel,
                                           const double* level, const VECTOR3& position,
                                           const VECTOR3& direction) override;
    vdx::ParticleStream* MakeTrackedExhaustStream(PARTICLESTREAMSPEC* spec, OBJHANDLE vessel,
                                                  const double* level, const VECTOR3* position,
                                                  const VECTOR3* direction) override;
    vdx::ParticleStream* MakeReentryStream(PARTICLESTREAMSPEC* spec, OBJHANDLE vessel) override;
    LRESULT RenderWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT VideoTabMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    bool QueryFullscreen() const override;
    void QueryViewportSize(unsigned* width, unsigned* height) const override;
    bool QueryRenderParameter(int number, int* value) const override;
    void DrawPanelMesh(SURFHANDLE* surfaces, MESHHANDLE mesh, const MATRIX3& transform,
                       bool transparent) override;
    SURFHANDLE MakeSurfaceFromBitmap(HBITMAP bitmap) override;
    SURFHANDLE MakeSurfaceWithAttributes(unsigned width, unsigned height,
                                         unsigned attributes) override;
    SURFHANDLE MakeSurface(unsigned width, unsigned height) override;
    void AddSurfaceReference(SURFHANDLE surface) override;
    bool DropSurface(SURFHANDLE surface) override;
    bool QuerySurfaceSize(SURFHANDLE surface, unsigned* width, unsigned* height) const override;
    bool ApplyColourKey(SURFHANDLE surface, uint32_t key) override;
    uint32_t ComposeDeviceColour(uint8_t red, uint8_t green, uint8_t blue) const override;
    bool BlitRectangle(SURFHANDLE target, int x, int y, SURFHANDLE source, int sx, int sy,
                       int width, int height, uint32_t flags) override;
    bool BlitAt(SURFHANDLE target, int x, int y, SURFHANDLE source, uint32_t flags) override;
    bool BlitScaled(SURFHANDLE target, int x, int y, int width, int height, SURFHANDLE source,
                    int sx, int sy, int sourceWidth, int sourceHeight, uint32_t flags) override;
    bool FillRectangle(SURFHANDLE surface, int x, int y, int width, int height,
                       uint32_t colour) override;
    bool FillWhole(SURFHANDLE surface, uint32_t colour) override;
    bool CopyBitmapToSurface(SURFHANDLE surface, HBITMAP bitmap, int x, int y, int width,
                             int height) override;
    vdx::Sketchpad* OpenSketchpad(SURFHANDLE surface) override;
    void CloseSketchpad(vdx::Sketchpad* pad) override;
    vdx::Font* MakeFont(int height, bool proportional, const char* face,
                        vdx::FontStyle style, int orientation) const override;
    void DropFont(vdx::Font* font) const override;
    vdx::Pen* MakePen(int style, int width, uint32_t colour) const override;
    void DropPen(vdx::Pen* pen) const override;
    vdx::Brush* MakeBrush(uint32_t colour) const override;
    void DropBrush(vdx::Brush* brush) const override;
    HDC AcquireSurfaceDC(SURFHANDLE surface) override;
    void GiveBackSurfaceDC(SURFHANDLE surface, HDC dc) override;
    bool clbkQueryB() override;
    HWND clbkCreateRenderWindow() override;
    void BuildVisuals() override;
    void clbkNotifyA(int argument) override;
    void clbkDestroyRenderWindow(bool fastClose) override;
    void clbkNotifyB(int argument) override;
    void RenderFrame() override;
    bool clbkQueryC() override;
    const void* KeepMeshTemplate(MESHHANDLE mesh, const void* options) override;

    // --- used by the other parts -------------------------------------------------------------
    HWND RenderWindow() const { return renderWindow; }
    const GraphicsObjects& Graphics() const { return graphics; }
    // The services the subsystems take, for the client's whole life.
    CorvaneServices& GetServices() const { return *services; }
    // A progress line of the loading screen; nothing while there is no loading screen.
    void SplashMessage(const char* text, uint32_t kind);
    void ReleaseSplash();
    // Pass 3 of a frame has been drawn; the composition and the present follow. On the render
    // thread inside SceneLock in two-thread mode, on the host's thread otherwise. Nothing in
    // this client: one built on it may watch or hold the frame's last pass here.
    virtual void LastPassDrawn() {}

private:
    // The device, the adapter list and the configuration file, once per module lifetime.
    // False after a failed device creation, which is not retried.
    bool SetupGraphics();
    // The objects of the render window (RunObjects); none after a fatal set-up failure.
    void BuildRunObjects();
    void ReleaseRunObjects();
    Scene* CurrentScene() const;
    // Builds a stream with make and adds it to the scene, inside SceneLock in two-thread mode
    // (its construction reads the vessel list); none without a scene.
    template <typename Make> vdx::ParticleStream* AddStream(Make make);
    void RestylePopups();
    // The loading screen: made after the render window's objects, with its two start-up
    // lines; each line is one presented frame.
    void CreateSplash();
    void DrawSplashFrame();

    HWND renderWindow = nullptr;
    SURFHANDLE hudSurface = nullptr;
    DWORD renderThreadId = 0;
    bool videoTabCreated = false;
    bool deviceReady = false;
    bool deviceFailed = false;  // the device could not be made: the client stays inert
    bool popupsChanged = false;
    bool splashActive = false;

    // The loading screen (none outside it). The text surface is a ring of 32 lines of 16
    // pixels; splashQuad holds the text quad's (x, y, u, v) in blit space (0..1 over the
    // window, origin top left).
    SURFHANDLE splashImage = nullptr;
    SURFHANDLE splashText = nullptr;
    vdx::Font* splashFont = nullptr;
    uint32_t splashLine = 16;  // the baseline of the next line on the text surface (pixels)
    bool splashScrolled = false;
    float splashQuad[16] = {};

    // Made by the constructor, in this order; released by the destructor in reverse, the
    // device last but the configuration record (which holds adapter references).
    std::unique_ptr<PerfTimer> timer;
    std::unique_ptr<ClientConfig> config;
    GraphicsObjects graphics;
    std::unique_ptr<CorvaneServices> services;
    std::unique_ptr<RunObjects> run;  // one render window's objects, none between windows
    // The launch dialog's video page, from the first message of the tab to the client's end.
    std::unique_ptr<ClientDialogConfig> dialogConfig;
    std::unique_ptr<VideoTab> videoTab;
};

// The one client, set by its constructor.
extern Corvane* gClient;
// The device and its immediate context (owned by the client), none before the device set-up.
extern ID3D11Device* gDevice;
extern ID3D11DeviceContext* gContext;
// F11 in the render window: the scene draws the bounding boxes of visible vessels.
extern bool gShowBoundingBoxes;
