// MeshLoading.cpp: mesh files into the host's mesh store.
#include "host/MeshLoading.h"

#include "host/HostLog.h"
#include "host/HostRuntime.h"
#include "host/MeshStore.h"

namespace host {

MESHHANDLE LoadMeshForClient(const std::string& name)
{
    Log().Printf("host: mesh %s: no mesh reader yet", name.c_str());
    return nullptr;
}

}  // namespace host
