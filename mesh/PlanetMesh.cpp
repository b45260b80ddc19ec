// PlanetMesh.cpp: a planet's mesh, copied and drawn.
#include "mesh/PlanetMesh.h"

#include "scene/Scene.h"
#include "sdk/VandrelAPI.h"
#include "surface/D3D11Surface.h"

// ---------------------------------------------------------------------------------------------
// The copy
// ---------------------------------------------------------------------------------------------

std::unique_ptr<D3D11Mesh> LoadPlanetMesh(const char* name, TextureManager& textures)
{
    // A null or empty name never reaches the host and ends in the same null result as a name it
    // cannot load.
    MESHHANDLE host = name && *name ? vdxLoadMesh(name) : nullptr;
    if (host == nullptr) return nullptr;
    // The copy has to be complete before the host mesh is deleted below, because ReadHostMesh
    // works from that handle.
    auto mesh = std::make_unique<D3D11Mesh>(textures, ReadHostMesh(host), false);
    vdxDeleteMesh(host);
    return mesh;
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
    // A layer of zero height gets aspect 1 instead of a division by zero; 1920 by 1080 gives about
    // 1.78.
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

// The names differ between the two records: intensity is filled from fogDensity, while density is
// filled from densityFactor. Swapping them would still compile.
MeshPlanetLight MeshLightOf(const PlanetLighting& p)
{
    MeshPlanetLight m;
    m.mode = uint32_t(p.fogMode);
    for (int i = 0; i < 3; ++i) {
        m.colour[i] = p.fogColour[i];
        m.sunDirection[i] = p.sunDirection[i];
    }
    m.intensity = p.fogDensity;
    m.haze = p.hazeStrength;
    m.ambient = p.ambient;
    m.sunRadius = p.sunRadius;
    m.density = p.densityFactor;
    return m;
}

// ---------------------------------------------------------------------------------------------
// The draw
// ---------------------------------------------------------------------------------------------

void RenderPlanetMesh(D3D11Mesh& mesh, const D3DXMATRIX& world, const float sunDirection[3],
                      float ambient, Services& services)
{
    // Both globals are dereferenced below, so without mesh effects or a current scene nothing is
    // drawn and no state is touched.
    if (gMeshEffects == nullptr || gScene == nullptr) return;
    MeshEffects& effects = *gMeshEffects;
    MeshFrame frame = MeshFrameOf(*gScene, services);
    // The scene's planet light (the camera's planet while its fog applies) fogs the mesh.
    MeshPlanetLight planetLight;
    // The frame holds only a pointer to planetLight, which is why the record is declared outside
    // this block: it must still exist when mesh.Render runs. Without a planet light the frame's
    // pointer is left as MeshFrameOf returned it.
    if (const PlanetLighting* light = gScene->PlanetLight()) {
        planetLight = MeshLightOf(*light);
        frame.planetLight = &planetLight;
    }
    SetMeshFrame(effects, frame);
    SetupMeshPipeline(effects);
    // Works on a copy, so the shared default lighting keeps its own sun direction and ambient
    // level for other draws. The constants are written before Render so that this draw sees them.
    MeshLighting lighting = effects.defaultLighting;
    for (int k = 0; k < 3; ++k) lighting.sunDirection[k] = sunDirection[k];
    lighting.ambient[0] = lighting.ambient[1] = lighting.ambient[2] = ambient;
    WriteObjectConstants(effects, lighting, 0);
    mesh.Render(world, true, true);
    effects.frame.planetLight = nullptr;  // the record lives for this draw only
    // The next body draws with the scene's states again.
    const SharedStates* shared = services.Shared();
    ID3D11DeviceContext* context = services.Context();
    // The states can be bound again only when both the shared set and a context exist; otherwise
    // the draw simply ends here.
    if (shared && context) {
        context->OMSetDepthStencilState(shared->depthOff.Get(), 0);
        const float factor[4] = {1, 1, 1, 1};
        context->OMSetBlendState(shared->blendOff.Get(), factor, 0xFFFFFFFF);
    }
}
