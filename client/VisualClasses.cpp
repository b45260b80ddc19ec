// VisualClasses.cpp: the visuals of host bodies and the effects of the visual classes.
#include "client/VisualClasses.h"

#include "celestial/CelSphereEffect.h"
#include "celestial/CelestialPass.h"
#include "celestial/vStar.h"
#include "client/Corvane.h"
#include "client/Services.h"
#include "mesh/MeshEffects.h"
#include "mesh/MeshTemplateStore.h"
#include "mesh/PlanetMesh.h"
#include "mesh/VesselEffects.h"
#include "mesh/vVessel.h"
#include "planet/CloudManager.h"
#include "planet/HorizonHaze.h"
#include "planet/PlanetaryRing.h"
#include "planet/TileManager.h"
#include "planet/vPlanet.h"
#include "scene/BillBoardEffect.h"
#include "scene/D3D11ParticleStream.h"
#include "scene/Scene.h"
#include "sdk/VandrelAPI.h"
#include "sketchpad/D3D11Pad.h"
#include "sketchpad/D3D11Text.h"
#include "sketchpad/PadEffect.h"
#include "sketchpad/PadHost.h"
#include "sketchpad/SketchpadFactory.h"
#include "sketchpad/TextEffect.h"
#include "surface/TextureManager.h"

#include <cstddef>

// Owns the effects of the visual classes and makes the visuals that draw with them. CreateEffects
// builds each effect, publishes its address through a global pointer or a class's GlobalInit, and
// carries on after a failure; ReleaseEffects withdraws those addresses and frees the objects. The
// visuals, the sky and the vessel passes rely on that, so effects are created before drawing and
// released while the device still exists. The label functions pass pads and the host's label lists
// between the scene and the host.
VisualClasses::VisualClasses(Services& services) : services(services) {}

// Defaulted here and not in the header, because the header only forward-declares the effect types
// and unique_ptr needs the complete type to delete its object.
VisualClasses::~VisualClasses() = default;

// ---------------------------------------------------------------------------------------------
// Effects
// ---------------------------------------------------------------------------------------------

HRESULT VisualClasses::CreateEffects(TextureManager& textures)
{
    // Makes a repeated call start clean: the old effects are withdrawn and released before new
    // ones replace them. On the first call nothing exists yet and every block is skipped.
    ReleaseEffects(textures);

    padEffect = std::make_unique<PadEffect>();
    // The result is kept, not returned at once, so that one failing effect does not prevent the
    // later ones from being made.
    const HRESULT pad = CreatePadEffect(services, *padEffect);
    // The class gets the address even when creation failed. ReleaseEffects must therefore call
    // GlobalExit before it destroys the object.
    D3D11Pad::GlobalInit(padEffect.get());
    textEffect = std::make_unique<TextEffect>();
    const HRESULT text = CreateTextEffect(services, *textEffect);
    D3D11Text::GlobalInit(textEffect.get());
    if (FAILED(pad) || FAILED(text)) {
        services.WriteLog("Corvane: the sketchpad effects could not be made, pads do not draw");
    }

    meshEffects = std::make_unique<MeshEffects>();
    // ConfigParam hands back an untyped pointer; when it is null the ambient level is taken as 0.
    const auto* ambient = static_cast<const uint32_t*>(services.ConfigParam(CFGPRM_AMBIENTLEVEL));
    const HRESULT meshes =
        CreateMeshEffects(services, textures, ambient ? *ambient : 0, *meshEffects);
    // Published whether or not every shader was made, so users must test the members they need, as
    // SetupVesselPass does for the shadow objects.
    gMeshEffects = meshEffects.get();
    if (FAILED(meshes)) services.WriteLog("Corvane: a mesh effect could not be made");

    // Reused if it is already there: a sky made earlier holds this object's address, and a new
    // object would leave that address dangling.
    if (!celSphere) celSphere = std::make_unique<CelSphereEffect>();
    const HRESULT sphere = CreateCelSphereEffect(services, *celSphere);
    gCelSphere = celSphere.get();
    if (FAILED(sphere)) {
        services.WriteLog("Corvane: the CelSphere effect could not be made, stars are not drawn");
    }

    billBoard = std::make_unique<BillBoardEffect>();
    const HRESULT sun = CreateBillBoardEffect(services, textures, *billBoard);
    gBillBoard = billBoard.get();

    // After the Sun's billboard program, which the flames and beacons take.
    vesselEffects = std::make_unique<VesselEffects>();
    // Takes the mesh, billboard and CelSphere effects made above, so this call has to stay after
    // all three.
    const HRESULT vessels = CreateVesselEffects(services, textures, *meshEffects, billBoard.get(),
                                                celSphere.get(), *vesselEffects);
    gVesselEffects = vesselEffects.get();
    if (FAILED(vessels)) services.WriteLog("Corvane: a vessel effect could not be made");

    // The planet effects and the patch templates of levels 1 to 14.
    tileGlobals = std::make_unique<TileGlobals>();
    // Like the effects above, a failure here is logged and the remaining ones are still made.
    const HRESULT tiles = TileManager::GlobalInit(services, *tileGlobals);
    if (FAILED(tiles)) {
        services.WriteLog("Corvane: the planet effects could not all be made, planets may not "
                          "draw");
    }
    // The haze, the clouds with their shadows, the rings: drawn on the planet states.
    hazeEffect = std::make_unique<HazeEffect>();
    const HRESULT haze = HorizonHaze::GlobalInit(services, *hazeEffect);
    cloudEffect = std::make_unique<CloudEffect>();
    const HRESULT cloud = CloudManager::GlobalInit(services, *cloudEffect);
    ringEffect = std::make_unique<RingEffect>();
    const HRESULT ring = PlanetaryRing::GlobalInit(services, *ringEffect);
    if (FAILED(haze) || FAILED(cloud) || FAILED(ring)) {
        services.WriteLog("Corvane: the haze, cloud or ring effects could not all be made, "
                          "those layers may not draw");
    }

    // Last in the scene's order: the streams' default texture and both drawing paths.
    particleEffect = std::make_unique<ParticleEffect>();
    // Its result is the last one considered: it is returned as it stands when none of the results
    // tested below is a failure.
    const HRESULT particles = CreateParticleEffect(services, textures, *particleEffect);
    gParticleEffect = particleEffect.get();
    if (FAILED(particles)) {
        services.WriteLog("Corvane: the particle stream effect could not be made, streams are "
                          "not drawn");
    }

    if (FAILED(pad)) return pad;
    if (FAILED(text)) return text;
    if (FAILED(sphere)) return sphere;
    if (FAILED(sun)) return sun;
    if (FAILED(vessels)) return vessels;
    if (FAILED(tiles)) return tiles;
    if (FAILED(haze)) return haze;
    if (FAILED(cloud)) return cloud;
    return FAILED(ring) ? ring : particles;
}

void VisualClasses::ReleaseEffects(TextureManager& textures)
{
    // Each block is guarded by its own pointer, so effects that were never made, or are already
    // gone, are skipped. The global is cleared first, so that it never points at a destroyed
    // object.
    if (meshEffects) {
        gMeshEffects = nullptr;
        ReleaseMeshEffects(*meshEffects);
        meshEffects.reset();
    }
    if (celSphere) {
        gCelSphere = nullptr;
        // The contents are released but the object is kept, unlike the others, because
        // MakeCelestialSky gave its address to the sky. The destructor frees it.
        ReleaseCelSphereEffect(*celSphere);
    }
    if (billBoard) {
        gBillBoard = nullptr;
        ReleaseBillBoardEffect(textures, *billBoard);
        billBoard.reset();
    }
    if (vesselEffects) {
        gVesselEffects = nullptr;
        ReleaseVesselEffects(*vesselEffects);
        vesselEffects.reset();
    }
    if (tileGlobals) {
        TileManager::GlobalExit(*tileGlobals);
        tileGlobals.reset();
    }
    if (cloudEffect) {
        CloudManager::GlobalExit(*cloudEffect);
        cloudEffect.reset();
    }
    if (ringEffect) {
        PlanetaryRing::GlobalExit(*ringEffect);
        ringEffect.reset();
    }
    if (hazeEffect) {
        HorizonHaze::GlobalExit(*hazeEffect);
        hazeEffect.reset();
    }
    if (padEffect) {
        // The pad class lets go of the effect before its contents are released and the object is
        // destroyed.
        D3D11Pad::GlobalExit();
        ReleasePadEffect(*padEffect);
        padEffect.reset();
    }
    if (textEffect) {
        // No separate release call here: destroying the object frees whatever it owns, once the
        // text class has dropped its pointer.
        D3D11Text::GlobalExit();
        textEffect.reset();
    }
    if (particleEffect) {
        gParticleEffect = nullptr;
        ReleaseParticleEffect(*particleEffect);
        particleEffect.reset();
    }
}

// ---------------------------------------------------------------------------------------------
// Visuals
// ---------------------------------------------------------------------------------------------

std::unique_ptr<vObject> VisualClasses::MakeBody(OBJHANDLE body)
{
    // Only the type decides: a body that is not OBJTP_PLANET becomes a vStar, so callers should
    // pass only bodies for which one of the two is right.
    if (vdxGetObjectType(body) == OBJTP_PLANET) return std::make_unique<vPlanet>(body, services);
    return std::make_unique<vStar>(body, services);
}

std::unique_ptr<CelestialSky> VisualClasses::MakeCelestialSky()
{
    // The sky borrows the CelSphere object and does not own it, so this object has to outlive the
    // sky.
    return std::make_unique<CelestialPass>(services, celSphere.get());
}

std::unique_ptr<VesselVisual> VisualClasses::MakeVessel(OBJHANDLE vessel)
{
    // The texture manager and mesh templates are read from their globals at this moment, so those
    // must be set before a vessel's visual is made.
    return std::make_unique<vVessel>(vessel, services, gTextureManager, gMeshTemplates);
}

// ---------------------------------------------------------------------------------------------
// Vessel passes
// ---------------------------------------------------------------------------------------------

bool VisualClasses::SetupVesselPass(VesselPass pass)
{
    // Without a scene or either effect set there is nothing to set up. False tells the caller that
    // the pass is not ready.
    if (!gScene || !meshEffects || !vesselEffects) return false;
    switch (pass) {
    case VesselPass::Meshes:
    case VesselPass::Shadows: {
        MeshFrame frame = MeshFrameOf(*gScene, services);
        if (const PlanetLighting* light = gScene->PlanetLight()) {
            // The frame carries only a pointer to the light, so the converted light is stored in
            // vesselEffects, which outlives this call; a local would be gone on return. Without a
            // planet light the frame keeps its default.
            vesselEffects->planetLight = MeshLightOf(*light);
            frame.planetLight = &vesselEffects->planetLight;
        }
        // Set before the two passes part, since meshes and shadows both use this frame. It is
        // therefore set even when the shadow test below returns false.
        SetMeshFrame(*meshEffects, frame);
        if (pass == VesselPass::Meshes) return SetupVesselPipeline(*vesselEffects);
        // The shadow pass needs all three objects, and any of them may be empty after a failed
        // compilation.
        if (!meshEffects->shadowVS || !meshEffects->shadowPS || !meshEffects->shadowLayout) {
            return false;
        }
        SetupShadowPipeline(*meshEffects);
        return true;
    }
    // Flames and beacons set up their own pipelines and leave the mesh frame untouched.
    case VesselPass::Flames: return SetupFlamePipeline(*vesselEffects);
    case VesselPass::Beacons: return SetupBeaconPipeline(*vesselEffects);
    }
    // Reached only by a value that is none of the listed passes.
    return false;
}

// ---------------------------------------------------------------------------------------------
// Labels
// ---------------------------------------------------------------------------------------------

vdx::Sketchpad* VisualClasses::OpenLabelPad()
{
    // Pads need the services object to be a PadHost as well. If it is not, the cast gives null and
    // no pad is opened.
    auto* host = dynamic_cast<PadHost*>(&services);
    vdx::Sketchpad* pad = host ? OpenGpuSketchpad(*host, nullptr) : nullptr;
    // The layer is composed over the frame only when it was drawn into.
    if (pad) services.NoteLayerAccess();
    return pad;
}

void VisualClasses::CloseLabelPad(vdx::Sketchpad* pad)
{
    // The same cast as in OpenLabelPad: where it fails, that method could not have opened a pad,
    // so there is none to close.
    if (auto* host = dynamic_cast<PadHost*>(&services)) CloseSketchpad(*host, pad);
}

// The host's label lists are read through the pure reader's mirror of their layout.
static_assert(sizeof(HostLabelRecord) == sizeof(vdx::GraphicsClient::LABELSPEC));
// Equal sizes alone would not notice fields that changed places, so the offsets are compared too.
// A change in the host's layout then stops the build instead of making the cast below read wrong
// fields.
static_assert(offsetof(HostLabelRecord, text) == offsetof(vdx::GraphicsClient::LABELSPEC, label));
static_assert(sizeof(HostLabelListRecord) == sizeof(vdx::GraphicsClient::LABELLIST));
static_assert(offsetof(HostLabelListRecord, labels) ==
              offsetof(vdx::GraphicsClient::LABELLIST, list));
static_assert(offsetof(HostLabelListRecord, distanceFactor) ==
              offsetof(vdx::GraphicsClient::LABELLIST, distfac));
static_assert(offsetof(HostLabelListRecord, active) ==
              offsetof(vdx::GraphicsClient::LABELLIST, active));

unsigned VisualClasses::SurfaceLabelLists(OBJHANDLE planet, const HostLabelListRecord** lists)
{
    // Cleared first, so that on every path returning 0 a caller that passed a pointer finds null
    // and not an old list.
    if (lists) *lists = nullptr;
    if (!gClient || !lists) return 0;
    vdx::GraphicsClient::LABELLIST* host = nullptr;
    const unsigned count = gClient->GetSurfaceMarkers(planet, &host);
    // A count without an array is reported as 0, so a non-zero result always comes with a list.
    // The array is handed on without copying and still belongs to the host.
    if (!host) return 0;
    *lists = reinterpret_cast<const HostLabelListRecord*>(host);
    return count;
}
