// MeshStore.cpp: host meshes and their ownership. No Windows header.
#include "host/world/MeshStore.h"

#include <algorithm>

// Keeps the group records of a mesh pointing at the vertex and index arrays the mesh itself owns;
// an empty array gives a null pointer and a count of 0. AddGroup, CloneMesh and MeshStore::Add
// bind again after they store, copy or take over data, and code that resizes an array must do the
// same. In the store, the address of a mesh is its handle: the owning list and the handle set must
// change together, since Find asks the set alone.
void VdxMesh::BindGroups()
{
    for (size_t g = 0; g < groups.size(); ++g) {
        MESHGROUPEX& r = groups[g];
        r.Vtx = vertices[g].empty() ? nullptr : vertices[g].data();
        r.Idx = indices[g].empty() ? nullptr : indices[g].data();
        r.nVtx = static_cast<uint32_t>(vertices[g].size());
        r.nIdx = static_cast<uint32_t>(indices[g].size());
    }
}

namespace host {

void AddGroup(VdxMesh& mesh, std::vector<NTVERTEX> vertices, std::vector<uint16_t> indices,
              int32_t material, int32_t texture, uint32_t userFlags)
{
    MESHGROUPEX g = {};
    g.MtrlIdx = material;
    g.TexIdx = texture;
    g.UsrFlag = userFlags;
    g.TexIdxEx = -1;
    g.TexMixEx = 0.0f;
    mesh.vertices.push_back(std::move(vertices));
    mesh.indices.push_back(std::move(indices));
    mesh.groups.push_back(g);
    mesh.groupNames.emplace_back();
    mesh.BindGroups();
}

std::unique_ptr<VdxMesh> CloneMesh(const VdxMesh& mesh)
{
    auto copy = std::make_unique<VdxMesh>(mesh);
    // Until this call the copied records still point into the source mesh's arrays.
    copy->BindGroups();
    return copy;
}

VdxMesh* MeshStore::Add(std::unique_ptr<VdxMesh> mesh)
{
    if (!mesh) return nullptr;
    mesh->BindGroups();
    VdxMesh* result = mesh.get();
    handles.insert(result);
    meshes.push_back(std::move(mesh));
    return result;
}

bool MeshStore::Delete(const void* handle)
{
    if (!Find(handle)) return false;
    handles.erase(handle);
    meshes.erase(std::remove_if(meshes.begin(), meshes.end(),
                                [&](const auto& m) { return m.get() == handle; }),
                 meshes.end());
    return true;
}

VdxMesh* MeshStore::Find(const void* handle) const
{
    if (!handle || handles.find(handle) == handles.end()) return nullptr;
    // The set holds only addresses that Add took from a VdxMesh pointer, so the cast restores the
    // original type.
    return static_cast<VdxMesh*>(const_cast<void*>(handle));
}

void MeshStore::Clear()
{
    meshes.clear();
    handles.clear();
}

}  // namespace host
