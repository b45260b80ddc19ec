// MeshLoading.h: reading mesh files into the host's mesh store and loading their textures
// through the registered graphics client. Host thread, during a simulation run.
#pragma once

#include "sdk/VandrelRecords.h"

#include <string>

struct VdxMesh;

namespace host {

// Meshes\NAME.obj (NAME may carry the extension) into the store, with its textures requested
// from the client; none when the file is missing or malformed (logged).
// name: a scenario mesh, else a file. The scenario mesh's group settings are applied.
MESHHANDLE LoadMeshForClient(const std::string& name);

// Asks the registered client for a surface for each of the mesh's texture names.
void RequestMeshTextures(VdxMesh& mesh);

}  // namespace host
