// Scene.cpp: the scene's registry, its update pass and its three render passes.
#include "scene/Scene.h"

#include "client/ClientConfig.h"
#include "scene/CelestialSky.h"
#include "scene/VisualFactory.h"
#include "scene/vObject.h"
#include "sdk/VandrelAPI.h"
#include "surface/PanelRenderer.h"
#include "surface/TextureManager.h"

#include <algorithm>

Scene* gScene = nullptr;

// ---------------------------------------------------------------------------------------------
// Construction and destruction
// ---------------------------------------------------------------------------------------------

Scene::Scene(Services& services, VisualFactory& visuals, ClientConfig& config, int maximum)
    : services(services), visuals(visuals), config(config), context(services.Context())
{
    maxLocalLights = static_cast<unsigned>(std::max(0, maximum));
    const auto* enabled = static_cast<const uint8_t*>(services.ConfigParam(CFGPRM_LOCALLIGHT));
    localLightsEnabled = enabled && *enabled != 0;
    if (!localLightsEnabled) maxLocalLights = 0;
    lights.assign(kLightRecordCount, LocalLightRecord{});
    localLightCount = 0;
    if (maxLocalLights != 0) lightCandidates = std::make_unique<LightCandidates>(maxLocalLights);
    streamsLive = false;
}

Scene::~Scene()
{
    if (shared) {
        ReleaseSharedStates(*shared);
        targets.swapChain.Reset();
    }
    shared.reset();
    celestial.reset();
    bodies.clear();
    vessels.clear();
    ReleaseSceneTargets(targets);
}

HRESULT Scene::CreateTargets(HWND window, IDXGIFactory* factory)
{
    ID3D11Device* device = services.Device();
    TargetSpec spec;
    spec.window = window;
    spec.width = config.render.width;
    spec.height = config.render.height;
    spec.sampleCount = config.settings.sampleCount;
    spec.sampleQuality = config.settings.sampleQuality;
    // Frames are drawn on the host's thread, straight into the back buffer.
    spec.separateSceneTarget = false;
    HRESULT hr = CreateSceneTargets(factory, device, spec, targets);
    if (FAILED(hr)) return hr;
    if (context) context->RSSetViewports(1, &targets.viewport);

    shared = std::make_unique<SharedStates>();
    const HRESULT states = CreateSharedStates(device, config.settings.sampleCount, *shared);
    if (FAILED(states)) services.WriteLog("Corvane: a shared state object could not be created");
    return S_OK;
}

HRESULT Scene::CreateResources()
{
    celestial = visuals.MakeCelestialSky();
    updateCamera.nearPlane = 1.0f;
    updateCamera.farPlane = kFarPlane;
    return S_OK;
}

// ---------------------------------------------------------------------------------------------
// Registry
// ---------------------------------------------------------------------------------------------

void Scene::BuildVisuals()
{
    bodies.clear();
    const int bodyCount = vdxGetGbodyCount();
    for (int i = 0; i < bodyCount; ++i) {
        OBJHANDLE body = vdxGetGbodyByIndex(i);
        if (!body) continue;
        BodyEntry entry;
        entry.object = body;
        entry.kind = vdxGetObjectType(body) == OBJTP_PLANET ? kBodyPlanet : kBodyStar;
        entry.visual = visuals.MakeBody(body);
        bodies.push_back(std::move(entry));
    }
    vessels.clear();
    const int vesselCount = vdxGetVesselCount();
    for (int i = 0; i < vesselCount; ++i) {
        OBJHANDLE vessel = vdxGetVesselByIndex(i);
        if (vessel) vessels.push_back(VesselEntry{vessel});
    }
    renderCamera.viewProjection = D3DXMATRIX::Identity();
    renderCamera.position = Double3{0, 0, 0};
}

void Scene::AddVessel(OBJHANDLE vessel)
{
    if (!vessel) return;
    vessels.push_back(VesselEntry{vessel});
}

void Scene::RemoveVessel(OBJHANDLE vessel)
{
    const auto found = std::find_if(vessels.begin(), vessels.end(),
                                    [vessel](const VesselEntry& e) { return e.object == vessel; });
    if (found == vessels.end()) return;
    *found = vessels.back();
    vessels.pop_back();
}

// ---------------------------------------------------------------------------------------------
// Update pass (host thread)
// ---------------------------------------------------------------------------------------------

void Scene::UpdatePass()
{
    // Surfaces the host released five frames ago go now; nothing draws between the passes
    // of a frame and the next update.
    if (gTextureManager) gTextureManager->SweepReleased();
    notPaused = !vdxGetPause();
    config.SetRenderSize(config.render.width, config.render.height);
    ReadHostCamera(updateCamera, config.render.aspect);
    UpdateBodies();
    // The sky glow is the one of the last frame's render side.
    if (celestial) celestial->Update(updateCamera, config.render.aspect, sky.glow);
    const auto* flags =
        static_cast<const uint32_t*>(services.ConfigParam(CFGPRM_PLANETARIUMFLAG));
    displayFlags = flags ? *flags : 0;
    debugLength = CopyDebugText(vdxDebugString(), debugText);
    UpdateFocus();
    UpdateProjection(updateCamera);
    SelectLocalLights();
}

void Scene::UpdateBodies()
{
    // Bodies update and commit in one step: their render side is theirs alone.
    for (BodyEntry& body : bodies) {
        if (body.visual) body.visual->CommitFrame();
    }
}

void Scene::UpdateFocus()
{
    // The near plane and the cockpit views follow the focus vessel's visual (its camera
    // distance and bounding radius). Without a focus visual: near plane 30, an external view,
    // and no cockpit displays.
    updateCamera.nearPlane = kDefaultNearPlane;
    internalView = false;
    virtualCockpit = false;
    hudDisplay = CockpitDisplay{};
    for (CockpitDisplay& display : mfdDisplays) display = CockpitDisplay{};
}

void Scene::SelectLocalLights()
{
    if (!localLightsEnabled || !lightCandidates) return;
    localLightCount = 0;
    lightCandidates->Clear();
    // The candidates are the emitters of the active vessel visuals, offered at their positions
    // through each visual's render-side world matrix (OfferVesselLights); each kept candidate
    // then fills record i - 1 with the visual's update-side world matrix (FillLightRecord).
    // Without vessel visuals no light is selected.
}

// ---------------------------------------------------------------------------------------------
// Render passes
// ---------------------------------------------------------------------------------------------

bool Scene::SphereInView(const D3DXVECTOR3& centre, float radius) const
{
    return ::SphereInView(renderCamera.frustum, centre, radius);
}

void Scene::BindSceneTarget(bool withDepth)
{
    ID3D11RenderTargetView* target = targets.sceneTarget.Get();
    context->OMSetRenderTargets(1, &target, withDepth ? targets.depthView.Get() : nullptr);
}

void Scene::RenderPass1()
{
    CopyToRenderSide(updateCamera, config.render.aspect, renderCamera);
    sky = SkyOfRenderCamera(renderCamera);
    streamsLive = notPaused;
}

void Scene::RenderPass2()
{
    if (!context || !targets.sceneTarget) return;
    BindSceneTarget(false);
    const float clear[4] = {sky.colour.x, sky.colour.y, sky.colour.z, 0.0f};
    context->ClearRenderTargetView(targets.sceneTarget.Get(), clear);
    BindSceneTarget(true);
    if (targets.depthView) {
        context->ClearDepthStencilView(targets.depthView.Get(),
                                       D3D11_CLEAR_DEPTH | D3D11_CLEAR_STENCIL, 1.0f, 0);
    }
    if (shared && shared->depthOff) context->OMSetDepthStencilState(shared->depthOff.Get(), 0);
    // The 3D passes draw front faces, whatever the 2D composition of the last frame left set.
    if (shared && shared->rasterSolidCullBack) {
        context->RSSetState(shared->rasterSolidCullBack.Get());
    }
    context->RSSetViewports(1, &targets.viewport);
    if (celestial) celestial->Render(renderCamera, displayFlags, sky);
    // The bodies draw front faces, whatever the sky left set.
    if (shared && shared->rasterSolidCullBack) {
        context->RSSetState(shared->rasterSolidCullBack.Get());
    }
    planetLight = nullptr;
    DrawBodies();
}

void Scene::DrawBodies()
{
    // Bodies that look at least 0.01 pixels large, and the stars, farthest first.
    drawList.clear();
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        const vObject* visual = bodies[i].visual.get();
        if (!visual) continue;
        const bool star = bodies[i].kind == kBodyStar;
        if (IsDrawListed(float(visual->ApparentSize()), star)) {
            drawList.push_back(DrawListEntry{i, visual->CameraDistance()});
        }
    }
    SortDrawList(drawList);

    if (vObject::BeginDots(services)) {
        for (const DrawListEntry& entry : drawList) {
            const BodyEntry& body = bodies[entry.body];
            if (!body.visual->Active() && body.kind != kBodyStar) body.visual->DrawDot();
        }
    }
    for (const DrawListEntry& entry : drawList) {
        const BodyEntry& body = bodies[entry.body];
        if (body.visual->Active() || body.kind == kBodyStar) body.visual->Render();
    }
}

void Scene::RenderPass3()
{
    if (!context || !targets.sceneTarget) return;
    BindSceneTarget(true);
}

void Scene::Present()
{
    if (targets.swapChain) targets.swapChain->Present(0, 0);
}

void Scene::DrawPanel(SURFHANDLE* surfaces, MESHHANDLE mesh, const MATRIX3& transform, bool)
{
    if (context && shared && shared->depthOff) {
        context->OMSetDepthStencilState(shared->depthOff.Get(), 0);
    }
    // Frames are drawn into the back buffer itself, so the panel goes straight on the frame.
    if (!gPanelRenderer || mesh == nullptr) return;
    const unsigned count = vdxMeshGroupCount(mesh);
    std::vector<MESHGROUP*> groups;
    groups.reserve(count);
    for (unsigned i = 0; i < count; ++i) groups.push_back(vdxMeshGroup(mesh, i));
    gPanelRenderer->RenderPanelGroups(surfaces, groups.data(), count, transform);
}
