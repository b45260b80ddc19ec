// MeshStore.h: the host's meshes behind MESHHANDLE: groups of host vertices and 16-bit
// indices, materials and textures. Group records point into the mesh's own arrays, and a
// graphics client may write into them (panel groups, animations), so every mesh owns its data.
// No Windows header.
#pragma once

#include "sdk/VandrelRecords.h"

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

struct VdxMesh {
    std::string name;
    std::vector<std::vector<NTVERTEX>> vertices;  // per group
    std::vector<std::vector<uint16_t>> indices;   // per group
    std::vector<MESHGROUPEX> groups;              // Vtx / Idx point into the arrays above
    std::vector<std::string> groupNames;          // per group, as the mesh file named it
    std::vector<MATERIAL> materials;
    std::vector<std::string> textureNames;  // under Textures\, per host texture number
    std::vector<SURFHANDLE> textures;       // the client's surfaces for textureNames
    bool copy = false;                      // made by CopyMeshFromTemplate

    // Points every group record at its own arrays (after copying or filling them).
    void BindGroups();
};

namespace host {

// Adds a group; its record's Vtx, Idx, nVtx and nIdx are set by BindGroups.
void AddGroup(VdxMesh& mesh, std::vector<NTVERTEX> vertices, std::vector<uint16_t> indices,
              int32_t material, int32_t texture, uint32_t userFlags = 0);

std::unique_ptr<VdxMesh> CloneMesh(const VdxMesh& mesh);

class MeshStore {
public:
    VdxMesh* Add(std::unique_ptr<VdxMesh> mesh);
    // Destroys a mesh of this store; false for any other pointer.
    bool Delete(const void* handle);
    VdxMesh* Find(const void* handle) const;  // none for pointers the store did not give out
    void Clear();
    size_t Count() const { return meshes.size(); }

private:
    std::vector<std::unique_ptr<VdxMesh>> meshes;
    std::unordered_set<const void*> handles;
};

}  // namespace host
