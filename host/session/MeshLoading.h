// MeshLoading.h: reading mesh files into the host's mesh store and loading their textures
// through the registered graphics client. Host thread, during a simulation run.
#pragma once

#include "sdk/VandrelRecords.h"

#include <string>

struct VdxMesh;

namespace host {

struct HostBase;

// Meshes\NAME.obj (NAME may carry the extension) into the store, with its textures requested
// from the client; none when the file is missing or malformed (logged).
// name: a scenario mesh, else a file. The scenario mesh's group settings are applied.
MESHHANDLE LoadMeshForClient(const std::string& name);

// Asks the registered client for a surface for each of the mesh's texture names.
void RequestMeshTextures(VdxMesh& mesh);

// The base's tiles (the host's quads or mesh files, with their textures from the client), its
// structure meshes moved to their places and its shadow geometry, into the base's records; a
// mesh that cannot be read is logged and stays in its list as none.
void PrepareBase(HostBase& base);

}  // namespace host
