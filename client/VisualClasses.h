// VisualClasses.h: every visual class of the client in one place: which visual a host body
// gets (the star its vStar, planets and moons their vPlanet) and which a vessel gets (its
// vVessel), the process-wide effects of the visual classes (the mesh effects; the billboard
// program of the Sun, the dots and the flames; the CelSphere program of the stars, grids and
// bounding boxes; the vessel effects; the tile managers' planet effects and patch templates;
// the clouds', the rings' and the horizon haze's effects; the GPU sketchpad's and the text
// renderer's effects; the particle streams'), made and released in the scene's order, the
// set-ups of the vessel passes, the label pad and the host's surface label lists, and the sky
// the scene draws behind everything. A new visual class is added here.
//
// One per render window, owned by the RunObjects; host thread only.
#pragma once

#include "scene/VisualFactory.h"

#include <d3d11.h>

#include <memory>

class Services;
class TextureManager;
struct BillBoardEffect;
struct CelSphereEffect;
struct CloudEffect;
struct HazeEffect;
struct MeshEffects;
struct ParticleEffect;
struct PadEffect;
struct RingEffect;
struct TextEffect;
struct TileGlobals;
struct VesselEffects;

class VisualClasses final : public VisualFactory {
public:
    explicit VisualClasses(Services& services);
    // The effects must have been released (ReleaseEffects) while the device was there.
    ~VisualClasses() override;

    // The effects, each class's static pointer set to its own. A shader that fails is reported
    // by the compile convention and leaves the draws that need it skipped; the result is the
    // first failure.
    HRESULT CreateEffects(TextureManager& textures);
    // In the scene's order: meshes, the Sun, vessels, tile managers (with the planet states and
    // the surface effect), the clouds and the rings, haze, the GPU sketchpad and the text
    // renderer, particle streams (of which the client has the Sun, the planets' layers and the
    // sketchpads).
    void ReleaseEffects(TextureManager& textures);

    std::unique_ptr<vObject> MakeBody(OBJHANDLE body) override;
    std::unique_ptr<CelestialSky> MakeCelestialSky() override;
    std::unique_ptr<VesselVisual> MakeVessel(OBJHANDLE vessel) override;
    // The vessel and shadow passes take the frame of the current scene (its camera, lights,
    // cockpit displays and the fog of the planet that lights meshes).
    bool SetupVesselPass(VesselPass pass) override;
    // The label pad: a GPU pad on the layer whatever the sketchpad mode.
    vdx::Sketchpad* OpenLabelPad() override;
    void CloseLabelPad(vdx::Sketchpad* pad) override;
    unsigned SurfaceLabelLists(OBJHANDLE planet, const HostLabelListRecord** lists) override;

private:
    Services& services;
    std::unique_ptr<MeshEffects> meshEffects;
    std::unique_ptr<BillBoardEffect> billBoard;
    // Kept until the visual classes go, after the scene: the scene's sky holds it.
    std::unique_ptr<CelSphereEffect> celSphere;
    std::unique_ptr<PadEffect> padEffect;
    std::unique_ptr<TextEffect> textEffect;
    std::unique_ptr<TileGlobals> tileGlobals;
    std::unique_ptr<CloudEffect> cloudEffect;
    std::unique_ptr<RingEffect> ringEffect;
    std::unique_ptr<HazeEffect> hazeEffect;
    std::unique_ptr<VesselEffects> vesselEffects;
    std::unique_ptr<ParticleEffect> particleEffect;
};
