// The host's scenario reader on any text: a scenario or an error, never a crash.
#include "host/scenario/Scenario.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    host::ParseScenario(text, error);
    return 0;
}
