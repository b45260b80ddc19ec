// World.cpp: the procedural fields (value-noise sums sampled on the sphere, stored as
// longitude-latitude maps and read back bilinearly) and the painting of pictures.
#include "tools/planetgen/World.h"

#include "planet/PlanetFiles.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace planetgen {

namespace {

// Builds a world from seeded noise and paints patches of it as surface, mask and cloud pictures.
// The constructor fills four longitude-latitude maps, which stay unchanged afterwards; Field reads
// them with bilinear filtering, and SampleAt combines them into height, ice and lights. Each
// painter asks TexelLatLng where a texel lies and colours it from the fields there. Since colour
// depends on the place and not on the tile, neighbouring patches of the same level continue each
// other.
constexpr double kPi = 3.14159265358979323846;
constexpr int kMapWidth = 2048, kMapHeight = 1024;

// ---------------------------------------------------------------------------------------------
// Noise
// ---------------------------------------------------------------------------------------------

uint32_t Hash(int32_t x, int32_t y, int32_t z, uint32_t seed)
{
    // Unsigned arithmetic wraps, so the same point and seed give the same value on every run. The
    // rotations between the coordinates make their order matter: (1, 2, 3) and (2, 1, 3) hash
    // differently in general.
    uint32_t h = seed * 0x9E3779B1u;
    h ^= uint32_t(x) * 0x85EBCA77u;
    h = (h << 13 | h >> 19) * 5u + 0xE6546B64u;
    h ^= uint32_t(y) * 0xC2B2AE3Du;
    h = (h << 13 | h >> 19) * 5u + 0xE6546B64u;
    h ^= uint32_t(z) * 0x27D4EB2Fu;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    return h;
}

double Lattice(int32_t x, int32_t y, int32_t z, uint32_t seed)
{
    // Keeps the low 24 bits and maps 0 to -1 and the largest value to about 1.
    return double(Hash(x, y, z, seed) & 0xFFFFFF) / double(0x7FFFFF) - 1.0;
}

// The slope is zero at 0 and 1, so the noise has no creases where lattice cells meet.
double Smooth(double t) { return t * t * (3.0 - 2.0 * t); }

// Trilinear value noise in -1 .. 1.
double ValueNoise(double x, double y, double z, uint32_t seed)
{
    // Floor, not a cast, picks the cell: -0.25 belongs to cell -1 with fraction 0.75, whereas
    // truncation would fold the cells on both sides of zero together.
    const double fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
    const int32_t ix = int32_t(fx), iy = int32_t(fy), iz = int32_t(fz);
    const double tx = Smooth(x - fx), ty = Smooth(y - fy), tz = Smooth(z - fz);
    double c[2][2];
    for (int dz = 0; dz < 2; ++dz)
        for (int dy = 0; dy < 2; ++dy) {
            const double a = Lattice(ix, iy + dy, iz + dz, seed);
            const double b = Lattice(ix + 1, iy + dy, iz + dz, seed);
            c[dz][dy] = a + (b - a) * tx;
        }
    const double near = c[0][0] + (c[0][1] - c[0][0]) * ty;
    const double far = c[1][0] + (c[1][1] - c[1][0]) * ty;
    return near + (far - near) * tz;
}

double Fbm(double x, double y, double z, double scale, int octaves, uint32_t seed)
{
    double sum = 0, amplitude = 1, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        // Each octave has its own seed, so a caller uses up `octaves` consecutive seeds. The
        // fields below start far enough apart (11, 31, 101, 201, 301) that none share one.
        sum += amplitude * ValueNoise(x * scale, y * scale, z * scale, seed + uint32_t(o));
        norm += amplitude;
        amplitude *= 0.5;
        scale *= 2.0;
    }
    // Dividing by the summed amplitudes keeps the range of a single octave, however many are
    // added.
    return sum / norm;
}

void Position(double lat, double lng, double& x, double& y, double& z)
{
    x = std::cos(lat) * std::cos(lng);
    y = std::sin(lat);
    z = std::cos(lat) * std::sin(lng);
}

// Runs body(row) for rows 0 .. count-1 on every core.
template <typename Body>
void ForRows(int count, const Body& body)
{
    // hardware_concurrency may return 0 when the count is unknown, hence the lower bound of one
    // thread; eight is the upper bound.
    const int threads = std::max(1, std::min(8, int(std::thread::hardware_concurrency())));
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            // Thread t takes rows t, t + threads and so on, so no row is visited twice. The body
            // runs concurrently and must write only to data of its own row.
            for (int row = t; row < count; row += threads) body(row);
        });
    // The threads hold references to `count` and `body`, so they have to finish before this
    // returns.
    for (std::thread& thread : pool) thread.join();
}

// Clamping comes first because converting an out-of-range double to uint8_t is undefined; 255 +
// 0.5 still truncates to 255.
uint8_t Byte(double v) { return uint8_t(std::clamp(v, 0.0, 255.0) + 0.5); }

void Mix(double* out, const double* a, const double* b, double t)
{
    // Callers pass unclamped ramps and rely on this to stop at either colour. `out` may be the
    // same array as `a`, since each element is read before it is written.
    t = std::clamp(t, 0.0, 1.0);
    for (int i = 0; i < 3; ++i) out[i] = a[i] + (b[i] - a[i]) * t;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Fields
// ---------------------------------------------------------------------------------------------

uint32_t TileContent::Flags() const
{
    uint32_t flags = (land ? TILE_LAND : 0) | (water ? TILE_WATER : 0) | (lights ? TILE_LIGHTS : 0);
    return flags != 0 ? flags : TILE_LAND;
}

World::World() : width_(kMapWidth), height_(kMapHeight)
{
    const size_t texels = size_t(width_) * height_;
    heightMap_.resize(texels);
    cityMap_.resize(texels);
    iceMap_.resize(texels);
    cloudMap_.resize(texels);
    ForRows(height_, [&](int row) {
        // Values belong to texel centres, with row 0 nearest the north pole; Field undoes exactly
        // this mapping.
        const double lat = kPi / 2 - (row + 0.5) / height_ * kPi;
        for (int col = 0; col < width_; ++col) {
            const double lng = -kPi + (col + 0.5) / width_ * 2 * kPi;
            double x, y, z;
            Position(lat, lng, x, y, z);
            const size_t i = size_t(row) * width_ + col;
            // Continents: a broad field with coastal detail, shifted so that about a third is
            // land.
            heightMap_[i] = float(Fbm(x, y, z, 1.6, 7, 11) * 1.8 - 0.12);
            cityMap_[i] = float(Fbm(x, y, z, 24.0, 3, 101));
            iceMap_[i] = float(Fbm(x, y, z, 5.0, 3, 201));
            cloudMap_[i] = float(Fbm(x + 3.1, y, z, 3.0, 6, 301));
        }
    });
}

double World::Field(const std::vector<float>& map, double lat, double lng) const
{
    // The half-texel shift turns a position into texel-centre units, so the centre of column 0
    // gives fx = 0.
    double fx = (lng + kPi) / (2 * kPi) * width_ - 0.5;
    double fy = (kPi / 2 - lat) / kPi * height_ - 0.5;
    // Latitude stops at the first and last row, while longitude wraps around below.
    fy = std::clamp(fy, 0.0, double(height_ - 1));
    const double x0 = std::floor(fx), y0 = std::floor(fy);
    const double tx = fx - x0, ty = fy - y0;
    const int ix = int(x0), iy = int(y0);
    // At longitude -pi, fx is -0.5 and ix is -1, so this blends columns 2047 and 0 equally and
    // leaves no seam. The added width is needed because % keeps the negative sign.
    const int xa = ((ix % width_) + width_) % width_, xb = (xa + 1) % width_;
    const int ya = iy, yb = std::min(iy + 1, height_ - 1);
    const auto at = [&](int x, int y) { return double(map[size_t(y) * width_ + x]); };
    const double top = at(xa, ya) + (at(xb, ya) - at(xa, ya)) * tx;
    const double bottom = at(xa, yb) + (at(xb, yb) - at(xa, yb)) * tx;
    return top + (bottom - top) * ty;
}

World::Sample World::SampleAt(double lat, double lng, bool detail) const
{
    Sample s;
    s.height = Field(heightMap_, lat, lng);
    if (detail) {
        double x, y, z;
        Position(lat, lng, x, y, z);
        // Computed directly because its cells, 1/400 of the radius and finer, are smaller than a
        // map texel (2 pi / 2048, about 0.003) and would be lost in the map. It can move a
        // coastline slightly.
        s.height += 0.04 * Fbm(x, y, z, 400.0, 3, 31);
    }
    const double polar = std::fabs(lat) * 180 / kPi;
    // The ice field shifts the limit around 68 degrees, roughly between 60 and 76, which makes the
    // edge ragged.
    s.ice = polar > 68.0 + 8.0 * Field(iceMap_, lat, lng);
    // Lights: on land within a short climb from the sea, where the city field is high.
    if (s.height > 0 && s.height < 0.16 && !s.ice) {
        const double city = Field(cityMap_, lat, lng);
        // A city value of 0.05 or less gives no light, 0.15 gives 0.4, and 0.3 or more gives full
        // strength.
        s.lights = std::clamp((city - 0.05) * 4.0, 0.0, 1.0);
    }
    return s;
}

// ---------------------------------------------------------------------------------------------
// Pictures
// ---------------------------------------------------------------------------------------------

void World::PaintSurface(const Patch& patch, int res, int number, dds::Rgba8Image& image,
                         TileContent& content) const
{
    image.width = image.height = uint32_t(res);
    // Alpha stays at this 255; the code below writes only red, green and blue.
    image.pixels.assign(size_t(res) * res * 4, 255);
    content = TileContent();
    const bool detail = patch.level > kMaxBaseLevel;
    static const double deep[3] = {8, 24, 80}, shallow[3] = {40, 96, 170};
    static const double low[3] = {58, 122, 48}, high[3] = {140, 118, 78};
    static const double snow[3] = {236, 240, 246};
    for (int y = 0; y < res; ++y) {
        for (int x = 0; x < res; ++x) {
            double lat, lng;
            TexelLatLng(patch, (x + 0.5) / res, (y + 0.5) / res, res, lat, lng);
            const Sample s = SampleAt(lat, lng, detail);
            double c[3];
            if (s.height <= 0) {
                // Depth darkens the sea: height -0.1 mixes 0.3 of the way to deep, and from about
                // -0.33 down it is fully deep.
                Mix(c, shallow, deep, -s.height * 3.0);
                // One texel is enough to set a flag, and ice on top does not clear it. The edge
                // and code drawn later have no effect on the flags.
                content.water = true;
            } else {
                Mix(c, low, high, s.height * 2.5);
                // Highland colour is complete at height 0.4; snow starts at 0.62 and is complete
                // at 0.82.
                if (s.height > 0.62) Mix(c, c, snow, (s.height - 0.62) * 5.0);
                content.land = true;
            }
            if (s.ice) Mix(c, c, snow, 0.85);
            if (s.lights > 0) content.lights = true;
            // Hemisphere tint: warm north, cool south.
            if (lat > 0) c[0] += 18;
            else c[2] += 18;
            uint8_t* t = image.At(uint32_t(x), uint32_t(y));
            t[0] = Byte(c[0]);
            t[1] = Byte(c[1]);
            t[2] = Byte(c[2]);
        }
    }
    if (res < 32) return;
    // Edge and code, so a tile in the wrong slot shows at once.
    for (int i = 0; i < res; ++i)
        for (uint8_t* t : {image.At(uint32_t(i), 0), image.At(0, uint32_t(i)),
                           image.At(uint32_t(i), uint32_t(res - 1)),
                           image.At(uint32_t(res - 1), uint32_t(i))})
            t[0] /= 3, t[1] /= 3, t[2] /= 3;
    // Blocks start at texel 4, clear of the one-texel edge, and line up with the 4 x 4 cells of
    // DXT compression, so each cell holds a single colour.
    const auto block = [&](int bx, uint8_t r, uint8_t g, uint8_t b) {
        for (int y = 4; y < 8; ++y)
            for (int x = 4 + 4 * bx; x < 8 + 4 * bx; ++x) {
                uint8_t* t = image.At(uint32_t(x), uint32_t(y));
                t[0] = r, t[1] = g, t[2] = b;
            }
    };
    // Level 4 is grey too, because its halves are split by longitude and span both hemispheres.
    if (patch.level < 5) block(0, 128, 128, 128);
    else if (patch.south) block(0, 255, 0, 255);
    else block(0, 255, 255, 0);
    // Number 5 turns blocks 1 and 3 white. Bits above the twelfth are dropped, so 4101 looks the
    // same as 5.
    for (int bit = 0; bit < 12; ++bit) {
        const uint8_t v = (number >> bit) & 1 ? 255 : 0;
        block(1 + bit, v, v, v);
    }
}

void World::PaintMask(const Patch& patch, int res, dds::Rgba8Image& image) const
{
    image.width = image.height = uint32_t(res);
    image.pixels.assign(size_t(res) * res * 4, 0);
    // Same rule as in PaintSurface, so the mask's coast follows the surface's for the same patch
    // and size.
    const bool detail = patch.level > kMaxBaseLevel;
    for (int y = 0; y < res; ++y) {
        for (int x = 0; x < res; ++x) {
            double lat, lng;
            TexelLatLng(patch, (x + 0.5) / res, (y + 0.5) / res, res, lat, lng);
            const Sample s = SampleAt(lat, lng, detail);
            uint8_t* t = image.At(uint32_t(x), uint32_t(y));
            if (s.height <= 0) continue;  // water: transparent black
            // Unlit land, ice included, ends up opaque black, and alpha alone separates it from
            // water.
            t[0] = Byte(255 * s.lights);
            t[1] = Byte(210 * s.lights);
            t[2] = Byte(130 * s.lights);
            t[3] = 255;
        }
    }
}

void World::PaintCloud(const Patch& patch, int res, dds::Rgba8Image& image) const
{
    image.width = image.height = uint32_t(res);
    image.pixels.assign(size_t(res) * res * 4, 0);
    for (int y = 0; y < res; ++y) {
        for (int x = 0; x < res; ++x) {
            double lat, lng;
            TexelLatLng(patch, (x + 0.5) / res, (y + 0.5) / res, res, lat, lng);
            // Field values up to -0.05 are clear sky and those above about 0.4 are full cover;
            // 0.15 gives 0.44, stored as alpha 112.
            const double cover = std::clamp((Field(cloudMap_, lat, lng) + 0.05) * 2.2, 0.0, 1.0);
            uint8_t* t = image.At(uint32_t(x), uint32_t(y));
            // The colour is set even where cover is 0, so filtering across a cloud's edge does not
            // blend in black.
            t[0] = t[1] = 244;
            t[2] = 250;
            t[3] = Byte(255 * cover);
        }
    }
}

}  // namespace planetgen
