// HostMesh.cpp: reading a host mesh through the host's mesh functions.
#include "mesh/D3D11TPLMesh.h"

#include "sdk/VandrelAPI.h"

HostMeshView ReadHostMesh(MESHHANDLE mesh)
{
    HostMeshView view;
    if (mesh == nullptr) return view;
    const unsigned groups = vdxMeshGroupCount(mesh);
    view.groups.reserve(groups);
    for (unsigned i = 0; i < groups; ++i) view.groups.push_back(vdxMeshGroupEx(mesh, i));
    const unsigned materials = vdxMeshMaterialCount(mesh);
    view.materials.reserve(materials);
    for (unsigned i = 0; i < materials; ++i) {
        // A material the host cannot answer reads as all zero: black and invisible.
        const MATERIAL* m = vdxMeshMaterial(mesh, i);
        view.materials.push_back(m ? *m : MATERIAL{});
    }
    // The host numbers its textures from 1 here; slot k holds texture k.
    const unsigned textures = vdxMeshTextureCount(mesh);
    view.textures.reserve(textures);
    for (unsigned k = 1; k <= textures; ++k) view.textures.push_back(vdxGetTextureHandle(mesh, k));
    return view;
}
