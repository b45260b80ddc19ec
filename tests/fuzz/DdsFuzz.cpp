// The DDS reader and the image conversions on any bytes: every level located is decoded, and
// small ones are converted, re-encoded and given a mip chain, so every codec path reads the
// levels the reader hands out.
#include "platform/dds/DdsReader.h"
#include "platform/dds/ImageCodec.h"

#include <cstddef>
#include <cstdint>

namespace {

// Conversions are quadratic in the edge; larger levels are only decoded.
constexpr uint64_t kConvertPixels = 128 * 128;

constexpr dds::DxgiFormat kTargets[] = {
    dds::DxgiFormat::R8G8B8A8_UNorm, dds::DxgiFormat::B8G8R8A8_UNorm, dds::DxgiFormat::BC1_UNorm,
    dds::DxgiFormat::BC3_UNorm, dds::DxgiFormat::B5G6R5_UNorm,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    dds::DdsDescription desc;
    dds::ReadDdsDescription(data, size, desc);
    dds::DdsImage image;
    if (dds::ReadDds(data, size, image) != dds::DdsStatus::Ok) return 0;
    // The target format follows the size, which the reader ignores past the last level.
    const dds::DxgiFormat target = kTargets[size % (sizeof kTargets / sizeof kTargets[0])];
    for (const dds::DdsLevel& level : image.levels) {
        dds::LevelView view;
        view.format = image.desc.format;
        view.width = level.width;
        view.height = level.height;
        view.data = level.data;
        view.size = level.slicePitch;
        view.rowPitch = level.rowPitch;
        dds::Rgba8Image pixels;
        if (!dds::DecodeImage(view, pixels)) continue;
        if (uint64_t(level.width) * level.height > kConvertPixels) continue;
        dds::ImageLevel converted;
        dds::ConvertLevel(view, target, converted);
        std::vector<dds::ImageLevel> chain;
        dds::GenerateMipLevels(view, 3, target, chain);
        dds::Rgba8Image half;
        dds::Downsample(pixels, half);
    }
    return 0;
}
