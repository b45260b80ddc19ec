// Scene.h: the one object that owns everything drawn in three dimensions during a simulation
// run: the registry of the host's bodies and vessels, the render targets, the camera and
// lighting state, and the per-frame passes. Made with the render window, deleted with it.
//
// Threads: the update pass and the registry changes run on the host's thread; the render
// passes run there too in single-thread mode, and on the render thread in two-thread mode,
// where the registry changes hold SceneLock. A vessel's visual goes with its registry entry,
// and no pointer to it outlives the entry (the focus is cleared with it).
#pragma once

#include "client/SceneTargets.h"
#include "client/Services.h"
#include "client/SharedStates.h"
#include "scene/Camera.h"
#include "scene/DebugText.h"
#include "scene/DrawList.h"
#include "scene/LocalLights.h"
#include "scene/MarkerRules.h"
#include "scene/PlanetLighting.h"
#include "scene/VesselVisual.h"
#include "sdk/VandrelTypes.h"

#include <memory>
#include <string>
#include <vector>

namespace vdx {
class Brush;
class Font;
class Pen;
}  // namespace vdx

class CelestialSky;
class ClientConfig;
class D3D11ParticleStream;
class VisualFactory;
class vObject;

// Body kinds of the registry.
enum : int {
    kBodyStar = 3,
    kBodyPlanet = 4,
};

class Scene {
public:
    // A host body and its visual, as the visual factory made it.
    struct BodyEntry {
        OBJHANDLE object = nullptr;
        int kind = kBodyPlanet;
        std::unique_ptr<vObject> visual;
    };
    // A host vessel and its visual (none when the visual classes could not make one).
    struct VesselEntry {
        OBJHANDLE object = nullptr;
        std::unique_ptr<VesselVisual> visual;
    };
    // A virtual-cockpit display: mesh and group of the focus vessel, and its surface.
    struct CockpitDisplay {
        VCDISPLAYSPEC spec = {-1, 0};
        SURFHANDLE surface = nullptr;
    };

    // services, visuals and config are borrowed; maxLocalLights is the client's answer to the
    // host's render parameter 4.
    Scene(Services& services, VisualFactory& visuals, ClientConfig& config, int maxLocalLights);
    ~Scene();

    // Swap chain, render targets, viewport and shared states. A failure is fatal for the run.
    HRESULT CreateTargets(HWND window, IDXGIFactory* factory);
    // The scene's own resources: the sky behind everything (background, stars, grids), near
    // and far plane.
    HRESULT CreateResources();

    void BuildVisuals();
    void AddVessel(OBJHANDLE vessel);
    void RemoveVessel(OBJHANDLE vessel);
    // The visual of a host vessel; none when it has none.
    VesselVisual* FindVesselVisual(OBJHANDLE vessel) const;
    // The vessel visual behind a handle the host got from RegisterVisual; none for any other
    // pointer (a stale or foreign handle is never used).
    VesselVisual* FindVisual(const void* handle) const;
    // The visual of a host body; none when it has none.
    const vObject* FindBodyVisual(OBJHANDLE body) const;
    // A particle stream the host asked for, kept until the scene goes (the host detaches it).
    // In two-thread mode the caller holds SceneLock. Returns the stream.
    D3D11ParticleStream* AddStream(std::unique_ptr<D3D11ParticleStream> stream);
    const std::vector<std::unique_ptr<D3D11ParticleStream>>& Streams() const { return streams; }

    void UpdatePass();
    void RenderPass1();
    void RenderPass2();
    void RenderPass3();
    // Two-thread mode: the off-screen scene image into the back buffer, before the overlays;
    // nothing when the scene is drawn into the back buffer itself.
    void ComposeSceneImage();
    void Present();
    // Called by the planet the camera is near once it is drawn: the vessels' ground shadows
    // on it. The scene's depth-off state and opaque blending are bound again afterwards.
    void RenderShadows(const vObject& planet);

    void DrawPanel(SURFHANDLE* surfaces, MESHHANDLE mesh, const MATRIX3& transform,
                   bool transparent);

    // --- read by the drawing parts ----------------------------------------------------------
    const CameraRenderSide& RenderCamera() const { return renderCamera; }
    bool SphereInView(const D3DXVECTOR3& centre, float radius) const;
    const SkyState& Sky() const { return sky; }
    const SceneTargets& Targets() const { return targets; }
    // The shared state objects made with the targets; none before.
    SharedStates* SharedStateObjects() const { return shared.get(); }
    const std::vector<BodyEntry>& Bodies() const { return bodies; }
    // The bodies drawn in the last frame, farthest first.
    const std::vector<DrawListEntry>& DrawList() const { return drawList; }
    const std::vector<VesselEntry>& Vessels() const { return vessels; }
    // The focus vessel's visual (none when the focus is no vessel with a visual), and whether
    // the camera is in its cockpit, the virtual one in particular.
    VesselVisual* FocusVisual() const { return focusVisual; }
    bool InternalView() const { return internalView; }
    bool VirtualCockpit() const { return virtualCockpit; }
    uint32_t DisplayFlags() const { return displayFlags; }
    // The sky behind everything; none before CreateResources or when the visuals make none.
    CelestialSky* Celestial() const { return celestial.get(); }
    const char* DebugText() const { return debugText; }
    unsigned LocalLightCount() const { return localLightCount; }
    // The focus vessel's cockpit displays of this frame ({-1, 0} and no surface: none).
    const CockpitDisplay& HudDisplay() const { return hudDisplay; }
    const CockpitDisplay& MfdDisplay(int i) const { return mfdDisplays[i < 0 || i > 9 ? 0 : i]; }
    const LocalLightRecord* LocalLightRecords() const { return lights.data(); }
    // The lighting block of the planet that lights the meshes this frame (the camera's planet
    // while its fog applies); none until a planet sets it in the frame's drawing.
    const PlanetLighting* PlanetLight() const { return planetLight; }
    void SetPlanetLight(const PlanetLighting* light) { planetLight = light; }

private:
    void UpdateBodies();
    void DrawBodies();
    void DrawVessels();
    void UpdateFocus();
    void SelectLocalLights();
    void BindSceneTarget(bool withDepth);
    void DrawStreams();

    // --- labels (SceneLabels.cpp) -----------------------------------------------------------
    // The label fonts, pens and brush of the run, made when the first label or debug string
    // is drawn and freed by the destructor.
    void CreateLabelResources();
    void ReleaseLabelResources();
    // Markers of the frame are queued as the passes reach them and drawn together on the 2D
    // layer at the end of the third pass, with one pad.
    void QueueBodyLabels(const BodyEntry& body, double distance);
    void QueueVesselLabels();
    void QueueMarker(const Double3& position, const char* text1, const char* text2, int shape,
                     int size, int colour);
    void DrawLabels();

    Services& services;
    VisualFactory& visuals;
    ClientConfig& config;
    ID3D11DeviceContext* context;  // borrowed

    std::unique_ptr<CelestialSky> celestial;
    std::vector<BodyEntry> bodies;
    std::vector<DrawListEntry> drawList;
    std::vector<VesselEntry> vessels;
    VesselVisual* focusVisual = nullptr;  // one of the vessels' visuals, borrowed
    bool internalView = false;
    bool virtualCockpit = false;
    std::vector<std::unique_ptr<D3D11ParticleStream>> streams;
    bool streamsLive = false;
    bool notPaused = true;
    CockpitDisplay hudDisplay;
    CockpitDisplay mfdDisplays[10];

    SceneTargets targets;
    std::unique_ptr<SharedStates> shared;

    CameraUpdateSide updateCamera;
    CameraRenderSide renderCamera;
    SkyState sky;
    uint32_t displayFlags = 0;
    char debugText[kDebugTextSize] = {};
    unsigned debugLength = 0;

    std::vector<LocalLightRecord> lights;           // 12 records, 96 bytes each
    std::unique_ptr<LightCandidates> lightCandidates;
    unsigned localLightCount = 0;
    unsigned maxLocalLights = 0;
    bool localLightsEnabled = false;
    const PlanetLighting* planetLight = nullptr;  // a visual's, borrowed for one frame

    // Label resources (the host's drawing tools, made through its functions).
    struct QueuedMarker {
        MarkerPlacement placement;
        int colour = 0;  // 0 .. 5
        std::string text[2];
        bool has[2] = {false, false};
    };
    vdx::Font* labelFont = nullptr;
    vdx::Font* debugFont = nullptr;
    vdx::Pen* invisiblePen = nullptr;
    vdx::Pen* markerPens[6] = {};
    vdx::Brush* debugBrush = nullptr;
    std::vector<QueuedMarker> markers;  // this frame's, in drawing order
    int markerColour = 0;               // the colour the last marker set
};

// The scene of the current render window, none between render windows (set by its owner).
extern Scene* gScene;
