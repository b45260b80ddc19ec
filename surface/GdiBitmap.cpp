// GdiBitmap.cpp: header, bits and colour table of a GDI bitmap.
#include "surface/GdiBitmap.h"

// Copies a GDI bitmap's pixels and, for 8-bit bitmaps, its colours into memory the caller owns.
// The header is checked before its sizes decide the allocation. The result then points into the
// same GdiBitmapRead, so that object must outlive any use of the bits.
bool ReadGdiBitmap(HBITMAP bitmap, GdiBitmapRead& read)
{
    if (bitmap == nullptr) return false;
    BITMAP header = {};
    if (GetObjectA(bitmap, sizeof(header), &header) == 0) return false;
    BitmapHeader checked;
    checked.width = header.bmWidth;
    checked.height = header.bmHeight;
    checked.bitsPerPixel = header.bmBitsPixel;
    uint32_t w = 0, h = 0;
    if (!CheckBitmapHeader(checked, w, h)) return false;

    BitmapBits& b = read.bits;
    b.width = w;
    b.height = h;
    b.bitsPerPixel = header.bmBitsPixel;
    b.rowBytes = BitmapRowBytes(w, b.bitsPerPixel);
    try {
        read.bytes.assign(b.rowBytes * h, 0);
    } catch (...) {
        return false;
    }
    const LONG got = GetBitmapBits(bitmap, LONG(read.bytes.size()), read.bytes.data());
    b.bits = read.bytes.data();
    // The size is what GDI delivered, not what was allocated; a failed read gives 0 and still
    // returns true.
    b.size = got > 0 ? size_t(got) : 0;

    if (b.bitsPerPixel == 8) {
        // All 256 entries: index 255 is a colour like any other (often white).
        HDC dc = CreateCompatibleDC(nullptr);
        if (dc != nullptr) {
            // The colour table is read through a DC, so the bitmap is selected for that moment
            // only. When it cannot be selected, the palette keeps the contents it came with.
            HGDIOBJ old = SelectObject(dc, bitmap);
            if (old != nullptr) {
                GetDIBColorTable(dc, 0, 256, reinterpret_cast<RGBQUAD*>(read.palette));
                SelectObject(dc, old);
            }
            DeleteDC(dc);
        }
        b.palette = read.palette;
    }
    return true;
}
