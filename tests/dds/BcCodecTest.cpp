// Block compression: hand-made blocks decode to hand-computed texels (bit order, palette
// modes), the encoder is exact for flat blocks and punch-through black, and gradients come
// back within a tolerance.
#include "platform/dds/BcCodec.h"

#include "platform/dds/ImageCodec.h"
#include "TestImages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>

using dds::DxgiFormat;

namespace {

// ---------------------------------------------------------------------------------------------
// Decoding hand-made blocks
// ---------------------------------------------------------------------------------------------

TEST(BcDecode, Bc1FourColourModeAndIndexOrder)
{
    // c0 = pure red (0xF800) > c1 = pure blue (0x001F): four colours. Indices: texel 0 takes
    // index 0, texel 1 index 1, texel 2 index 2, texel 3 index 3, the rest 0; texel 0 sits in
    // the two low bits of byte 4.
    const uint8_t block[8] = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0x00, 0x00, 0x00};
    uint8_t rgba[64];
    dds::DecodeBC1Block(block, rgba);
    const uint8_t expected[4][4] = {{255, 0, 0, 255}, {0, 0, 255, 255}, {170, 0, 85, 255}, {85, 0, 170, 255}};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(std::memcmp(rgba + 4 * i, expected[i], 4), 0) << "texel " << i;
    EXPECT_EQ(std::memcmp(rgba + 4 * 4, expected[0], 4), 0);
    EXPECT_EQ(std::memcmp(rgba + 4 * 15, expected[0], 4), 0);
}

TEST(BcDecode, Bc1ThreeColourModeHasTransparentBlack)
{
    // c0 = blue <= c1 = red: three colours and transparent black at index 3.
    const uint8_t block[8] = {0x1F, 0x00, 0x00, 0xF8, 0xE4, 0x00, 0x00, 0xC0};
    uint8_t rgba[64];
    dds::DecodeBC1Block(block, rgba);
    const uint8_t expected[4][4] = {{0, 0, 255, 255}, {255, 0, 0, 255}, {128, 0, 128, 255}, {0, 0, 0, 0}};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(std::memcmp(rgba + 4 * i, expected[i], 4), 0) << "texel " << i;
    EXPECT_EQ(std::memcmp(rgba + 4 * 15, expected[3], 4), 0) << "texel 15 is in the top bits";
}

TEST(BcDecode, Bc2NibblesAndBc3AlphaModes)
{
    uint8_t block[16] = {};
    // BC2: texel 0 in the low nibble of byte 0, texel 1 in its high nibble.
    block[0] = 0xF3;
    block[7] = 0x80;  // texel 15: nibble 8
    block[8] = 0xFF;  // colour: white, white
    block[9] = 0xFF;
    block[10] = 0xFF;
    block[11] = 0xFF;
    uint8_t rgba[64];
    dds::DecodeBC2Block(block, rgba);
    EXPECT_EQ(rgba[3], 3 * 17);
    EXPECT_EQ(rgba[7], 255);
    EXPECT_EQ(rgba[4 * 15 + 3], 8 * 17);
    EXPECT_EQ(rgba[0], 255);

    // BC3 alpha, eight-value mode (a0 200 > a1 60): index 2 = (6*200 + 60) / 7 = 180.
    // Six-value mode (a0 60 <= a1 200): index 6 = 0 and index 7 = 255.
    uint8_t bc3[16] = {200, 60};
    bc3[2] = 0x02 | 0x01 << 3;  // texel 0: index 2, texel 1: index 1
    std::memcpy(bc3 + 8, block + 8, 8);
    dds::DecodeBC3Block(bc3, rgba);
    EXPECT_EQ(rgba[3], 180);
    EXPECT_EQ(rgba[7], 60);
    EXPECT_EQ(rgba[11], 200);
    bc3[0] = 60;
    bc3[1] = 200;
    bc3[2] = 0x06 | 0x07 << 3 | 0x02 << 6;  // texel 2: index 2 = (4*60 + 200) / 5 = 88
    dds::DecodeBC3Block(bc3, rgba);
    EXPECT_EQ(rgba[3], 0);
    EXPECT_EQ(rgba[7], 255);
    EXPECT_EQ(rgba[11], 88);
}

// ---------------------------------------------------------------------------------------------
// Encoding
// ---------------------------------------------------------------------------------------------

struct FlatCase {
    DxgiFormat format;
    uint8_t r, g, b, a;
};

// Colours on RGB565 steps; alpha on BC2's steps of 17 for BC2, any value for BC3.
const FlatCase kFlat[] = {
    {DxgiFormat::BC1_UNorm, 255, 255, 255, 255}, {DxgiFormat::BC1_UNorm, 0, 0, 0, 255},
    {DxgiFormat::BC1_UNorm, 255, 0, 0, 255},     {DxgiFormat::BC1_UNorm, ddstest::Step5(9), ddstest::Step6(40), ddstest::Step5(22), 255},
    {DxgiFormat::BC2_UNorm, 0, 255, 0, 0},        {DxgiFormat::BC2_UNorm, ddstest::Step5(3), ddstest::Step6(3), ddstest::Step5(3), 153},
    {DxgiFormat::BC3_UNorm, 255, 255, 255, 0},    {DxgiFormat::BC3_UNorm, ddstest::Step5(17), ddstest::Step6(1), ddstest::Step5(30), 77},
    {DxgiFormat::BC4_UNorm, 123, 0, 0, 255},      {DxgiFormat::BC5_UNorm, 7, 250, 0, 255},
};

class BcFlat : public ::testing::TestWithParam<FlatCase> {};

TEST_P(BcFlat, FlatBlocksAreExact)
{
    const FlatCase& c = GetParam();
    const dds::Rgba8Image image = ddstest::Flat(8, 8, c.r, c.g, c.b, c.a);
    std::vector<uint8_t> encoded;
    ASSERT_TRUE(dds::EncodeImage(c.format, image, encoded));
    dds::Rgba8Image decoded;
    ASSERT_TRUE(dds::DecodeImage({c.format, 8, 8, encoded.data(), encoded.size(), encoded.size() / 2}, decoded));
    EXPECT_EQ(ddstest::MaxDifference(decoded, image), 0);
}

INSTANTIATE_TEST_SUITE_P(Colours, BcFlat, ::testing::ValuesIn(kFlat));

TEST(BcEncode, Bc1FlatColourOffTheStepsIsTheNearestStep)
{
    const dds::Rgba8Image image = ddstest::Flat(4, 4, 100, 101, 102, 255);
    uint8_t block[8], rgba[64];
    dds::EncodeBC1Block(image.pixels.data(), block);
    dds::DecodeBC1Block(block, rgba);
    uint8_t r, g, b;
    dds::UnpackRgb565(dds::PackRgb565(100, 101, 102), r, g, b);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(rgba[4 * i], r);
        EXPECT_EQ(rgba[4 * i + 1], g);
        EXPECT_EQ(rgba[4 * i + 2], b);
        EXPECT_EQ(rgba[4 * i + 3], 255);
    }
}

TEST(BcEncode, Bc1PunchThroughIsExactTransparentBlack)
{
    // Half the texels transparent (alpha below 128), the others two colours.
    dds::Rgba8Image image = ddstest::Image(4, 4);
    for (int i = 0; i < 16; ++i) {
        uint8_t* t = &image.pixels[4 * i];
        const bool transparent = i % 2 == 0;
        t[0] = transparent ? 90 : (i < 8 ? 255 : 0);
        t[1] = transparent ? 90 : 0;
        t[2] = transparent ? 90 : (i < 8 ? 0 : 255);
        t[3] = transparent ? 100 : 255;
    }
    uint8_t block[8], rgba[64];
    dds::EncodeBC1Block(image.pixels.data(), block);
    EXPECT_LE(block[0] | block[1] << 8, block[2] | block[3] << 8) << "three-colour mode";
    dds::DecodeBC1Block(block, rgba);
    const uint8_t black[4] = {0, 0, 0, 0};
    for (int i = 0; i < 16; ++i) {
        if (i % 2 == 0) {
            EXPECT_EQ(std::memcmp(rgba + 4 * i, black, 4), 0) << "texel " << i;
        } else {
            EXPECT_EQ(std::memcmp(rgba + 4 * i, &image.pixels[4 * i], 4), 0) << "texel " << i;
        }
    }

    // A block with no opaque texel at all.
    const dds::Rgba8Image clear = ddstest::Flat(4, 4, 255, 255, 255, 0);
    dds::EncodeBC1Block(clear.pixels.data(), block);
    dds::DecodeBC1Block(block, rgba);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(rgba[i], 0);
}

struct GradientCase {
    const char* name;
    DxgiFormat format;
    int tolerance;  // per channel, of any texel
};

void PrintTo(const GradientCase& c, std::ostream* os) { *os << c.name; }

// Gradients over 16 x 16: red and blue rise to the right while green falls (against red, so
// a bounding box of the block would pick the wrong diagonal); alpha rises along the
// diagonal, so it varies in both directions within a block.
dds::Rgba8Image Gradient()
{
    dds::Rgba8Image image = ddstest::Image(16, 16);
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 16; ++x) {
            uint8_t* t = image.At(x, y);
            t[0] = uint8_t(x * 17);
            t[1] = uint8_t(255 - x * 17);
            t[2] = uint8_t(40 + x * 8);
            t[3] = uint8_t((x + y) * 8);
        }
    return image;
}

class BcGradient : public ::testing::TestWithParam<GradientCase> {};

TEST_P(BcGradient, ComeBackWithinTolerance)
{
    const GradientCase& c = GetParam();
    dds::Rgba8Image image = Gradient();
    dds::Rgba8Image expected = image;
    for (size_t i = 0; i < expected.pixels.size(); i += 4)
        ddstest::ExpectedTexel(c.format, &expected.pixels[i], &expected.pixels[i]);
    if (c.format == DxgiFormat::BC1_UNorm)
        for (size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = expected.pixels[i] = 255;
    std::vector<uint8_t> encoded;
    ASSERT_TRUE(dds::EncodeImage(c.format, image, encoded));
    dds::Rgba8Image decoded;
    ASSERT_TRUE(dds::DecodeImage({c.format, 16, 16, encoded.data(), encoded.size(), encoded.size() / 4}, decoded));
    EXPECT_LE(ddstest::MaxDifference(decoded, expected), c.tolerance);
}

// Each block spans 4 steps of 17 in red and green: the 4-entry palette along the principal
// axis holds them within a 565 step and rounding. Alpha spans 48 in a block; 8 entries.
const GradientCase kGradients[] = {
    {"BC1", DxgiFormat::BC1_UNorm, 8},
    {"BC2", DxgiFormat::BC2_UNorm, 8},
    {"BC3", DxgiFormat::BC3_UNorm, 8},
    {"BC4", DxgiFormat::BC4_UNorm, 4},
    {"BC5", DxgiFormat::BC5_UNorm, 4},
};

INSTANTIATE_TEST_SUITE_P(Formats, BcGradient, ::testing::ValuesIn(kGradients),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
