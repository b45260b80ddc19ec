// SkyGen.cpp: the generated sky: stars, constellation lines, the background image set and the
// catalogue fixtures.
#include "tools/celgen/SkyGen.h"

#include "celestial/BackgroundMath.h"
#include "planet/PlanetFiles.h"
#include "platform/dds/DdsWriter.h"
#include "tools/planetgen/Tiles.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <thread>

namespace celgen {

namespace {

// Draws a random star catalogue, joins its bright stars with lines, paints background tiles from a
// glow formula and builds small catalogues for tests. MakeSky passes one star list to both
// StarFile and ConstellationFile, so line ends fall on catalogue stars. Galactic and SkyPicture
// work in the same galactic longitude and latitude, which keeps the stars' band on the painted
// one. Everything is returned as bytes in memory, and numbers pass through PutFloat.
constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180.0;

// ---------------------------------------------------------------------------------------------
// Helpers
// ---------------------------------------------------------------------------------------------

// Uniform in [0, 1) from the generator's bits alone, the same with every standard library.
double Uniform(std::mt19937& random)
{
    // Keeps the top 27 bits and divides by 2^27 = 134217728. The largest result is 1 - 2^-27, so
    // 1.0 is never returned.
    return (random() >> 5) * (1.0 / 134217728.0);
}

double Normal(std::mt19937& random)
{
    // Uniform can return 0, whose logarithm is infinite; the floor of 1e-12 limits the result to
    // about 7.4 deviations. Each call uses up two draws.
    const double u = std::max(Uniform(random), 1e-12), v = Uniform(random);
    return std::sqrt(-2.0 * std::log(u)) * std::cos(2.0 * kPi * v);
}

void PutFloat(std::vector<uint8_t>& out, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    // Shifting puts the low byte first whatever the machine's byte order: 1.0f, bits 0x3F800000,
    // becomes 00 00 80 3F.
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(bits >> (8 * i)));
}

// The global direction of galactic longitude and latitude: the background's mesh direction
// (cos lat cos lng, sin lat, cos lat sin lng) turned by its orientation.
SkyStar Galactic(double lng, double lat)
{
    const Matrix3d r = BackgroundOrientation();
    const double d[3] = {std::cos(lat) * std::cos(lng), std::sin(lat),
                         std::cos(lat) * std::sin(lng)};
    SkyStar s;
    // The direction is multiplied as a row vector, d times r, so the sums run down the matrix's
    // columns. Swapping the indices would apply the transpose and turn the band the opposite way.
    s.x = d[0] * r.m[0][0] + d[1] * r.m[1][0] + d[2] * r.m[2][0];
    s.y = d[0] * r.m[0][1] + d[1] * r.m[1][1] + d[2] * r.m[2][1];
    s.z = d[0] * r.m[0][2] + d[1] * r.m[1][2] + d[2] * r.m[2][2];
    return s;
}

// Galactic longitude of the bulge, the brightest part of the band.
constexpr double kBulgeLongitude = 0.0;

// The band's glow at galactic (lng, lat): 0 .. about 1.
double GalaxyGlow(double lng, double lat)
{
    // The two wave terms add at most 0.25 and 0.2 either way, so clouds stays between 0.10 and 1.0
    // and the glow cannot go negative.
    const double clouds = 0.55 + 0.25 * std::sin(5.0 * lng + 1.3) * std::sin(3.0 * lat + 0.4) +
                          0.2 * std::sin(13.0 * lng + 7.0 * lat) * std::cos(4.0 * lng);
    const double band = std::exp(-(lat / 0.15) * (lat / 0.15)) * clouds;
    // Wraps the difference into -pi .. pi, so the bulge has no seam at longitude 0: 6.2 becomes
    // about -0.08.
    const double dl = std::remainder(lng - kBulgeLongitude, 2.0 * kPi);
    const double bulge = 0.6 * std::exp(-(dl / 0.45) * (dl / 0.45) - (lat / 0.22) * (lat / 0.22));
    const double lanePlace = (lat - 0.03 * std::sin(3.0 * lng)) / 0.035;
    // A dark lane along a wavy centre line, at most 0.03 radians off the equator; in its middle 35
    // % of the glow is left.
    const double lane = 1.0 - 0.65 * std::exp(-lanePlace * lanePlace);
    return (band + bulge) * lane;
}

// ---------------------------------------------------------------------------------------------
// Background pictures
// ---------------------------------------------------------------------------------------------

dds::Rgba8Image SkyPicture(const planetgen::Patch& patch, int res)
{
    dds::Rgba8Image image;
    image.width = image.height = uint32_t(res);
    image.pixels.resize(size_t(res) * res * 4);
    for (int y = 0; y < res; ++y) {
        for (int x = 0; x < res; ++x) {
            double lat, lng;
            // Samples at texel centres, hence the added 0.5.
            planetgen::TexelLatLng(patch, (x + 0.5) / res, (y + 0.5) / res, res, lat, lng);
            // With the glow capped at 1.2, red reaches at most 6 + 190 x 1.2 = 234, and green and
            // blue stay lower. Raising the cap or the factors brings the 255 limits below into
            // play.
            const double glow = std::min(1.2, GalaxyGlow(lng, lat));
            uint8_t* t = image.At(uint32_t(x), uint32_t(y));
            t[0] = uint8_t(std::min(255.0, 6 + 190 * glow));
            t[1] = uint8_t(std::min(255.0, 6 + 172 * glow));
            t[2] = uint8_t(std::min(255.0, 10 + 150 * glow));
            t[3] = 255;
        }
    }
    return image;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Stars
// ---------------------------------------------------------------------------------------------

std::vector<SkyStar> MakeSkyStars(size_t count, uint32_t seed)
{
    // Every star draws from this one generator, so adding, dropping or reordering a draw changes
    // all later stars for the same seed.
    std::mt19937 random(seed);
    std::vector<SkyStar> stars;
    stars.reserve(count);
    // The number of stars brighter than m grows by 10^0.5 a magnitude: m is drawn through the
    // inverse of that count from -1.5 to 9.
    const double span = std::pow(10.0, 0.5 * 10.5) - 1.0;
    for (size_t i = 0; i < count; ++i) {
        // A draw of 0 gives -1.5 and one near 1 gives 9. A draw of 0.5 gives about 8.4, so half of
        // the stars are fainter than that.
        const double m = -1.5 + std::log10(1.0 + Uniform(random) * span) / 0.5;
        // Fainter stars crowd the band more.
        const double inBand = 0.25 + 0.05 * (m + 1.5);
        SkyStar s;
        // The chance of lying in the band rises from 0.25 at magnitude -1.5 to 0.775 at magnitude
        // 9.
        if (Uniform(random) < inBand) {
            const double lng = 2.0 * kPi * Uniform(random);
            // Latitudes spread with a deviation of 9 degrees; the clamp keeps a rare extreme draw
            // from passing over a pole.
            const double lat = std::clamp(Normal(random) * 9.0 * kDegree, -kPi / 2, kPi / 2);
            s = Galactic(lng, lat);
        } else {
            // A uniform z with a uniform angle covers the sphere evenly; a uniform latitude would
            // crowd the poles.
            const double z = 2.0 * Uniform(random) - 1.0, t = 2.0 * kPi * Uniform(random);
            const double r = std::sqrt(std::max(0.0, 1.0 - z * z));
            s.x = r * std::cos(t);
            s.y = r * std::sin(t);
            s.z = z;
        }
        s.magnitude = float(m);
        stars.push_back(s);
    }
    // Stable, so stars of equal magnitude keep the order they were drawn in and the result does
    // not depend on the library's sort.
    std::stable_sort(stars.begin(), stars.end(),
                     [](const SkyStar& a, const SkyStar& b) { return a.magnitude < b.magnitude; });
    return stars;
}

void PutStarRecord(std::vector<uint8_t>& out, float a, float b, float m)
{
    PutFloat(out, a);
    PutFloat(out, b);
    PutFloat(out, m);
}

std::vector<uint8_t> StarFile(const std::vector<SkyStar>& stars)
{
    std::vector<uint8_t> out;
    out.reserve(stars.size() * 12);
    for (const SkyStar& s : stars) {
        // Rounding can carry a component just past 1, where asin gives NaN; the clamp prevents
        // that. The third axis is the pole of these angles.
        const double b = std::asin(std::clamp(s.z, -1.0, 1.0));
        PutStarRecord(out, float(std::atan2(s.y, s.x)), float(b), s.magnitude);
    }
    return out;
}

std::vector<uint8_t> ConstellationFile(const std::vector<SkyStar>& stars)
{
    // These point into the caller's vector, which must stay unchanged until the lines are written.
    // In MakeSky's catalogue about 316 of 100 000 stars are expected to pass, few enough for the
    // pairwise search below.
    std::vector<const SkyStar*> bright;
    for (const SkyStar& s : stars) {
        if (s.magnitude < 4.0f) bright.push_back(&s);
    }
    const double reach = std::cos(12.0 * kDegree);
    std::vector<std::pair<size_t, size_t>> lines;
    for (size_t i = 0; i < bright.size(); ++i) {
        // The two nearest bright neighbours within reach.
        size_t best[2] = {i, i};
        // Starting from the cosine of 12 degrees rejects anything farther away, since a larger dot
        // product means a smaller angle. A slot with no neighbour keeps the value i.
        double bestDot[2] = {reach, reach};
        for (size_t j = 0; j < bright.size(); ++j) {
            if (j == i) continue;
            const double d = bright[i]->x * bright[j]->x + bright[i]->y * bright[j]->y +
                             bright[i]->z * bright[j]->z;
            if (d > bestDot[0]) {
                // The former nearest moves to second place before it is overwritten.
                best[1] = best[0];
                bestDot[1] = bestDot[0];
                best[0] = j;
                bestDot[0] = d;
            } else if (d > bestDot[1]) {
                best[1] = j;
                bestDot[1] = d;
            }
        }
        for (size_t k = 0; k < 2; ++k) {
            if (best[k] == i) continue;
            // Putting the smaller index first makes the pair independent of direction: 3 finding 7
            // and 7 finding 3 both give (3, 7), stored once.
            const auto line = std::make_pair(std::min(i, best[k]), std::max(i, best[k]));
            if (std::find(lines.begin(), lines.end(), line) == lines.end()) lines.push_back(line);
        }
    }
    std::vector<uint8_t> out;
    const auto put = [&out](const SkyStar& s) {
        // Here y is the pole, unlike in StarFile. The direction (0, 1, 0) has latitude pi/2 in
        // this file but b = 0 in the catalogue.
        PutFloat(out, float(std::atan2(s.z, s.x)));
        PutFloat(out, float(std::asin(std::clamp(s.y, -1.0, 1.0))));
    };
    for (const auto& line : lines) {
        // A line takes four floats, 16 bytes, so at most 1000 lines are written. With stars sorted
        // brightest first, the lines dropped are those found last, from the fainter stars.
        if (out.size() / 16 >= 1000) break;
        put(*bright[line.first]);
        put(*bright[line.second]);
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Background
// ---------------------------------------------------------------------------------------------

bool MakeSkyArchive(int images, std::vector<uint8_t>& archive)
{
    images = std::clamp(images, 0, kBaseTileCount);
    // One slot per image, sized before the threads start: each thread writes only the slots whose
    // index it took, so no lock is needed.
    std::vector<std::vector<uint8_t>> files(static_cast<size_t>(images));
    std::atomic<int> next{0};
    std::atomic<bool> ok{true};
    // hardware_concurrency may return 0 when the count is unknown; this still gives one thread. A
    // machine with 32 gets 8.
    const unsigned threads = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) {
        pool.emplace_back([&] {
            // The atomic increment hands out each index once, so threads that draw quick tiles
            // simply take more of them.
            for (int i = next++; i < images; i = next++) {
                planetgen::Patch patch;
                planetgen::BaseTilePatch(i, patch);
                const int res = patch.level <= 3 ? 64 : 128;
                if (!dds::MakeDdsFile(dds::DdsLayout::BC1, SkyPicture(patch, res), 1, false,
                                      files[size_t(i)]))
                    ok = false;
            }
        });
    }
    // All threads must finish before files and ok are read.
    for (std::thread& thread : pool) thread.join();
    archive.clear();
    for (const std::vector<uint8_t>& f : files) {
        // Images are joined in index order, not in order of completion, so the bytes do not vary
        // with thread timing. They lie back to back with no table or length between them.
        archive.insert(archive.end(), f.begin(), f.end());
    }
    return ok;
}

bool MakeSky(std::vector<OutputFile>& working, std::vector<OutputFile>& textures)
{
    const std::vector<SkyStar> stars = MakeSkyStars(100000, 20260101u);
    working.push_back({"Star.bin", StarFile(stars)});
    working.push_back({"Constellations.bin", ConstellationFile(stars)});
    std::vector<uint8_t> archive;
    // On failure the two star files are already in working, while textures is untouched.
    if (!MakeSkyArchive(kBaseTileCount, archive)) return false;
    textures.push_back({"Sky.tex", std::move(archive)});
    return true;
}

// ---------------------------------------------------------------------------------------------
// Fixtures
// ---------------------------------------------------------------------------------------------

std::vector<OutputFile> MakeStarFixtures()
{
    std::vector<OutputFile> files;
    const auto evenly = [](size_t count, float m0, float m1) {
        std::vector<uint8_t> out;
        for (size_t i = 0; i < count; ++i) {
            // The end value is left out: 10 stars from 1 to 2 get 1.0, 1.1 .. 1.9, and 40 000 from
            // -1 to 6 stay below 6.
            const float m = m0 + (m1 - m0) * float(i) / float(count);
            PutStarRecord(out, float(i % 628) * 0.01f, float(i % 157) * 0.01f - 0.78f, m);
        }
        return out;
    };
    files.push_back({"Star40000.bin", evenly(40000, -1.0f, 6.0f)});
    files.push_back({"Star32768.bin", evenly(32768, -1.0f, 6.0f)});

    // Magnitudes run 1.0 .. 1.9, then 6.01, then 0.0 .. 0.9. This breaks the brightest-first
    // order, so a reader that stops at the first faint star misses the last ten.
    std::vector<uint8_t> early = evenly(10, 1.0f, 2.0f);
    PutStarRecord(early, 0.5f, 0.5f, 6.01f);
    const std::vector<uint8_t> brighter = evenly(10, 0.0f, 1.0f);
    early.insert(early.end(), brighter.begin(), brighter.end());
    files.push_back({"StarEarlyFaint.bin", early});

    files.push_back({"StarAllFaint.bin", evenly(100, 6.5f, 9.0f)});

    std::vector<uint8_t> axis;
    // As a float, pi/2 rounds to slightly more than pi/2, so the cosine of b comes out as a tiny
    // negative number, not 0.
    PutStarRecord(axis, 0.0f, float(kPi / 2), 1.0f);
    files.push_back({"StarAxis.bin", axis});

    std::vector<uint8_t> partial = evenly(3, 1.0f, 2.0f);
    // 3 x 12 + 7 = 43 bytes, which is not a whole number of records.
    partial.insert(partial.end(), 7, uint8_t(0x3F));
    files.push_back({"StarPartial.bin", partial});

    files.push_back({"StarEmpty.bin", {}});

    std::vector<uint8_t> nan = evenly(2, 1.0f, 2.0f);
    // Every ordered comparison with NaN is false, so this record counts as neither above nor below
    // a limit; the valid ones after it show whether reading goes on.
    PutStarRecord(nan, 0.1f, 0.1f, std::numeric_limits<float>::quiet_NaN());
    const std::vector<uint8_t> after = evenly(2, 2.0f, 3.0f);
    nan.insert(nan.end(), after.begin(), after.end());
    files.push_back({"StarNaN.bin", nan});
    return files;
}

}  // namespace celgen
