// The bitmap header check and pixel conversion on any header and any bits. Input, little
// endian: width and height (int64), bits per pixel (uint32), a rectangle x, y, w, h (uint32
// each), a flag byte (1: a palette follows), the 1024 palette bytes, then the bits, which may
// be short.
#include "surface/BitmapPixels.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// A converted bitmap is width x height x 4 bytes whatever the bits: keep the fuzzer's pictures
// small (the header check itself is tried on every size).
constexpr uint64_t kConvertPixels = 512 * 512;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr size_t kFixed = 8 + 8 + 4 + 4 * 4 + 1;
    if (size < kFixed) return 0;
    auto take = [&](auto& field) {
        std::memcpy(&field, data, sizeof field);
        data += sizeof field;
        size -= sizeof field;
    };
    BitmapHeader header;
    take(header.width);
    take(header.height);
    take(header.bitsPerPixel);
    uint32_t rectX = 0, rectY = 0, rectW = 0, rectH = 0;
    take(rectX);
    take(rectY);
    take(rectW);
    take(rectH);
    uint8_t flags = 0;
    take(flags);
    const uint8_t* palette = nullptr;
    if ((flags & 1) != 0 && size >= 1024) {
        palette = data;
        data += 1024;
        size -= 1024;
    }
    // The bits in a buffer of their own, so that a read past them is caught.
    const std::vector<uint8_t> bits(data, data + size);

    uint32_t width = 0, height = 0;
    if (!CheckBitmapHeader(header, width, height)) return 0;
    if (uint64_t(width) * height > kConvertPixels) return 0;

    BitmapBits bitmap;
    bitmap.width = width;
    bitmap.height = height;
    bitmap.bitsPerPixel = header.bitsPerPixel;
    bitmap.rowBytes = BitmapRowBytes(width, header.bitsPerPixel);
    bitmap.bits = bits.data();
    bitmap.size = bits.size();
    bitmap.palette = palette;

    std::vector<uint8_t> bgra;
    const char* logLine = nullptr;
    ConvertBitmap(bitmap, bgra, &logLine);
    if (const auto rect = ClipBitmapRect({width, height}, rectX, rectY, rectW, rectH)) {
        ConvertBitmapRect(bitmap, *rect, bgra, &logLine);
    }
    return 0;
}
