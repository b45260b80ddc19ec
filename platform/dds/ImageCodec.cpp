// Whole-image decoding, encoding, box downsampling and mip-chain generation.
#include "platform/dds/ImageCodec.h"

#include "platform/dds/BcCodec.h"

#include <cstring>
#include <new>

namespace dds {

namespace {

using BlockDecoder = void (*)(const uint8_t*, uint8_t*);
using BlockEncoder = void (*)(const uint8_t*, uint8_t*);

// Converts whole images between RGBA8 and the served DXGI formats, and builds mip chains from
// them. RGBA8 is the common middle form: DecodeLevel unpacks a borrowed level into it,
// DownsampleInto halves it, and EncodeLevel packs it again. BC formats go block by block through
// the function that DecoderOf or EncoderOf returns, while a null result selects the per-texel
// path. The internal helpers may throw on allocation, and the public functions wrap them and
// return false instead. Inputs are checked before any pixel is touched, because the pixel loops
// and At do no bounds checks.
BlockDecoder DecoderOf(DxgiFormat format)
{
    switch (format) {
    case DxgiFormat::BC1_UNorm: return DecodeBC1Block;
    case DxgiFormat::BC2_UNorm: return DecodeBC2Block;
    case DxgiFormat::BC3_UNorm: return DecodeBC3Block;
    case DxgiFormat::BC4_UNorm: return DecodeBC4Block;
    case DxgiFormat::BC5_UNorm: return DecodeBC5Block;
    default: return nullptr;
    }
}

// Must cover the same formats as DecoderOf. A BC format missing here would fall through to
// EncodeTexel, which writes nothing for it and leaves the level zeroed.
BlockEncoder EncoderOf(DxgiFormat format)
{
    switch (format) {
    case DxgiFormat::BC1_UNorm: return EncodeBC1Block;
    case DxgiFormat::BC2_UNorm: return EncodeBC2Block;
    case DxgiFormat::BC3_UNorm: return EncodeBC3Block;
    case DxgiFormat::BC4_UNorm: return EncodeBC4Block;
    case DxgiFormat::BC5_UNorm: return EncodeBC5Block;
    default: return nullptr;
    }
}

// Repeats the top bits in the low ones so that both ends of the range are exact: 31 gives 248 | 7
// = 255 and 0 stays 0, where a plain shift would stop at 248.
uint8_t Expand5(uint32_t v) { return uint8_t(v << 3 | v >> 2); }
// The same for 6 bits: 63 gives 252 | 3 = 255.
uint8_t Expand6(uint32_t v) { return uint8_t(v << 2 | v >> 4); }
// Rounds to the nearest step instead of cutting off: 128 with 31 steps is (3968 + 127) / 255 = 16.
// With v at 255 the result is exactly `steps`, so it fits its bit field.
uint32_t Quantise(uint8_t v, uint32_t steps) { return (v * steps + 127) / 255; }

// ---------------------------------------------------------------------------------------------
// Texels
// ---------------------------------------------------------------------------------------------

void DecodeTexel(DxgiFormat format, const uint8_t* src, uint8_t* rgba)
{
    switch (format) {
    case DxgiFormat::R8G8B8A8_UNorm: std::memcpy(rgba, src, 4); break;
    case DxgiFormat::B8G8R8A8_UNorm:
    case DxgiFormat::B8G8R8X8_UNorm:
        rgba[0] = src[2];
        rgba[1] = src[1];
        rgba[2] = src[0];
        // The x byte may hold anything in the source, so it is replaced by opaque alpha.
        rgba[3] = format == DxgiFormat::B8G8R8A8_UNorm ? src[3] : 255;
        break;
    case DxgiFormat::B5G6R5_UNorm: {
        // Assembled from single bytes, low byte first, so the source needs no 16-bit alignment and
        // the result does not depend on the machine's byte order.
        const uint32_t v = uint32_t(src[0]) | uint32_t(src[1]) << 8;
        rgba[0] = Expand5(v >> 11 & 0x1F);
        rgba[1] = Expand6(v >> 5 & 0x3F);
        rgba[2] = Expand5(v & 0x1F);
        rgba[3] = 255;
        break;
    }
    case DxgiFormat::B5G5R5A1_UNorm: {
        const uint32_t v = uint32_t(src[0]) | uint32_t(src[1]) << 8;
        rgba[0] = Expand5(v >> 10 & 0x1F);
        rgba[1] = Expand5(v >> 5 & 0x1F);
        rgba[2] = Expand5(v & 0x1F);
        // One alpha bit can only mean fully opaque or fully transparent.
        rgba[3] = (v & 0x8000) ? 255 : 0;
        break;
    }
    case DxgiFormat::R8_UNorm:
        rgba[0] = src[0];
        rgba[1] = rgba[2] = 0;
        rgba[3] = 255;
        break;
    default: break;
    }
}

void EncodeTexel(DxgiFormat format, const uint8_t* rgba, uint8_t* dst)
{
    switch (format) {
    case DxgiFormat::R8G8B8A8_UNorm: std::memcpy(dst, rgba, 4); break;
    case DxgiFormat::B8G8R8A8_UNorm:
    case DxgiFormat::B8G8R8X8_UNorm:
        dst[0] = rgba[2];
        dst[1] = rgba[1];
        dst[2] = rgba[0];
        // The x byte is written as 255, so a reader that takes it for alpha sees an opaque pixel.
        dst[3] = format == DxgiFormat::B8G8R8A8_UNorm ? rgba[3] : 255;
        break;
    case DxgiFormat::B5G6R5_UNorm: {
        // Red 255, green 128, blue 0 become 31, 32 and 0, which pack to 0xF800 | 0x0400 = 0xFC00
        // and are stored as the bytes 00 FC.
        const uint32_t v = Quantise(rgba[0], 31) << 11 | Quantise(rgba[1], 63) << 5 | Quantise(rgba[2], 31);
        dst[0] = uint8_t(v);
        dst[1] = uint8_t(v >> 8);
        break;
    }
    case DxgiFormat::B5G5R5A1_UNorm: {
        // Alpha is cut at the middle: 127 becomes transparent, 128 opaque.
        const uint32_t v = (rgba[3] >= 128 ? 0x8000u : 0u) | Quantise(rgba[0], 31) << 10 |
                           Quantise(rgba[1], 31) << 5 | Quantise(rgba[2], 31);
        dst[0] = uint8_t(v);
        dst[1] = uint8_t(v >> 8);
        break;
    }
    // Only red survives; green, blue and alpha are dropped without any luminance weighting.
    case DxgiFormat::R8_UNorm: dst[0] = rgba[0]; break;
    default: break;
    }
}

// ---------------------------------------------------------------------------------------------
// Levels
// ---------------------------------------------------------------------------------------------

bool DecodeLevel(const LevelView& level, Rgba8Image& out)
{
    const DxgiFormat format = level.format;
    const uint32_t width = level.width, height = level.height;
    const uint8_t* data = level.data;
    const size_t size = level.size, rowPitch = level.rowPitch;
    if (!IsKnownFormat(format) || width == 0 || height == 0 || !data) return false;
    const LevelPitch tight = PitchOf(format, width, height);
    // For BC data a row is a row of blocks, rounded up: a height of 5 gives 2 rows.
    const size_t rows = IsBlockCompressed(format) ? (size_t(height) + 3) / 4 : height;
    // size >= rowPitch * (rows - 1) + one tight row, without overflow for any rowPitch.
    if (rowPitch < tight.rowPitch || size < tight.rowPitch) return false;
    // The last row needs only its tight bytes, not the full pitch. For an 8 x 8 BC1 level the
    // tight row is 16 bytes and there are 2 rows: 32 bytes allow a pitch up to (32 - 16) / 1 = 16,
    // and a pitch of 24 needs 40 bytes.
    if (rows > 1 && rowPitch > (size - tight.rowPitch) / (rows - 1)) return false;

    // The target is changed only once all checks have passed.
    out.width = width;
    out.height = height;
    out.pixels.assign(size_t(width) * height * 4, 0);
    if (BlockDecoder decode = DecoderOf(format)) {
        // A block always decodes to all 16 texels, even at the edge of the image, so it goes to a
        // scratch buffer and only the part inside is copied out.
        uint8_t texels[kBlockTexels * 4];
        const size_t blocksWide = (size_t(width) + 3) / 4;
        for (size_t by = 0; by < rows; ++by) {
            for (size_t bx = 0; bx < blocksWide; ++bx) {
                // Block rows are stepped by the caller's pitch, which may be wider than the tight
                // one.
                decode(data + by * rowPitch + bx * BytesPerUnit(format), texels);
                for (uint32_t ty = 0; ty < 4; ++ty) {
                    const size_t y = by * 4 + ty;
                    if (y >= height) break;
                    for (uint32_t tx = 0; tx < 4; ++tx) {
                        const size_t x = bx * 4 + tx;
                        // Drops texels beyond the edge. A width of 5 takes 2 blocks, and the
                        // second supplies only column 4.
                        if (x >= width) break;
                        std::memcpy(out.At(uint32_t(x), uint32_t(y)), texels + (ty * 4 + tx) * 4, 4);
                    }
                }
            }
        }
        return true;
    }
    const size_t unit = BytesPerUnit(format);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            DecodeTexel(format, data + y * rowPitch + x * unit, out.At(x, y));
    return true;
}

bool EncodeLevel(DxgiFormat format, const Rgba8Image& image, std::vector<uint8_t>& out)
{
    // The exact pixel count is required because the loops below trust width and height alone.
    if (!IsKnownFormat(format) || image.width == 0 || image.height == 0 ||
        image.pixels.size() != size_t(image.width) * image.height * 4)
        return false;
    const LevelPitch pitch = PitchOf(format, image.width, image.height);
    // Every byte starts at 0 and the buffer has its final size, so blocks and texels can be
    // written at computed offsets.
    out.assign(pitch.slicePitch, 0);
    if (BlockEncoder encode = EncoderOf(format)) {
        // Blocks that run past the edge repeat the last row and column.
        uint8_t texels[kBlockTexels * 4];
        const uint32_t blocksWide = (image.width + 3) / 4, blocksHigh = (image.height + 3) / 4;
        for (uint32_t by = 0; by < blocksHigh; ++by) {
            for (uint32_t bx = 0; bx < blocksWide; ++bx) {
                for (uint32_t ty = 0; ty < 4; ++ty) {
                    const uint32_t y = by * 4 + ty < image.height ? by * 4 + ty : image.height - 1;
                    for (uint32_t tx = 0; tx < 4; ++tx) {
                        // With a width of 6, the second block reads columns 4, 5, 5, 5. Repeating
                        // real texels keeps foreign colours out of the block, which would
                        // otherwise affect how the visible ones are encoded.
                        const uint32_t x = bx * 4 + tx < image.width ? bx * 4 + tx : image.width - 1;
                        std::memcpy(texels + (ty * 4 + tx) * 4, image.At(x, y), 4);
                    }
                }
                encode(texels, out.data() + by * pitch.rowPitch + bx * BytesPerUnit(format));
            }
        }
        return true;
    }
    const size_t unit = BytesPerUnit(format);
    for (uint32_t y = 0; y < image.height; ++y)
        for (uint32_t x = 0; x < image.width; ++x)
            EncodeTexel(format, image.At(x, y), out.data() + y * pitch.rowPitch + x * unit);
    return true;
}

// Expects a checked, non-empty source and a different object as target, since the target is
// resized before the source is read. It may throw on allocation, so callers hold the handler.
void DownsampleInto(const Rgba8Image& image, Rgba8Image& out)
{
    out.width = image.width > 1 ? image.width / 2 : 1;
    out.height = image.height > 1 ? image.height / 2 : 1;
    out.pixels.assign(size_t(out.width) * out.height * 4, 0);
    // A step of 0 on an edge of 1 makes both samples in that direction the same texel, so the box
    // never reads outside the image.
    const uint32_t stepX = image.width > 1 ? 1 : 0, stepY = image.height > 1 ? 1 : 0;
    for (uint32_t y = 0; y < out.height; ++y) {
        // For an edge of 5 the output has 2 rows, which read rows 0, 1 and 2, 3; row 4 is left
        // out.
        const uint32_t y0 = y * 2 * stepY, y1 = y0 + stepY;
        for (uint32_t x = 0; x < out.width; ++x) {
            const uint32_t x0 = x * 2 * stepX, x1 = x0 + stepX;
            const uint8_t *a = image.At(x0, y0), *b = image.At(x1, y0), *c = image.At(x0, y1),
                          *d = image.At(x1, y1);
            uint8_t* o = out.At(x, y);
            // Adding 2 rounds to nearest. In a 1 wide image with the values 10 and 13, each counts
            // twice: (10 + 10 + 13 + 13 + 2) / 4 = 12. The sum is done in int, so four times 255
            // does not overflow.
            for (int k = 0; k < 4; ++k) o[k] = uint8_t((a[k] + b[k] + c[k] + d[k] + 2) / 4);
        }
    }
}

// Appends to the chain only after the encoding has worked, so a failure adds no half-made level.
bool MakeLevel(DxgiFormat format, const Rgba8Image& image, std::vector<ImageLevel>& chain)
{
    ImageLevel level;
    level.width = image.width;
    level.height = image.height;
    level.rowPitch = PitchOf(format, image.width, image.height).rowPitch;
    if (!EncodeLevel(format, image, level.bytes)) return false;
    chain.push_back(std::move(level));
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Conversion
// ---------------------------------------------------------------------------------------------

bool DecodeImage(const LevelView& level, Rgba8Image& out)
{
    // Turns an allocation failure into false. The target's width and height may already be set by
    // then, so its contents count only after true.
    try {
        return DecodeLevel(level, out);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool EncodeImage(DxgiFormat format, const Rgba8Image& image, std::vector<uint8_t>& out)
{
    try {
        return EncodeLevel(format, image, out);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Mip chains
// ---------------------------------------------------------------------------------------------

bool ConvertLevel(const LevelView& level, DxgiFormat format, ImageLevel& out)
{
    Rgba8Image image;
    if (!DecodeImage(level, image)) return false;
    out.width = image.width;
    out.height = image.height;
    // Only the size carries over; the pitch belongs to the new format. It is set before the
    // encoding, so the record is valid only when the call returns true.
    out.rowPitch = PitchOf(format, image.width, image.height).rowPitch;
    return EncodeImage(format, image, out.bytes);
}

bool Downsample(const Rgba8Image& image, Rgba8Image& out)
{
    // Source and target must differ, because resizing the target would wipe the pixels still to be
    // read.
    if (image.width == 0 || image.height == 0 ||
        image.pixels.size() != size_t(image.width) * image.height * 4 || &image == &out)
        return false;
    try {
        DownsampleInto(image, out);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool EncodeMipChain(DxgiFormat format, const Rgba8Image& image, uint32_t levels,
                    std::vector<ImageLevel>& out)
{
    out.clear();
    if (!IsKnownFormat(format) || image.width == 0 || image.height == 0 ||
        image.pixels.size() != size_t(image.width) * image.height * 4)
        return false;
    const uint32_t full = FullMipCount(image.width, image.height);
    const uint32_t count = levels == 0 || levels > full ? full : levels;
    try {
        out.reserve(count);
        // Level 0 is encoded from the caller's image directly. Nothing has been added when this
        // fails, so there is nothing to clear.
        if (!MakeLevel(format, image, out)) return false;
        Rgba8Image current, next;
        // Points at the caller's image for the first halving and at `current` after that, which
        // avoids copying the full-size picture.
        const Rgba8Image* source = &image;
        for (uint32_t level = 1; level < count; ++level) {
            // Works from the RGBA8 pixels of the level before, never from its encoded bytes, so BC
            // losses do not add up down the chain.
            DownsampleInto(*source, next);
            if (!MakeLevel(format, next, out)) {
                out.clear();
                return false;
            }
            // Swapping hands over the new pixels and keeps the old buffer for reuse. The stale
            // size left in `next` is harmless, as the next downsample sets it again.
            current.pixels.swap(next.pixels);
            current.width = next.width;
            current.height = next.height;
            source = &current;
        }
        return true;
    } catch (const std::bad_alloc&) {
        // Levels may already be in the list here; callers get a complete chain or an empty one.
        out.clear();
        return false;
    }
}

bool GenerateMipLevels(const LevelView& level, uint32_t count, DxgiFormat format,
                       std::vector<ImageLevel>& out)
{
    // The list is emptied before the source is decoded, so `level` must not borrow its bytes from
    // an entry of `out`.
    out.clear();
    if (!IsKnownFormat(format)) return false;
    // Has to return here, because EncodeMipChain reads 0 as a request for the full chain.
    if (count == 0) return true;
    // The given level counts as the first of its chain: 8 x 8 has 4 levels, so at most 3 can
    // follow.
    if (count >= FullMipCount(level.width, level.height)) return false;
    Rgba8Image top, first;
    if (!DecodeImage(level, top) || !Downsample(top, first)) return false;
    // The chain starts at the first halving, so its level 0 is the one right after the given
    // level. The size test guards against a chain capped below the requested count.
    return EncodeMipChain(format, first, count, out) && out.size() == count;
}

}  // namespace dds
