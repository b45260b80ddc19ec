// The client's copy of host mesh records on any bytes, through the mesh library's own entry
// point.
#include "mesh/MeshModel.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzMeshRecords(data, size);
}
