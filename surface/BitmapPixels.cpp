// BitmapPixels.cpp: bitmap bytes to bitmap-surface pixels.
#include "surface/BitmapPixels.h"

#include <cstring>

// ---------------------------------------------------------------------------------------------
// Header
// ---------------------------------------------------------------------------------------------

size_t BitmapRowBytes(uint32_t width, uint32_t bitsPerPixel)
{
    if (width == 0 || width > kMaxBitmapEdge || bitsPerPixel == 0 || bitsPerPixel > 32) return 0;
    const uint64_t bits = uint64_t(width) * bitsPerPixel;
    // Adding 15 before the division rounds up to whole 16-bit words. Three pixels of 24 bits are
    // 72 bits, so 87 / 16 = 5 words, or 10 bytes.
    return size_t((bits + 15) / 16 * 2);
}

bool CheckBitmapHeader(const BitmapHeader& header, uint32_t& width, uint32_t& height)
{
    // The signs are tested on the 64-bit values, before the narrowing below could turn a negative
    // size into a large positive one. The outputs are written only on success.
    if (header.width <= 0 || header.height <= 0) return false;
    if (header.width > kMaxBitmapEdge || header.height > kMaxBitmapEdge) return false;
    if (header.bitsPerPixel == 0 || header.bitsPerPixel > 32) return false;
    width = uint32_t(header.width);
    height = uint32_t(header.height);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Conversion
// ---------------------------------------------------------------------------------------------

namespace {

constexpr const char* kShortBits = "Bitmap bits shorter than the bitmap";

// The bits hold every row of the rectangle, each at least as long as its pixels need.
bool BitsCover(const BitmapBits& b, Rect rect, uint32_t bytesPerPixel)
{
    if (b.bits == nullptr || b.rowBytes == 0) return false;
    // The sum is widened to 64 bits first, so that x + w cannot wrap around and pass the test.
    const uint64_t rowEnd = (uint64_t(rect.x) + rect.w) * bytesPerPixel;
    if (rowEnd > b.rowBytes) return false;
    // Rows are counted from the top of the bitmap and the last one counts with its padding: y = 1
    // and h = 2 at 10 bytes a row need 30 bytes.
    const uint64_t lastRow = uint64_t(rect.y) + rect.h;
    return lastRow * b.rowBytes <= b.size;
}

void PalettePixel(const uint8_t* palette, uint8_t index, uint8_t* out)
{
    if (palette != nullptr) {
        // Index 255 starts at byte 1020, so the palette must hold all 256 entries whatever the
        // bitmap uses. The fourth byte of an entry is not copied.
        const uint8_t* entry = palette + size_t(index) * 4;
        out[0] = entry[0];
        out[1] = entry[1];
        out[2] = entry[2];
    } else {
        out[0] = out[1] = out[2] = 0;
    }
    out[3] = 255;
}

// Copies the rectangle at 8, 24 or 32 bits; forceAlpha sets every alpha to 255.
void CopyPixels(const BitmapBits& b, Rect rect, bool forceAlpha, std::vector<uint8_t>& bgra)
{
    // Nothing is checked in here: the caller must have passed BitsCover and sized bgra to w x h x
    // 4 bytes.
    for (uint32_t row = 0; row < rect.h; ++row) {
        const uint8_t* in = b.bits + size_t(rect.y + row) * b.rowBytes;
        // Output rows are packed without padding, while input rows are rowBytes apart.
        uint8_t* out = bgra.data() + size_t(row) * rect.w * 4;
        for (uint32_t col = 0; col < rect.w; ++col, out += 4) {
            const uint32_t x = rect.x + col;
            // No default case is needed, because both callers pass on only the depths they have
            // already selected.
            switch (b.bitsPerPixel) {
            case 8:
                PalettePixel(b.palette, in[x], out);
                break;
            case 24:
                out[0] = in[x * 3 + 0];
                out[1] = in[x * 3 + 1];
                out[2] = in[x * 3 + 2];
                out[3] = 255;
                break;
            case 32:
                std::memcpy(out, in + size_t(x) * 4, 4);
                // The whole-bitmap conversion sets this and the rectangle conversion does not, so
                // a stored alpha of 0 survives only in the latter.
                if (forceAlpha) out[3] = 255;
                break;
            }
        }
    }
}

bool Allocate(std::vector<uint8_t>& bgra, uint32_t w, uint32_t h)
{
    // A failed allocation becomes a false return with an empty vector, so no exception reaches the
    // callers.
    try {
        bgra.assign(size_t(w) * h * 4, 0);
    } catch (...) {
        bgra.clear();
        return false;
    }
    return true;
}

}  // namespace

bool ConvertBitmap(const BitmapBits& bitmap, std::vector<uint8_t>& bgra, const char** logLine)
{
    *logLine = nullptr;
    // On this failure *logLine stays null, so the return value is the only sign of it.
    if (!Allocate(bgra, bitmap.width, bitmap.height)) return false;
    const Rect whole{0, 0, bitmap.width, bitmap.height};
    switch (bitmap.bitsPerPixel) {
    case 8:
    case 24:
    case 32:
        if (!BitsCover(bitmap, whole, bitmap.bitsPerPixel / 8))
            *logLine = kShortBits;
        else
            CopyPixels(bitmap, whole, true, bgra);
        break;
    case 16:
        *logLine = "16 bit bmp not supported.";
        break;
    default:
        *logLine = "Unrecognized Bitmap format";
        break;
    }
    // Also reached with *logLine set; the surface is then all zeros, alpha included. A caller that
    // wants to know whether pixels were converted must look at *logLine.
    return true;
}

// The width and height of the bitmap are not read here; only rowBytes and size bound the
// rectangle. One that reaches into the row padding would pass, so it must arrive already clipped.
bool ConvertBitmapRect(const BitmapBits& bitmap, Rect rect, std::vector<uint8_t>& bgra,
                       const char** logLine)
{
    *logLine = nullptr;
    if (!Allocate(bgra, rect.w, rect.h)) return false;
    switch (bitmap.bitsPerPixel) {
    case 8:
    case 32:
        if (!BitsCover(bitmap, rect, bitmap.bitsPerPixel / 8))
            *logLine = kShortBits;
        else
            CopyPixels(bitmap, rect, false, bgra);
        break;
    case 16:
        *logLine = "16 bitmap rect not supported.";
        break;
    case 24:
        *logLine = "24 bitmap rect not supported.";
        break;
    default:
        *logLine = "Unrecognized Bitmap format";
        break;
    }
    return true;
}
