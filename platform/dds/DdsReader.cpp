// DDS reader: header validation, pixel-format recognition, level location and the expansion
// of the two layouts that have no DXGI twin.
#include "platform/dds/DdsReader.h"

#include <new>
#include <utility>

namespace dds {

namespace {

// ---------------------------------------------------------------------------------------------
// Pixel formats of the legacy header
// ---------------------------------------------------------------------------------------------

struct PixelFormat {
    // The header words as read, before any flag is applied; aMask may hold a value that the flags
    // say to ignore.
    uint32_t flags, fourCC, bitCount, rMask, gMask, bMask, aMask;
};

// `p` is the start of the image, magic included, not the start of the pixel format block. The
// caller must already have checked that kLegacyEnd bytes are there.
PixelFormat ReadPixelFormat(const uint8_t* p)
{
    PixelFormat pf = {};
    pf.flags = ReadU32(p + header::kPfFlags);
    pf.fourCC = ReadU32(p + header::kPfFourCC);
    pf.bitCount = ReadU32(p + header::kPfBitCount);
    pf.rMask = ReadU32(p + header::kPfRMask);
    pf.gMask = ReadU32(p + header::kPfGMask);
    pf.bMask = ReadU32(p + header::kPfBMask);
    pf.aMask = ReadU32(p + header::kPfAMask);
    return pf;
}

// Masks must match exactly; a format with the same bit widths in another order is not recognised.
bool HasMasks(const PixelFormat& pf, uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    return pf.rMask == r && pf.gMask == g && pf.bMask == b && pf.aMask == a;
}

// Recognises a legacy pixel format. The alpha mask only counts when ALPHAPIXELS is set, so a
// writer that leaves a stale mask in an X8 format is still read as X8.
bool LayoutOfPixelFormat(const PixelFormat& pf, DdsLayout& layout)
{
    using header::FourCC;
    // A FourCC settles the matter: masks and the other flags are not looked at, and an unlisted
    // code is refused at once. DX10 never gets this far, because ParseHeader handles it first.
    if (pf.flags & header::kPfFlagFourCC) {
        switch (pf.fourCC) {
        case FourCC('D', 'X', 'T', '1'): layout = DdsLayout::BC1; return true;
        case FourCC('D', 'X', 'T', '2'):
        case FourCC('D', 'X', 'T', '3'): layout = DdsLayout::BC2; return true;
        case FourCC('D', 'X', 'T', '4'):
        case FourCC('D', 'X', 'T', '5'): layout = DdsLayout::BC3; return true;
        case FourCC('A', 'T', 'I', '1'):
        case FourCC('B', 'C', '4', 'U'): layout = DdsLayout::BC4; return true;
        case FourCC('A', 'T', 'I', '2'):
        case FourCC('B', 'C', '5', 'U'): layout = DdsLayout::BC5; return true;
        default: return false;
        }
    }
    const uint32_t a = (pf.flags & header::kPfFlagAlphaPixels) ? pf.aMask : 0;
    if (pf.flags & header::kPfFlagRgb) {
        // A copy with the effective alpha mask in place of the stored one, so each test below
        // compares against what the flags allow. With masks FF0000, FF00, FF, FF000000 and
        // ALPHAPIXELS clear, `a` is 0: the A8R8G8B8 test fails and the X8R8G8B8 test matches.
        const PixelFormat masked = {pf.flags, 0, pf.bitCount, pf.rMask, pf.gMask, pf.bMask, a};
        if (pf.bitCount == 32) {
            if (HasMasks(masked, 0xFF0000, 0xFF00, 0xFF, 0xFF000000)) { layout = DdsLayout::A8R8G8B8; return true; }
            if (HasMasks(masked, 0xFF0000, 0xFF00, 0xFF, 0)) { layout = DdsLayout::X8R8G8B8; return true; }
            if (HasMasks(masked, 0xFF, 0xFF00, 0xFF0000, 0xFF000000)) { layout = DdsLayout::A8B8G8R8; return true; }
            if (HasMasks(masked, 0xFF, 0xFF00, 0xFF0000, 0)) { layout = DdsLayout::X8B8G8R8; return true; }
        } else if (pf.bitCount == 24) {
            if (HasMasks(masked, 0xFF0000, 0xFF00, 0xFF, 0)) { layout = DdsLayout::R8G8B8; return true; }
        } else if (pf.bitCount == 16) {
            if (HasMasks(masked, 0x7C00, 0x3E0, 0x1F, 0x8000)) { layout = DdsLayout::A1R5G5B5; return true; }
            if (HasMasks(masked, 0xF800, 0x7E0, 0x1F, 0)) { layout = DdsLayout::R5G6B5; return true; }
        }
        return false;
    }
    // Only the red mask is compared for luminance; green and blue masks are ignored. An effective
    // alpha mask rules the format out.
    if ((pf.flags & header::kPfFlagLuminance) && pf.bitCount == 8 && pf.rMask == 0xFF && a == 0) {
        layout = DdsLayout::L8;
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Header
// ---------------------------------------------------------------------------------------------

struct Parsed {
    // Filled step by step by ParseHeader, so after any status but Ok it may be half set and must
    // not be used.
    DdsDescription desc;
    size_t dataOffset = 0;
    size_t fileBytesPerPixel = 0;  // 0 for BC layouts
};

// Bytes of level `level` as stored in the file.
size_t FileLevelSize(const Parsed& p, uint32_t level)
{
    // Needs width, height, format and fileBytesPerPixel to be set. The result can differ from the
    // slice pitch of the served format: a 5 x 5 level of R8G8B8 takes 75 bytes in the file but 100
    // once expanded.
    const uint32_t w = MipEdge(p.desc.width, level), h = MipEdge(p.desc.height, level);
    if (p.fileBytesPerPixel == 0) return PitchOf(p.desc.format, w, h).slicePitch;
    return size_t(w) * h * p.fileBytesPerPixel;
}

// The pitch-or-linear-size field is checked only against what a set flag says it holds:
// LINEARSIZE the bytes of the top level, PITCH the bytes of one row (of blocks for BC data).
// A zero field is accepted: many writers leave it empty.
bool LinearSizeAgrees(const Parsed& p, uint32_t flags, uint32_t value)
{
    const bool linear = (flags & header::kFlagLinearSize) != 0;
    const bool pitch = (flags & header::kFlagPitch) != 0;
    if (value == 0 || (!linear && !pitch)) return true;
    // For a 256 x 256 BC1 image the top level is 64 * 64 blocks * 8 = 32768 bytes and one row of
    // blocks is 64 * 8 = 512. When both flags are set, agreement with either figure is enough.
    const size_t top = FileLevelSize(p, 0);
    const size_t row = p.fileBytesPerPixel == 0
                           ? PitchOf(p.desc.format, p.desc.width, p.desc.height).rowPitch
                           : size_t(p.desc.width) * p.fileBytesPerPixel;
    return (linear && value == top) || (pitch && value == row);
}

// Checks run from the outside in: each read follows the length check that covers it, and the sizes
// are computed only after the dimensions are bounded. Both ReadDds and ReadDdsDescription rely on
// it, so they accept exactly the same files.
DdsStatus ParseHeader(const uint8_t* bytes, size_t size, Parsed& p)
{
    if (size < 4) return DdsStatus::ShortHeader;  // an empty file, whatever its pointer
    if (!bytes) return DdsStatus::NullData;
    // Tested before the full header length, so a short file of another kind is reported as
    // BadMagic rather than as a truncated DDS.
    if (ReadU32(bytes) != header::kMagic) return DdsStatus::BadMagic;
    if (size < header::kLegacyEnd) return DdsStatus::ShortHeader;
    if (ReadU32(bytes + header::kSize) != header::kHeaderSize ||
        ReadU32(bytes + header::kPfSize) != header::kPixelFormatSize)
        return DdsStatus::BadHeaderSize;

    const uint32_t flags = ReadU32(bytes + header::kFlags);
    const uint32_t width = ReadU32(bytes + header::kWidth);
    const uint32_t height = ReadU32(bytes + header::kHeight);
    const uint32_t depth = ReadU32(bytes + header::kDepth);
    const uint32_t caps2 = ReadU32(bytes + header::kCaps2);
    // This bound carries the size arithmetic that follows: at 16384 x 16384 with 4 bytes per pixel
    // the top level is 2^30 bytes.
    if (width == 0 || height == 0 || width > kMaxDimension || height > kMaxDimension)
        return DdsStatus::BadDimensions;
    // The depth field counts only when its flag is set, and a flagged depth of 0 or 1 still passes
    // as a plain 2D image.
    if ((caps2 & (header::kCaps2Cubemap | header::kCaps2Volume)) ||
        ((flags & header::kFlagDepth) && depth > 1))
        return DdsStatus::CubeOrVolume;

    const PixelFormat pf = ReadPixelFormat(bytes);
    DdsLayout layout = DdsLayout::BC1;
    p.dataOffset = header::kLegacyEnd;
    p.desc.hasDx10Header = false;
    if ((pf.flags & header::kPfFlagFourCC) && pf.fourCC == header::FourCC('D', 'X', '1', '0')) {
        // The first length check covered only 128 bytes; the extension fields read below reach up
        // to 148.
        if (size < header::kDx10End) return DdsStatus::ShortHeader;
        // The array size has to be exactly 1, so 0 is refused along with real arrays.
        if (ReadU32(bytes + header::kDx10Dimension) != header::kDx10Texture2D ||
            (ReadU32(bytes + header::kDx10MiscFlag) & header::kDx10MiscCube) ||
            ReadU32(bytes + header::kDx10ArraySize) != 1)
            return DdsStatus::CubeOrVolume;
        // Any 32-bit number may arrive here. The cast is well defined because the enum has a fixed
        // underlying type, and numbers it does not list make LayoutOfFormat return false.
        if (!LayoutOfFormat(DxgiFormat(ReadU32(bytes + header::kDx10Format)), layout))
            return DdsStatus::UnsupportedFormat;
        p.dataOffset = header::kDx10End;
        p.desc.hasDx10Header = true;
    } else if (!LayoutOfPixelFormat(pf, layout)) {
        return DdsStatus::UnsupportedFormat;
    }

    p.desc.width = width;
    p.desc.height = height;
    p.desc.arraySize = 1;
    p.desc.layout = layout;
    p.desc.format = FormatOfLayout(layout);
    p.desc.alphaFormat = IsAlphaFormat(p.desc.format);
    p.fileBytesPerPixel = FileBytesPerPixel(layout);

    // The field is read whether or not the MIPMAPCOUNT flag is set; 0 stands for a single level.
    const uint32_t mips = ReadU32(bytes + header::kMipMapCount);
    p.desc.mipCount = mips == 0 ? 1 : mips;
    // Also bounds the loops over levels and the reserve in ReadDds, which would otherwise run to
    // whatever count the file states. A 256 x 64 image may have at most 9.
    if (p.desc.mipCount > FullMipCount(width, height)) return DdsStatus::TooManyMips;

    if (!LinearSizeAgrees(p, flags, ReadU32(bytes + header::kPitchOrLinearSize)))
        return DdsStatus::LinearSizeMismatch;

    // Dimensions are capped, so the sum of a whole chain stays far below SIZE_MAX.
    size_t needed = 0;
    // Small BC levels still cost a whole block: an 8 x 8 BC1 image with 4 levels needs 32 + 8 + 8
    // + 8 = 56 bytes.
    for (uint32_t level = 0; level < p.desc.mipCount; ++level) needed += FileLevelSize(p, level);
    // The subtraction cannot wrap, since `size` was checked against the same header end that
    // dataOffset holds. Bytes after the last level are accepted and ignored.
    if (size - p.dataOffset < needed) return DdsStatus::ShortData;
    return DdsStatus::Ok;
}

// ---------------------------------------------------------------------------------------------
// Expansion of layouts without a DXGI twin
// ---------------------------------------------------------------------------------------------

void ExpandR8G8B8(const uint8_t* src, size_t pixels, uint8_t* dst)
{
    // The file's rows are taken as packed without padding, so a level is one run of pixels and
    // needs no row loop. `dst` must have room for 4 bytes per pixel. The order B, G, R is already
    // that of B8G8R8A8.
    for (size_t i = 0; i < pixels; ++i, src += 3, dst += 4) {
        dst[0] = src[0];
        dst[1] = src[1];
        dst[2] = src[2];
        dst[3] = 255;
    }
}

// The size stays the same, but the fourth byte has no meaning in the file while R8G8B8A8 reads it
// as alpha. It is set to 255 so that the image comes out opaque.
void ExpandX8B8G8R8(const uint8_t* src, size_t pixels, uint8_t* dst)
{
    for (size_t i = 0; i < pixels; ++i, src += 4, dst += 4) {
        dst[0] = src[0];
        dst[1] = src[1];
        dst[2] = src[2];
        dst[3] = 255;
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------------------------

const char* DdsStatusText(DdsStatus status)
{
    switch (status) {
    case DdsStatus::Ok: return "ok";
    case DdsStatus::NullData: return "no data";
    case DdsStatus::ShortHeader: return "file shorter than its DDS header";
    case DdsStatus::BadMagic: return "not a DDS file (magic is not \"DDS \")";
    case DdsStatus::BadHeaderSize: return "DDS header or pixel format size is wrong";
    case DdsStatus::BadDimensions: return "width or height is 0 or above 16384";
    case DdsStatus::TooManyMips: return "more mip levels than the image size allows";
    case DdsStatus::LinearSizeMismatch: return "pitch or linear size disagrees with the image";
    case DdsStatus::CubeOrVolume: return "cube, volume and array textures are not supported";
    case DdsStatus::UnsupportedFormat: return "unsupported pixel format";
    case DdsStatus::ShortData: return "file shorter than its mip levels";
    case DdsStatus::OutOfMemory: return "out of memory";
    }
    return "unknown DDS status";
}

// `desc` is written only on Ok and otherwise keeps its old content, unlike the image of ReadDds,
// which is cleared first.
DdsStatus ReadDdsDescription(const void* data, size_t size, DdsDescription& desc)
{
    Parsed p;
    const DdsStatus status = ParseHeader(static_cast<const uint8_t*>(data), size, p);
    if (status == DdsStatus::Ok) desc = p.desc;
    return status;
}

DdsStatus ReadDds(const void* data, size_t size, DdsImage& image)
{
    // Reset before anything can fail, so on an error the caller holds an empty image and not the
    // previous one.
    image = DdsImage();
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    Parsed p;
    const DdsStatus status = ParseHeader(bytes, size, p);
    if (status != DdsStatus::Ok) return status;

    // Every other layout already has the bytes of its DXGI format, so its levels can be served
    // from the file data without a copy.
    const bool expand = p.desc.layout == DdsLayout::R8G8B8 || p.desc.layout == DdsLayout::X8B8G8R8;
    DdsImage out;
    try {
        // Room for every level is taken here, inside the try, so the push_back calls further down
        // do not have to allocate where bad_alloc would no longer be caught.
        out.levels.reserve(p.desc.mipCount);
        if (expand) {
            size_t total = 0;
            for (uint32_t level = 0; level < p.desc.mipCount; ++level)
                total += PitchOf(p.desc.format, MipEdge(p.desc.width, level),
                                 MipEdge(p.desc.height, level)).slicePitch;
            // One buffer for all levels, sized once. Level pointers into it are handed out below,
            // so it must not be resized after this.
            out.expanded.resize(total);
        }
    } catch (const std::bad_alloc&) {
        return DdsStatus::OutOfMemory;
    }

    size_t fileOffset = p.dataOffset;
    // The two offsets advance at different rates: a 4 x 4 level of R8G8B8 moves fileOffset by 48
    // and ownOffset by 64.
    size_t ownOffset = 0;
    for (uint32_t level = 0; level < p.desc.mipCount; ++level) {
        DdsLevel l;
        l.width = MipEdge(p.desc.width, level);
        l.height = MipEdge(p.desc.height, level);
        const LevelPitch pitch = PitchOf(p.desc.format, l.width, l.height);
        // The pitches describe the pixels at l.data, in the served format. For expanded layouts
        // they do not describe the bytes found at fileOffset.
        l.rowPitch = pitch.rowPitch;
        l.slicePitch = pitch.slicePitch;
        l.fileOffset = fileOffset;
        if (expand) {
            uint8_t* dst = out.expanded.data() + ownOffset;
            const size_t pixels = size_t(l.width) * l.height;
            if (p.desc.layout == DdsLayout::R8G8B8) ExpandR8G8B8(bytes + fileOffset, pixels, dst);
            else ExpandX8B8G8R8(bytes + fileOffset, pixels, dst);
            l.data = dst;
            ownOffset += pitch.slicePitch;
        } else {
            // Points into the caller's own bytes, which must therefore outlive the use of the
            // image's levels.
            l.data = bytes + fileOffset;
        }
        fileOffset += FileLevelSize(p, level);
        out.levels.push_back(l);
    }
    out.desc = p.desc;
    // Has to be a move: for expanded layouts the level pointers aim into out.expanded, and a copy
    // would leave them pointing at a buffer that is freed when `out` goes away.
    image = std::move(out);
    return DdsStatus::Ok;
}

}  // namespace dds
