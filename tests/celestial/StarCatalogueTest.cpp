// The star catalogue reader, the brightness mapping and the sky cut, over the generator's
// catalogue variants held in buffers that end at an inaccessible page (a read past the end
// crashes the test), and the generated sky itself.
#include "celestial/StarCatalogue.h"

#include "celestial/BackgroundMath.h"
#include "tests/dds/GuardedBuffer.h"
#include "tools/celgen/SkyGen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

using ddstest::GuardedBuffer;

namespace {

const std::vector<uint8_t>& Fixture(const std::string& name)
{
    static const std::map<std::string, std::vector<uint8_t>> files = [] {
        std::map<std::string, std::vector<uint8_t>> byName;
        for (celgen::OutputFile& f : celgen::MakeStarFixtures()) byName[f.name] = f.bytes;
        return byName;
    }();
    static const std::vector<uint8_t> none;
    const auto found = files.find(name);
    EXPECT_NE(found, files.end()) << name;
    return found == files.end() ? none : found->second;
}

StarDisplayParams Params(double m0, double m1, double bmin, bool logarithmic)
{
    StarDisplayParams p;
    p.brightest = m0;
    p.limit = m1;
    p.minBrightness = bmin;
    p.logarithmic = logarithmic;
    return p;
}

StarCatalogue Read(const std::vector<uint8_t>& bytes, const StarDisplayParams& params)
{
    GuardedBuffer guarded(bytes);
    EXPECT_TRUE(guarded.ok());
    StarCatalogue catalogue;
    ReadStarCatalogue(guarded.data(), guarded.size(), params, catalogue);
    return catalogue;
}

// ---------------------------------------------------------------------------------------------
// Brightness
// ---------------------------------------------------------------------------------------------

struct BrightnessCase {
    const char* what;
    StarDisplayParams params;
    double magnitude;
    float expected;
};

TEST(StarBrightness, MappingsClampedToTheFloorAndOne)
{
    const BrightnessCase cases[] = {
        {"log, m = 3", Params(0, 6, 0.1, true), 3.0, 0.3162278f},
        {"log, brighter than m0", Params(0, 6, 0.1, true), -1.0, 1.0f},
        {"log, at the limit", Params(0, 6, 0.1, true), 6.0, 0.1f},
        {"log, past the limit", Params(0, 6, 0.1, true), 7.0, 0.1f},
        {"linear, m = 3", Params(0, 6, 0.1, false), 3.0, 0.55f},
        {"linear, brighter than m0", Params(0, 6, 0.1, false), -1.0, 1.0f},
        {"linear, at the limit", Params(0, 6, 0.1, false), 6.0, 0.1f},
        // A minimum of 0 or below: the floor is 0, and log(0) gives no NaN or infinity.
        {"linear, bmin -0.5", Params(0, 6, -0.5, false), 6.0, 0.0f},
        {"linear, bmin -0.5, m = 2", Params(0, 6, -0.5, false), 2.0, 0.5f},
        {"log, bmin -0.5", Params(0, 6, -0.5, true), 3.0, 0.0f},
        {"log, bmin 0", Params(0, 6, 0.0, true), 3.0, 0.0f},
        {"log, bmin 0, m0", Params(0, 6, 0.0, true), 0.0, 0.0f},
        // Inconsistent limits: every loaded star gets 1.
        {"log, m1 = m0", Params(6, 6, 0.1, true), 3.0, 1.0f},
        {"linear, m1 < m0", Params(6, 2, 0.1, false), 1.0, 1.0f},
        {"linear, m1 < m0, faint", Params(6, 2, 0.1, false), 9.0, 1.0f},
    };
    for (const BrightnessCase& c : cases) {
        const BrightnessMapping mapping = MakeBrightnessMapping(c.params);
        const float b = StarBrightness(mapping, c.magnitude);
        EXPECT_NEAR(b, c.expected, 1e-5) << c.what;
        EXPECT_GE(b, 0.0f) << c.what;
        EXPECT_LE(b, 1.0f) << c.what;
        EXPECT_EQ(mapping.consistent, c.params.limit > c.params.brightest) << c.what;
    }
}

TEST(StarBrightness, LevelsStayInTheTable)
{
    EXPECT_EQ(BrightnessLevel(1.0f), 128);
    EXPECT_EQ(BrightnessLevel(0.3162278f), 40);
    EXPECT_EQ(BrightnessLevel(39.0f / 128.0f), 39);
    EXPECT_EQ(BrightnessLevel(0.0f), 0);
    EXPECT_EQ(BrightnessLevel(-0.5f), 0);
    EXPECT_EQ(BrightnessLevel(std::nanf("")), 0);
    EXPECT_EQ(BrightnessLevel(5.0f), 255);
    EXPECT_EQ(BrightnessLevel(INFINITY), 255);
}

TEST(SkyCut, ThresholdIndexAndVisibleStars)
{
    EXPECT_EQ(SkyThresholdIndex(0.1f, 0.1f, 0.1f), 38);
    EXPECT_EQ(SkyThresholdIndex(0, 0, 0), 0);
    EXPECT_EQ(SkyThresholdIndex(2.0f, 2.0f, 2.0f), 255);
    EXPECT_EQ(SkyThresholdIndex(-1.0f, std::nanf(""), 0.5f), 64);

    // 129 stars of brightness level 128 down to 0 (levels of 1, 1 - 1/128, ...).
    StarCatalogueBuilder builder(Params(0, 128, 1.0 / 256, false));
    std::vector<uint8_t> bytes;
    for (int i = 0; i <= 128; ++i) {
        // Linear with k = (1 - bmin) / -128: the brightness of m is 1 - m (1 - bmin) / 128;
        // give each star the middle of its level.
        const double b = (128 - i + 0.5) / 128.0;
        const double m = (1.0 - b) * 128.0 / (1.0 - 1.0 / 256);
        celgen::PutStarRecord(bytes, 0, 0, float(std::max(0.0, m)));
    }
    std::vector<StarVertex> vertices;
    builder.AddChunk(bytes.data(), bytes.size(), vertices);
    const BrightnessIndex& index = builder.Finish();
    ASSERT_EQ(vertices.size(), 129u);
    EXPECT_EQ(BrightnessLevel(vertices[0].brightness), 128);
    EXPECT_EQ(BrightnessLevel(vertices[89].brightness), 39);

    const float grey[3] = {0.1f, 0.1f, 0.1f};
    // Sky index 38 keeps the stars of level 39 and above: levels 128 .. 39, 90 stars.
    EXPECT_EQ(VisibleStarCount(index, 129, grey), 90u);
    EXPECT_EQ(VisibleStarCount(index, 129, nullptr), 129u);
    const float bright[3] = {0.5f, 0.3f, 0.2f};  // sums to 1: index 128
    EXPECT_EQ(VisibleStarCount(index, 129, bright), 0u);
    const float black[3] = {0, 0, 0};
    EXPECT_EQ(VisibleStarCount(index, 129, black), 128u);  // level 0 is never above 0
    for (size_t k = 129; k < kBrightnessLevels; ++k) EXPECT_EQ(index[k], 0u) << k;
}

// ---------------------------------------------------------------------------------------------
// Loading
// ---------------------------------------------------------------------------------------------

struct LoadCase {
    const char* file;
    std::vector<size_t> chunks;  // stars per vertex buffer
};

TEST(StarLoading, GeneratorVariantsGiveTheirBuffers)
{
    const LoadCase cases[] = {
        {"Star40000.bin", {32768, 7232}},
        {"Star32768.bin", {32768}},   // the second read gives nothing: no empty buffer
        {"StarEarlyFaint.bin", {10}}, // the faint record ends the loading
        {"StarAllFaint.bin", {}},
        {"StarAxis.bin", {1}},
        {"StarPartial.bin", {3}},     // the partial record is not a record
        {"StarEmpty.bin", {}},
        {"StarNaN.bin", {2}},         // a NaN magnitude is not within the limit
    };
    for (const LoadCase& c : cases) {
        const StarCatalogue catalogue = Read(Fixture(c.file), Params(0, 6, 0.1, true));
        ASSERT_EQ(catalogue.chunks.size(), c.chunks.size()) << c.file;
        size_t total = 0;
        for (size_t i = 0; i < c.chunks.size(); ++i) {
            EXPECT_EQ(catalogue.chunks[i].size(), c.chunks[i]) << c.file << " chunk " << i;
            total += c.chunks[i];
        }
        EXPECT_EQ(catalogue.starCount, total) << c.file;
        // The index never counts more stars than were placed, and falls with the level.
        EXPECT_EQ(catalogue.index[0], total) << c.file;
        for (size_t k = 1; k < kBrightnessLevels; ++k) {
            EXPECT_LE(catalogue.index[k], catalogue.index[k - 1]) << c.file << " " << k;
        }
    }
}

TEST(StarLoading, PlacementAndIndexOfTheLoadedStars)
{
    const StarCatalogue axis = Read(Fixture("StarAxis.bin"), Params(0, 6, 0.1, true));
    ASSERT_EQ(axis.chunks.size(), 1u);
    const StarVertex& v = axis.chunks[0][0];
    EXPECT_NEAR(v.x, 0.0, 0.1);
    EXPECT_NEAR(v.y, 0.0, 0.1);
    EXPECT_NEAR(v.z, 1.0e6, 0.1);
    EXPECT_NEAR(v.brightness, std::exp(-std::log(10.0) / 6.0), 1e-6);  // m = 1

    // 40000 stars from m = -1 to 6: index[k] counts exactly the stars above level k.
    const StarCatalogue many = Read(Fixture("Star40000.bin"), Params(0, 6, 0.1, true));
    std::vector<uint32_t> above(kBrightnessLevels, 0);
    for (const auto& chunk : many.chunks) {
        for (const StarVertex& s : chunk) {
            const int level = BrightnessLevel(s.brightness);
            for (int k = 0; k < level; ++k) ++above[size_t(k)];
        }
    }
    for (size_t k = 0; k < kBrightnessLevels; ++k) EXPECT_EQ(many.index[k], above[k]) << k;
    EXPECT_LT(many.index[12], many.index[11]);  // the faintest stars are at level 12
}

TEST(StarLoading, HostileMinimumBrightnessAndLimits)
{
    const struct {
        StarDisplayParams params;
        bool consistent;
        float lowest, highest;
    } cases[] = {
        {Params(0, 6, -0.5, false), true, 0.0f, 1.0f},
        {Params(0, 6, -0.5, true), true, 0.0f, 0.0f},
        {Params(0, 6, 0.0, true), true, 0.0f, 0.0f},
        {Params(6, 6, 0.1, true), false, 1.0f, 1.0f},
        {Params(NAN, NAN, NAN, true), false, 1.0f, 1.0f},
    };
    for (const auto& c : cases) {
        const StarCatalogue catalogue = Read(Fixture("Star40000.bin"), c.params);
        EXPECT_EQ(catalogue.consistentLimits, c.consistent);
        float lowest = 2, highest = -1;
        for (const auto& chunk : catalogue.chunks) {
            for (const StarVertex& s : chunk) {
                lowest = std::min(lowest, s.brightness);
                highest = std::max(highest, s.brightness);
            }
        }
        if (catalogue.starCount == 0) continue;  // the NaN limit keeps nothing
        EXPECT_NEAR(lowest, c.lowest, 1e-3) << c.params.minBrightness;
        EXPECT_NEAR(highest, c.highest, 1e-3) << c.params.minBrightness;
        for (size_t k = 0; k < kBrightnessLevels; ++k) {
            EXPECT_LE(catalogue.index[k], catalogue.starCount);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The generated sky
// ---------------------------------------------------------------------------------------------

TEST(GeneratedSky, SortedFromMinus1p5To9WithABand)
{
    const std::vector<celgen::SkyStar> stars = celgen::MakeSkyStars(100000, 20260101u);
    ASSERT_EQ(stars.size(), 100000u);
    EXPECT_GE(stars.front().magnitude, -1.5f);
    EXPECT_LE(stars.back().magnitude, 9.0f);
    for (size_t i = 1; i < stars.size(); ++i) {
        ASSERT_LE(stars[i - 1].magnitude, stars[i].magnitude) << i;
    }
    // A third of the stars lie within 10 degrees of the galactic plane, twice as many as on a
    // uniform sphere; the plane is the background's equator.
    const Matrix3d r = BackgroundOrientation();
    size_t inBand = 0;
    for (const celgen::SkyStar& s : stars) {
        const double sinLatitude = s.x * r.m[1][0] + s.y * r.m[1][1] + s.z * r.m[1][2];
        if (std::fabs(sinLatitude) < std::sin(10.0 * 3.14159265358979 / 180)) ++inBand;
    }
    EXPECT_GT(inBand, 30000u);
    EXPECT_LT(inBand, 60000u);

    // The whole file loads with the limit at 9: four buffers.
    const StarCatalogue catalogue = Read(celgen::StarFile(stars), Params(-1.5, 9, 0.05, true));
    EXPECT_EQ(catalogue.starCount, 100000u);
    EXPECT_EQ(catalogue.chunks.size(), 4u);
}

}  // namespace
