// MeshTemplateStore.cpp: the persistent mesh templates.
#include "mesh/MeshTemplateStore.h"

// Keeps owned copies of host meshes in one list that is searched from the front by handle, so Find
// and Refresh reach the earliest entry of a handle stored twice. Clear ends the life of every
// pointer handed out.
MeshTemplateStore* gMeshTemplates = nullptr;

MeshTemplateStore::MeshTemplateStore(TextureManager& textures, HostMeshReader reader)
    : textures(textures), reader(reader)
{
    entries.reserve(64);
}

D3D11TPLMesh* MeshTemplateStore::Store(MESHHANDLE mesh)
{
    if (mesh == nullptr) return nullptr;
    // Grown by 32 entries when full, as the store has always grown.
    if (entries.size() == entries.capacity()) entries.reserve(entries.capacity() + 32);
    // Growing the list moves only the owning pointers, so templates returned earlier stay where
    // they are.
    entries.push_back(Entry{std::make_unique<D3D11TPLMesh>(textures, reader(mesh)), mesh});
    return entries.back().mesh.get();
}

D3D11TPLMesh* MeshTemplateStore::Find(MESHHANDLE mesh) const
{
    for (const Entry& entry : entries) {
        if (entry.handle == mesh) return entry.mesh.get();
    }
    return nullptr;
}

void MeshTemplateStore::Refresh(MESHHANDLE mesh)
{
    if (D3D11TPLMesh* found = Find(mesh)) found->Refresh(reader(mesh));
}

void MeshTemplateStore::Clear() { entries.clear(); }
