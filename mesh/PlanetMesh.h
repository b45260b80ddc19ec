// PlanetMesh.h: what the planet visual draws a mesh planet with (a planet whose surface
// resolution is 0 is the host mesh named like it): the copy of the host mesh, and its draw in
// the current scene's frame, lit by the Sun. The mesh frame is the planet's: the mesh spans
// the unit sphere and the world matrix maps it onto the planet's radius.
//
// Host thread (the copy); the thread that renders (the draw).
#pragma once

#include "mesh/D3D11Mesh.h"
#include "mesh/MeshEffects.h"
#include "scene/PlanetLighting.h"

#include <memory>

class Scene;
class Services;
class TextureManager;

// The host mesh named `name` copied without shadow buffers (planets cast no mesh shadows),
// and the host's mesh given back; none when the host has no such mesh.
std::unique_ptr<D3D11Mesh> LoadPlanetMesh(const char* name, TextureManager& textures);

// The frame as the mesh paths see it, from the scene's render side and its planet light.
MeshFrame MeshFrameOf(const Scene& scene, Services& services);
// A planet's lighting block as the mesh buffers read it (its fog, sun and atmosphere).
MeshPlanetLight MeshLightOf(const PlanetLighting& planet);

// A planet's mesh drawn in the frame of the current scene: the normal path with the direction
// of the sunlight (the planet's global position, normalised) and the planet's ambient level;
// world maps the unit-sphere mesh onto the planet. The scene's depth-off and opaque states
// are bound again afterwards.
void RenderPlanetMesh(D3D11Mesh& mesh, const D3DXMATRIX& world, const float sunDirection[3],
                      float ambient, Services& services);
