// vMeshPlanet.cpp: a planet drawn from its mesh.
#include "mesh/vMeshPlanet.h"

#include "scene/Scene.h"
#include "surface/D3D11Surface.h"
#include "sdk/VandrelAPI.h"

// ---------------------------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------------------------

bool vMeshPlanet::WantsMesh(OBJHANDLE planet, Services& services)
{
    const auto* hostLevel = static_cast<const int*>(services.ConfigParam(CFGPRM_SURFACEMAXLEVEL));
    // Starts at 1, so a query that writes nothing does not select the mesh by itself.
    int planetLevel = 1;
    vdxGetObjectParam(planet, 1, &planetLevel);
    return (hostLevel && *hostLevel == 0) || planetLevel == 0;
}

vMeshPlanet::vMeshPlanet(OBJHANDLE planet, Services& services, TextureManager& textures)
    : vObject(planet, services)
{
    if (MESHHANDLE host = vdxLoadMesh(Name())) {
        // Planets cast no mesh shadows: no shadow buffers.
        mesh = std::make_unique<D3D11Mesh>(textures, ReadHostMesh(host), false);
        // The host's mesh is released once its data has been read. If the load gave none, mesh
        // stays null and Render draws nothing.
        vdxDeleteMesh(host);
    }
    const auto* level = static_cast<const uint32_t*>(services.ConfigParam(CFGPRM_AMBIENTLEVEL));
    // A level of 100 becomes 0.39; a missing parameter gives no ambient light.
    ambient = level ? float(*level) * 0.0039f : 0.0f;
}

// ---------------------------------------------------------------------------------------------
// Per frame
// ---------------------------------------------------------------------------------------------

void vMeshPlanet::CommitFrame()
{
    // The update runs inside the commit here, ahead of the base class, so that the base commits
    // this frame's values.
    Update();
    vObject::CommitFrame();
    if (!active) return;
    // Distance compression into the depth range, then the unit sphere onto the radius.
    const double d = cameraDistanceRender;
    // The far test uses the distance plus a tenth of the radius, and that sum is what lands on
    // 1e6. With size 1e6 and d 3.9e6 the sum is 4e6, so s is 0.25: the planet is drawn at 975000
    // with radius 250000. Distance and radius shrink alike, which keeps its apparent size.
    const double margin = size / 10;
    double s = 1.0;
    if (d + margin > 1e6 && d - size > 1e4) s = 1e6 / (d + margin);
    scaledWorld = worldRender;
    // Row 3 holds the translation and takes s alone; the three axis rows below take the radius,
    // which already contains s.
    for (int c = 0; c < 3; ++c) scaledWorld.m[3][c] = float(scaledWorld.m[3][c] * s);
    const float radius = float(size * s);
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 3; ++c) scaledWorld.m[row][c] *= radius;
}

void vMeshPlanet::Render()
{
    if (!active || !mesh) return;
    RenderPlanetMesh(*mesh, scaledWorld, sunDirectionRender, ambient, services);
}

void RenderPlanetMesh(D3D11Mesh& mesh, const D3DXMATRIX& world, const D3DXVECTOR4& sunDirection,
                      float ambient, Services& services)
{
    if (gMeshEffects == nullptr || gScene == nullptr) return;
    MeshEffects& effects = *gMeshEffects;
    SetMeshFrame(effects, MeshFrameOf(*gScene, services));
    SetupMeshPipeline(effects);
    // A copy, so the defaults shared with other meshes stay as they are; fields not set here, such
    // as the sunlight's colour, keep their default.
    MeshLighting lighting = effects.defaultLighting;
    for (int k = 0; k < 3; ++k) lighting.sunDirection[k] = sunDirection[k];
    lighting.ambient[0] = lighting.ambient[1] = lighting.ambient[2] = ambient;
    // Light count 0: the scene's local lights do not reach a planet's mesh.
    WriteObjectConstants(effects, lighting, 0);
    mesh.Render(world, true, true);
    // The next body draws with the scene's states again.
    const SharedStates* shared = services.Shared();
    ID3D11DeviceContext* context = services.Context();
    if (shared && context) {
        context->OMSetDepthStencilState(shared->depthOff.Get(), 0);
        const float factor[4] = {1, 1, 1, 1};
        context->OMSetBlendState(shared->blendOff.Get(), factor, 0xFFFFFFFF);
    }
}

// ---------------------------------------------------------------------------------------------
// The frame
// ---------------------------------------------------------------------------------------------

MeshFrame MeshFrameOf(const Scene& scene, Services& services)
{
    const CameraRenderSide& camera = scene.RenderCamera();
    MeshFrame frame;
    frame.view = camera.view;
    frame.viewProjection = camera.viewProjection;
    frame.cockpitViewProjection = camera.cockpitViewProjection;
    frame.aperture = float(camera.aperture);
    const SurfaceLayer layer = services.Layer();
    // A layer of height 0 would divide by zero, so it counts as square.
    frame.aspect = layer.height ? float(layer.width) / float(layer.height) : 1.0f;
    frame.lights = scene.LocalLightRecords();
    frame.lightCount = scene.LocalLightCount();
    auto display = [](const Scene::CockpitDisplay& d) {
        return MeshDisplay{d.spec.nmesh, d.spec.ngroup, SurfaceOf(d.surface)};
    };
    frame.hud = display(scene.HudDisplay());
    for (int i = 0; i < 10; ++i) frame.mfds[i] = display(scene.MfdDisplay(i));
    return frame;
}
