// The numbers a planet's clouds, haze and rings take from the host and the frame, on any
// bytes, through the layers' own entry point, which stops the process when a result breaks a
// promise of the layers' headers.
#include "planet/LayerFuzz.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzLayerNumbers(data, size);
}
