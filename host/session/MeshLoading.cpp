// MeshLoading.cpp: mesh files into the host's mesh store, textures through the client.
#include "host/session/MeshLoading.h"

#include "host/session/HostLog.h"
#include "host/session/HostRuntime.h"
#include "host/world/MeshStore.h"
#include "host/world/ObjMesh.h"
#include "sdk/VandrelAPI.h"

namespace host {

namespace {

// Meshes\FILE, with ".obj" added when the name has no extension.
std::string MeshPath(const std::string& file)
{
    size_t slash = file.find_last_of("\\/");
    size_t dot = file.find_last_of('.');
    bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return "Meshes\\" + file + (hasExtension ? "" : ".obj");
}

}  // namespace

void RequestMeshTextures(VdxMesh& mesh)
{
    // Shared: the client loads each file once, and keeps it until its render window closes.
    vdx::GraphicsClient* client = Runtime().client;
    mesh.textures.assign(mesh.textureNames.size(), nullptr);
    for (size_t i = 0; i < mesh.textureNames.size(); ++i) {
        if (client)
            mesh.textures[i] = client->RequestTexture(mesh.textureNames[i].c_str(), TEXREQ_SHARED);
    }
}

MESHHANDLE LoadMeshForClient(const std::string& name)
{
    HostRuntime& rt = Runtime();
    if (!rt.meshes) {
        Log().Printf("host: mesh %s: meshes are loaded during a simulation run only", name.c_str());
        return nullptr;
    }
    const MeshSpec* spec = rt.scenario.FindMesh(name);
    const std::string path = MeshPath(spec ? spec->file : name);
    DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        Log().Printf("host: mesh %s: no file %s", name.c_str(), path.c_str());
        return nullptr;
    }
    auto mesh = std::make_unique<VdxMesh>();
    std::string error;
    if (!ReadObjFile(path, "", *mesh, error) || (spec && !ApplyGroupSpecs(*spec, *mesh, error))) {
        Log().Printf("host: mesh %s: %s: %s", name.c_str(), path.c_str(), error.c_str());
        return nullptr;
    }
    mesh->name = name;
    RequestMeshTextures(*mesh);
    Log().Printf("host: mesh %s loaded from %s (%zu groups)", name.c_str(), path.c_str(),
                 mesh->groups.size());
    return rt.meshes->Add(std::move(mesh));
}

}  // namespace host
