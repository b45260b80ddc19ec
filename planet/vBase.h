// vBase.h: the visual of a surface base: its flat ground tiles (one mesh, a group per tile)
// and its two lists of structure meshes, those drawn before the shadows and those that cast
// them and are drawn after. It lights its meshes from the Sun's height over the base and the
// planet's atmosphere, shows its structures' second textures at night, and flattens its
// structures onto the ground along the sunlight. The planet visual owns its bases, refreshes
// them in its CommitFrame and draws them in its surface pass, each pass over all its bases.
//
// Host thread: construction and CommitFrame; the thread that renders: the four passes.
#pragma once

#include "planet/BaseRules.h"
#include "scene/vObject.h"

#include <memory>
#include <vector>

class D3D11Mesh;
class vPlanet;

class vBase final : public vObject {
public:
    // planetVisual (borrowed) is the visual of the planet the base stands on.
    vBase(vPlanet& planetVisual, OBJHANDLE planet, OBJHANDLE base, Services& services);
    ~vBase() override;

    int HandleEvent(int, int) override { return 0; }
    DEVMESHHANDLE GetMesh(int) override { return nullptr; }
    // The update and the copy to the render side; then, at most every 0.5 s of simulation
    // time, the lighting block and the night switch.
    void CommitFrame() override;
    // The planet draws its bases.
    void Render() override {}
    void CheckResolution() override {}

    // The passes, each after its pipeline set-up: SetupBaseTilePipeline, SetupMeshPipeline,
    // SetupShadowPipeline, SetupMeshPipeline.
    void RenderTiles();
    void RenderStructuresBefore();
    void RenderShadows();
    void RenderStructuresAfter();

    const BaseLighting& Lighting() const { return lighting; }
    bool Night() const { return night; }
    bool HasTiles() const { return tiles != nullptr; }
    size_t StructuresBefore() const { return before.size(); }
    size_t StructuresAfter() const { return after.size(); }

private:
    void BuildTiles();
    void BuildStructures();
    void UpdateLighting();
    void RenderStructures(std::vector<std::unique_ptr<D3D11Mesh>>& list);

    vPlanet& planetVisual;
    OBJHANDLE planet;
    std::unique_ptr<D3D11Mesh> tiles;  // none when the host gave no usable tile
    std::vector<std::unique_ptr<D3D11Mesh>> before;
    std::vector<std::unique_ptr<D3D11Mesh>> after;
    bool night = false;
    double nextLightingTime = 0;  // simulation seconds
    float ambientLevel = 0;       // the client's, 0 .. 1
    BaseLighting lighting;
};
