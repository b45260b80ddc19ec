// BitmapPixels.h: GDI bitmap pixels, as GetBitmapBits delivers them, turned into the B, G, R, A
// bytes of a bitmap surface, for a whole bitmap and for a rectangle of one.
// Pure code: no windows.h, no Direct3D header; the GDI calls are in TextureManager.
#pragma once

#include "surface/SurfaceRules.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// What the bitmap header says, as GetObjectA reads it.
struct BitmapHeader {
    int64_t width = 0;
    int64_t height = 0;
    uint32_t bitsPerPixel = 0;
};

// The largest bitmap edge turned into a surface: the largest texture edge of the device.
constexpr uint32_t kMaxBitmapEdge = 16384;

// The bytes of one row as GetBitmapBits delivers it: width x bits per pixel, rounded up to a
// whole 16-bit word. 0 for a width of 0 or an edge above the limit.
size_t BitmapRowBytes(uint32_t width, uint32_t bitsPerPixel);

// Checks a header before anything is allocated: false for a dimension of 0 or below, an edge
// above kMaxBitmapEdge, or a depth other than 1 .. 32. Gives the size in pixels.
bool CheckBitmapHeader(const BitmapHeader& header, uint32_t& width, uint32_t& height);

// The bitmap's bits: `size` bytes at `bits`, rows `rowBytes` apart, top row first. `palette`
// holds 256 entries of 4 bytes (blue, green, red, reserved), all read from the bitmap's colour
// table; only 8-bit bitmaps use it.
struct BitmapBits {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bitsPerPixel = 0;
    size_t rowBytes = 0;
    const uint8_t* bits = nullptr;
    size_t size = 0;
    const uint8_t* palette = nullptr;  // 1024 bytes, or none (all black)
};

// Converts the whole bitmap into `bgra` (width x height x 4 bytes, zero-filled first, so depths
// that are not converted give a cleared surface):
//   8 bits: palette entry, alpha 255; 24: blue, green, red, alpha 255; 32: as stored, alpha
//   forced to 255. *logLine gets the host-log line for what is not converted ("16 bit bmp
//   not supported.", "Unrecognized Bitmap format", or a short-bits note), none otherwise.
// False only when the pixel buffer cannot be allocated.
bool ConvertBitmap(const BitmapBits& bitmap, std::vector<uint8_t>& bgra, const char** logLine);

// Converts `rect` (inside the bitmap, from ClipBitmapRect) into `bgra` (rect.w x rect.h x 4,
// zero-filled first): 8 bits through the palette with alpha 255, 32 bits as stored with their
// alpha; 16 and 24 bits are not converted ("16 bitmap rect not supported.",
// "24 bitmap rect not supported."), nor are other depths ("Unrecognized Bitmap format").
bool ConvertBitmapRect(const BitmapBits& bitmap, Rect rect, std::vector<uint8_t>& bgra,
                       const char** logLine);
