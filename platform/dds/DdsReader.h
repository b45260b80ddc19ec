// DDS reader: takes the bytes of one DDS image and gives its description and the location of
// every mip level. Every size and offset is checked against the buffer before it is used;
// anything short, oversized or unsupported is refused with a status, never read.
// Pure code: no Windows or Direct3D header.
#pragma once

#include "platform/dds/DdsFormat.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace dds {

// ---------------------------------------------------------------------------------------------
// Result
// ---------------------------------------------------------------------------------------------

enum class DdsStatus {
    Ok,
    NullData,             // a null pointer with a non-zero size
    ShortHeader,          // fewer bytes than the magic and the header(s)
    BadMagic,             // the first four bytes are not "DDS "
    BadHeaderSize,        // header size not 124 or pixel-format size not 32
    BadDimensions,        // width or height 0 or above kMaxDimension
    TooManyMips,          // more levels than the chain down to 1 x 1 has
    LinearSizeMismatch,   // the pitch-or-linear-size field disagrees with the format and size
    CubeOrVolume,         // cube maps, volume textures and arrays are not supported (2D only)
    UnsupportedFormat,    // a pixel format or DXGI format this layer does not serve
    ShortData,            // the levels need more bytes than follow the header
    OutOfMemory,          // expanding 24-bit or X8B8G8R8 pixels could not allocate
};

const char* DdsStatusText(DdsStatus status);

// ---------------------------------------------------------------------------------------------
// Description
// ---------------------------------------------------------------------------------------------

struct DdsDescription {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t mipCount = 0;    // levels present in the file (a header count of 0 means 1)
    uint32_t arraySize = 1;   // always 1: only single 2D textures are served
    DxgiFormat format = DxgiFormat::Unknown;  // the format the levels are served in
    DdsLayout layout = DdsLayout::BC1;        // how the file stores them
    bool hasDx10Header = false;
    bool alphaFormat = false;  // IsAlphaFormat(format)
};

// One level, ready for upload: `data` points either into the caller's buffer or into the
// image's own storage (expanded layouts). Pitches are tight.
struct DdsLevel {
    const uint8_t* data = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    size_t rowPitch = 0;
    size_t slicePitch = 0;
    size_t fileOffset = 0;  // where the level begins in the buffer given to ReadDds
};

// A parsed image. Levels that need no conversion point into the buffer given to ReadDds,
// which must therefore outlive this record. Move-only, so level pointers into `expanded`
// stay valid.
struct DdsImage {
    DdsDescription desc;
    std::vector<DdsLevel> levels;
    std::vector<uint8_t> expanded;  // owned pixels of the R8G8B8 and X8B8G8R8 layouts

    DdsImage() = default;
    DdsImage(DdsImage&&) = default;
    DdsImage& operator=(DdsImage&&) = default;
    DdsImage(const DdsImage&) = delete;
    DdsImage& operator=(const DdsImage&) = delete;
};

// ---------------------------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------------------------

// Parses the header only: the description, with no level located and nothing allocated.
// The data size is still checked, so a description means the levels are all there.
DdsStatus ReadDdsDescription(const void* data, size_t size, DdsDescription& desc);

// Parses the header and locates every level. 24-bit R8G8B8 pixels are expanded to
// B8G8R8A8 with alpha 255 (a GDI-compatible surface can then take them as they are), and
// X8B8G8R8 pixels become R8G8B8A8 with alpha 255. Bytes after the last level are ignored.
// On failure `image` is left empty.
DdsStatus ReadDds(const void* data, size_t size, DdsImage& image);

}  // namespace dds
