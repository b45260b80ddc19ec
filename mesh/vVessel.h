// vVessel.h: the visual of one host vessel: a mesh for every entry of the vessel's mesh list
// (a copy of the host's persistent template, or of a template copy the host hands out), with
// its visibility and offset; the vessel's animations composed into the meshes' transforms;
// its lighting through the atmosphere, exhausts, reentry heating and beacons, refreshed each
// update; and its draws: the external view, the 2D and the virtual cockpit, the bounding
// boxes, flames, reentry glow and trail, beacons and ground shadows.
//
// Frames: the vessel's frame (metres) for meshes, offsets, exhausts and beacons; the world
// matrix turns it into the camera-relative global orientation.
//
// Host thread: construction, events, Update; the thread that renders: CommitFrame and the
// draws.
#pragma once

#include "mesh/MeshEffects.h"
#include "mesh/VesselFlames.h"
#include "mesh/VesselMeshList.h"
#include "scene/VesselVisual.h"

#include <memory>
#include <vector>

class D3D11Mesh;
class TextureManager;
class MeshTemplateStore;
struct VesselEffects;

class vVessel final : public VesselVisual {
public:
    // textures and templates (borrowed) make the meshes; none leaves the list empty.
    vVessel(OBJHANDLE vessel, Services& services, TextureManager* textures,
            MeshTemplateStore* templates);
    ~vVessel() override;

    // --- vObject ---------------------------------------------------------------------------
    // The host's vessel events (the kinds of VesselMeshList.h); the answer is the host's.
    int HandleEvent(int event, int context) override;
    DEVMESHHANDLE GetMesh(int index) override;
    void Update() override;
    void CommitFrame() override;
    void Render() override;
    void CheckResolution() override {}

    // --- VesselVisual ------------------------------------------------------------------------
    const VESSEL* Vessel() const override { return vessel; }
    float BoundingRadius() override;
    void RenderCockpit() override;
    void RenderVirtualCockpit() override;
    void RenderBoundingBoxes() override;
    void RenderExhaust() override;
    void RenderReentry() override;
    void RenderBeacons() override;
    void RenderShadows(const vObject& planet) override;

    std::size_t MeshListLength() const { return meshes.size(); }
    // Objects of this class alive in the process (the tests' leak check).
    static unsigned LiveCount();

private:
    struct MeshEntry {
        std::unique_ptr<D3D11Mesh> mesh;
        uint16_t visibility = 0;
        D3DXMATRIX offset = D3DXMATRIX::Identity();  // the mesh offset as a translation
    };
    class Target;

    // The mesh of index j from the template store or a template copy; none when neither
    // exists. `announce` writes the loading line.
    std::unique_ptr<D3D11Mesh> MakeMesh(uint32_t j, bool announce);
    void ReadEntry(uint32_t j);  // visibility and offset of a made mesh
    void ResetAnimations();
    void UpdateLighting();
    void UpdateExhausts();
    void UpdateBeacons();
    void WriteObject(unsigned lightCount);
    D3DXMATRIX MeshWorld(const MeshEntry& entry) const;

    VESSEL* vessel = nullptr;  // the host's, lives as long as the vessel
    TextureManager* textures = nullptr;
    MeshTemplateStore* templates = nullptr;
    std::vector<MeshEntry> meshes;
    bool classPrefixMatch = false;

    ANIMATION* animations = nullptr;  // the host's array
    uint32_t animationCount = 0;
    std::vector<double> animationStates;

    bool boundsStale = true;
    VesselBounds bounds;
    double lastUpdateTime = 0;

    MeshLighting lighting;
    std::vector<ExhaustRecord> exhausts;
    double density = 0;
    double airspeed = 0;
    double reentrySize = 0;
    Double3 airflow = {0, 0, 1};         // global, unit
    Double3 cameraInVessel = {0, 0, 0};  // the vessel from the camera, in its own axes
    std::vector<BeaconRecord> beacons;
};
