// The reader of the host's surface label lists on any bytes made into lists, through its own
// entry point: it returns non-zero when what it read breaks its promises.
#include "scene/MarkerRules.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (FuzzLabelLists(data, size) != 0) std::abort();
    return 0;
}
