// PadGeometry.cpp: shape vertices and indices of the sketchpad.
#include "sketchpad/PadGeometry.h"

#include <cmath>
#include <numbers>

// ---------------------------------------------------------------------------------------------
// Lines, polylines and polygons
// ---------------------------------------------------------------------------------------------

std::vector<PadVertex> PathVertices(const vdx::IVECTOR2* points, int count, DrawingOrigin origin,
                                    bool dotted, bool closed)
{
    std::vector<PadVertex> out;
    if (!points || count <= 0) return out;
    // A closed path gets one extra vertex, and the modulo in the loop wraps its index back to
    // point 0. Four points closed give five vertices, the last at the place of the first.
    const size_t total = static_cast<size_t>(count) + (closed ? 1 : 0);
    out.reserve(total);
    float distance = 0;
    for (size_t i = 0; i < total; ++i) {
        const vdx::IVECTOR2& p = points[i % static_cast<size_t>(count)];
        PadVertex v{static_cast<float>(p.x + origin.x), static_cast<float>(p.y + origin.y), 0};
        // The first vertex has no predecessor, so it keeps z 0. Distances are taken between
        // shifted vertices: (0, 0), (3, 4), (3, 10) get z 0, 5, 11. On a closed path the repeated
        // first point therefore carries the whole perimeter, not 0.
        if (dotted && !out.empty()) {
            const float dx = v.x - out.back().x;
            const float dy = v.y - out.back().y;
            distance += std::sqrt(dx * dx + dy * dy);
            v.z = distance;
        }
        out.push_back(v);
    }
    return out;
}

// The closed outline has count + 1 vertices, so 65534 points is the largest count that passes.
// Fewer than three points enclose no area.
bool PolygonFillable(int count) { return count >= 3 && count + 1 <= 65535; }

// ---------------------------------------------------------------------------------------------
// Rectangles
// ---------------------------------------------------------------------------------------------

const PadVertex kThinRectVertices[5] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}};
// Two triangles that share the diagonal 0-2. Vertex 4 only repeats corner 0 to close the outline,
// so the fill leaves it out.
const uint16_t kThinRectFill[6] = {0, 1, 2, 0, 2, 3};
// Odd numbers are the inner vertices in the layout of MakeWideRectangle, so 1, 3, 5, 7 go round
// the inner quad, split along 1-5.
const uint16_t kWideRectFill[6] = {1, 5, 3, 1, 7, 5};
// Six indices per side: two triangles join the outer (even) and inner (odd) vertex of one corner
// to those of the next. The last side wraps from 6, 7 back to 0, 1.
const uint16_t kWideRectBand[24] = {0, 1, 2, 2, 1, 3, 2, 3, 4, 4, 3, 5,
                                    4, 5, 6, 6, 5, 7, 6, 7, 0, 0, 7, 1};

ShapeRect ThinShapeRect(int l, int t, int r, int b, DrawingOrigin origin)
{
    // r and b are exclusive, hence the - 1: l = 10, r = 20 gives x 10 and width 9, which puts the
    // far corner at 19. An empty or reversed rectangle yields a negative size, which is passed on
    // as it is.
    return {static_cast<float>(l + origin.x), static_cast<float>(t + origin.y),
            static_cast<float>(r - l - 1), static_cast<float>(b - t - 1)};
}

WideRectangle MakeWideRectangle(int l, int t, int r, int b, DrawingOrigin origin, int penWidth)
{
    WideRectangle w;
    // The centre lies midway between l and r - 1: for l = 10, r = 20 it is 14.5 with half width
    // 4.5.
    w.rect.x = static_cast<float>(l + r - 1) * 0.5f + static_cast<float>(origin.x);
    w.rect.y = static_cast<float>(t + b - 1) * 0.5f + static_cast<float>(origin.y);
    w.rect.w = static_cast<float>(r - l - 1) * 0.5f;
    w.rect.h = static_cast<float>(b - t - 1) * 0.5f;
    // Integer division makes an even pen reach one pixel further inwards than outwards: width 4
    // gives outer 1 and inner -2, width 5 gives 2 and -2.
    const int half = penWidth / 2;
    const float outer = static_cast<float>(penWidth - half - 1);
    const float inner = static_cast<float>(-half);
    // The corner order and the outer-then-inner pairs are what kWideRectFill and kWideRectBand
    // index; change them only together.
    const float corners[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
    for (int c = 0; c < 4; ++c) {
        w.vertices[2 * c] = {corners[c][0], corners[c][1], outer};
        w.vertices[2 * c + 1] = {corners[c][0], corners[c][1], inner};
    }
    return w;
}

// ---------------------------------------------------------------------------------------------
// Ellipses
// ---------------------------------------------------------------------------------------------

std::vector<PadVertex> EllipseRing(int segments)
{
    std::vector<PadVertex> ring;
    if (segments <= 0) return ring;
    // The centre plus segments + 1 ring vertices. The last one coincides with vertex 1 but has the
    // angle 2 pi instead of 0, so the dash parameter keeps rising up to the closing point.
    ring.reserve(static_cast<size_t>(segments) + 2);
    ring.push_back({0.5f, 0.5f, 0.0f});
    const double step = 2.0 * std::numbers::pi / segments;
    for (int k = 1; k <= segments + 1; ++k) {
        const double t = (k - 1) * step;
        ring.push_back({static_cast<float>(0.5 + 0.5 * std::sin(t)),
                        static_cast<float>(0.5 + 0.5 * std::cos(t)), static_cast<float>(t)});
    }
    return ring;
}

bool UsesSmallRing(const ShapeRect& rect) { return rect.w <= 32.0f && rect.h <= 32.0f; }

std::vector<uint16_t> EllipseFillIndices(int segments)
{
    std::vector<uint16_t> indices;
    if (segments <= 0) return indices;
    indices.reserve(static_cast<size_t>(segments) * 3);
    // The last triangle ends at the closing vertex segments + 1, so no index wraps back to 1. With
    // 15 segments it is (0, 15, 16).
    for (int k = 1; k <= segments; ++k) {
        indices.push_back(0);
        indices.push_back(static_cast<uint16_t>(k));
        indices.push_back(static_cast<uint16_t>(k + 1));
    }
    return indices;
}

// ---------------------------------------------------------------------------------------------
// Shapes in target pixels
// ---------------------------------------------------------------------------------------------

namespace {

PadVertex InShape(const ShapeRect& rect, const PadVertex& unit, float zScale)
{
    // z has its own scale because it is no position: 0 clears it, and EllipsePoints passes a
    // radius to turn angles into pixels.
    return {rect.x + unit.x * rect.w, rect.y + unit.y * rect.h, unit.z * zScale};
}

}  // namespace

void ThinRectPoints(const ShapeRect& rect, PadVertex (&out)[5])
{
    for (int i = 0; i < 5; ++i) out[i] = InShape(rect, kThinRectVertices[i], 0.0f);
}

std::vector<PadVertex> EllipsePoints(const ShapeRect& rect, const std::vector<PadVertex>& ring)
{
    // Radians to pixels along the ring: the mean radius.
    const float radius = 0.25f * (std::fabs(rect.w) + std::fabs(rect.h));
    std::vector<PadVertex> out;
    out.reserve(ring.size());
    // A 40 x 20 rectangle has the mean radius 15, so z runs from 0 to about 94.2 round the ring.
    // Element 0 of the result is still the centre, so an outline has to start at element 1.
    for (const PadVertex& unit : ring) out.push_back(InShape(rect, unit, radius));
    return out;
}

void WideRectPoints(const WideRectangle& wide, PadVertex (&out)[8])
{
    const ShapeRect& r = wide.rect;
    for (int i = 0; i < 8; ++i) {
        const PadVertex& c = wide.vertices[i];
        // The sign in c.x or c.y picks the side and z widens or narrows the half size. With centre
        // 14.5, half width 4.5 and pen 4, the outer edges fall at 9 and 20, the inner ones at 12
        // and 17.
        out[i] = {r.x + c.x * (r.w + c.z), r.y + c.y * (r.h + c.z), 0.0f};
    }
}

void AppendStripSegments(const PadVertex* strip, size_t count, std::vector<PadVertex>& lines)
{
    // This also keeps count - 1 below from wrapping round when count is 0.
    if (!strip || count < 2) return;
    // The reserve may move the storage of lines, so strip must not point into it.
    lines.reserve(lines.size() + 2 * (count - 1));
    for (size_t i = 0; i + 1 < count; ++i) {
        for (const PadVertex& v : {strip[i], strip[i + 1]})
            lines.push_back({v.x + kPenCentre, v.y + kPenCentre, v.z});
    }
}

void AppendTriangles(const PadVertex* vertices, size_t vertexCount, const uint16_t* indices,
                     size_t indexCount, float shift, std::vector<PadVertex>& triangles)
{
    if (!vertices || !indices) return;
    triangles.reserve(triangles.size() + indexCount - indexCount % 3);
    for (size_t i = 0; i + 2 < indexCount; i += 3) {
        // A bad index drops its whole triangle, which keeps the list a multiple of three vertices.
        if (indices[i] >= vertexCount || indices[i + 1] >= vertexCount ||
            indices[i + 2] >= vertexCount) {
            continue;
        }
        for (size_t k = 0; k < 3; ++k) {
            const PadVertex& v = vertices[indices[i + k]];
            triangles.push_back({v.x + shift, v.y + shift, v.z});
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Pixels and buffers
// ---------------------------------------------------------------------------------------------

bool PixelInside(int x, int y, uint32_t width, uint32_t height)
{
    // Without this, width - 1 would wrap to the largest unsigned value and let every x through.
    if (width == 0 || height == 0) return false;
    return static_cast<uint32_t>(x) <= width - 1 && static_cast<uint32_t>(y) <= height - 1;
}

uint32_t GrownCapacity(uint32_t capacity, uint32_t needed)
{
    return needed > capacity ? needed : capacity;
}
