// DDS and DXGI format facts: which layout is served as which DXGI format, block and pixel
// sizes, and the pitches of a level.
#include "platform/dds/DdsFormat.h"

namespace dds {

// ---------------------------------------------------------------------------------------------
// Formats
// ---------------------------------------------------------------------------------------------

DxgiFormat FormatOfLayout(DdsLayout layout)
{
    // Two pairs of layouts share a format: A8B8G8R8 and X8B8G8R8 both give R8G8B8A8, A8R8G8B8 and
    // R8G8B8 both give B8G8R8A8. The format alone therefore cannot tell how the file stores its
    // pixels, which is why the reader keeps the layout beside it.
    switch (layout) {
    case DdsLayout::BC1: return DxgiFormat::BC1_UNorm;
    case DdsLayout::BC2: return DxgiFormat::BC2_UNorm;
    case DdsLayout::BC3: return DxgiFormat::BC3_UNorm;
    case DdsLayout::BC4: return DxgiFormat::BC4_UNorm;
    case DdsLayout::BC5: return DxgiFormat::BC5_UNorm;
    case DdsLayout::A8R8G8B8: return DxgiFormat::B8G8R8A8_UNorm;
    case DdsLayout::X8R8G8B8: return DxgiFormat::B8G8R8X8_UNorm;
    case DdsLayout::A8B8G8R8: return DxgiFormat::R8G8B8A8_UNorm;
    case DdsLayout::X8B8G8R8: return DxgiFormat::R8G8B8A8_UNorm;  // alpha set to 255
    case DdsLayout::A1R5G5B5: return DxgiFormat::B5G5R5A1_UNorm;
    case DdsLayout::R5G6B5: return DxgiFormat::B5G6R5_UNorm;
    case DdsLayout::R8G8B8: return DxgiFormat::B8G8R8A8_UNorm;    // alpha set to 255
    case DdsLayout::L8: return DxgiFormat::R8_UNorm;
    }
    return DxgiFormat::Unknown;
}

// Inverse of FormatOfLayout for the layouts stored exactly as their format. R8G8B8 and X8B8G8R8
// are never returned, so an image described by a DX10 header is never expanded. On false, `layout`
// keeps the value it had.
bool LayoutOfFormat(DxgiFormat format, DdsLayout& layout)
{
    switch (format) {
    case DxgiFormat::BC1_UNorm: layout = DdsLayout::BC1; return true;
    case DxgiFormat::BC2_UNorm: layout = DdsLayout::BC2; return true;
    case DxgiFormat::BC3_UNorm: layout = DdsLayout::BC3; return true;
    case DxgiFormat::BC4_UNorm: layout = DdsLayout::BC4; return true;
    case DxgiFormat::BC5_UNorm: layout = DdsLayout::BC5; return true;
    case DxgiFormat::B8G8R8A8_UNorm: layout = DdsLayout::A8R8G8B8; return true;
    case DxgiFormat::B8G8R8X8_UNorm: layout = DdsLayout::X8R8G8B8; return true;
    case DxgiFormat::R8G8B8A8_UNorm: layout = DdsLayout::A8B8G8R8; return true;
    case DxgiFormat::B5G5R5A1_UNorm: layout = DdsLayout::A1R5G5B5; return true;
    case DxgiFormat::B5G6R5_UNorm: layout = DdsLayout::R5G6B5; return true;
    case DxgiFormat::R8_UNorm: layout = DdsLayout::L8; return true;
    case DxgiFormat::Unknown: break;
    }
    return false;
}

// Rests on BytesPerUnit giving 0 for unknown formats alone, so a new format counts as known once
// it has a size there.
bool IsKnownFormat(DxgiFormat format)
{
    return BytesPerUnit(format) != 0;
}

bool IsBlockCompressed(DxgiFormat format)
{
    switch (format) {
    case DxgiFormat::BC1_UNorm:
    case DxgiFormat::BC2_UNorm:
    case DxgiFormat::BC3_UNorm:
    case DxgiFormat::BC4_UNorm:
    case DxgiFormat::BC5_UNorm: return true;
    default: return false;
    }
}

bool IsAlphaFormat(DxgiFormat format)
{
    switch (format) {
    case DxgiFormat::R8G8B8A8_UNorm:
    case DxgiFormat::BC2_UNorm:
    case DxgiFormat::BC3_UNorm:
    case DxgiFormat::BC4_UNorm:
    case DxgiFormat::BC5_UNorm:
    case DxgiFormat::B5G5R5A1_UNorm:
    case DxgiFormat::B8G8R8A8_UNorm:
    case DxgiFormat::B8G8R8X8_UNorm: return true;
    default: return false;
    }
}

// The value may be a number outside the enum; it then matches no case and reaches the final 0,
// just as Unknown does.
uint32_t BytesPerUnit(DxgiFormat format)
{
    switch (format) {
    case DxgiFormat::BC1_UNorm:
    case DxgiFormat::BC4_UNorm: return 8;
    case DxgiFormat::BC2_UNorm:
    case DxgiFormat::BC3_UNorm:
    case DxgiFormat::BC5_UNorm: return 16;
    case DxgiFormat::R8G8B8A8_UNorm:
    case DxgiFormat::B8G8R8A8_UNorm:
    case DxgiFormat::B8G8R8X8_UNorm: return 4;
    case DxgiFormat::B5G6R5_UNorm:
    case DxgiFormat::B5G5R5A1_UNorm: return 2;
    case DxgiFormat::R8_UNorm: return 1;
    case DxgiFormat::Unknown: break;
    }
    return 0;
}

uint32_t FileBytesPerPixel(DdsLayout layout)
{
    switch (layout) {
    case DdsLayout::R8G8B8: return 3;
    case DdsLayout::X8B8G8R8: return 4;
    // The remaining layouts are stored as their format is, so its unit size holds for the file
    // too. The 0 for BC layouts is the mark by which FileLevelSize switches to block arithmetic.
    default: {
        const DxgiFormat format = FormatOfLayout(layout);
        return IsBlockCompressed(format) ? 0 : BytesPerUnit(format);
    }
    }
}

// ---------------------------------------------------------------------------------------------
// Level geometry
// ---------------------------------------------------------------------------------------------

uint32_t FullMipCount(uint32_t width, uint32_t height)
{
    // The longer edge decides the count, since the shorter one stays at 1 once it gets there. For
    // 256 x 64, eight halvings take 256 to 1, which makes 9 levels.
    uint32_t edge = width > height ? width : height;
    uint32_t count = 1;
    while (edge > 1) {
        edge >>= 1;
        ++count;
    }
    return count;
}

LevelPitch PitchOf(DxgiFormat format, uint32_t width, uint32_t height)
{
    LevelPitch pitch;
    const size_t unit = BytesPerUnit(format);
    if (IsBlockCompressed(format)) {
        // Partial blocks are stored whole, so edges round up: a width of 5 gives (5 + 3) / 4 = 2
        // blocks, and a 1 x 1 level still takes one full block. An edge of 0 also counts as one
        // block.
        const size_t blocksWide = width > 0 ? (size_t(width) + 3) / 4 : 1;
        const size_t blocksHigh = height > 0 ? (size_t(height) + 3) / 4 : 1;
        pitch.rowPitch = blocksWide * unit;
        pitch.slicePitch = pitch.rowPitch * blocksHigh;
    } else {
        // Widening to size_t comes before the multiplication, so the product is not cut to 32
        // bits. Rows are packed without padding: 5 pixels of B5G6R5 give a pitch of 10, not 12.
        pitch.rowPitch = size_t(width) * unit;
        pitch.slicePitch = pitch.rowPitch * height;
    }
    return pitch;
}

}  // namespace dds
