// vPlanet.h: the visual of a planet or moon. It decides from the host's configuration and the
// planet's parameters which layers the planet gets (its tiled ground, or the mesh named like
// it when its surface resolution is 0; horizon haze; a cloud layer with its shadows; rings;
// its surface bases), picks each frame the resolution level from the planet's apparent size,
// compresses a far planet into the renderer's depth range, prepares its lighting block and,
// for the camera's own planet, the fog, and draws its layers in order: far half of the rings,
// clouds from below, haze, ground (with the bases), cloud shadows, clouds from above, haze
// over the face, near half of the rings.
//
// Host thread: construction and CommitFrame (update pass); the thread that renders: Render.
#pragma once

#include "planet/PlanetRules.h"
#include "scene/PlanetLighting.h"
#include "scene/vObject.h"

#include <memory>
#include <vector>

class CloudManager;
class D3D11Mesh;
class HorizonHaze;
class PlanetaryRing;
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
    const CloudManager* Clouds() const;
    const HorizonHaze* Haze() const { return haze.get(); }
    const PlanetaryRing* Ring() const;

private:
    // The cloud layer: its manager and what the visual decides for it each frame.
    struct CloudRecord {
        std::unique_ptr<CloudManager> manager;
        D3DXMATRIX world;        // the layer's, at its radius
        D3DXMATRIX shadowWorld;  // its shadows', at the ground's
        bool below = false;      // the camera is under the layer
        bool above = false;      // above it or just under it
        double radius = 0;       // m
        double viewap = 0;
        double rotation = 0;     // about the planet's axis (radians)
        float shadowStrength = 0;  // 0: no shadows
        bool detail = false;
        double detailAlt0 = 0, detailAlt1 = 0;  // m
    };
    struct RingRecord {
        std::unique_ptr<PlanetaryRing> ring;
        double inner = 0, outer = 0;  // planet radii
        int resolution = 0;
    };

    void UpdateLighting();
    // The fog of the camera's own planet for this frame; false when it is off.
    bool ComputeFog();
    // The bases' four passes over all bases, in the frame of the current scene.
    void RenderBases();

    std::unique_ptr<SurfaceManager> surface;
    std::unique_ptr<D3D11Mesh> mesh;  // the ground of a planet without tiles, when it has one
    std::unique_ptr<HorizonHaze> haze;
    std::unique_ptr<CloudRecord> clouds;
    std::unique_ptr<RingRecord> rings;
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
