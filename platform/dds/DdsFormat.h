// DDS and DXGI format facts shared by the reader, the writer and the pixel codecs.
// Pure code: no Windows or Direct3D header, so it builds and tests without a device.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dds {

// ---------------------------------------------------------------------------------------------
// Formats
// ---------------------------------------------------------------------------------------------

// The DXGI formats this layer produces, with their DXGI_FORMAT numbers.
enum class DxgiFormat : uint32_t {
    Unknown = 0,
    R8G8B8A8_UNorm = 28,
    R8_UNorm = 61,
    BC1_UNorm = 71,
    BC2_UNorm = 74,
    BC3_UNorm = 77,
    BC4_UNorm = 80,
    BC5_UNorm = 83,
    B5G6R5_UNorm = 85,
    B5G5R5A1_UNorm = 86,
    B8G8R8A8_UNorm = 87,
    B8G8R8X8_UNorm = 88,
};

// How the pixels are stored in the file. Most layouts are a DXGI format as it is; R8G8B8 and
// X8B8G8R8 have no DXGI twin and are expanded by the reader (see ReadDds).
enum class DdsLayout : uint32_t {
    BC1,       // 'DXT1'
    BC2,       // 'DXT3', or 'DXT2' (premultiplied; read as BC2 all the same)
    BC3,       // 'DXT5', or 'DXT4' (premultiplied; read as BC3 all the same)
    BC4,       // 'ATI1' or 'BC4U'
    BC5,       // 'ATI2' or 'BC5U'
    A8R8G8B8,  // 32-bit, bytes B, G, R, A in memory
    X8R8G8B8,  // 32-bit, bytes B, G, R, x
    A8B8G8R8,  // 32-bit, bytes R, G, B, A
    X8B8G8R8,  // 32-bit, bytes R, G, B, x
    A1R5G5B5,  // 16-bit
    R5G6B5,    // 16-bit
    R8G8B8,    // 24-bit, bytes B, G, R
    L8,        // 8-bit luminance
};

// The DXGI format a layout is served as.
DxgiFormat FormatOfLayout(DdsLayout layout);
// The layout a DX10 header's format stands for; false for formats this layer does not know.
bool LayoutOfFormat(DxgiFormat format, DdsLayout& layout);

bool IsKnownFormat(DxgiFormat format);
bool IsBlockCompressed(DxgiFormat format);
// True for the formats whose alpha channel means something to the client's blending:
// R8G8B8A8, BC2, BC3, BC4, BC5, B5G5R5A1, B8G8R8A8, B8G8R8X8.
bool IsAlphaFormat(DxgiFormat format);
// Bytes of one 4x4 block (BC formats) or of one pixel (the others); 0 for unknown formats.
uint32_t BytesPerUnit(DxgiFormat format);
// Bytes of one pixel of a layout as stored in the file (BC layouts: 0).
uint32_t FileBytesPerPixel(DdsLayout layout);

// ---------------------------------------------------------------------------------------------
// Level geometry
// ---------------------------------------------------------------------------------------------

constexpr uint32_t kMaxDimension = 16384;

// Number of levels of a full chain down to 1 x 1.
uint32_t FullMipCount(uint32_t width, uint32_t height);
// Edge of level `level` of a chain whose top edge is `edge` (never below 1).
inline uint32_t MipEdge(uint32_t edge, uint32_t level)
{
    return level >= 32 ? 1u : (edge >> level) > 0 ? (edge >> level) : 1u;
}

struct LevelPitch {
    size_t rowPitch = 0;    // bytes of one row of pixels, or of one row of 4x4 blocks
    size_t slicePitch = 0;  // bytes of the whole level
};
// Tight pitches of a level of the given size in a DXGI format (0 for unknown formats).
LevelPitch PitchOf(DxgiFormat format, uint32_t width, uint32_t height);

// ---------------------------------------------------------------------------------------------
// File header
// ---------------------------------------------------------------------------------------------

// Byte offsets within one image, magic included. All fields are little-endian 32-bit words.
namespace header {
constexpr uint32_t kMagic = 0x20534444;  // "DDS "
constexpr size_t kMagicOffset = 0;
constexpr size_t kSize = 4;              // 124
constexpr size_t kFlags = 8;
constexpr size_t kHeight = 12;
constexpr size_t kWidth = 16;
constexpr size_t kPitchOrLinearSize = 20;
constexpr size_t kDepth = 24;
constexpr size_t kMipMapCount = 28;
constexpr size_t kPfSize = 76;           // 32
constexpr size_t kPfFlags = 80;
constexpr size_t kPfFourCC = 84;
constexpr size_t kPfBitCount = 88;
constexpr size_t kPfRMask = 92;
constexpr size_t kPfGMask = 96;
constexpr size_t kPfBMask = 100;
constexpr size_t kPfAMask = 104;
constexpr size_t kCaps = 108;
constexpr size_t kCaps2 = 112;
constexpr size_t kLegacyEnd = 128;       // data of a legacy file starts here

// The extension header that follows the legacy one when the FourCC is 'DX10'.
constexpr size_t kDx10Format = 128;
constexpr size_t kDx10Dimension = 132;   // 3 = 2D texture
constexpr size_t kDx10MiscFlag = 136;    // 0x4 = cube
constexpr size_t kDx10ArraySize = 140;
constexpr size_t kDx10End = 148;

constexpr uint32_t kHeaderSize = 124;
constexpr uint32_t kPixelFormatSize = 32;

constexpr uint32_t kFlagCaps = 0x1, kFlagHeight = 0x2, kFlagWidth = 0x4, kFlagPitch = 0x8;
constexpr uint32_t kFlagPixelFormat = 0x1000, kFlagMipMapCount = 0x20000;
constexpr uint32_t kFlagLinearSize = 0x80000, kFlagDepth = 0x800000;

constexpr uint32_t kPfFlagAlphaPixels = 0x1, kPfFlagAlpha = 0x2, kPfFlagFourCC = 0x4, kPfFlagRgb = 0x40;
constexpr uint32_t kPfFlagLuminance = 0x20000;

constexpr uint32_t kCapsComplex = 0x8, kCapsTexture = 0x1000, kCapsMipMap = 0x400000;
constexpr uint32_t kCaps2Cubemap = 0x200, kCaps2Volume = 0x200000;

constexpr uint32_t kDx10Texture2D = 3;
constexpr uint32_t kDx10MiscCube = 0x4;

constexpr uint32_t FourCC(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
           uint32_t(uint8_t(d)) << 24;
}
}  // namespace header

inline uint32_t ReadU32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline void WriteU32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

}  // namespace dds
