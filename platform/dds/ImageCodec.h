// Whole-image pixel work on any format the DDS layer serves: decoding to RGBA8, encoding from
// RGBA8, the 2x2 box downsample and mip chains (uncompressed data is downsampled, BC data is
// decoded, downsampled and re-encoded). Failures (an unknown format, data shorter than the
// level, an allocation that fails) come back as false, never as an exception.
// Pure code: no Windows or Direct3D header.
#pragma once

#include "platform/dds/DdsFormat.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace dds {

// ---------------------------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------------------------

// Tight RGBA8 pixels, bytes R, G, B, A, rows top to bottom.
struct Rgba8Image {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;

    uint8_t* At(uint32_t x, uint32_t y) { return pixels.data() + (size_t(y) * width + x) * 4; }
    const uint8_t* At(uint32_t x, uint32_t y) const
    {
        return pixels.data() + (size_t(y) * width + x) * 4;
    }
};

// One level in a DXGI format, owned, with tight pitches.
struct ImageLevel {
    uint32_t width = 0;
    uint32_t height = 0;
    size_t rowPitch = 0;
    std::vector<uint8_t> bytes;
};

// One level in a DXGI format, borrowed: `size` bytes at `data`, rows `rowPitch` apart (rows of
// 4x4 blocks for BC data).
struct LevelView {
    DxgiFormat format = DxgiFormat::Unknown;
    uint32_t width = 0;
    uint32_t height = 0;
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t rowPitch = 0;
};

// ---------------------------------------------------------------------------------------------
// Conversion
// ---------------------------------------------------------------------------------------------

// Channels a format lacks decode as: R8 -> (r, 0, 0, 255), BC4 -> (r, 0, 0, 255),
// BC5 -> (r, g, 0, 255), X8 and 565 formats -> alpha 255.
bool DecodeImage(const LevelView& level, Rgba8Image& out);

// Encodes into tight rows; X8 bytes are written as 255, 565 and 5551 values are rounded.
bool EncodeImage(DxgiFormat format, const Rgba8Image& image, std::vector<uint8_t>& out);

// A level re-encoded in another format (through RGBA8).
bool ConvertLevel(const LevelView& level, DxgiFormat format, ImageLevel& out);

// ---------------------------------------------------------------------------------------------
// Mip chains
// ---------------------------------------------------------------------------------------------

// Half size (each edge halved, never below 1), every texel the rounded mean of a 2x2 box;
// at an odd edge the last row or column is left out, on an edge of 1 the box is 1 wide.
bool Downsample(const Rgba8Image& image, Rgba8Image& out);

// Encodes `image` and `levels - 1` successive downsamples of it; levels 0 means the full
// chain, and a count beyond the full chain is capped at it.
bool EncodeMipChain(DxgiFormat format, const Rgba8Image& image, uint32_t levels,
                    std::vector<ImageLevel>& out);

// The `count` levels that follow `level` in its chain, made from its decoded pixels and
// encoded in `format` (usually the level's own); used when a file holds fewer levels than
// asked for. False when the chain ends (at 1 x 1) before `count` levels.
bool GenerateMipLevels(const LevelView& level, uint32_t count, DxgiFormat format,
                       std::vector<ImageLevel>& out);

}  // namespace dds
