// vMeshPlanet.h: the visual of a planet drawn from a single mesh: a planet whose surface
// resolution is 0 (the host's configuration parameter 1 or the planet's object parameter 1)
// is the host mesh named like the planet, scaled by its radius and lit by the Sun. Without
// such a mesh it has no surface and is drawn as a dot while small.
//
// The mesh frame is the planet's: the mesh spans the unit sphere, the world matrix maps it
// onto the planet's radius at its camera-relative place.
//
// Host thread (update, commit) and render thread (render).
#pragma once

#include "mesh/D3D11Mesh.h"
#include "mesh/MeshEffects.h"
#include "scene/vObject.h"

#include <memory>

class Scene;
class TextureManager;

class vMeshPlanet final : public vObject {
public:
    // Reads the mesh through the host, copies it and gives the host's mesh back.
    vMeshPlanet(OBJHANDLE planet, Services& services, TextureManager& textures);

    int HandleEvent(int, int) override { return 0; }
    DEVMESHHANDLE GetMesh(int) override { return nullptr; }
    void CommitFrame() override;
    void Render() override;
    void CheckResolution() override {}

    bool HasMesh() const { return mesh != nullptr; }

    // True when the host asks for this planet to be drawn from its mesh.
    static bool WantsMesh(OBJHANDLE planet, Services& services);

private:
    std::unique_ptr<D3D11Mesh> mesh;
    float ambient = 0;        // the host's parameter 14 x 0.0039
    D3DXMATRIX scaledWorld = D3DXMATRIX::Identity();
};

// The frame as the mesh paths see it, from the scene's render side.
MeshFrame MeshFrameOf(const Scene& scene, Services& services);

// A planet's mesh drawn in the frame of the current scene: the normal path with the Sun's
// direction (the planet's global position, normalised) as the light and the planet's ambient
// level; world maps the unit-sphere mesh onto the planet. The scene's depth-off and opaque
// states are bound again afterwards.
void RenderPlanetMesh(D3D11Mesh& mesh, const D3DXMATRIX& world, const D3DXVECTOR4& sunDirection,
                      float ambient, Services& services);
