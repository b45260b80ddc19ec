// DDS writer for test fixtures and the generated client textures: a legacy header (or the
// DX10 extension header) and the levels, top first.
// Pure code: no Windows or Direct3D header.
#pragma once

#include "platform/dds/DdsFormat.h"
#include "platform/dds/ImageCodec.h"

#include <cstdint>
#include <vector>

namespace dds {

// Encodes RGBA8 pixels as a layout stores them in a file: BC blocks, 16- or 32-bit texels,
// 24-bit B, G, R, or 8-bit luminance taken from red. The x byte of X8B8G8R8 is written as
// 0, as many writers leave it; that of X8R8G8B8 as 255.
bool EncodeLayout(DdsLayout layout, const Rgba8Image& image, std::vector<uint8_t>& out);

// Writes a file from levels already in the layout's file form (top first, tight rows).
// The header gets the level count, LINEARSIZE (BC) or PITCH (others), and the MIPMAP caps
// when there is more than one level. A DX10 header is possible only for layouts that are a
// DXGI format as they are (not R8G8B8 or X8B8G8R8). False when a level has the wrong size.
bool WriteDds(DdsLayout layout, uint32_t width, uint32_t height,
              const std::vector<std::vector<uint8_t>>& levels, bool dx10Header,
              std::vector<uint8_t>& out);

// Encodes `image` and `levels - 1` box-filtered downsamples of it (0 = full chain) and
// writes the file.
bool MakeDdsFile(DdsLayout layout, const Rgba8Image& image, uint32_t levels, bool dx10Header,
                 std::vector<uint8_t>& out);

}  // namespace dds
