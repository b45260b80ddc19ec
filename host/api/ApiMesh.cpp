// ApiMesh.cpp: the plug-in mesh functions over the host's mesh store. Indices are checked;
// unknown handles give none or zero.
#include "host/session/HostLog.h"
#include "host/session/HostRuntime.h"
#include "host/session/MeshLoading.h"
#include "host/world/MeshStore.h"
#include "sdk/VandrelAPI.h"

using host::Runtime;

namespace {

// Lets plug-ins load, delete and look into the meshes of the host's mesh store. The queries
// resolve their handle through Lookup, which also answers null while there is no store, and then
// check the index against the mesh's own list. Group and material pointers lead into the live
// mesh, not to copies, so they must not be used after the mesh is deleted.
VdxMesh* Lookup(MESHHANDLE handle)
{
    return Runtime().meshes ? Runtime().meshes->Find(handle) : nullptr;
}

}  // namespace

MESHHANDLE vdxLoadMesh(const char* name)
{
    if (!name || !*name) return nullptr;
    return host::LoadMeshForClient(name);
}

void vdxDeleteMesh(MESHHANDLE mesh)
{
    // A missing store is treated and logged like an unknown mesh.
    if (!Runtime().meshes || !Runtime().meshes->Delete(mesh)) {
        host::Log().Write("host: vdxDeleteMesh with an unknown mesh: ignored");
    }
}

unsigned vdxMeshGroupCount(MESHHANDLE mesh)
{
    const VdxMesh* m = Lookup(mesh);
    return m ? static_cast<unsigned>(m->groups.size()) : 0;
}

MESHGROUP* vdxMeshGroup(MESHHANDLE mesh, unsigned index) { return vdxMeshGroupEx(mesh, index); }

MESHGROUPEX* vdxMeshGroupEx(MESHHANDLE mesh, unsigned index)
{
    VdxMesh* m = Lookup(mesh);
    return m && index < m->groups.size() ? &m->groups[index] : nullptr;
}

unsigned vdxMeshMaterialCount(MESHHANDLE mesh)
{
    const VdxMesh* m = Lookup(mesh);
    return m ? static_cast<unsigned>(m->materials.size()) : 0;
}

MATERIAL* vdxMeshMaterial(MESHHANDLE mesh, unsigned index)
{
    VdxMesh* m = Lookup(mesh);
    return m && index < m->materials.size() ? &m->materials[index] : nullptr;
}

unsigned vdxMeshTextureCount(MESHHANDLE mesh)
{
    const VdxMesh* m = Lookup(mesh);
    return m ? static_cast<unsigned>(m->textures.size()) : 0;
}

SURFHANDLE vdxGetTextureHandle(MESHHANDLE mesh, unsigned k)
{
    const VdxMesh* m = Lookup(mesh);
    // Texture numbers start at 1: with three textures, 1 to 3 read entries 0 to 2, while 0 and 4
    // give null. Zero has to be refused first, because k - 1 would wrap round in unsigned
    // arithmetic.
    if (!m || k < 1 || k > m->textures.size()) return nullptr;
    return m->textures[k - 1];
}
