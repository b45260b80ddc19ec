// The particle streams' rules on any bytes taken as the host's stream spec and a series of
// steps, through their own entry point: it returns non-zero when a run breaks their promises.
#include "scene/ParticleRules.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (FuzzStreamSpec(data, size) != 0) std::abort();
    return 0;
}
