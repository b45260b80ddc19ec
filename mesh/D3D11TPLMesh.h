// D3D11TPLMesh.h: a host mesh copied into system memory (groups, one vertex array with
// tangents, 16- and 32-bit index lists, materials, texture slots with their extended maps,
// bounds), and the changes the host may ask of it. It is also the form of the host's
// persistent mesh templates. The rules are MeshModel's; this class adds the surfaces.
//
// Surfaces in the slots belong to the TextureManager. A slot holds a reference of its own
// only when SetTexture put the surface there; that reference is given back on replacement
// and when the mesh goes, and no other is.
//
// Host thread (in two-thread mode under SceneLock).
#pragma once

#include "mesh/MeshModel.h"
#include "sdk/VandrelRecords.h"

#include <cstdint>
#include <vector>

class D3D11Surface;
class TextureManager;

// What the client reads of one host mesh: group records (borrowed from the host for the
// duration of the copy; null records are empty groups), materials, and the textures of slots
// 1 .. n in host order.
struct HostMeshView {
    std::vector<const MESHGROUPEX*> groups;
    std::vector<MATERIAL> materials;
    std::vector<SURFHANDLE> textures;
};

// The host mesh behind a handle, through the host's mesh functions; empty for none.
HostMeshView ReadHostMesh(MESHHANDLE mesh);

// One texture slot: the texture and its extended maps.
struct MeshSlot {
    D3D11Surface* texture = nullptr;
    D3D11Surface* normal = nullptr;
    D3D11Surface* specular = nullptr;
    D3D11Surface* emissive = nullptr;
    bool referenced = false;  // the mesh holds a reference to texture (SetTexture)
};

class D3D11TPLMesh {
public:
    // The copy of a host mesh. Textures the manager does not know count as none.
    D3D11TPLMesh(TextureManager& textures, const HostMeshView& host);
    // Gives back the references SetTexture took.
    virtual ~D3D11TPLMesh();
    D3D11TPLMesh& operator=(const D3D11TPLMesh&) = delete;

    // --- changes the host asks for -----------------------------------------------------------
    // 1 for a group out of range (nothing changes), else 0.
    virtual uint32_t EditGroup(uint32_t group, const GROUPEDITSPEC* edit);
    // False for no surface, a surface the manager does not hold, or a slot out of range.
    bool SetTexture(uint32_t slot, SURFHANDLE surface);
    // 4 for an index out of range or no material (nothing changes), else 0.
    uint32_t SetMaterial(uint32_t index, const MATERIAL* material);
    // Property 1 is "modulate the texture's alpha by the material's"; others answer false.
    bool SetProperty(uint32_t property, uint32_t value);
    // Template refresh: positions of every group the host still has, then the materials.
    void Refresh(const HostMeshView& host);

    // --- read by the draw paths and the owners -----------------------------------------------
    const MeshGeometry& Geometry() const { return geometry; }
    MeshGeometry& MutableGeometry() { return geometry; }
    const std::vector<MeshSlot>& Slots() const { return slots; }
    uint32_t GroupCount() const { return uint32_t(geometry.groups.size()); }
    const MeshBounds& Bounds() const { return bounds; }
    bool BoundsStale() const { return boundsStale; }
    bool ModulateAlpha() const { return modulateAlpha; }
    // Whether the slot holds a texture (slot 0 never does).
    bool SlotTextured(uint32_t slot) const;

    // The live mesh behind a host's device-mesh handle; none for a handle that is not one.
    static D3D11TPLMesh* FromHandle(const void* handle);
    // Meshes and templates alive in the process (the tests' leak checks).
    static unsigned LiveCount();

protected:
    // A copy of a template: the same surfaces, no references of its own.
    D3D11TPLMesh(const D3D11TPLMesh& other);
    // An empty mesh that its maker fills.
    explicit D3D11TPLMesh(TextureManager& textures);
    // Tangents, transparency and group bounds of every group from the slots.
    void FinishFromSlots();

    TextureManager& textures;
    MeshGeometry geometry;
    std::vector<MeshSlot> slots;
    MeshBounds bounds;
    bool boundsStale = true;
    bool modulateAlpha = false;

private:
    void Register();
    void LoadExtendedMaps();
};
