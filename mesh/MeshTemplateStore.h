// MeshTemplateStore.h: the host's persistent meshes, copied once when the host asks to keep
// them (KeepMeshTemplate) and shared by every vessel that uses them. Made with the render
// window after the panel renderer, cleared when it closes, before the texture manager goes.
//
// Host thread only.
#pragma once

#include "mesh/D3D11TPLMesh.h"

#include <memory>
#include <vector>

class TextureManager;

// How the store reads a host mesh (ReadHostMesh in the client; tests read their own).
using HostMeshReader = HostMeshView (*)(MESHHANDLE);

class MeshTemplateStore {
public:
    MeshTemplateStore(TextureManager& textures, HostMeshReader reader);
    ~MeshTemplateStore() { Clear(); }
    MeshTemplateStore(const MeshTemplateStore&) = delete;
    MeshTemplateStore& operator=(const MeshTemplateStore&) = delete;

    // A new template of the host mesh, also when the handle has one already (the first is
    // the one Find answers). None for no handle.
    D3D11TPLMesh* Store(MESHHANDLE mesh);
    // The first template of the handle; none when there is none.
    D3D11TPLMesh* Find(MESHHANDLE mesh) const;
    // The template's positions and materials read again from the host.
    void Refresh(MESHHANDLE mesh);
    void Clear();
    std::size_t Count() const { return entries.size(); }

private:
    struct Entry {
        std::unique_ptr<D3D11TPLMesh> mesh;
        MESHHANDLE handle = nullptr;
    };

    TextureManager& textures;
    HostMeshReader reader;
    std::vector<Entry> entries;
};

// The store of the current render window, none between render windows.
extern MeshTemplateStore* gMeshTemplates;
