// vPlanet.h: the visual of a planet or moon. It decides from the host's configuration and the
// planet's parameters which layers the planet gets (today its tiled ground, or the mesh named
// like it when its surface resolution is 0, and its surface bases; the haze, clouds and rings
// come with their layers), picks each frame the resolution level from the planet's apparent
// size, compresses a far planet into the renderer's depth range, prepares its lighting block
// and, for the camera's own planet, the fog, and draws its layers in order.
//
// Host thread: construction and CommitFrame (update pass); the thread that renders: Render.
#pragma once

#include "planet/PlanetRules.h"
#include "scene/PlanetLighting.h"
#include "scene/vObject.h"

#include <memory>
#include <vector>

class D3D11Mesh;
class SurfaceManager;
class vBase;

class vPlanet final : public vObject {
public:
    vPlanet(OBJHANDLE planet, Services& services);
    ~vPlanet() override;

    int HandleEvent(int, int) override { return 0; }
    DEVMESHHANDLE GetMesh(int) override { return nullptr; }
    // The update, the copy to the render side with the resolution check, then the distance
    // compression, the lighting block and the surface's view of the frame.
    void CommitFrame() override;
    // The layers in their order; nothing while the level is 0.
    void Render() override;
    // The resolution level from the apparent radius in pixels.
    void CheckResolution() override;

    int Level() const { return level; }
    double DistanceScaleOf() const { return distanceScale; }
    const PlanetLighting& Lighting() const { return lighting; }
    // The camera's proxy body is this planet (its sky is black, fog applies).
    bool IsCameraPlanet() const;
    const SurfaceManager* Surface() const { return surface.get(); }
    bool HasFog() const { return fogEnabled; }
    float Radius() const { return radius; }
    // The host's atmosphere constants of the planet; none without an atmosphere.
    const ATMCONST* Atmosphere() const { return atmosphere; }
    // The bases on the planet, in the host's order.
    const std::vector<std::unique_ptr<vBase>>& Bases() const { return bases; }

private:
    void UpdateLighting();
    // The fog of the camera's own planet for this frame; false when it is off.
    bool ComputeFog();
    // The bases' four passes over all bases, in the frame of the current scene.
    void RenderBases();

    std::unique_ptr<SurfaceManager> surface;
    std::unique_ptr<D3D11Mesh> mesh;  // the ground of a planet without tiles, when it has one
    PlanetLighting lighting;
    FogParams fog;
    bool fogEnabled = false;
    bool ripple = false;
    double mass = 0;
    float radius = 0;
    float distanceScale = 1;
    int level = 0;
    const ATMCONST* atmosphere = nullptr;  // the host's, may be none
    std::vector<std::unique_ptr<vBase>> bases;
};
