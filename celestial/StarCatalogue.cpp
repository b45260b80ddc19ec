// StarCatalogue.cpp: the star catalogue reader, the brightness mapping and the index of the
// sky-brightness cut. Pure code.
#include "celestial/StarCatalogue.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Building the value from single bytes makes it independent of the alignment of p and of the
// machine's byte order. The caller ensures that four bytes can be read.
float ReadFloat(const uint8_t* p)
{
    uint32_t bits = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                    uint32_t(p[3]) << 24;
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Records and vertices
// ---------------------------------------------------------------------------------------------

bool ReadStarRecord(const uint8_t* data, size_t size, size_t index, StarRecord& record)
{
    // Dividing the size, not multiplying the index, keeps the test free of overflow. With 30 bytes
    // there are two whole records, so index 2 is refused and record stays untouched.
    if (data == nullptr || index >= size / kStarRecordBytes) return false;
    const uint8_t* p = data + index * kStarRecordBytes;
    record.a = ReadFloat(p);
    record.b = ReadFloat(p + 4);
    record.m = ReadFloat(p + 8);
    return true;
}

StarVertex PlaceStar(const StarRecord& record, float brightness)
{
    const double a = record.a, b = record.b;
    StarVertex v;
    // With a and b both 0 the star lies on the +x axis; b near pi/2 puts it near +z whatever a is.
    v.x = float(kCelestialRadius * std::cos(a) * std::cos(b));
    v.y = float(kCelestialRadius * std::sin(a) * std::cos(b));
    v.z = float(kCelestialRadius * std::sin(b));
    v.brightness = brightness;
    return v;
}

// ---------------------------------------------------------------------------------------------
// Brightness
// ---------------------------------------------------------------------------------------------

BrightnessMapping MakeBrightnessMapping(const StarDisplayParams& p)
{
    BrightnessMapping mapping;
    mapping.logarithmic = p.logarithmic;
    mapping.brightest = p.brightest;
    // A NaN minimum is no floor at all: the stars then keep what the mapping gives, clamped to
    // 0 .. 1.
    mapping.floor = p.minBrightness > 0.0 ? std::min(p.minBrightness, 1.0) : 0.0;
    // The comparison is false when either limit is NaN, so such limits count as inconsistent too.
    mapping.consistent = p.limit > p.brightest;
    if (!mapping.consistent) {
        // Both formulas then give 1: e^0 in the logarithmic case, m * 0 + 1 in the linear one.
        mapping.k = 0.0;
        mapping.o = 1.0;
        return mapping;
    }
    if (p.logarithmic) {
        // With the defaults k = -ln(0.1) / 6, about 0.384: magnitude 0 gives 1, 3 gives about
        // 0.316 and 6 gives 0.1.
        mapping.k = -std::log(p.minBrightness) / (p.limit - p.brightest);
    } else {
        // With the same limits k = 0.9 / -6 = -0.15 and o = 0.1 + 0.9 = 1, so magnitude 3 gives
        // 0.55.
        mapping.k = (1.0 - p.minBrightness) / (p.brightest - p.limit);
        mapping.o = p.minBrightness - p.limit * mapping.k;
    }
    return mapping;
}

float StarBrightness(const BrightnessMapping& mapping, double m)
{
    const double b = mapping.logarithmic ? std::exp(-(m - mapping.brightest) * mapping.k)
                                         : m * mapping.k + mapping.o;
    // This has to come before the clamp, which would let a NaN through.
    if (!std::isfinite(b)) return float(mapping.floor);
    return float(std::clamp(b, mapping.floor, 1.0));
}

int BrightnessLevel(float brightness)
{
    const double scaled = double(brightness) * 128.0;
    // The negated test also catches NaN. Both bounds are settled before the conversion, because
    // converting an out-of-range value to int is undefined. Brightness 1 gives level 128 and 0.1
    // gives 12.
    if (!(scaled > 0.0)) return 0;
    if (scaled >= 255.0) return 255;
    return int(scaled);
}

// ---------------------------------------------------------------------------------------------
// The sky-brightness cut
// ---------------------------------------------------------------------------------------------

int SkyThresholdIndex(float r, float g, float b)
{
    // A NaN fails the comparison and becomes 0. With each part at most 1 the scaled sum is at most
    // 384, which converts to int without trouble. A sky of (0.1, 0.2, 0.3) gives 76.8, so entry
    // 76.
    const auto part = [](float c) { return c > 0.0f ? std::min(double(c), 1.0) : 0.0; };
    const double sum = (part(r) + part(g) + part(b)) * 128.0;
    return std::min(255, int(sum));
}

uint32_t VisibleStarCount(const BrightnessIndex& index, uint32_t total, const float* sky)
{
    if (sky == nullptr) return total;
    return std::min(total, index[size_t(SkyThresholdIndex(sky[0], sky[1], sky[2]))]);
}

// ---------------------------------------------------------------------------------------------
// Loading
// ---------------------------------------------------------------------------------------------

StarCatalogueBuilder::StarCatalogueBuilder(const StarDisplayParams& params)
    : mapping(MakeBrightnessMapping(params)), limit(params.limit)
{
}

bool StarCatalogueBuilder::AddChunk(const uint8_t* data, size_t size,
                                    std::vector<StarVertex>& vertices)
{
    vertices.clear();
    // Once loading has ended, later chunks add nothing and leave the index as it is.
    if (ended) return false;
    const size_t records = std::min(kStarChunk, data ? size / kStarRecordBytes : 0);
    vertices.reserve(records);
    bool fainter = false;
    for (size_t i = 0; i < records; ++i) {
        StarRecord record;
        ReadStarRecord(data, size, i, record);
        // Written as a negation so that a NaN magnitude ends the loading as well.
        if (!(double(record.m) <= limit)) {
            fainter = true;
            break;
        }
        const float brightness = StarBrightness(mapping, record.m);
        // Sorted stars have levels that never grow; a level above the one before (an unsorted
        // file) sets nothing, so the index stays within the counts placed.
        const int level = BrightnessLevel(brightness);
        if (level < previousLevel) {
            // The stars counted so far are those above level k for each k from level up to
            // previousLevel - 1; this star is not, so count grows only afterwards. For levels 128,
            // 128, 100 the first star sets entries 128 to 255 to 0 and the third sets 100 to 127
            // to 2; Finish then sets 0 to 99 to 3.
            for (int k = level; k < previousLevel; ++k) index[size_t(k)] = count;
            previousLevel = level;
        }
        vertices.push_back(PlaceStar(record, brightness));
        ++count;
    }
    // A full chunk with no fainter star says nothing about the end of the file, so another is
    // asked for, even if it turns out empty.
    ended = fainter || records < kStarChunk;
    return !ended;
}

const BrightnessIndex& StarCatalogueBuilder::Finish()
{
    ended = true;
    for (int k = 0; k < previousLevel; ++k) index[size_t(k)] = count;
    // With no level left to fill, a second call returns the same index. If no star was kept, every
    // entry is 0.
    previousLevel = 0;
    return index;
}

void ReadStarCatalogue(const uint8_t* data, size_t size, const StarDisplayParams& params,
                       StarCatalogue& catalogue)
{
    catalogue = StarCatalogue{};
    StarCatalogueBuilder builder(params);
    catalogue.consistentLimits = builder.Mapping().consistent;
    const size_t chunkBytes = kStarChunk * kStarRecordBytes;
    size_t offset = 0;
    std::vector<StarVertex> vertices;
    bool more = true;
    while (more) {
        // The size is capped by what is left, so offset never passes size. The loop ends because
        // the bytes finally run short of a full chunk; null data ends it on the first pass.
        const size_t bytes = data ? std::min(chunkBytes, size - offset) : 0;
        more = builder.AddChunk(data ? data + offset : nullptr, bytes, vertices);
        offset += bytes;
        // The chunk is copied, since AddChunk clears and refills vertices on the next pass.
        if (!vertices.empty()) catalogue.chunks.push_back(vertices);
    }
    catalogue.index = builder.Finish();
    catalogue.starCount = builder.StarCount();
}
