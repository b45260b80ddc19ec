// MeshLoading.cpp: mesh files into the host's mesh store, textures through the client.
#include "host/session/MeshLoading.h"

#include "host/session/HostLog.h"
#include "host/session/HostRuntime.h"
#include "host/world/BaseGeometry.h"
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
    // A dot counts only after the last separator: dir.v2\hull becomes Meshes\dir.v2\hull.obj,
    // while hull.obj keeps its name.
    bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return "Meshes\\" + file + (hasExtension ? "" : ".obj");
}

}  // namespace

void RequestMeshTextures(VdxMesh& mesh)
{
    // Shared: the client loads each file once, and keeps it until its render window closes.
    vdx::GraphicsClient* client = Runtime().client;
    // One slot per texture name, at the same index. Without a client the slots stay null.
    mesh.textures.assign(mesh.textureNames.size(), nullptr);
    for (size_t i = 0; i < mesh.textureNames.size(); ++i) {
        if (client)
            mesh.textures[i] = client->RequestTexture(mesh.textureNames[i].c_str(), TEXREQ_SHARED);
    }
}

// Returns null, with the reason logged, when no run is going on or the file is missing or
// unusable. Each call reads the file again and adds a new mesh, so callers may change theirs
// without affecting others.
MESHHANDLE LoadMeshForClient(const std::string& name)
{
    HostRuntime& rt = Runtime();
    if (!rt.meshes) {
        Log().Printf("host: mesh %s: meshes are loaded during a simulation run only", name.c_str());
        return nullptr;
    }
    // The scenario can map the name to a file and adjust the mesh's groups; a name it doesn't know
    // is used as the file name itself.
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
    // The store takes ownership here, so `mesh` must not be used after this line.
    return rt.meshes->Add(std::move(mesh));
}

namespace {

// A structure's mesh, moved to its place in the base's frame; none when it cannot be read.
MESHHANDLE LoadStructure(const BaseStructureSpec& spec)
{
    MESHHANDLE handle = LoadMeshForClient(spec.mesh);
    VdxMesh* mesh = handle && Runtime().meshes ? Runtime().meshes->Find(handle) : nullptr;
    if (mesh) {
        // This moves the mesh in place, which works only because LoadMeshForClient made a separate
        // copy for this structure.
        OffsetMesh(*mesh, spec.offset);
        mesh->BindGroups();
    }
    return mesh;
}

}  // namespace

void PrepareBase(HostBase& base)
{
    HostRuntime& rt = Runtime();
    const BaseSpec& spec = base.spec;
    // Emptying the lists first lets a base be prepared again without doubling its entries. Without
    // a mesh store they stay empty.
    base.tiles.clear();
    base.before.clear();
    base.after.clear();
    base.shadows.clear();
    base.shadowElevations.clear();
    if (!rt.meshes) return;
    for (const BaseTileSpec& t : spec.tiles) {
        SurftileSpec record = {};
        double lng = 0, lat = 0;
        TileCentre(spec, base.planet ? base.planet->size : 0.0, t, lng, lat);
        record.lng = float(lng);
        record.lat = float(lat);
        record.width = float(t.extent[0]);
        record.height = float(t.extent[1]);
        // A tile that names no mesh gets one generated from its own description.
        record.mesh = t.mesh.empty() ? rt.meshes->Add(MakeTileMesh(t)) : LoadMeshForClient(t.mesh);
        if (!t.texture.empty() && rt.client) {
            record.tex = rt.client->RequestTexture(t.texture.c_str(), TEXREQ_SHARED);
            if (!record.tex) {
                Log().Printf("host: base %s: tile texture %s: no surface", base.name.c_str(),
                             t.texture.c_str());
            }
        }
        // Added even when its mesh or texture is missing, so tile i here is still tile i of the
        // specification.
        base.tiles.push_back(record);
    }
    for (const BaseStructureSpec& s : spec.before) base.before.push_back(LoadStructure(s));
    for (const BaseStructureSpec& s : spec.after) base.after.push_back(LoadStructure(s));
    // Without shadow structures of its own, the base uses those of `after`, loaded a second time:
    // two such structures make four loads.
    const std::vector<BaseStructureSpec>& shadows = spec.shadows.empty() ? spec.after
                                                                         : spec.shadows;
    for (const BaseStructureSpec& s : shadows) {
        base.shadows.push_back(LoadStructure(s));
        // Kept in step with `shadows`: the same index gives a shadow's mesh and its elevation,
        // even where the mesh is null.
        base.shadowElevations.push_back(s.elevation);
    }
    Log().Printf("host: base %s: %zu tiles, %zu structures before and %zu after the shadows",
                 base.name.c_str(), base.tiles.size(), base.before.size(), base.after.size());
}

}  // namespace host
