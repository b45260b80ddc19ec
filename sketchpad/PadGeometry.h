// PadGeometry.h: the vertices and indices of every sketchpad shape, in target pixels (x to the
// right, y down), before the GPU sketchpad uploads them. Pure code, no Windows header.
//
// A vertex is x, y and a parameter z: the running dash distance of lines (pixels), the ring
// angle of ellipses (radians) or the pen offset of wide rectangles (pixels).
#pragma once

#include "sdk/VandrelRecords.h"

#include <cstdint>
#include <vector>

struct PadVertex {
    float x = 0, y = 0, z = 0;
};
static_assert(sizeof(PadVertex) == 12);

// x, y, width, height for ellipses and thin rectangles; centre x, centre y, half width, half
// height for wide rectangles.
struct ShapeRect {
    float x = 0, y = 0, w = 0, h = 0;
};

struct DrawingOrigin {
    int x = 0, y = 0;
};

// ---------------------------------------------------------------------------------------------
// Lines, polylines and polygons
// ---------------------------------------------------------------------------------------------

// The points shifted by the origin; with dotted, z is the running sum of the distances
// between consecutive vertices from 0, otherwise 0. closed repeats the first point at the end.
std::vector<PadVertex> PathVertices(const vdx::IVECTOR2* points, int count, DrawingOrigin origin,
                                    bool dotted, bool closed);

// A polygon is filled only while its closed outline fits 16-bit vertex numbers.
bool PolygonFillable(int count);

// ---------------------------------------------------------------------------------------------
// Rectangles
// ---------------------------------------------------------------------------------------------

// Pens wider than 1 pixel draw rectangles as a band of triangles.
inline bool IsWideRectangle(int penWidth) { return penWidth > 1; }

// Thin rectangle and ellipse: the corners (l, t) and (r - 1, b - 1), shifted by the origin.
ShapeRect ThinShapeRect(int l, int t, int r, int b, DrawingOrigin origin);

// The unit square (0,0), (1,0), (1,1), (0,1), (0,0), scaled by the shape rectangle.
extern const PadVertex kThinRectVertices[5];
extern const uint16_t kThinRectFill[6];

struct WideRectangle {
    ShapeRect rect;          // centre and half sizes
    PadVertex vertices[8];   // per corner an outer vertex, then an inner one
};

// The corners (-1, 1), (1, 1), (1, -1), (-1, -1); outer z = w - w/2 - 1, inner z = -(w/2).
WideRectangle MakeWideRectangle(int l, int t, int r, int b, DrawingOrigin origin, int penWidth);

extern const uint16_t kWideRectFill[6];   // the inner quad
extern const uint16_t kWideRectBand[24];  // the band between outer and inner corners

// ---------------------------------------------------------------------------------------------
// Ellipses
// ---------------------------------------------------------------------------------------------

constexpr int kSmallRingSegments = 15;
constexpr int kLargeRingSegments = 63;

// Vertex 0 is the centre (0.5, 0.5, 0); vertex k >= 1 is (0.5 + 0.5 sin t, 0.5 + 0.5 cos t, t)
// with t = (k - 1) 2 pi / segments, so the last one closes the ring.
std::vector<PadVertex> EllipseRing(int segments);

// The small ring serves shape rectangles of at most 32 x 32 pixels.
bool UsesSmallRing(const ShapeRect& rect);

// Triangles (0, k, k + 1) over consecutive ring vertices: 3 x segments indices.
std::vector<uint16_t> EllipseFillIndices(int segments);

// ---------------------------------------------------------------------------------------------
// Shapes in target pixels, for batched drawing
// ---------------------------------------------------------------------------------------------

// Every shape is drawn from vertices in target pixels, so that consecutive shapes of one colour
// share one vertex stream and one draw. Thin lines and outlines run through pixel centres: their
// vertices move by half a pixel, so that a line from (x0, y0) to (x1, y1) lights pixel (x0, y0)
// and the pixels up to, not including, (x1, y1), where the rasterizer's line rule ends it (as
// GDI does). The fills inside such outlines move with them, so that no filled pixel lies
// outside the outline; the bands and fills of wide rectangles stay on pixel edges.
constexpr float kPenCentre = 0.5f;

// The thin rectangle's five corners (kThinRectVertices placed in the shape rectangle), z 0.
void ThinRectPoints(const ShapeRect& rect, PadVertex (&out)[5]);

// A ring (EllipseRing) placed in the shape rectangle; z becomes the distance along the ring in
// pixels (the angle times the mean radius), the dash parameter of lines.
std::vector<PadVertex> EllipsePoints(const ShapeRect& rect, const std::vector<PadVertex>& ring);

// The wide rectangle's eight vertices in pixels: (cx + sx (hw + z), cy + sy (hh + z)), z 0.
void WideRectPoints(const WideRectangle& wide, PadVertex (&out)[8]);

// Appends the segments of a strip of `count` vertices as a line list, moved to pixel centres.
void AppendStripSegments(const PadVertex* strip, size_t count, std::vector<PadVertex>& lines);

// Appends indexed triangles as a plain triangle list, moved by `shift` pixels in x and y; a
// triangle naming a vertex past vertexCount is left out.
void AppendTriangles(const PadVertex* vertices, size_t vertexCount, const uint16_t* indices,
                     size_t indexCount, float shift, std::vector<PadVertex>& triangles);

// ---------------------------------------------------------------------------------------------
// Pixels and buffers
// ---------------------------------------------------------------------------------------------

// Inside a target of width x height, compared as unsigned (negative coordinates are outside).
bool PixelInside(int x, int y, uint32_t width, uint32_t height);

// Capacity after a request for needed elements: unchanged when it suffices, else exactly
// needed.
uint32_t GrownCapacity(uint32_t capacity, uint32_t needed);
