// One archive image as the tile loader reads it, on any bytes: the header check over the
// first bytes at an offset (the offset from the last four bytes, as an image number or a byte
// offset), the located copy made top-level only, and the detail-texture check.
#include "planet/PlanetFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    IsDdsFileData(data, size);
    int32_t index = 0;
    bool numbered = false;
    if (size >= 4) {
        std::memcpy(&index, data + size - 4, 4);
        numbered = (index & 1) != 0;
        index = numbered ? (index >> 8) & 0xFFFF : index;
    }
    const int64_t offset = ArchiveImageOffset(index, numbered);
    for (const int64_t at : {offset, int64_t{0}}) {
        ArchiveImageSpan span;
        if (at >= 0 && static_cast<uint64_t>(at) <= size) {
            const size_t left = size - static_cast<size_t>(at);
            const size_t head = left < 128 ? left : 128;
            CheckArchiveImageHeader(data + at, head, at, size, span);
        }
        if (LocateArchiveImage(data, size, at, span) != ArchiveImageStatus::Ok) continue;
        if (span.offset > size || span.size > size - span.offset) std::abort();
        std::vector<uint8_t> copy(data + span.offset, data + span.offset + span.size);
        MakeTopLevelOnly(copy.data(), copy.size());
    }
    return 0;
}
