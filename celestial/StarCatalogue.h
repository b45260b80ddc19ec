// StarCatalogue.h: the host's star catalogue "Star.bin" as bytes in, star vertices out: the
// brightness mapping of the host's star display parameters, the brightness levels and the
// index that turns the sky-brightness cut into a table lookup, and the reader that takes the
// file chunk by chunk.
// Pure code: no windows.h, no Direct3D header. Every length is checked against the bytes
// given, a non-finite value never reaches an integer conversion, and nothing throws.
//
// "Star.bin" has no header: 12-byte little-endian records {a, b (radians), m (visual
// magnitude)} as float32, brightest first. A star lies at 10^6 (cos a cos b, sin a cos b,
// sin b) around the camera, in the host's global (ecliptic) frame.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Records and vertices
// ---------------------------------------------------------------------------------------------

constexpr size_t kStarRecordBytes = 12;
// Stars are read and put into vertex buffers this many at a time.
constexpr size_t kStarChunk = 32768;
// Radius (m) of the sphere the stars, grids and constellation lines lie on.
constexpr double kCelestialRadius = 1.0e6;
constexpr size_t kBrightnessLevels = 256;

// The vertex of stars and lines (16 bytes): position, then the brightness (1 for lines).
struct StarVertex {
    float x = 0, y = 0, z = 0;
    float brightness = 0;
};
static_assert(sizeof(StarVertex) == 16);

struct StarRecord {
    float a = 0, b = 0, m = 0;
};

// Record `index` of data[0 .. size); false when the bytes do not hold all of it.
bool ReadStarRecord(const uint8_t* data, size_t size, size_t index, StarRecord& record);

// The vertex of a record with the given brightness.
StarVertex PlaceStar(const StarRecord& record, float brightness);

// ---------------------------------------------------------------------------------------------
// Brightness
// ---------------------------------------------------------------------------------------------

// The host's star display parameters (configuration parameter 12).
struct StarDisplayParams {
    double brightest = 0;       // m0: gets brightness 1
    double limit = 6;           // m1: the faintest magnitude loaded; gets the minimum
    double minBrightness = 0.1; // bmin
    bool logarithmic = true;    // exponential in magnitude, else linear
};

// The mapping fixed before loading.
//   logarithmic: e^(-(m - m0) k), k = -ln(bmin) / (m1 - m0)
//   linear:      m k + o, k = (1 - bmin) / (m0 - m1), o = bmin - m1 k
// With m1 <= m0 the limits are inconsistent: k = 0 (and o = 1), so every loaded star gets 1.
// Every result is clamped to [floor, 1], floor = max(bmin, 0), a non-finite result (from a
// bmin of 0 or below, or a non-finite parameter) taken as the floor.
struct BrightnessMapping {
    bool logarithmic = true;
    bool consistent = true;  // m1 > m0
    double brightest = 0;    // m0
    double k = 0, o = 0;
    double floor = 0;
};

BrightnessMapping MakeBrightnessMapping(const StarDisplayParams& params);
float StarBrightness(const BrightnessMapping& mapping, double magnitude);

// floor(brightness x 128), clamped to 0 .. 255; NaN gives 0.
int BrightnessLevel(float brightness);

// ---------------------------------------------------------------------------------------------
// The sky-brightness cut
// ---------------------------------------------------------------------------------------------

// index[k] = the number of stars whose brightness level is above k. The stars are sorted
// brightest first, so these are always the first index[k] stars.
using BrightnessIndex = std::array<uint32_t, kBrightnessLevels>;

// floor((min(r, 1) + min(g, 1) + min(b, 1)) x 128), clamped to 0 .. 255, a negative or NaN
// component counting as 0.
int SkyThresholdIndex(float r, float g, float b);

// The stars drawn against a sky: all `total` without a sky colour, else at most
// index[SkyThresholdIndex(sky)]. Brightness never exceeds 1, so a sky whose components sum to
// 1 or more hides every star.
uint32_t VisibleStarCount(const BrightnessIndex& index, uint32_t total, const float* skyColour);

// ---------------------------------------------------------------------------------------------
// Loading
// ---------------------------------------------------------------------------------------------

// Builds the vertices and the index from the file's chunks in order. Each chunk is what one
// read of up to kStarChunk records gave: the bytes of its whole records (a trailing partial
// record is not a record). The leading records with m <= m1 are kept; the first fainter one
// (or a NaN magnitude) ends the chunk and the loading, even when brighter ones follow it, and
// so does a chunk of fewer than kStarChunk records.
class StarCatalogueBuilder {
public:
    explicit StarCatalogueBuilder(const StarDisplayParams& params);

    // Appends the kept stars of one chunk to `vertices` (cleared first) and answers whether
    // the loading goes on with another chunk. An empty `vertices` makes no vertex buffer.
    bool AddChunk(const uint8_t* data, size_t size, std::vector<StarVertex>& vertices);
    // Fills the index entries below the faintest level with the final count.
    const BrightnessIndex& Finish();

    uint32_t StarCount() const { return count; }
    const BrightnessMapping& Mapping() const { return mapping; }

private:
    BrightnessMapping mapping;
    double limit = 0;
    BrightnessIndex index = {};
    int previousLevel = int(kBrightnessLevels);
    uint32_t count = 0;
    bool ended = false;
};

// A whole catalogue in memory, as the client would load it from a file of these bytes.
struct StarCatalogue {
    std::vector<std::vector<StarVertex>> chunks;  // one per vertex buffer, none empty
    uint32_t starCount = 0;
    BrightnessIndex index = {};
    bool consistentLimits = true;
};

// The reader over a whole file's bytes (the fuzzing entry point): splits them into chunks as
// the file reads would and runs the builder.
void ReadStarCatalogue(const uint8_t* data, size_t size, const StarDisplayParams& params,
                       StarCatalogue& catalogue);
