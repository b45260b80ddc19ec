// The vessel visual's readers of host records (animations, the mesh list's event indices,
// exhausts, beacons, flight values) on any bytes, through the mesh library's own entry point.
#include "mesh/VesselFuzz.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzVesselRecords(data, size);
}
