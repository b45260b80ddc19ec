// VisualClasses.cpp: the visuals of host bodies and the effects of the visual classes.
#include "client/VisualClasses.h"

#include "celestial/CelSphereEffect.h"
#include "celestial/CelestialPass.h"
#include "celestial/vStar.h"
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
#include "scene/Scene.h"
#include "sdk/VandrelAPI.h"
#include "sketchpad/D3D11Pad.h"
#include "sketchpad/D3D11Text.h"
#include "sketchpad/PadEffect.h"
#include "sketchpad/TextEffect.h"
#include "surface/TextureManager.h"

VisualClasses::VisualClasses(Services& services) : services(services) {}

VisualClasses::~VisualClasses() = default;

// ---------------------------------------------------------------------------------------------
// Effects
// ---------------------------------------------------------------------------------------------

HRESULT VisualClasses::CreateEffects(TextureManager& textures)
{
    ReleaseEffects(textures);

    padEffect = std::make_unique<PadEffect>();
    const HRESULT pad = CreatePadEffect(services, *padEffect);
    D3D11Pad::GlobalInit(padEffect.get());
    textEffect = std::make_unique<TextEffect>();
    const HRESULT text = CreateTextEffect(services, *textEffect);
    D3D11Text::GlobalInit(textEffect.get());
    if (FAILED(pad) || FAILED(text)) {
        services.WriteLog("Corvane: the sketchpad effects could not be made, pads do not draw");
    }

    meshEffects = std::make_unique<MeshEffects>();
    const auto* ambient = static_cast<const uint32_t*>(services.ConfigParam(CFGPRM_AMBIENTLEVEL));
    const HRESULT meshes =
        CreateMeshEffects(services, textures, ambient ? *ambient : 0, *meshEffects);
    gMeshEffects = meshEffects.get();
    if (FAILED(meshes)) services.WriteLog("Corvane: a mesh effect could not be made");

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
    const HRESULT vessels = CreateVesselEffects(services, textures, *meshEffects, billBoard.get(),
                                                celSphere.get(), *vesselEffects);
    gVesselEffects = vesselEffects.get();
    if (FAILED(vessels)) services.WriteLog("Corvane: a vessel effect could not be made");

    // The planet effects and the patch templates of levels 1 to 14.
    tileGlobals = std::make_unique<TileGlobals>();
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

    if (FAILED(pad)) return pad;
    if (FAILED(text)) return text;
    if (FAILED(sphere)) return sphere;
    if (FAILED(sun)) return sun;
    if (FAILED(vessels)) return vessels;
    if (FAILED(tiles)) return tiles;
    if (FAILED(haze)) return haze;
    return FAILED(cloud) ? cloud : ring;
}

void VisualClasses::ReleaseEffects(TextureManager& textures)
{
    if (meshEffects) {
        gMeshEffects = nullptr;
        ReleaseMeshEffects(*meshEffects);
        meshEffects.reset();
    }
    if (celSphere) {
        gCelSphere = nullptr;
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
        D3D11Pad::GlobalExit();
        ReleasePadEffect(*padEffect);
        padEffect.reset();
    }
    if (textEffect) {
        D3D11Text::GlobalExit();
        textEffect.reset();
    }
}

// ---------------------------------------------------------------------------------------------
// Visuals
// ---------------------------------------------------------------------------------------------

std::unique_ptr<vObject> VisualClasses::MakeBody(OBJHANDLE body)
{
    if (vdxGetObjectType(body) == OBJTP_PLANET) return std::make_unique<vPlanet>(body, services);
    return std::make_unique<vStar>(body, services);
}

std::unique_ptr<CelestialSky> VisualClasses::MakeCelestialSky()
{
    return std::make_unique<CelestialPass>(services, celSphere.get());
}

std::unique_ptr<VesselVisual> VisualClasses::MakeVessel(OBJHANDLE vessel)
{
    return std::make_unique<vVessel>(vessel, services, gTextureManager, gMeshTemplates);
}

// ---------------------------------------------------------------------------------------------
// Vessel passes
// ---------------------------------------------------------------------------------------------

bool VisualClasses::SetupVesselPass(VesselPass pass)
{
    if (!gScene || !meshEffects || !vesselEffects) return false;
    switch (pass) {
    case VesselPass::Meshes:
    case VesselPass::Shadows: {
        MeshFrame frame = MeshFrameOf(*gScene, services);
        if (const PlanetLighting* light = gScene->PlanetLight()) {
            vesselEffects->planetLight = MeshLightOf(*light);
            frame.planetLight = &vesselEffects->planetLight;
        }
        SetMeshFrame(*meshEffects, frame);
        if (pass == VesselPass::Meshes) return SetupVesselPipeline(*vesselEffects);
        if (!meshEffects->shadowVS || !meshEffects->shadowPS || !meshEffects->shadowLayout) {
            return false;
        }
        SetupShadowPipeline(*meshEffects);
        return true;
    }
    case VesselPass::Flames: return SetupFlamePipeline(*vesselEffects);
    case VesselPass::Beacons: return SetupBeaconPipeline(*vesselEffects);
    }
    return false;
}
