// SurfaceRules.h: the arithmetic of surface operations that needs no device: host colours,
// rectangle clipping for fills, blits and bitmap rectangles, the blit quad's vertices, the
// blit and panel matrices, and the choice of a scratch buffer's edge.
// Pure code: no windows.h, no Direct3D header.
//
// Sizes and positions are 32-bit unsigned as the host's callbacks deliver them (a negative
// int from the host arrives as a huge value and is refused by the position checks). Every
// sum is formed so that it cannot wrap.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

// ---------------------------------------------------------------------------------------------
// Colours
// ---------------------------------------------------------------------------------------------

struct ColourFloats {
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
};

// 0xFF000000 | r << 16 | g << 8 | b, each component's low 8 bits.
uint32_t MakeColour(uint32_t red, uint32_t green, uint32_t blue);
// 0xAARRGGBB as four floats of byte / 255 (a colour key keeps its alpha).
ColourFloats ColourToFloats(uint32_t colour);
// A fill colour: R, G, B of 0x..RRGGBB and alpha 0 (the top byte is ignored).
ColourFloats FillColour(uint32_t colour);
// The texel a fill writes into a B8G8R8A8 surface, as the 32-bit word in memory: what the
// device's clear of FillColour(colour) stores, so that a fill made in GDI's memory matches it.
constexpr uint32_t FillTexel(uint32_t colour) { return colour & 0x00FFFFFFu; }

// ---------------------------------------------------------------------------------------------
// Rectangles
// ---------------------------------------------------------------------------------------------

struct SurfaceSize {
    uint32_t width = 0, height = 0;
};

struct Rect {
    uint32_t x = 0, y = 0, w = 0, h = 0;
    bool Empty() const { return w == 0 || h == 0; }
};

// min(length, limit - start) for start <= limit: a length that runs past the limit stops at it.
uint32_t ClipLength(uint32_t start, uint32_t length, uint32_t limit);

// FillRect: none when x > width or y > height; a w (h) of 0 or one that runs past the edge
// reaches the edge.
std::optional<Rect> ClipFill(SurfaceSize surface, uint32_t x, uint32_t y, uint32_t w, uint32_t h);

// The two rectangles of a one-to-one copy: where it lands and what it reads.
struct CopyRects {
    Rect target;
    Rect source;
};

// Blit of the whole source at (x, y): none when x > target width or y > target height; the
// copy is cut at the target's right and bottom edges.
std::optional<CopyRects> ClipBlit(SurfaceSize target, uint32_t x, uint32_t y, SurfaceSize source);

// BlitRect: none when (x, y) is outside the target or (sx, sy) outside the source; w and h are
// cut first at the target's edges, then at the source's.
std::optional<CopyRects> ClipBlitRect(SurfaceSize target, uint32_t x, uint32_t y,
                                      SurfaceSize source, uint32_t sx, uint32_t sy, uint32_t w,
                                      uint32_t h);

// ScaledBlit: none when a corner is outside its surface; each rectangle is cut at its own
// surface's edges (so cutting one side changes the scale).
std::optional<CopyRects> ClipScaledBlit(SurfaceSize target, Rect targetRect, SurfaceSize source,
                                        Rect sourceRect);

// The rectangle of a bitmap that CopyBitmap converts: w (h) of 0 means 4096; none when (x, y)
// is outside the bitmap or nothing is left after cutting at its edges.
std::optional<Rect> ClipBitmapRect(SurfaceSize bitmap, uint32_t x, uint32_t y, uint32_t w,
                                   uint32_t h);

// ---------------------------------------------------------------------------------------------
// Blit quad and matrices
// ---------------------------------------------------------------------------------------------

// {x, y, u, v}: position relative to the target size, texture coordinate relative to the
// source size.
struct BlitVertex {
    float x, y, u, v;
};

// Top-left, bottom-left, bottom-right, top-right of `target` on a surface of targetSize,
// sampling `source` of a surface of sourceSize.
std::array<BlitVertex, 4> BlitQuad(SurfaceSize targetSize, Rect target, SurfaceSize sourceSize,
                                   Rect source);

// The 16 floats that map (x, y) in 0..1 to clip space (2x - 1, 1 - 2y, 0.5, 1); each group of
// four is one output component's coefficients for x, y, z, 1.
std::array<float, 16> BlitMatrix();

// The panel matrix for a panel transform (panel pixel -> window pixel: sx, tx, sy, ty) on a
// window of the given size, in the blit matrix's convention: panel point (x, y, 0) lands on
// window pixel (sx * x + tx, sy * y + ty). A scale of 0 is taken as 1 (no division by 0).
std::array<float, 16> PanelMatrix(double sx, double tx, double sy, double ty, double windowWidth,
                                  double windowHeight);

// Applies a matrix of that convention to (x, y, z, 1).
std::array<float, 4> TransformBlitConvention(const std::array<float, 16>& m, float x, float y,
                                             float z);

// ---------------------------------------------------------------------------------------------
// Scratch buffers
// ---------------------------------------------------------------------------------------------

constexpr uint32_t kScratchFirstEdge = 32;
constexpr uint32_t kScratchMaxEdge = 8192;

// The edge of the square scratch buffer that holds a w x h region: the smallest power of two
// from 32 on that is at least max(w, h); 0 when that exceeds 8192 (the operation is refused).
uint32_t ScratchEdgeFor(uint32_t w, uint32_t h);

// ---------------------------------------------------------------------------------------------
// The 2D layer's drawn parts
// ---------------------------------------------------------------------------------------------

// Boxes of whole layer pixels (x0 .. x1 - 1, y0 .. y1 - 1) that hold everything drawn on the
// layer since it was last cleared: the composition draws only there, the rest is black.
struct LayerBoxes {
    static constexpr int kMost = 4;  // past this many a box is merged into the nearest
    struct Box {
        uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    Box boxes[kMost];
    int count = 0;
};

// Adds the target pixels a draw can touch (x0 .. x1, y0 .. y1 in pixels, edges included) on a
// layer of width x height: cut to the layer, merged with a box it meets (or, when there are
// kMost, with the one whose union grows least). A box that is not finite takes the whole layer.
void AddLayerBox(LayerBoxes& boxes, float x0, float y0, float x1, float y1, uint32_t width,
                 uint32_t height);
