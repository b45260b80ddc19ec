// The star catalogue "Star.bin" on any bytes, with display parameters taken from the first
// bytes (so that hostile limits and minimum brightnesses are tried too), and the constellation
// lines a host could answer, made of the same bytes. Every vertex the reader keeps must have a
// brightness in [0, 1], and the index must stay within the stars placed. (A record whose angles
// are not finite gives a vertex the rasterizer drops; its position is not checked.)
#include "celestial/CelestialGeometry.h"
#include "celestial/StarCatalogue.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

double DoubleAt(const uint8_t* data, size_t size, size_t at)
{
    double value = 0;
    if (at + sizeof(value) <= size) std::memcpy(&value, data + at, sizeof(value));
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StarDisplayParams params;
    if (size > 0 && (data[0] & 1) != 0) {
        params.brightest = DoubleAt(data, size, 1);
        params.limit = DoubleAt(data, size, 9);
        params.minBrightness = DoubleAt(data, size, 17);
        params.logarithmic = (data[0] & 2) != 0;
    }
    StarCatalogue catalogue;
    ReadStarCatalogue(data, size, params, catalogue);
    size_t placed = 0;
    for (const std::vector<StarVertex>& chunk : catalogue.chunks) {
        if (chunk.empty()) std::abort();
        for (const StarVertex& v : chunk) {
            if (!(v.brightness >= 0.0f && v.brightness <= 1.0f)) std::abort();
        }
        placed += chunk.size();
    }
    if (placed != catalogue.starCount) std::abort();
    for (uint32_t entry : catalogue.index) {
        if (entry > catalogue.starCount) std::abort();
    }

    std::vector<ConstellationLine> lines(size / sizeof(ConstellationLine));
    if (!lines.empty()) std::memcpy(lines.data(), data, lines.size() * sizeof(ConstellationLine));
    const unsigned answered = size > 0 ? unsigned(data[size - 1]) * 8u : 0u;
    const std::vector<StarVertex> vertices =
        ConstellationVertices(lines.data(), answered, unsigned(lines.size()));
    if (vertices.size() > 2 * lines.size()) std::abort();
    return 0;
}
