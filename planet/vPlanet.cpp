// vPlanet.cpp: a planet's layers, its level of detail, its lighting and its drawing.
#include "planet/vPlanet.h"

#include "mesh/PlanetMesh.h"
#include "planet/SurfaceManager.h"
#include "planet/vBase.h"
#include "scene/Scene.h"
#include "sdk/VandrelAPI.h"
#include "surface/TextureManager.h"

#include <algorithm>
#include <cmath>

namespace {

template <typename T>
T ObjectParam(Services& services, OBJHANDLE object, int number, T fallback)
{
    T value = fallback;
    if (!services.ObjectParam(object, number, &value)) return fallback;
    return value;
}

bool ConfigBool(Services& services, int number)
{
    const auto* value = static_cast<const bool*>(services.ConfigParam(number));
    return value && *value;
}

int ConfigInt(Services& services, int number)
{
    const auto* value = static_cast<const int*>(services.ConfigParam(number));
    return value ? *value : 0;
}

double Length(const Double3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------------------------

vPlanet::vPlanet(OBJHANDLE planet, Services& services) : vObject(planet, services)
{
    radius = float(size);
    mass = vdxGetMass(planet);
    distanceScale = 1;
    level = 0;

    // The tiled ground when both levels allow it; otherwise the host mesh named like the
    // planet, and without one no ground at all.
    const int configLevel = ConfigInt(services, CFGPRM_SURFACEMAXLEVEL);
    const int objectLevel = ObjectParam<int>(services, planet, OBJPRM_PLANET_SURFACEMAXLEVEL, 0);
    if (configLevel != 0 && objectLevel != 0) {
        surface = std::make_unique<SurfaceManager>(*this, services);
    } else if (gTextureManager) {
        mesh = LoadPlanetMesh(Name(), *gTextureManager);
    }

    ripple = ConfigBool(services, CFGPRM_SURFACERIPPLE) &&
             ObjectParam<bool>(services, planet, OBJPRM_PLANET_SURFACERIPPLE, false);
    if (ripple && surface) surface->SetMicroTexture("waves.dds");

    double fogValues[6] = {0, 0, 0, 0, 0, 0};
    if (services.ObjectParam(planet, OBJPRM_PLANET_FOGPARAM, fogValues)) {
        fog.density0 = fogValues[0];
        fog.density1 = fogValues[1];
        fog.altitude = fogValues[2];
        for (int i = 0; i < 3; ++i) fog.colour[i] = fogValues[3 + i];
    }
    fogEnabled = ConfigBool(services, CFGPRM_ATMFOG) && fog.density0 > 0;

    atmosphere = vdxGetPlanetAtmConstants(planet);
    const auto* ambient = static_cast<const uint32_t*>(services.ConfigParam(CFGPRM_AMBIENTLEVEL));
    lighting.ambient = AmbientOf(ambient ? *ambient : 0);
    if (atmosphere) {
        const AtmosphereFactors f = AtmosphereFactorsOf(atmosphere->rho0);
        lighting.hazeStrength = f.hazeStrength;
        lighting.densityFactor = f.densityFactor;
    }

    // The bases, in the host's order.
    const int baseCount = vdxGetBaseCount(planet);
    for (int i = 0; i < baseCount; ++i) {
        if (OBJHANDLE base = vdxGetBaseByIndex(planet, i))
            bases.push_back(std::make_unique<vBase>(*this, planet, base, services));
    }
}

vPlanet::~vPlanet() = default;

bool vPlanet::IsCameraPlanet() const
{
    return gScene && gScene->RenderCamera().proxy == object;
}

// ---------------------------------------------------------------------------------------------
// Per frame (host thread)
// ---------------------------------------------------------------------------------------------

void vPlanet::CheckResolution()
{
    const double height = double(services.Layer().height);
    const double aperture = gScene ? gScene->RenderCamera().aperture : 0.0;
    level = ResolutionLevel(cameraDistanceRender, size, height, aperture);
}

void vPlanet::CommitFrame()
{
    Update();
    if (!active) {
        level = 0;
        return;
    }
    vObject::CommitFrame();
    // The bases light their meshes with this frame's sun direction, not the last one's (which
    // on the first frame would be none).
    UpdateLighting();
    for (auto& base : bases) base->CommitFrame();
    if (level == 0) return;

    const double d = cameraDistanceRender;
    distanceScale = float(DistanceScale(d, size));
    worldRender = ScaledPlanetWorld(worldRender, size, distanceScale);
    if (surface) surface->SetRenderParams(worldRender, distanceScale, level, 0, fogEnabled);
}

void vPlanet::UpdateLighting()
{
    const double fromSun = Length(positionRender);
    for (int i = 0; i < 3; ++i) lighting.sunDirection[i] = 0;
    if (fromSun > 0) {
        lighting.sunDirection[0] = float(positionRender.x / fromSun);
        lighting.sunDirection[1] = float(positionRender.y / fromSun);
        lighting.sunDirection[2] = float(positionRender.z / fromSun);
    }
    const Double3 between = {positionRender.x - gStarState.position.x,
                             positionRender.y - gStarState.position.y,
                             positionRender.z - gStarState.position.z};
    const double distance = Length(between);
    lighting.sunRadius = distance > 0 ? float(gStarState.radius / distance) : 0.0f;
}

bool vPlanet::ComputeFog()
{
    const Double3 camera = gScene ? gScene->RenderCamera().position : Double3{0, 0, 0};
    const double p = Length(positionRender), c = Length(camera);
    double sunSide = 0;
    if (p > 0 && c > 0) {
        sunSide = (positionRender.x * camera.x + positionRender.y * camera.y +
                   positionRender.z * camera.z) / (p * c);
    }
    const FogAtCamera f = FogOf(fog, cameraDistanceRender - size, sunSide);
    if (!f.on) return false;
    lighting.fogDensity = f.density;
    for (int i = 0; i < 3; ++i) lighting.fogColour[i] = f.colour[i];
    lighting.fogMode = 2;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------------------------

void vPlanet::Render()
{
    if (!active || level == 0) return;
    bool fogOn = fogEnabled;
    if (fogOn && IsCameraPlanet()) {
        fogOn = ComputeFog();
        if (fogOn && gScene) gScene->SetPlanetLight(&lighting);
    } else {
        fogOn = false;
    }
    if (!fogOn) lighting.fogMode = 0;

    if (surface) {
        if (fogOn) lighting.fogDensity /= distanceScale;
        surface->Render();
        if (fogOn) lighting.fogDensity *= distanceScale;
        if (!bases.empty()) RenderBases();
    } else if (mesh) {
        RenderPlanetMesh(*mesh, worldRender, lighting.sunDirection, lighting.ambient, services);
    }
    if (fogOn) lighting.fogMode = 0;
    // The vessels throw their shadows onto the ground of the camera's planet.
    if (gScene && IsCameraPlanet()) gScene->RenderShadows(*this);
}

void vPlanet::RenderBases()
{
    if (gMeshEffects == nullptr || gScene == nullptr) return;
    MeshEffects& effects = *gMeshEffects;
    MeshFrame frame = MeshFrameOf(*gScene, services);
    // The scene's planet light (this planet's while its fog applies) fogs the bases; without
    // one, this planet's own block without fog, so that the tile buffer never holds less.
    const PlanetLighting* light = gScene->PlanetLight();
    MeshPlanetLight planetLight = MeshLightOf(light ? *light : lighting);
    frame.planetLight = &planetLight;
    SetMeshFrame(effects, frame);
    SetupBaseTilePipeline(effects);
    for (auto& base : bases) base->RenderTiles();
    SetupMeshPipeline(effects);
    for (auto& base : bases) base->RenderStructuresBefore();
    SetupShadowPipeline(effects);
    for (auto& base : bases) base->RenderShadows();
    SetupMeshPipeline(effects);
    for (auto& base : bases) base->RenderStructuresAfter();
    effects.frame.planetLight = nullptr;  // the record lives for these passes only

    // The planet's later layers draw with the scene's states again.
    const SharedStates* shared = services.Shared();
    ID3D11DeviceContext* context = services.Context();
    if (shared && context) {
        context->OMSetDepthStencilState(shared->depthOff.Get(), 0);
        const float factor[4] = {1, 1, 1, 1};
        context->OMSetBlendState(shared->blendOff.Get(), factor, 0xFFFFFFFF);
    }
}
