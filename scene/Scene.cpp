// Scene.cpp: the scene's registry, its update pass and its three render passes.
#include "scene/Scene.h"

#include "client/ClientConfig.h"
#include "scene/CelestialSky.h"
#include "scene/D3D11ParticleStream.h"
#include "scene/SceneLights.h"
#include "scene/VisualFactory.h"
#include "scene/vObject.h"
#include "sdk/VandrelAPI.h"
#include "surface/PanelRenderer.h"
#include "surface/TextureManager.h"

#include <algorithm>

Scene* gScene = nullptr;

namespace {

// Vessels too small on screen to be drawn as bodies show as dots up to this distance (m).
constexpr double kVesselDotRange = 400000.0;

}  // namespace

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
    // The streams first: they borrow the visuals.
    streams.clear();
    bodies.clear();
    focusVisual = nullptr;
    vessels.clear();
    ReleaseLabelResources();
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
    // Two-thread frames draw the scene off-screen: the host's overlay of the next frame is
    // drawn while the render thread still owns the scene image, and the image reaches the
    // back buffer only when the frame is composed.
    spec.separateSceneTarget = config.settings.threaded;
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
    focusVisual = nullptr;
    const int vesselCount = vdxGetVesselCount();
    for (int i = 0; i < vesselCount; ++i) {
        OBJHANDLE vessel = vdxGetVesselByIndex(i);
        if (vessel) AddVessel(vessel);
    }
    renderCamera.viewProjection = D3DXMATRIX::Identity();
    renderCamera.position = Double3{0, 0, 0};
}

void Scene::AddVessel(OBJHANDLE vessel)
{
    if (!vessel) return;
    VesselEntry entry;
    entry.object = vessel;
    entry.visual = visuals.MakeVessel(vessel);
    if (entry.visual) services.RegisterVisual(vessel, entry.visual.get());
    vessels.push_back(std::move(entry));
}

void Scene::RemoveVessel(OBJHANDLE vessel)
{
    const auto found = std::find_if(vessels.begin(), vessels.end(),
                                    [vessel](const VesselEntry& e) { return e.object == vessel; });
    if (found == vessels.end()) return;
    // The focus goes with its visual: nothing may draw its cockpit before the next update.
    if (focusVisual && focusVisual == found->visual.get()) {
        focusVisual = nullptr;
        internalView = false;
        virtualCockpit = false;
        hudDisplay = CockpitDisplay{};
        for (CockpitDisplay& display : mfdDisplays) display = CockpitDisplay{};
    }
    // Streams of the vessel stop emitting; their particles live on and fade.
    for (auto& stream : streams) {
        if (stream->HostVessel() == vessel ||
            (found->visual && stream->Visual() == found->visual.get())) {
            stream->ForgetVessel();
        }
    }
    found->visual.reset();
    *found = std::move(vessels.back());
    vessels.pop_back();
}

VesselVisual* Scene::FindVesselVisual(OBJHANDLE vessel) const
{
    for (const VesselEntry& e : vessels) {
        if (e.object == vessel) return e.visual.get();
    }
    return nullptr;
}

const vObject* Scene::FindBodyVisual(OBJHANDLE body) const
{
    for (const BodyEntry& e : bodies) {
        if (e.object == body) return e.visual.get();
    }
    return nullptr;
}

D3D11ParticleStream* Scene::AddStream(std::unique_ptr<D3D11ParticleStream> stream)
{
    if (!stream) return nullptr;
    streams.push_back(std::move(stream));
    return streams.back().get();
}

VesselVisual* Scene::FindVisual(const void* handle) const
{
    if (handle == nullptr) return nullptr;
    for (const VesselEntry& e : vessels) {
        if (e.visual.get() == handle) return e.visual.get();
    }
    return nullptr;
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
    for (VesselEntry& vessel : vessels) {
        if (vessel.visual) vessel.visual->Update();
    }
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
    focusVisual = nullptr;
    internalView = false;
    virtualCockpit = false;
    hudDisplay = CockpitDisplay{};
    for (CockpitDisplay& display : mfdDisplays) display = CockpitDisplay{};
    OBJHANDLE focus = vdxGetFocusObject();
    if (!focus || vdxGetObjectType(focus) != OBJTP_VESSEL) return;
    focusVisual = FindVesselVisual(focus);
    if (!focusVisual) return;
    const float clearance =
        float(focusVisual->UpdateCameraDistance() - double(focusVisual->BoundingRadius()) - 2.0);
    updateCamera.nearPlane = NearPlaneForClearance(clearance);

    internalView = vdxCameraInternal();
    virtualCockpit = internalView && vdxCockpitMode() == COCKPIT_VIRTUAL;
    if (!virtualCockpit) return;
    for (int i = 0; i < 10; ++i) {
        mfdDisplays[i].surface = services.CockpitMfd(i, mfdDisplays[i].spec);
    }
    hudDisplay.surface = services.CockpitHud(hudDisplay.spec);
}

void Scene::SelectLocalLights()
{
    if (!localLightsEnabled || !lightCandidates) return;
    localLightCount = 0;
    lightCandidates->Clear();
    // The emitters of the active vessel visuals, offered at their positions through each
    // visual's render-side world matrix; each kept one fills its record with the visual's
    // update-side world matrix.
    for (const VesselEntry& entry : vessels) {
        const VesselVisual* visual = entry.visual.get();
        if (!visual || !visual->Active() || !visual->Vessel()) continue;
        OfferVesselLights(*visual->Vessel(), visual, visual->RenderWorld(), *lightCandidates);
    }
    const std::size_t kept = std::min(lightCandidates->Count(), lights.size());
    for (std::size_t i = 0; i < kept; ++i) {
        const LightCandidates::Entry& c = (*lightCandidates)[i];
        const auto* emitter = static_cast<const LightEmitter*>(c.emitter);
        const auto* visual = static_cast<const VesselVisual*>(c.visual);
        FillLightRecord(EmitterDataOf(*emitter), visual->UpdateWorld(), lights[i]);
        localLightCount = unsigned(i + 1);
    }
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
    // With the scene's viewport: in two-thread mode the host thread draws its surfaces (a
    // 512 x 512 HUD, the MFDs) between this frame's passes, and leaves their viewport set.
    context->RSSetViewports(1, &targets.viewport);
}

void Scene::RenderPass1()
{
    CopyToRenderSide(updateCamera, config.render.aspect, renderCamera);
    sky = SkyOfRenderCamera(renderCamera);
    for (VesselEntry& vessel : vessels) {
        if (vessel.visual) vessel.visual->CommitFrame();
    }
    // Streams move from the frame after the host's pause is over.
    if (streamsLive) {
        for (auto& stream : streams) stream->Update();
    }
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
    markers.clear();
    for (const DrawListEntry& entry : drawList) {
        const BodyEntry& body = bodies[entry.body];
        if (body.visual->Active() || body.kind == kBodyStar) body.visual->Render();
        QueueBodyLabels(body, entry.distance);
    }
}

void Scene::RenderPass3()
{
    if (!context || !targets.sceneTarget) return;
    BindSceneTarget(true);
    // Far vessels within 400 km are dots.
    if (vObject::BeginDots(services)) {
        for (const VesselEntry& entry : vessels) {
            const VesselVisual* visual = entry.visual.get();
            if (visual && !visual->Active() && visual->CameraDistance() < kVesselDotRange) {
                entry.visual->DrawDot();
            }
        }
    }
    BindSceneTarget(true);
    DrawVessels();
    DrawStreams();
    if (internalView && virtualCockpit && focusVisual && targets.depthView) {
        context->ClearDepthStencilView(targets.depthView.Get(),
                                       D3D11_CLEAR_DEPTH | D3D11_CLEAR_STENCIL, 1.0f, 0);
        focusVisual->RenderVirtualCockpit();
    }
    // The 2D passes that follow draw with the scene's states.
    if (shared && shared->depthOff) context->OMSetDepthStencilState(shared->depthOff.Get(), 0);
    QueueVesselLabels();
    DrawLabels();
}

void Scene::DrawStreams()
{
    if (streams.empty() || !D3D11ParticleStream::BeginParticles(services)) return;
    for (auto& stream : streams) stream->Render();
    D3D11ParticleStream::EndParticles(services);
}

void Scene::DrawVessels()
{
    const bool cockpit = internalView && focusVisual;
    if (visuals.SetupVesselPass(VesselPass::Meshes)) {
        for (const VesselEntry& entry : vessels) {
            VesselVisual* visual = entry.visual.get();
            if (!visual) continue;
            if (visual == focusVisual && cockpit) {
                if (!virtualCockpit) visual->RenderCockpit();
            } else if (visual->Active()) {
                visual->Render();
            }
        }
        // The boxes (F11) in the frame the vessel set-up gave, over the meshes' depth.
        if (services.BoundingBoxesShown()) {
            for (const VesselEntry& entry : vessels) {
                if (entry.visual && entry.visual->Active()) entry.visual->RenderBoundingBoxes();
            }
        }
    }
    if (visuals.SetupVesselPass(VesselPass::Flames)) {
        for (const VesselEntry& entry : vessels) {
            VesselVisual* visual = entry.visual.get();
            if (!visual || !visual->Active()) continue;
            visual->RenderExhaust();
            if (!(visual == focusVisual && cockpit)) visual->RenderReentry();
        }
    }
    if (visuals.SetupVesselPass(VesselPass::Beacons)) {
        for (const VesselEntry& entry : vessels) {
            if (entry.visual && entry.visual->Active()) entry.visual->RenderBeacons();
        }
    }
}

void Scene::RenderShadows(const vObject& planet)
{
    if (!context || !targets.sceneTarget || (vessels.empty() && streams.empty())) return;
    BindSceneTarget(true);
    if (visuals.SetupVesselPass(VesselPass::Shadows)) {
        for (const VesselEntry& entry : vessels) {
            if (entry.visual && entry.visual->Active()) entry.visual->RenderShadows(planet);
        }
    }
    if (!streams.empty() && D3D11ParticleStream::BeginParticleShadows(services)) {
        for (auto& stream : streams) stream->RenderShadow(planet);
        D3D11ParticleStream::EndParticles(services);
    }
    if (shared) {
        if (shared->depthOff) context->OMSetDepthStencilState(shared->depthOff.Get(), 0);
        const float factor[4] = {1, 1, 1, 1};
        context->OMSetBlendState(shared->blendOff.Get(), factor, 0xFFFFFFFF);
    }
}

void Scene::ComposeSceneImage()
{
    if (!context || !targets.sceneView || !gPanelRenderer) return;
    if (targets.sceneResolved) {
        context->ResolveSubresource(targets.sceneResolved.Get(), 0, targets.sceneTexture.Get(), 0,
                                    DXGI_FORMAT_R8G8B8A8_UNORM);
    }
    // A draw, not a copy: the swap chain's buffer takes no copy on every stack.
    gPanelRenderer->ComposeOpaque(targets.sceneView.Get());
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
    // Single-thread frames take the panel straight on the frame; in two-thread mode it goes
    // into the panel overlay, which the render thread composes over the frame.
    if (!gPanelRenderer || mesh == nullptr) return;
    const unsigned count = vdxMeshGroupCount(mesh);
    std::vector<MESHGROUP*> groups;
    groups.reserve(count);
    for (unsigned i = 0; i < count; ++i) groups.push_back(vdxMeshGroup(mesh, i));
    gPanelRenderer->RenderPanelGroups(surfaces, groups.data(), count, transform);
}
