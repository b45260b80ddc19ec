// Pixel work without a device: the byte layout of every uncompressed format, the box
// downsample, mip chains (sizes and contents, BC included) and the normal map of known
// height ramps.
#include "platform/dds/ImageCodec.h"

#include "platform/dds/NormalMap.h"
#include "TestImages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>

using dds::DxgiFormat;

namespace {

// ---------------------------------------------------------------------------------------------
// Texel layouts
// ---------------------------------------------------------------------------------------------

struct TexelCase {
    const char* name;
    DxgiFormat format;
    uint8_t rgba[4];      // what is encoded
    uint8_t bytes[4];     // how it is stored (first BytesPerUnit bytes)
    uint8_t decoded[4];   // what comes back
};

void PrintTo(const TexelCase& c, std::ostream* os) { *os << c.name; }

const TexelCase kTexels[] = {
    {"R8G8B8A8", DxgiFormat::R8G8B8A8_UNorm, {1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}},
    {"B8G8R8A8", DxgiFormat::B8G8R8A8_UNorm, {1, 2, 3, 4}, {3, 2, 1, 4}, {1, 2, 3, 4}},
    {"B8G8R8X8", DxgiFormat::B8G8R8X8_UNorm, {1, 2, 3, 4}, {3, 2, 1, 255}, {1, 2, 3, 255}},
    {"B5G6R5 red", DxgiFormat::B5G6R5_UNorm, {255, 0, 0, 255}, {0x00, 0xF8}, {255, 0, 0, 255}},
    {"B5G6R5 green", DxgiFormat::B5G6R5_UNorm, {0, 255, 0, 9}, {0xE0, 0x07}, {0, 255, 0, 255}},
    {"B5G6R5 rounds", DxgiFormat::B5G6R5_UNorm, {132, 130, 4, 255}, {0x00, 0x84}, {132, 130, 0, 255}},
    {"B5G5R5A1 opaque blue", DxgiFormat::B5G5R5A1_UNorm, {0, 0, 255, 200}, {0x1F, 0x80}, {0, 0, 255, 255}},
    {"B5G5R5A1 clear red", DxgiFormat::B5G5R5A1_UNorm, {255, 0, 0, 100}, {0x00, 0x7C}, {255, 0, 0, 0}},
    {"R8", DxgiFormat::R8_UNorm, {77, 1, 2, 3}, {77}, {77, 0, 0, 255}},
};

class Texels : public ::testing::TestWithParam<TexelCase> {};

TEST_P(Texels, AreStoredAndReadInTheirFormatsByteOrder)
{
    const TexelCase& c = GetParam();
    dds::Rgba8Image image = ddstest::Flat(1, 1, c.rgba[0], c.rgba[1], c.rgba[2], c.rgba[3]);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(dds::EncodeImage(c.format, image, bytes));
    ASSERT_EQ(bytes.size(), dds::BytesPerUnit(c.format));
    EXPECT_EQ(std::memcmp(bytes.data(), c.bytes, bytes.size()), 0);
    dds::Rgba8Image decoded;
    ASSERT_TRUE(dds::DecodeImage({c.format, 1, 1, bytes.data(), bytes.size(), bytes.size()}, decoded));
    EXPECT_EQ(std::memcmp(decoded.pixels.data(), c.decoded, 4), 0);
}

INSTANTIATE_TEST_SUITE_P(Formats, Texels, ::testing::ValuesIn(kTexels), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name)
        if (ch == ' ') ch = '_';
    return name;
});

TEST(Decode, RefusesShortDataAndHonoursRowPitch)
{
    // Two rows of 2 B8G8R8A8 texels, 12 bytes apart (4 bytes of padding per row).
    const uint8_t rows[20] = {10, 20, 30, 40, 11, 21, 31, 41, 0xEE, 0xEE, 0xEE, 0xEE,
                              12, 22, 32, 42, 13, 23, 33, 43};
    dds::Rgba8Image decoded;
    ASSERT_TRUE(dds::DecodeImage({DxgiFormat::B8G8R8A8_UNorm, 2, 2, rows, 20, 12}, decoded));
    EXPECT_EQ(decoded.At(0, 1)[0], 32);
    EXPECT_EQ(decoded.At(1, 1)[3], 43);
    EXPECT_FALSE(dds::DecodeImage({DxgiFormat::B8G8R8A8_UNorm, 2, 2, rows, 19, 12}, decoded));
    EXPECT_FALSE(dds::DecodeImage({DxgiFormat::B8G8R8A8_UNorm, 2, 2, rows, 20, 4}, decoded));
    EXPECT_FALSE(dds::DecodeImage({DxgiFormat::B8G8R8A8_UNorm, 2, 2, rows, 20, SIZE_MAX / 2}, decoded));
    EXPECT_FALSE(dds::DecodeImage({DxgiFormat::BC1_UNorm, 8, 8, rows, 20, 16}, decoded));
    EXPECT_FALSE(dds::DecodeImage({DxgiFormat(2), 1, 1, rows, 20, 16}, decoded));
}

// ---------------------------------------------------------------------------------------------
// Downsample and mip chains
// ---------------------------------------------------------------------------------------------

TEST(Downsample, AveragesTwoByTwoBoxesAndKeepsThinEdges)
{
    // 4 x 2: left box red 0, 10, 20, 31 (mean 15.25 -> 15); right box alpha 255 and 0 (128).
    dds::Rgba8Image image = ddstest::Image(4, 2);
    const uint8_t red[8] = {0, 10, 100, 100, 20, 31, 100, 100};
    const uint8_t alpha[8] = {0, 0, 255, 0, 0, 0, 255, 0};
    for (int i = 0; i < 8; ++i) {
        image.pixels[4 * i] = red[i];
        image.pixels[4 * i + 3] = alpha[i];
    }
    dds::Rgba8Image half;
    ASSERT_TRUE(dds::Downsample(image, half));
    ASSERT_EQ(half.width, 2u);
    ASSERT_EQ(half.height, 1u);
    EXPECT_EQ(half.At(0, 0)[0], 15);
    EXPECT_EQ(half.At(1, 0)[0], 100);
    EXPECT_EQ(half.At(1, 0)[3], 128);

    // 1 x 4 becomes 1 x 2, each texel the mean of two.
    dds::Rgba8Image column = ddstest::Image(1, 4);
    const uint8_t values[4] = {0, 100, 200, 201};
    for (int i = 0; i < 4; ++i) column.pixels[4 * i + 1] = values[i];
    ASSERT_TRUE(dds::Downsample(column, half));
    ASSERT_EQ(half.width, 1u);
    ASSERT_EQ(half.height, 2u);
    EXPECT_EQ(half.At(0, 0)[1], 50);
    EXPECT_EQ(half.At(0, 1)[1], 201);  // (200 + 201 + 200 + 201 + 2) / 4
}

// A picture of four flat quadrants; each level down keeps them until the quadrants are one
// texel, and the last level is their mean.
dds::Rgba8Image Quadrants(uint32_t edge)
{
    dds::Rgba8Image image = ddstest::Image(edge, edge);
    const uint8_t colours[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    for (uint32_t y = 0; y < edge; ++y)
        for (uint32_t x = 0; x < edge; ++x)
            std::memcpy(image.At(x, y), colours[(y >= edge / 2) * 2 + (x >= edge / 2)], 4);
    return image;
}

struct ChainCase {
    const char* name;
    DxgiFormat format;
    int meanTolerance;  // of the 1 x 1 level against the quadrants' mean (128, 128, 128)
};

void PrintTo(const ChainCase& c, std::ostream* os) { *os << c.name; }

const ChainCase kChains[] = {
    {"B8G8R8A8", DxgiFormat::B8G8R8A8_UNorm, 1},
    {"B5G6R5", DxgiFormat::B5G6R5_UNorm, 5},
    {"BC1", DxgiFormat::BC1_UNorm, 5},
    {"BC3", DxgiFormat::BC3_UNorm, 5},
};

class MipChains : public ::testing::TestWithParam<ChainCase> {};

TEST_P(MipChains, HaveTheChainsSizesAndBoxFilteredContents)
{
    const ChainCase& c = GetParam();
    std::vector<dds::ImageLevel> chain;
    ASSERT_TRUE(dds::EncodeMipChain(c.format, Quadrants(32), 0, chain));
    ASSERT_EQ(chain.size(), 6u);
    for (uint32_t level = 0; level < chain.size(); ++level) {
        EXPECT_EQ(chain[level].width, 32u >> level);
        EXPECT_EQ(chain[level].bytes.size(),
                  dds::PitchOf(c.format, 32 >> level, 32 >> level).slicePitch);
    }
    // Level 2 (8 x 8) still shows the quadrants exactly: each is one flat 4 x 4 block.
    dds::Rgba8Image level2, last;
    ASSERT_TRUE(dds::DecodeImage({c.format, 8, 8, chain[2].bytes.data(), chain[2].bytes.size(),
                                  chain[2].rowPitch}, level2));
    EXPECT_EQ(ddstest::MaxDifference(level2, Quadrants(8)), 0);
    ASSERT_TRUE(dds::DecodeImage({c.format, 1, 1, chain[5].bytes.data(), chain[5].bytes.size(),
                                  chain[5].rowPitch}, last));
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(last.pixels[k], 128, c.meanTolerance) << "channel " << k;

    // A fixed count, and a count beyond the chain capped at it.
    ASSERT_TRUE(dds::EncodeMipChain(c.format, Quadrants(32), 4, chain));
    EXPECT_EQ(chain.size(), 4u);
    ASSERT_TRUE(dds::EncodeMipChain(c.format, Quadrants(32), 40, chain));
    EXPECT_EQ(chain.size(), 6u);
}

INSTANTIATE_TEST_SUITE_P(Formats, MipChains, ::testing::ValuesIn(kChains),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MipChains, NonSquareChainsEndAtOneByOne)
{
    std::vector<dds::ImageLevel> chain;
    ASSERT_TRUE(dds::EncodeMipChain(DxgiFormat::BC1_UNorm, ddstest::Flat(64, 16, 255, 0, 0, 255), 0, chain));
    const uint32_t sizes[7][2] = {{64, 16}, {32, 8}, {16, 4}, {8, 2}, {4, 1}, {2, 1}, {1, 1}};
    ASSERT_EQ(chain.size(), 7u);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(chain[i].width, sizes[i][0]);
        EXPECT_EQ(chain[i].height, sizes[i][1]);
    }
    EXPECT_EQ(chain[6].bytes.size(), 8u) << "a 1 x 1 BC1 level is one block";
}

TEST(MipChains, GeneratedLevelsFollowTheGivenLevel)
{
    // From a 16 x 16 BC3 level: 8 x 8, 4 x 4, 2 x 2 and 1 x 1 can follow, not a fifth.
    std::vector<dds::ImageLevel> top;
    ASSERT_TRUE(dds::EncodeMipChain(DxgiFormat::BC3_UNorm, Quadrants(16), 1, top));
    const dds::LevelView view{DxgiFormat::BC3_UNorm, 16, 16, top[0].bytes.data(), top[0].bytes.size(), top[0].rowPitch};
    std::vector<dds::ImageLevel> generated;
    ASSERT_TRUE(dds::GenerateMipLevels(view, 4, DxgiFormat::BC3_UNorm, generated));
    ASSERT_EQ(generated.size(), 4u);
    EXPECT_EQ(generated[0].width, 8u);
    EXPECT_EQ(generated[3].width, 1u);
    dds::Rgba8Image level1;
    ASSERT_TRUE(dds::DecodeImage({DxgiFormat::BC3_UNorm, 8, 8, generated[0].bytes.data(),
                                  generated[0].bytes.size(), generated[0].rowPitch}, level1));
    EXPECT_EQ(ddstest::MaxDifference(level1, Quadrants(8)), 0);
    EXPECT_FALSE(dds::GenerateMipLevels(view, 5, DxgiFormat::BC3_UNorm, generated));

    // Generated in another format: B8G8R8A8 from the BC3 level.
    ASSERT_TRUE(dds::GenerateMipLevels(view, 1, DxgiFormat::B8G8R8A8_UNorm, generated));
    ASSERT_EQ(generated[0].bytes.size(), 8u * 8 * 4);
    EXPECT_EQ(generated[0].bytes[0], 0);    // top left quadrant red: B = 0
    EXPECT_EQ(generated[0].bytes[2], 255);  // R = 255
}

// ---------------------------------------------------------------------------------------------
// Normal maps
// ---------------------------------------------------------------------------------------------

// Height rises by 16 per texel to the right (0 to 240 over 16 texels), then wraps to 0.
dds::Rgba8Image RampX()
{
    dds::Rgba8Image image = ddstest::Image(16, 16);
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 16; ++x) {
            image.At(x, y)[0] = uint8_t(16 * x);
            image.At(x, y)[1] = 99;  // not the height channel
            image.At(x, y)[3] = 255;
        }
    return image;
}

TEST(NormalMap, RampGivesTheHandComputedNormals)
{
    dds::Rgba8Image normals;
    ASSERT_TRUE(dds::ComputeNormalMap(RampX(), dds::HeightChannel::Red, 4.0f, normals));
    // Inside: dh/dx = (32 / 255) / 2 = 0.062745; n = normalise(-4 * 0.062745, 0, 1)
    //   = (-0.24343, 0, 0.96991) -> bytes (96, 128, 251).
    const uint8_t inside[4] = {96, 128, 251, 255};
    for (uint32_t x = 1; x < 15; ++x)
        EXPECT_EQ(std::memcmp(normals.At(x, 7), inside, 4), 0) << "x " << x;
    // At x = 0 the left neighbour wraps to x = 15: dh/dx = ((16 - 240) / 255) / 2 = -0.439216;
    // n = normalise(1.756863, 0, 1) = (0.86907, 0, 0.49468) -> (238, 128, 191).
    const uint8_t left[4] = {238, 128, 191, 255};
    EXPECT_EQ(std::memcmp(normals.At(0, 3), left, 4), 0);
    // At x = 15 the right neighbour wraps to x = 0: the same slope.
    EXPECT_EQ(std::memcmp(normals.At(15, 3), left, 4), 0);
}

TEST(NormalMap, SlopeDownTheRowsTiltsGreenAndAmplitudeScales)
{
    dds::Rgba8Image ramp = ddstest::Image(8, 8);
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x) ramp.At(x, y)[0] = uint8_t(10 * y);
    dds::Rgba8Image normals, flat;
    ASSERT_TRUE(dds::ComputeNormalMap(ramp, dds::HeightChannel::Red, 8.0f, normals));
    // dh/dy = (20 / 255) / 2 = 0.039216; n = normalise(0, -0.313725, 1) = (0, -0.29935, 0.95415).
    EXPECT_EQ(normals.At(4, 4)[0], 128);
    EXPECT_EQ(normals.At(4, 4)[1], 89);
    EXPECT_EQ(normals.At(4, 4)[2], 249);
    ASSERT_TRUE(dds::ComputeNormalMap(ramp, dds::HeightChannel::Red, 0.0f, flat));
    for (size_t i = 0; i < flat.pixels.size(); i += 4) {
        ASSERT_EQ(flat.pixels[i], 128);
        ASSERT_EQ(flat.pixels[i + 1], 128);
        ASSERT_EQ(flat.pixels[i + 2], 255);
    }
}

TEST(NormalMap, Bc1ChainOfTheRamp)
{
    std::vector<dds::ImageLevel> chain;
    ASSERT_TRUE(dds::MakeBC1NormalMapChain(RampX(), dds::HeightChannel::Red, 4.0f, 0, chain));
    ASSERT_EQ(chain.size(), 5u);
    dds::Rgba8Image top;
    ASSERT_TRUE(dds::DecodeImage({DxgiFormat::BC1_UNorm, 16, 16, chain[0].bytes.data(),
                                  chain[0].bytes.size(), chain[0].rowPitch}, top));
    // The middle blocks hold one flat normal: exact up to the RGB565 step.
    for (uint32_t x = 4; x < 12; ++x) {
        EXPECT_NEAR(top.At(x, 8)[0], 96, 4);
        EXPECT_NEAR(top.At(x, 8)[1], 128, 2);
        EXPECT_NEAR(top.At(x, 8)[2], 251, 4);
    }
    EXPECT_FALSE(dds::ComputeNormalMap(dds::Rgba8Image(), dds::HeightChannel::Red, 4.0f, top));
}

}  // namespace
