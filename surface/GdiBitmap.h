// GdiBitmap.h: reads a GDI bitmap's header, bits and colour table for the bitmap
// conversions of the texture manager. The checks and pixel work are in BitmapPixels.
#pragma once

#include "surface/BitmapPixels.h"

#include <windows.h>

#include <cstdint>
#include <vector>

struct GdiBitmapRead {
    BitmapBits bits;             // points into `bytes` and `palette`
    std::vector<uint8_t> bytes;
    uint8_t palette[1024] = {};  // 256 entries, read for 8-bit bitmaps
};

// False for a null or unreadable bitmap, a header that fails CheckBitmapHeader, or bits that
// cannot be allocated. Rows are read as GetBitmapBits delivers them (16-bit word padding);
// bits the call does not deliver stay short, and the conversion reports them.
bool ReadGdiBitmap(HBITMAP bitmap, GdiBitmapRead& read);
