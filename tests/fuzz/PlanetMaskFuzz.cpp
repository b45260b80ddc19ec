// The land/water mask file on any bytes, for every base level (and two outside 1 .. 8), then
// the mask textures' rule over the flags it gives.
#include "planet/PlanetFiles.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (int level = 0; level <= 9; ++level) {
        MaskFile mask;
        if (ReadMaskFile(data, size, level, mask) != MaskFileStatus::Ok) continue;
        const int needed = CountTilesNeedingMask(mask.tileFlags);
        const int views = static_cast<int>(size % 7 == 0 ? needed : size % 5);
        SettleMaskFlags(mask.tileFlags, needed, views, (size & 1) != 0, (size & 2) != 0);
    }
    return 0;
}
