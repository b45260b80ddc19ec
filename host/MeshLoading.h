// MeshLoading.h: reading mesh files into the host's mesh store and loading their textures
// through the registered graphics client. Host thread, during a simulation run.
#pragma once

#include "sdk/VandrelRecords.h"

#include <string>

namespace host {

// Meshes\NAME.obj (NAME may carry the extension) into the store, with its textures requested
// from the client; none when the file is missing or malformed (logged).
MESHHANDLE LoadMeshForClient(const std::string& name);

}  // namespace host
