// Small pictures and DDS files made in code for the DDS tests.
#pragma once

#include "platform/dds/DdsFormat.h"
#include "platform/dds/DdsWriter.h"
#include "platform/dds/ImageCodec.h"

#include <cstdint>
#include <vector>

namespace ddstest {

// RGB565 steps: byte values that a 5- or 6-bit channel holds exactly.
inline uint8_t Step5(uint32_t v) { return uint8_t((v & 31) << 3 | (v & 31) >> 2); }
inline uint8_t Step6(uint32_t v) { return uint8_t((v & 63) << 2 | (v & 63) >> 4); }

inline dds::Rgba8Image Image(uint32_t width, uint32_t height)
{
    dds::Rgba8Image image;
    image.width = width;
    image.height = height;
    image.pixels.assign(size_t(width) * height * 4, 0);
    return image;
}

inline dds::Rgba8Image Flat(uint32_t width, uint32_t height, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    dds::Rgba8Image image = Image(width, height);
    for (size_t i = 0; i < image.pixels.size(); i += 4) {
        image.pixels[i] = r;
        image.pixels[i + 1] = g;
        image.pixels[i + 2] = b;
        image.pixels[i + 3] = a;
    }
    return image;
}

// Flat 4x4 blocks whose colours depend on the block's column, row and `level`, in steps
// that every format holds exactly; alpha in steps of 17 (255 when `opaque`).
inline dds::Rgba8Image BlockPattern(uint32_t width, uint32_t height, uint32_t level, bool opaque)
{
    dds::Rgba8Image image = Image(width, height);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t bx = x / 4, by = y / 4;
            uint8_t* t = image.At(x, y);
            t[0] = Step5(bx * 7 + level * 3 + 1);
            t[1] = Step6(by * 11 + level * 5 + 2);
            t[2] = Step5(bx + by + level * 9);
            t[3] = opaque ? 255 : uint8_t(17 * ((bx + 2 * by + level) % 16));
        }
    }
    return image;
}

// A file with `levels` levels, each its own block pattern (not a downsample of the one
// above), so a test can tell which level of the file it got.
inline std::vector<uint8_t> PatternFile(dds::DdsLayout layout, uint32_t width, uint32_t height,
                                        uint32_t levels, bool opaque, bool dx10 = false)
{
    std::vector<std::vector<uint8_t>> encoded(levels);
    for (uint32_t level = 0; level < levels; ++level) {
        const dds::Rgba8Image image =
            BlockPattern(dds::MipEdge(width, level), dds::MipEdge(height, level), level, opaque);
        if (!dds::EncodeLayout(layout, image, encoded[level])) return {};
    }
    std::vector<uint8_t> file;
    if (!dds::WriteDds(layout, width, height, encoded, dx10, file)) return {};
    return file;
}

// What a decoded RGBA8 texel of `image` looks like after a trip through `format`:
// channels the format lacks as the decoders give them.
inline void ExpectedTexel(dds::DxgiFormat format, const uint8_t* in, uint8_t* out)
{
    out[0] = in[0];
    out[1] = in[1];
    out[2] = in[2];
    out[3] = in[3];
    switch (format) {
    case dds::DxgiFormat::R8_UNorm:
    case dds::DxgiFormat::BC4_UNorm: out[1] = out[2] = 0; out[3] = 255; break;
    case dds::DxgiFormat::BC5_UNorm: out[2] = 0; out[3] = 255; break;
    case dds::DxgiFormat::B8G8R8X8_UNorm:
    case dds::DxgiFormat::B5G6R5_UNorm: out[3] = 255; break;
    case dds::DxgiFormat::B5G5R5A1_UNorm: out[3] = in[3] >= 128 ? 255 : 0; break;
    default: break;
    }
}

// Largest difference of any channel between two images of the same size (256 if they differ
// in size).
inline int MaxDifference(const dds::Rgba8Image& a, const dds::Rgba8Image& b)
{
    if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size()) return 256;
    int worst = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        const int d = a.pixels[i] > b.pixels[i] ? a.pixels[i] - b.pixels[i] : b.pixels[i] - a.pixels[i];
        if (d > worst) worst = d;
    }
    return worst;
}

}  // namespace ddstest
