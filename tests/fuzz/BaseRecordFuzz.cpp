// The host's reader of one surface base (JSON text) on any bytes, through the scenario
// library's own entry point: it returns non-zero when a base it reads breaks its promises.
#include "host/scenario/Scenario.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (host::FuzzBaseRecord(data, size) != 0) std::abort();
    return 0;
}
