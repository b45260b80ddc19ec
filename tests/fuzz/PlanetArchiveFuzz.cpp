// The planet archive walk on any bytes: every span it gives lies inside the archive, and each
// one is located again by offset as the tile loader does.
#include "planet/PlanetFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<ArchiveImageSpan> spans;
    WalkArchive(data, size, 1000, spans);
    for (const ArchiveImageSpan& span : spans) {
        // A span outside the bytes would send the loader past the end of its read.
        if (span.offset > size || span.size > size - span.offset) std::abort();
        ArchiveImageSpan again;
        if (LocateArchiveImage(data, size, static_cast<int64_t>(span.offset), again) !=
            ArchiveImageStatus::Ok) {
            std::abort();
        }
    }
    return 0;
}
