// SurfaceRules.cpp: colours, clipping, the blit quad and matrices, scratch edges.
#include "surface/SurfaceRules.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// ---------------------------------------------------------------------------------------------
// Colours
// ---------------------------------------------------------------------------------------------

uint32_t MakeColour(uint32_t red, uint32_t green, uint32_t blue)
{
    // The masks stop a large component from spilling into its neighbour. Values wrap rather than
    // saturate: a red of 256 becomes 0, and 0x1FF becomes 0xFF.
    return 0xFF000000u | (red & 0xFFu) << 16 | (green & 0xFFu) << 8 | (blue & 0xFFu);
}

// 0x80FF0000 gives r = 1, g = b = 0 and a = 128 / 255, about 0.502.
ColourFloats ColourToFloats(uint32_t colour)
{
    constexpr float k = 1.0f / 255.0f;
    ColourFloats c;
    c.r = float((colour >> 16) & 0xFFu) * k;
    c.g = float((colour >> 8) & 0xFFu) * k;
    c.b = float(colour & 0xFFu) * k;
    c.a = float((colour >> 24) & 0xFFu) * k;
    return c;
}

ColourFloats FillColour(uint32_t colour)
{
    ColourFloats c = ColourToFloats(colour);
    // Must agree with FillTexel, which clears the same byte: 0xFF112233 is stored as 0x00112233
    // whether the device or GDI's memory takes the fill.
    c.a = 0.0f;
    return c;
}

// ---------------------------------------------------------------------------------------------
// Rectangles
// ---------------------------------------------------------------------------------------------

uint32_t ClipLength(uint32_t start, uint32_t length, uint32_t limit)
{
    // Comparing with the room left avoids forming start + length, which could wrap. Start 10,
    // length 0xFFFFFFFF and limit 100 give 90; a start past the limit gives 0.
    const uint32_t room = start <= limit ? limit - start : 0;
    return std::min(length, room);
}

std::optional<Rect> ClipFill(SurfaceSize surface, uint32_t x, uint32_t y, uint32_t w, uint32_t h)
{
    // A position equal to the width or height passes and yields an empty rectangle, not none, so
    // callers must allow for both. The check also keeps the subtractions below from wrapping.
    if (x > surface.width || y > surface.height) return std::nullopt;
    Rect r{x, y, w, h};
    if (w == 0 || w > surface.width - x) r.w = surface.width - x;
    if (h == 0 || h > surface.height - y) r.h = surface.height - y;
    return r;
}

std::optional<CopyRects> ClipBlit(SurfaceSize target, uint32_t x, uint32_t y, SurfaceSize source)
{
    if (x > target.width || y > target.height) return std::nullopt;
    CopyRects c;
    c.target = {x, y, ClipLength(x, source.width, target.width),
                ClipLength(y, source.height, target.height)};
    // The source is read from its top-left corner at the size already cut, so the copy stays one
    // to one.
    c.source = {0, 0, c.target.w, c.target.h};
    return c;
}

std::optional<CopyRects> ClipBlitRect(SurfaceSize target, uint32_t x, uint32_t y,
                                      SurfaceSize source, uint32_t sx, uint32_t sy, uint32_t w,
                                      uint32_t h)
{
    if (x > target.width || y > target.height) return std::nullopt;
    if (sx > source.width || sy > source.height) return std::nullopt;
    w = ClipLength(x, w, target.width);
    h = ClipLength(y, h, target.height);
    // The second cut starts from the result of the first, and both rectangles share the final
    // size. With x = 90 on a target 100 wide, w = 50 becomes 10; with sx = 60 in a source 64 wide
    // it becomes 4.
    w = ClipLength(sx, w, source.width);
    h = ClipLength(sy, h, source.height);
    CopyRects c;
    c.target = {x, y, w, h};
    c.source = {sx, sy, w, h};
    return c;
}

std::optional<CopyRects> ClipScaledBlit(SurfaceSize target, Rect targetRect, SurfaceSize source,
                                        Rect sourceRect)
{
    if (targetRect.x > target.width || targetRect.y > target.height) return std::nullopt;
    if (sourceRect.x > source.width || sourceRect.y > source.height) return std::nullopt;
    CopyRects c;
    // The two sides are cut independently. A source width of 200 drawn to x = 50, w = 100 on a
    // target 100 wide keeps its 200 pixels but lands on 50, so it shrinks 4 to 1 instead of 2 to
    // 1.
    c.target = {targetRect.x, targetRect.y, ClipLength(targetRect.x, targetRect.w, target.width),
                ClipLength(targetRect.y, targetRect.h, target.height)};
    c.source = {sourceRect.x, sourceRect.y, ClipLength(sourceRect.x, sourceRect.w, source.width),
                ClipLength(sourceRect.y, sourceRect.h, source.height)};
    return c;
}

std::optional<Rect> ClipBitmapRect(SurfaceSize bitmap, uint32_t x, uint32_t y, uint32_t w,
                                   uint32_t h)
{
    if (x > bitmap.width || y > bitmap.height) return std::nullopt;
    // A cap, not "up to the edge": a bitmap 5000 wide with x = 0 and w = 0 gives 4096 columns.
    if (w == 0) w = 4096;
    if (h == 0) h = 4096;
    Rect r{x, y, ClipLength(x, w, bitmap.width), ClipLength(y, h, bitmap.height)};
    // Unlike the other clip functions, this one also turns an empty result into none, so a caller
    // never gets a rectangle without pixels.
    if (r.Empty()) return std::nullopt;
    return r;
}

// ---------------------------------------------------------------------------------------------
// Blit quad and matrices
// ---------------------------------------------------------------------------------------------

std::array<BlitVertex, 4> BlitQuad(SurfaceSize targetSize, Rect target, SurfaceSize sourceSize,
                                   Rect source)
{
    // Sizes of 0 cannot occur for real surfaces; 1 keeps the division defined.
    const float tw = float(std::max(targetSize.width, 1u));
    const float th = float(std::max(targetSize.height, 1u));
    const float sw = float(std::max(sourceSize.width, 1u));
    const float sh = float(std::max(sourceSize.height, 1u));
    // Each term becomes a float before the addition, so x + w cannot wrap as 32-bit integers. A
    // target of x = 32, w = 64 on a width of 256 gives 0.125 and 0.375.
    const float x0 = float(target.x) / tw, x1 = (float(target.x) + float(target.w)) / tw;
    const float y0 = float(target.y) / th, y1 = (float(target.y) + float(target.h)) / th;
    const float u0 = float(source.x) / sw, u1 = (float(source.x) + float(source.w)) / sw;
    const float v0 = float(source.y) / sh, v1 = (float(source.y) + float(source.h)) / sh;
    return {{{x0, y0, u0, v0}, {x0, y1, u0, v1}, {x1, y1, u1, v1}, {x1, y0, u1, v0}}};
}

std::array<float, 16> BlitMatrix()
{
    // The y coefficient is negative because surface rows run downwards while clip space runs
    // upwards: (0.25, 0.75) lands on (-0.5, -0.5).
    return {2, 0, 0, -1, 0, -2, 0, 1, 0, 0, 0.5f, 0.5f, 0, 0, 0, 1};
}

std::array<float, 16> PanelMatrix(double sx, double tx, double sy, double ty, double windowWidth,
                                  double windowHeight)
{
    if (sx == 0.0) sx = 1.0;
    if (sy == 0.0) sy = 1.0;
    // l and r are the panel coordinates that fall on the window's left and right edges, t and b
    // those on its top and bottom; the matrix maps them to -1 and 1, and 1 and -1. With sx = 2, tx
    // = 100 and a width of 800, l = -50 and r = 350, so x = 0 gives -0.75, which is window pixel
    // 100.
    const double l = -tx / sx, r = (windowWidth - tx) / sx;
    const double t = -ty / sy, b = (windowHeight - ty) / sy;
    return {float(2.0 / (r - l)), 0, 0, float((r + l) / (l - r)),
            0, float(2.0 / (t - b)), 0, float((b + t) / (b - t)),
            0, 0, -0.005f, 0,
            0, 0, 0.5f, 1};
}

// Output i is the dot product of the i-th group of four with (x, y, z, 1). The fourth output is
// returned as it is, without dividing the others by it.
std::array<float, 4> TransformBlitConvention(const std::array<float, 16>& m, float x, float y,
                                             float z)
{
    std::array<float, 4> out{};
    for (int i = 0; i < 4; ++i)
        out[i] = m[i * 4 + 0] * x + m[i * 4 + 1] * y + m[i * 4 + 2] * z + m[i * 4 + 3];
    return out;
}

// ---------------------------------------------------------------------------------------------
// Scratch buffers
// ---------------------------------------------------------------------------------------------

uint32_t ScratchEdgeFor(uint32_t w, uint32_t h)
{
    const uint32_t need = std::max(w, h);
    uint32_t edge = kScratchFirstEdge;
    // A need of 33 gives 64, and 8192 is still met. For 8193 the edge reaches 8192 and 0 is
    // returned before another doubling, so a huge need cannot overflow edge. A region of size 0
    // gets the first edge.
    while (edge < need) {
        if (edge >= kScratchMaxEdge) return 0;
        edge *= 2;
    }
    return edge;
}

// ---------------------------------------------------------------------------------------------
// The 2D layer's drawn parts
// ---------------------------------------------------------------------------------------------

namespace {

// Widened before multiplying, since the product of two 32-bit lengths may not fit 32 bits. Needs
// x1 >= x0 and y1 >= y0.
uint64_t BoxArea(const LayerBoxes::Box& b) { return uint64_t(b.x1 - b.x0) * (b.y1 - b.y0); }

LayerBoxes::Box BoxUnion(const LayerBoxes::Box& a, const LayerBoxes::Box& b)
{
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1),
            std::max(a.y1, b.y1)};
}

// The first pixel at or after v (or the one after the last at or before v), cut to 0 .. limit.
uint32_t PixelEdge(float v, bool end, uint32_t limit)
{
    // The end is exclusive, hence the added 1: from 9.5 to 12.0 gives 9 to 13, so pixel 12 is
    // included. Out-of-range values are cut before the cast, which would be undefined for them.
    const double edge = end ? std::floor(double(v)) + 1.0 : std::floor(double(v));
    if (edge <= 0) return 0;
    return edge >= double(limit) ? limit : uint32_t(edge);
}

}  // namespace

void AddLayerBox(LayerBoxes& boxes, float x0, float y0, float x1, float y1, uint32_t width,
                 uint32_t height)
{
    LayerBoxes::Box box{0, 0, width, height};
    // One infinite or NaN edge is enough to keep the whole layer, the box set above.
    if (std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1)) {
        box = {PixelEdge(x0, false, width), PixelEdge(y0, false, height),
               PixelEdge(x1, true, width), PixelEdge(y1, true, height)};
    }
    if (box.x1 <= box.x0 || box.y1 <= box.y0) return;  // off the layer
    // Boxes that meet (or touch) become one, and the union may meet others in turn.
    for (int i = 0; i < boxes.count;) {
        const LayerBoxes::Box& b = boxes.boxes[i];
        // The comparisons include equality, so 0 .. 10 and 10 .. 20 merge although they share no
        // pixel.
        if (b.x0 <= box.x1 && box.x0 <= b.x1 && b.y0 <= box.y1 && box.y0 <= b.y1) {
            // b refers to the slot that the next line overwrites, so the union is taken first.
            box = BoxUnion(box, b);
            boxes.boxes[i] = boxes.boxes[--boxes.count];
            // A box passed over earlier may meet the larger one, so the scan restarts. Each merge
            // shortens the list by one, so this ends.
            i = 0;
        } else {
            ++i;
        }
    }
    if (boxes.count < LayerBoxes::kMost) {
        boxes.boxes[boxes.count++] = box;
        return;
    }
    int best = 0;
    uint64_t bestGrowth = UINT64_MAX;
    for (int i = 0; i < boxes.count; ++i) {
        // The union contains the listed box, so the difference cannot go below 0. A 10 x 10 box at
        // x = 0 joined with another at x = 20 has an area of 300 and grows by 200. On a tie the
        // earlier box wins.
        const uint64_t growth = BoxArea(BoxUnion(boxes.boxes[i], box)) - BoxArea(boxes.boxes[i]);
        if (growth < bestGrowth) {
            best = i;
            bestGrowth = growth;
        }
    }
    // The grown box may now meet another: add it again from a list without it.
    const LayerBoxes::Box grown = BoxUnion(boxes.boxes[best], box);
    // The last box fills the gap; order does not matter. This leaves a free slot, so the call
    // below finds room and goes no deeper.
    boxes.boxes[best] = boxes.boxes[--boxes.count];
    // The ends are exclusive here but inclusive as arguments, so 1 is taken off and PixelEdge adds
    // it again: 30 goes in as 29 and comes back as 30. Without this the box would gain a pixel.
    AddLayerBox(boxes, float(grown.x0), float(grown.y0), float(grown.x1) - 1.0f,
                float(grown.y1) - 1.0f, width, height);
}
