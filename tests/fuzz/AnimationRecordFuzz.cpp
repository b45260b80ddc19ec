// The host's reader of a vessel with its animations (JSON text) and the animation records it
// builds, on any bytes, through the world library's own entry point: it returns non-zero when
// the records break what a client relies on.
#include "host/world/World.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (host::FuzzAnimationRecord(data, size) != 0) std::abort();
    return 0;
}
