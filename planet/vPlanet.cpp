// vPlanet.cpp: a planet's layers, its level of detail, its lighting and its drawing.
#include "planet/vPlanet.h"

#include "mesh/PlanetMesh.h"
#include "planet/CloudFrame.h"
#include "planet/CloudManager.h"
#include "planet/HorizonHaze.h"
#include "planet/PlanetaryRing.h"
#include "planet/SurfaceManager.h"
#include "planet/vBase.h"
#include "scene/Scene.h"
#include "sdk/VandrelAPI.h"
#include "surface/TextureManager.h"

#include <algorithm>
#include <cmath>

namespace {

// Asks the host for one planet parameter and returns the fallback when the host does not answer,
// even if value was touched. T has to match the type the host uses for that number, which is why
// the calls below name it explicitly.
template <typename T>
T ObjectParam(Services& services, OBJHANDLE object, int number, T fallback)
{
    T value = fallback;
    if (!services.ObjectParam(object, number, &value)) return fallback;
    return value;
}

// A setting the host does not supply reads as false, so the optional layer that depends on it
// stays off.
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
    // The float copy serves the Radius accessor; the distance and cloud calculations below use
    // size itself.
    radius = float(size);
    mass = vdxGetMass(planet);
    distanceScale = 1;
    level = 0;

    // The tiled ground when both levels allow it; otherwise the host mesh named like the
    // planet, and without one no ground at all.
    const int configLevel = ConfigInt(services, CFGPRM_SURFACEMAXLEVEL);
    // Either level being 0 rules out tiles: a configured level of 10 with a planet level of 0
    // leads to the mesh branch.
    const int objectLevel = ObjectParam<int>(services, planet, OBJPRM_PLANET_SURFACEMAXLEVEL, 0);
    if (configLevel != 0 && objectLevel != 0) {
        surface = std::make_unique<SurfaceManager>(*this, services);
    } else if (gTextureManager) {
        mesh = LoadPlanetMesh(Name(), *gTextureManager);
    }

    if (ConfigBool(services, CFGPRM_ATMHAZE) && vdxPlanetHasAtmosphere(planet))
        haze = std::make_unique<HorizonHaze>(*this, services);

    // The ripple needs both the user's setting and the planet's own flag, and its texture is
    // loaded only when there is a tiled surface to carry it.
    ripple = ConfigBool(services, CFGPRM_SURFACERIPPLE) &&
             ObjectParam<bool>(services, planet, OBJPRM_PLANET_SURFACERIPPLE, false);
    if (ripple && surface) surface->SetMicroTexture("waves.dds");

    if (ConfigBool(services, CFGPRM_CLOUDS) &&
        ObjectParam<bool>(services, planet, OBJPRM_PLANET_HASCLOUDS, false)) {
        clouds = std::make_unique<CloudRecord>();
        clouds->manager = std::make_unique<CloudManager>(*this, services);
        // The cloud radius is measured from the planet's centre, so the altitude is added to size:
        // a planet of 6000000 with clouds at 5000 gets 6005000. CommitFrame hands this radius to
        // CloudFrameOf.
        clouds->radius = size + ObjectParam<double>(services, planet, OBJPRM_PLANET_CLOUDALT, 0);
        clouds->rotation = ObjectParam<double>(services, planet, OBJPRM_PLANET_CLOUDROTATION, 0);
        clouds->shadowStrength = CloudShadowStrength(
            ConfigBool(services, CFGPRM_CLOUDSHADOWS),
            ObjectParam<float>(services, planet, OBJPRM_PLANET_CLOUDSHADOWCOL, 1.0f));
        if (ObjectParam<bool>(services, planet, OBJPRM_PLANET_CLOUDMICROTEX, false)) {
            clouds->detail = true;
            clouds->manager->SetMicroTexture("cloud1.dds");
            // These limits are altitudes above the surface, matching the d - size that CommitFrame
            // passes to CloudDetailBlend.
            clouds->detailAlt0 =
                ObjectParam<double>(services, planet, OBJPRM_PLANET_CLOUDMICROALTMIN, 0);
            clouds->detailAlt1 =
                ObjectParam<double>(services, planet, OBJPRM_PLANET_CLOUDMICROALTMAX, 0);
        }
    }

    if (ObjectParam<bool>(services, planet, OBJPRM_PLANET_HASRINGS, false)) {
        rings = std::make_unique<RingRecord>();
        rings->inner = ObjectParam<double>(services, planet, OBJPRM_PLANET_RINGMINRAD, 1.0);
        rings->outer = ObjectParam<double>(services, planet, OBJPRM_PLANET_RINGMAXRAD, 1.0);
        rings->ring = std::make_unique<PlanetaryRing>(*this, services, rings->inner, rings->outer);
    }

    // The host fills six doubles in a fixed order: two densities, an altitude, then three colour
    // components. The array must keep that size and order.
    double fogValues[6] = {0, 0, 0, 0, 0, 0};
    if (services.ObjectParam(planet, OBJPRM_PLANET_FOGPARAM, fogValues)) {
        fog.density0 = fogValues[0];
        fog.density1 = fogValues[1];
        fog.altitude = fogValues[2];
        for (int i = 0; i < 3; ++i) fog.colour[i] = fogValues[3 + i];
    }
    // Fog needs the setting and a positive first density. This is fixed at construction; Render
    // still decides each frame whether the fog applies.
    fogEnabled = ConfigBool(services, CFGPRM_ATMFOG) && fog.density0 > 0;

    // The pointer is borrowed from the host and is null for an airless body, so the two haze
    // factors are then left at their defaults. The bases read it through Atmosphere().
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
        // A null handle is skipped, so an index into bases can be lower than the host's index for
        // the same base.
        if (OBJHANDLE base = vdxGetBaseByIndex(planet, i))
            bases.push_back(std::make_unique<vBase>(*this, planet, base, services));
    }
}

// Defaulted here and not in the header, where the layer types are only forward-declared and could
// not be deleted.
vPlanet::~vPlanet() = default;

const CloudManager* vPlanet::Clouds() const { return clouds ? clouds->manager.get() : nullptr; }

const PlanetaryRing* vPlanet::Ring() const { return rings ? rings->ring.get() : nullptr; }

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
    const int previous = level;
    // Uses the true distance and size, not the compressed ones, because CommitFrame applies the
    // distance scale only afterwards. Without a scene the aperture is passed as 0.
    level = ResolutionLevel(cameraDistanceRender, size, height, aperture);
    // The ring's resolution follows the level and is recomputed only when that level changes.
    if (rings && level != previous) rings->resolution = RingResolutionOf(level);
}

void vPlanet::CommitFrame()
{
    Update();
    if (!active) {
        // Level 0 also makes Render return at once, so no stale level survives while the planet is
        // inactive.
        level = 0;
        return;
    }
    // Refreshes the render-side position, distance and world matrix that everything below reads;
    // the steps after it must not move ahead of it.
    vObject::CommitFrame();
    // The bases light their meshes with this frame's sun direction, not the last one's (which
    // on the first frame would be none).
    UpdateLighting();
    for (auto& base : bases) base->CommitFrame();
    // The bases are already committed at this point, so their lighting and night state stay
    // current even while the planet is too small to draw.
    if (level == 0) return;

    const double d = cameraDistanceRender;
    distanceScale = float(DistanceScale(d, size));
    // Scales the matrix in place, which works because the base class supplies a fresh one each
    // frame; otherwise the scale would build up from frame to frame. The layers below must receive
    // this scaled matrix.
    worldRender = ScaledPlanetWorld(worldRender, size, distanceScale);
    UpdateLighting();
    if (clouds) {
        // Decides from the camera distance whether the clouds are drawn before the ground, after
        // it, or both, and gives the layer and its shadow separate world matrices.
        const CloudFrame f = CloudFrameOf(worldRender, size, clouds->radius, d, clouds->rotation);
        clouds->below = f.below;
        clouds->above = f.above;
        clouds->viewap = f.viewap;
        clouds->world = f.cloudWorld;
        clouds->shadowWorld = f.shadowWorld;
        if (clouds->detail) {
            clouds->manager->SetMicroBlend(
                CloudDetailBlend(clouds->detailAlt0, clouds->detailAlt1, d - size));
        }
    }
    if (surface) surface->SetRenderParams(worldRender, distanceScale, level, 0, fogEnabled);
    if (haze) haze->Update();
    if (rings) rings->ring->Update();
    if (clouds) {
        // The layer never goes above level 8: whole images, no splitting.
        const int cloudLevel = std::min(level, 8);
        clouds->manager->SetCloudParams(clouds->world, distanceScale, cloudLevel,
                                        clouds->viewap);
        clouds->manager->SetShadowParams(clouds->shadowWorld, distanceScale, cloudLevel,
                                         clouds->viewap);
    }
}

void vPlanet::UpdateLighting()
{
    const double fromSun = Length(positionRender);
    // Cleared first so that a planet exactly at the origin gets a zero direction instead of a
    // division by zero.
    for (int i = 0; i < 3; ++i) lighting.sunDirection[i] = 0;
    if (fromSun > 0) {
        // The direction is the planet's normalised position, so it points from the origin towards
        // the planet, along the light: a position of (3, 0, 4) gives (0.6, 0, 0.8).
        lighting.sunDirection[0] = float(positionRender.x / fromSun);
        lighting.sunDirection[1] = float(positionRender.y / fromSun);
        lighting.sunDirection[2] = float(positionRender.z / fromSun);
    }
    const Double3 between = {positionRender.x - gStarState.position.x,
                             positionRender.y - gStarState.position.y,
                             positionRender.z - gStarState.position.z};
    const double distance = Length(between);
    // The star's radius over its distance, a measure of its apparent size: a radius of 7e8 at
    // 1.4e11 gives 0.005. At zero distance it is set to 0.
    lighting.sunRadius = distance > 0 ? float(gStarState.radius / distance) : 0.0f;
}

bool vPlanet::ComputeFog()
{
    const Double3 camera = gScene ? gScene->RenderCamera().position : Double3{0, 0, 0};
    const double p = Length(positionRender), c = Length(camera);
    double sunSide = 0;
    if (p > 0 && c > 0) {
        // The cosine of the angle between the planet's and the camera's position vectors, from -1
        // to 1. It stays 0 when either vector has no length.
        sunSide = (positionRender.x * camera.x + positionRender.y * camera.y +
                   positionRender.z * camera.z) / (p * c);
    }
    // The second argument is the camera's height above the mean radius, not its distance from the
    // centre.
    const FogAtCamera f = FogOf(fog, cameraDistanceRender - size, sunSide);
    // Returning before the writes leaves the lighting block's fog fields as they were; Render then
    // sets fogMode to 0 itself.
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
    // Rings, clouds and haze are split around the ground: this first part goes behind it, and the
    // matching calls near the end of the method go over it.
    if (rings) rings->ring->Render(worldRender, rings->resolution, 0);
    if (clouds && clouds->below) clouds->manager->RenderClouds(false);
    if (haze) haze->Render(worldRender, 0);

    bool fogOn = fogEnabled;
    // Fog applies only to the planet the camera belongs to; ComputeFog may still turn it off, for
    // instance when FogOf reports none at this height.
    if (fogOn && IsCameraPlanet()) {
        fogOn = ComputeFog();
        if (fogOn && gScene) gScene->SetPlanetLight(&lighting);
    } else {
        fogOn = false;
    }
    if (!fogOn) lighting.fogMode = 0;

    if (surface) {
        // The ground is drawn shrunk by distanceScale, so the density grows by the same factor to
        // keep density times distance unchanged: at a scale of 0.5, a density of 0.00002 becomes
        // 0.00004. It is multiplied back before the bases read the block.
        if (fogOn) lighting.fogDensity /= distanceScale;
        surface->Render();
        if (fogOn) lighting.fogDensity *= distanceScale;
        // Bases are drawn only on a tiled surface, after the tiles; a planet shown as a plain mesh
        // draws none.
        if (!bases.empty()) RenderBases();
    } else if (mesh) {
        RenderPlanetMesh(*mesh, worldRender, lighting.sunDirection, lighting.ambient, services);
    }
    // The fog mode is cleared before the cloud, haze and ring calls that follow, so it covers the
    // ground and bases only.
    if (fogOn) lighting.fogMode = 0;

    // Cloud shadows come after the ground and bases they darken, but before the cloud layer seen
    // from above.
    if (clouds && clouds->shadowStrength > 0)
        clouds->manager->RenderShadows(clouds->shadowStrength);
    if (clouds && clouds->above) clouds->manager->RenderClouds(true);
    if (haze) haze->Render(worldRender, 1);
    if (rings) rings->ring->Render(worldRender, rings->resolution, 1);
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
    // A local copy whose address goes into the frame, so it must outlive all four passes; that is
    // why the pointer is reset at the end.
    MeshPlanetLight planetLight = MeshLightOf(light ? *light : lighting);
    frame.planetLight = &planetLight;
    // The frame has to be set before any base draws, since all the passes below share it.
    SetMeshFrame(effects, frame);
    SetupBaseTilePipeline(effects);
    // Each pass runs over all bases before the next begins. That needs four pipeline set-ups in
    // total, however many bases there are, and puts every ground tile down before any structure or
    // shadow.
    for (auto& base : bases) base->RenderTiles();
    SetupMeshPipeline(effects);
    for (auto& base : bases) base->RenderStructuresBefore();
    SetupShadowPipeline(effects);
    for (auto& base : bases) base->RenderShadows();
    // The shadow pass replaced the mesh pipeline, so it must be set up again before the remaining
    // structures, which then draw over the shadows.
    SetupMeshPipeline(effects);
    for (auto& base : bases) base->RenderStructuresAfter();
    effects.frame.planetLight = nullptr;  // the record lives for these passes only

    // The planet's later layers draw with the scene's states again.
    const SharedStates* shared = services.Shared();
    ID3D11DeviceContext* context = services.Context();
    if (shared && context) {
        context->OMSetDepthStencilState(shared->depthOff.Get(), 0);
        const float factor[4] = {1, 1, 1, 1};
        // The mask of all ones keeps every sample enabled; the factor is only a neutral value
        // while blending is off.
        context->OMSetBlendState(shared->blendOff.Get(), factor, 0xFFFFFFFF);
    }
}
