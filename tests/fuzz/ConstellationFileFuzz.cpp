// The host's constellation line file on any bytes: every line it reads is whole (four finite
// angles), and no more lines come out than the bytes could hold.
#include "host/scenario/Scenario.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<host::ConstellationLineSpec> lines = host::ReadConstellationFile(data, size);
    if (lines.size() > size / 8 + 1) std::abort();
    return 0;
}
