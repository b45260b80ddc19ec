// DDS writer: header fields per layout, level encoding, whole files from RGBA8 pictures.
#include "platform/dds/DdsWriter.h"

#include <cstring>
#include <new>

namespace dds {

namespace {

// Builds DDS files in memory from RGBA8 pictures or from levels that are already encoded.
// MakeDdsFile takes the top picture, encodes it with EncodeLayout, halves it with Downsample and
// repeats, then hands all levels to WriteDds. WriteDds checks each level's size before it
// allocates, then fills the header and copies the levels behind it, top first. Header fields and
// size checks both follow from the layout, so a new layout has to be known to LegacyPixelFormat,
// FileLevelSize and EncodeLayoutLevel alike. No state is kept between calls, and failures come
// back as false.
struct PixelFormatFields {
    uint32_t flags, fourCC, bitCount, r, g, b, a;
};

PixelFormatFields LegacyPixelFormat(DdsLayout layout)
{
    using header::FourCC;
    // Layouts with an x byte use the plain RGB flag and an alpha mask of 0, which is how a reader
    // tells them from their alpha twins.
    const uint32_t rgb = header::kPfFlagRgb, alpha = header::kPfFlagRgb | header::kPfFlagAlphaPixels;
    switch (layout) {
    case DdsLayout::BC1: return {header::kPfFlagFourCC, FourCC('D', 'X', 'T', '1'), 0, 0, 0, 0, 0};
    case DdsLayout::BC2: return {header::kPfFlagFourCC, FourCC('D', 'X', 'T', '3'), 0, 0, 0, 0, 0};
    case DdsLayout::BC3: return {header::kPfFlagFourCC, FourCC('D', 'X', 'T', '5'), 0, 0, 0, 0, 0};
    case DdsLayout::BC4: return {header::kPfFlagFourCC, FourCC('A', 'T', 'I', '1'), 0, 0, 0, 0, 0};
    case DdsLayout::BC5: return {header::kPfFlagFourCC, FourCC('A', 'T', 'I', '2'), 0, 0, 0, 0, 0};
    // Masks apply to the texel read as a little-endian number: red at 0xFF0000 is the third byte,
    // so the file order is B, G, R, A. The A8B8G8R8 masks below put red in the first byte instead.
    case DdsLayout::A8R8G8B8: return {alpha, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000};
    case DdsLayout::X8R8G8B8: return {rgb, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0};
    case DdsLayout::A8B8G8R8: return {alpha, 0, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000};
    case DdsLayout::X8B8G8R8: return {rgb, 0, 32, 0xFF, 0xFF00, 0xFF0000, 0};
    case DdsLayout::A1R5G5B5: return {alpha, 0, 16, 0x7C00, 0x3E0, 0x1F, 0x8000};
    case DdsLayout::R5G6B5: return {rgb, 0, 16, 0xF800, 0x7E0, 0x1F, 0};
    case DdsLayout::R8G8B8: return {rgb, 0, 24, 0xFF0000, 0xFF00, 0xFF, 0};
    // Luminance has one channel, and its mask travels in the red field.
    case DdsLayout::L8: return {header::kPfFlagLuminance, 0, 8, 0xFF, 0, 0, 0};
    }
    return {};
}

size_t FileLevelSize(DdsLayout layout, uint32_t width, uint32_t height)
{
    const uint32_t bpp = FileBytesPerPixel(layout);
    // Zero bytes per pixel marks a block-compressed layout, whose size counts 4x4 blocks, so
    // partial blocks at an edge count in full.
    if (bpp == 0) return PitchOf(FormatOfLayout(layout), width, height).slicePitch;
    // Rows are tight, without padding to 4 bytes: a 5 x 5 R8G8B8 level takes 5 * 5 * 3 = 75 bytes.
    // Widening to size_t first keeps the product out of 32-bit arithmetic.
    return size_t(width) * height * bpp;
}

bool EncodeLayoutLevel(DdsLayout layout, const Rgba8Image& image, std::vector<uint8_t>& out)
{
    // These two are written by hand because their file form differs from the DXGI format they are
    // served in; the other layouts go through EncodeImage at the end.
    if (layout == DdsLayout::R8G8B8 || layout == DdsLayout::X8B8G8R8) {
        const size_t bpp = FileBytesPerPixel(layout);
        const size_t pixels = size_t(image.width) * image.height;
        // The loop indexes the source without bounds checks, so the pixel buffer must hold exactly
        // 4 bytes per pixel.
        if (pixels == 0 || image.pixels.size() != pixels * 4) return false;
        out.assign(pixels * bpp, 0);
        for (size_t i = 0; i < pixels; ++i) {
            const uint8_t* src = image.pixels.data() + 4 * i;
            uint8_t* dst = out.data() + bpp * i;
            if (layout == DdsLayout::R8G8B8) {
                // Red and blue swap places here, since the 24-bit file order is B, G, R; source
                // alpha is dropped.
                dst[0] = src[2];
                dst[1] = src[1];
                dst[2] = src[0];
            } else {
                dst[0] = src[0];
                dst[1] = src[1];
                dst[2] = src[2];
                dst[3] = 0;
            }
        }
        return true;
    }
    return EncodeImage(FormatOfLayout(layout), image, out);
}

}  // namespace

bool EncodeLayout(DdsLayout layout, const Rgba8Image& image, std::vector<uint8_t>& out)
{
    // EncodeImage catches its own allocation failures; this handler serves the buffer allocated
    // for the two hand-written layouts.
    try {
        return EncodeLayoutLevel(layout, image, out);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool WriteDds(DdsLayout layout, uint32_t width, uint32_t height,
              const std::vector<std::vector<uint8_t>>& levels, bool dx10Header,
              std::vector<uint8_t>& out)
{
    const uint32_t mips = uint32_t(levels.size());
    // The chain may stop early but never run past 1 x 1: an 8 x 4 texture has at most 4 levels
    // (8x4, 4x2, 2x1, 1x1).
    if (width == 0 || height == 0 || mips == 0 || mips > FullMipCount(width, height)) return false;
    if (dx10Header && (layout == DdsLayout::R8G8B8 || layout == DdsLayout::X8B8G8R8)) return false;
    size_t total = dx10Header ? header::kDx10End : header::kLegacyEnd;
    for (uint32_t level = 0; level < mips; ++level) {
        // Each level must match its halved edges exactly. The same sizes are summed into the
        // total, so the copy loop at the end fills the buffer to its last byte.
        if (levels[level].size() != FileLevelSize(layout, MipEdge(width, level), MipEdge(height, level)))
            return false;
        total += levels[level].size();
    }

    const bool compressed = FileBytesPerPixel(layout) == 0;
    try {
        // The zero fill matters: header fields that are not written below keep the value 0.
        out.assign(total, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    uint8_t* p = out.data();
    uint32_t flags = header::kFlagCaps | header::kFlagHeight | header::kFlagWidth | header::kFlagPixelFormat;
    flags |= compressed ? header::kFlagLinearSize : header::kFlagPitch;
    if (mips > 1) flags |= header::kFlagMipMapCount;
    WriteU32(p + header::kMagicOffset, header::kMagic);
    WriteU32(p + header::kSize, header::kHeaderSize);
    WriteU32(p + header::kFlags, flags);
    WriteU32(p + header::kHeight, height);
    WriteU32(p + header::kWidth, width);
    // The meaning of this field follows the flag set above: the byte size of the whole top level
    // for BC data, the bytes of one row otherwise. A 256 x 256 BC1 texture stores 64 * 64 * 8 =
    // 32768, a 256 wide A8R8G8B8 one 256 * 4 = 1024.
    WriteU32(p + header::kPitchOrLinearSize,
             uint32_t(compressed ? levels[0].size() : size_t(width) * FileBytesPerPixel(layout)));
    WriteU32(p + header::kMipMapCount, mips);
    WriteU32(p + header::kPfSize, header::kPixelFormatSize);
    // The DX10 code tells a reader to take the format from the extension header, so bit count and
    // masks stay 0.
    const PixelFormatFields pf = dx10Header
        ? PixelFormatFields{header::kPfFlagFourCC, header::FourCC('D', 'X', '1', '0'), 0, 0, 0, 0, 0}
        : LegacyPixelFormat(layout);
    WriteU32(p + header::kPfFlags, pf.flags);
    WriteU32(p + header::kPfFourCC, pf.fourCC);
    WriteU32(p + header::kPfBitCount, pf.bitCount);
    WriteU32(p + header::kPfRMask, pf.r);
    WriteU32(p + header::kPfGMask, pf.g);
    WriteU32(p + header::kPfBMask, pf.b);
    WriteU32(p + header::kPfAMask, pf.a);
    uint32_t caps = header::kCapsTexture;
    if (mips > 1) caps |= header::kCapsComplex | header::kCapsMipMap;
    WriteU32(p + header::kCaps, caps);
    size_t offset = header::kLegacyEnd;
    if (dx10Header) {
        WriteU32(p + header::kDx10Format, uint32_t(FormatOfLayout(layout)));
        WriteU32(p + header::kDx10Dimension, header::kDx10Texture2D);
        WriteU32(p + header::kDx10MiscFlag, 0);
        // The array size counts textures, so a single 2D texture needs 1, not 0.
        WriteU32(p + header::kDx10ArraySize, 1);
        offset = header::kDx10End;
    }
    for (const std::vector<uint8_t>& level : levels) {
        std::memcpy(p + offset, level.data(), level.size());
        offset += level.size();
    }
    return true;
}

bool MakeDdsFile(DdsLayout layout, const Rgba8Image& image, uint32_t levels, bool dx10Header,
                 std::vector<uint8_t>& out)
{
    if (image.width == 0 || image.height == 0) return false;
    const uint32_t full = FullMipCount(image.width, image.height);
    // Both 0 and a request beyond 1 x 1 give the full chain, so WriteDds does not refuse the
    // count.
    const uint32_t count = levels == 0 || levels > full ? full : levels;
    try {
        std::vector<std::vector<uint8_t>> encoded(count);
        // Working on a copy leaves the caller's picture unchanged while the levels shrink.
        Rgba8Image current = image, next;
        for (uint32_t level = 0; level < count; ++level) {
            if (level > 0) {
                if (!Downsample(current, next)) return false;
                // Each level is made from the one before it, not from the top. Downsample refuses
                // the same object as source and target, hence two images; the reset gives it a
                // defined empty target after the move.
                current = std::move(next);
                next = Rgba8Image();
            }
            if (!EncodeLayout(layout, current, encoded[level])) return false;
        }
        // Takes the top size; WriteDds derives the smaller edges itself and compares them with
        // what was encoded. A DX10 request for a layout without a matching DXGI form is refused
        // there.
        return WriteDds(layout, image.width, image.height, encoded, dx10Header, out);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace dds
