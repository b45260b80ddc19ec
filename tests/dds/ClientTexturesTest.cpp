// The client's own textures that the build writes into the runtime tree: each exists,
// parses, has the shape its draws expect, and shows its picture where the draws look.
#include "platform/dds/DdsReader.h"
#include "platform/dds/ImageCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> ReadWholeFile(const std::string& path)
{
    std::vector<uint8_t> bytes;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return bytes;
    uint8_t chunk[65536];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof(chunk), file)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
    std::fclose(file);
    return bytes;
}

// Alpha at texture coordinates (u, v) must lie in [minAlpha, maxAlpha].
struct Probe {
    float u, v;
    int minAlpha, maxAlpha;
};

struct ClientTextureCase {
    const char* file;
    std::vector<Probe> probes;
};

void PrintTo(const ClientTextureCase& c, std::ostream* os) { *os << c.file; }

const ClientTextureCase kTextures[] = {
    // Round glows: opaque centre, clear corners.
    {"star.dds", {{0.5f, 0.5f, 200, 255}, {0.02f, 0.02f, 0, 0}, {0.5f, 0.02f, 0, 40}}},
    {"Ball.dds", {{0.5f, 0.5f, 250, 255}, {0.5f, 0.1f, 200, 255}, {0.02f, 0.02f, 0, 0}}},
    {"Ball2.dds", {{0.5f, 0.5f, 240, 255}, {0.5f, 0.1f, 0, 120}, {0.02f, 0.02f, 0, 0}}},
    {"Ball3.dds", {{0.5f, 0.5f, 250, 255}, {0.7f, 0.7f, 0, 120}, {0.02f, 0.02f, 0, 0}}},
    // Flame in the left strip, brightest at the nozzle (v 0); glow in the upper right.
    {"Exhaust.dds", {{0.125f, 0.05f, 180, 255}, {0.125f, 0.97f, 0, 40}, {0.75f, 0.25f, 200, 255},
                     {0.375f, 0.5f, 0, 0}, {0.75f, 0.75f, 0, 0}}},
    // Trail in the left half, fading along v; glow in the upper right.
    {"Reentry.dds", {{0.25f, 0.05f, 150, 255}, {0.25f, 0.97f, 0, 40}, {0.75f, 0.25f, 200, 255},
                     {0.75f, 0.75f, 0, 0}}},
    // Eight puffs: each cell of the 4 x 2 atlas has a visible middle and clear corners.
    {"contrail1.dds", {{0.125f, 0.25f, 60, 255}, {0.875f, 0.75f, 60, 255}, {0.375f, 0.75f, 60, 255},
                       {0.01f, 0.01f, 0, 10}, {0.26f, 0.51f, 0, 10}}},
    {"waves.dds", {{0.5f, 0.5f, 60, 255}}},
    {"cloud1.dds", {}},
};

class ClientTextures : public ::testing::TestWithParam<ClientTextureCase> {};

TEST_P(ClientTextures, ExistParseAndShowTheirPicture)
{
    const ClientTextureCase& c = GetParam();
    const std::vector<uint8_t> bytes = ReadWholeFile(std::string(CORVANE_TEXTURES_DIR) + "/" + c.file);
    ASSERT_FALSE(bytes.empty()) << c.file << " is missing from " << CORVANE_TEXTURES_DIR;
    dds::DdsImage image;
    ASSERT_EQ(dds::ReadDds(bytes.data(), bytes.size(), image), dds::DdsStatus::Ok) << c.file;
    const dds::DdsDescription& d = image.desc;
    EXPECT_EQ(d.width, d.height);
    EXPECT_EQ(d.width & (d.width - 1), 0u) << "a power of two";
    EXPECT_GE(d.width, 64u);
    EXPECT_TRUE(d.format == dds::DxgiFormat::BC3_UNorm || d.format == dds::DxgiFormat::B8G8R8A8_UNorm);
    EXPECT_TRUE(d.alphaFormat);
    EXPECT_TRUE(d.mipCount == 1 || d.mipCount == dds::FullMipCount(d.width, d.height));

    dds::Rgba8Image top;
    const dds::DdsLevel& l = image.levels[0];
    ASSERT_TRUE(dds::DecodeImage({d.format, l.width, l.height, l.data, l.slicePitch, l.rowPitch}, top));
    for (const Probe& p : c.probes) {
        const uint8_t alpha = top.At(uint32_t(p.u * d.width), uint32_t(p.v * d.height))[3];
        EXPECT_GE(alpha, p.minAlpha) << c.file << " at " << p.u << ", " << p.v;
        EXPECT_LE(alpha, p.maxAlpha) << c.file << " at " << p.u << ", " << p.v;
    }
    // Not a blank picture: alpha spans a real range.
    int lo = 255, hi = 0;
    for (size_t i = 3; i < top.pixels.size(); i += 4) {
        lo = std::min<int>(lo, top.pixels[i]);
        hi = std::max<int>(hi, top.pixels[i]);
    }
    EXPECT_GE(hi - lo, 100) << c.file;
}

INSTANTIATE_TEST_SUITE_P(Files, ClientTextures, ::testing::ValuesIn(kTextures), [](const auto& info) {
    std::string name = info.param.file;
    return name.substr(0, name.find('.'));
});

}  // namespace
