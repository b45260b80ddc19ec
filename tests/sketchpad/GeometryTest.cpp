// Sketchpad shape geometry: dash distances, thin and wide rectangles, ellipse rings, the pixel
// and buffer rules.
#include "sketchpad/PadGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using vdx::IVECTOR2;

// Checks the sketchpad's geometry as plain numbers, before a device sees any of it: path vertices
// with their dash distance, thin and wide rectangles, ellipse rings, and the limits for fills,
// pixels and buffers. Expected values are worked out by hand or from areas. For wide rectangles
// the test repeats the vertex shader's placement on the CPU, so that vertices and index lists are
// checked together.
TEST(PadGeometry, PathsCarryTheOriginAndTheRunningDashDistance)
{
    const IVECTOR2 points[] = {{0, 0}, {3, 4}, {3, 10}};
    const auto dotted = PathVertices(points, 3, {1, 1}, true, false);
    ASSERT_EQ(dotted.size(), 3u);
    // The legs are 5 (a 3-4-5 triangle) and 6 long, so z runs 0, 5, 11. The origin moves x and y
    // by 1 but leaves the distances alone.
    const float expected[3][3] = {{1, 1, 0}, {4, 5, 5}, {4, 11, 11}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(dotted[i].x, expected[i][0]);
        EXPECT_FLOAT_EQ(dotted[i].y, expected[i][1]);
        EXPECT_FLOAT_EQ(dotted[i].z, expected[i][2]);
    }
    // A closed outline comes back to its first point, and the distance keeps running.
    const auto closed = PathVertices(points, 3, {0, 0}, true, true);
    ASSERT_EQ(closed.size(), 4u);
    EXPECT_FLOAT_EQ(closed[3].x, 0);
    EXPECT_FLOAT_EQ(closed[3].y, 0);
    // The closing leg runs from (3, 10) back to (0, 0), about 10.44 long, so z ends near 21.44.
    EXPECT_FLOAT_EQ(closed[3].z, 11 + std::sqrt(9.0f + 100.0f));
    // A solid pen leaves z at 0.
    for (const PadVertex& v : PathVertices(points, 3, {0, 0}, false, true)) EXPECT_EQ(v.z, 0);
    // A negative count or missing points give an empty path, not a read outside the array.
    EXPECT_TRUE(PathVertices(points, -1, {0, 0}, true, true).empty());
    EXPECT_TRUE(PathVertices(nullptr, 3, {0, 0}, true, true).empty());
}

TEST(PadGeometry, PolygonsFillWhileTheirOutlineFitsSixteenBits)
{
    const struct {
        int count;
        bool fill;
    } cases[] = {{-1, false}, {2, false}, {3, true}, {65534, true}, {65535, false}, {70000, false}};
    // A closed outline repeats its first point: 65534 points make 65535 vertices, which a 16-bit
    // count holds, while 65535 points make 65536. Below three points there is no area to fill.
    for (const auto& c : cases) EXPECT_EQ(PolygonFillable(c.count), c.fill) << c.count;
}

TEST(PadGeometry, ThinRectangleSpansTheCornerPixels)
{
    const ShapeRect r = ThinShapeRect(10, 10, 20, 20, {1, 1});
    EXPECT_FLOAT_EQ(r.x, 11);
    // The right and bottom edges are exclusive: 10 to 20 covers pixels 10 to 19, and from the
    // first to the last is 9.
    EXPECT_FLOAT_EQ(r.y, 11);
    EXPECT_FLOAT_EQ(r.w, 9);
    EXPECT_FLOAT_EQ(r.h, 9);
    EXPECT_FALSE(IsWideRectangle(1));
    EXPECT_TRUE(IsWideRectangle(3));
}

// The area of the triangles of an index list over wide-rectangle vertices placed as the
// vertex shader places them.
double PlacedArea(const WideRectangle& w, const uint16_t* indices, int count)
{
    double area = 0;
    // x and y are only signs that pick a side of the centre, and z pushes that side out in pixels.
    // With centre 20.5, half width 9.5 and z = 1, the right side lands at 31.
    const auto place = [&w](const PadVertex& v) {
        return std::pair<double, double>{w.rect.x + v.x * (w.rect.w + v.z),
                                         w.rect.y + v.y * (w.rect.h + v.z)};
    };
    for (int t = 0; t < count; t += 3) {
        const auto [ax, ay] = place(w.vertices[indices[t]]);
        const auto [bx, by] = place(w.vertices[indices[t + 1]]);
        const auto [cx, cy] = place(w.vertices[indices[t + 2]]);
        // Half the cross product, without its sign, so the winding does not matter. Triangles that
        // overlap count twice, so a wrong index list shows as too large a sum.
        area += std::fabs((bx - ax) * (cy - ay) - (cx - ax) * (by - ay)) * 0.5;
    }
    return area;
}

TEST(PadGeometry, WideRectangleBandAndFillCoverOuterMinusInner)
{
    const struct {
        int width;
        // Offsets of the band's two edges from the rectangle's line, always width - 1 apart. An
        // even width puts its odd pixel inside: width 4 gives 1 and -2.
        float outer, inner;
    } cases[] = {{2, 0, -1}, {3, 1, -1}, {4, 1, -2}, {7, 3, -3}};
    for (const auto& c : cases) {
        const WideRectangle w = MakeWideRectangle(10, 10, 30, 20, {1, 1}, c.width);
        // Centre and half extents of the covered pixels: with the origin, columns 11 to 30 give
        // 20.5 and 9.5, rows 11 to 20 give 15.5 and 4.5.
        EXPECT_FLOAT_EQ(w.rect.x, 20.5f);
        EXPECT_FLOAT_EQ(w.rect.y, 15.5f);
        EXPECT_FLOAT_EQ(w.rect.w, 9.5f);
        EXPECT_FLOAT_EQ(w.rect.h, 4.5f);
        const float signs[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
        for (int k = 0; k < 4; ++k) {
            for (int side = 0; side < 2; ++side) {
                // Vertices come in pairs for each corner, the outer one first; the index lists
                // depend on this order.
                const PadVertex& v = w.vertices[2 * k + side];
                EXPECT_EQ(v.x, signs[k][0]);
                EXPECT_EQ(v.y, signs[k][1]);
                EXPECT_EQ(v.z, side == 0 ? c.outer : c.inner) << "width " << c.width;
            }
        }
        // The factor 4 comes from half extents on both axes. Width 3 gives 4 * 10.5 * 5.5 = 231
        // outside and 4 * 8.5 * 3.5 = 119 inside, so the band covers 112.
        const double outerArea = 4.0 * (w.rect.w + c.outer) * (w.rect.h + c.outer);
        const double innerArea = 4.0 * (w.rect.w + c.inner) * (w.rect.h + c.inner);
        EXPECT_NEAR(PlacedArea(w, kWideRectBand, 24), outerArea - innerArea, 1e-3) << c.width;
        EXPECT_NEAR(PlacedArea(w, kWideRectFill, 6), innerArea, 1e-3) << c.width;
    }
}

TEST(PadGeometry, EllipseRingsCloseAndFill)
{
    for (int segments : {kSmallRingSegments, kLargeRingSegments}) {
        const auto ring = EllipseRing(segments);
        // The centre, then one point for each segment, then the first ring point again at the full
        // turn; z carries the angle.
        ASSERT_EQ(ring.size(), static_cast<size_t>(segments + 2));
        EXPECT_EQ(ring[0].x, 0.5f);
        EXPECT_EQ(ring[0].y, 0.5f);
        EXPECT_EQ(ring[0].z, 0.0f);
        EXPECT_FLOAT_EQ(ring[1].x, 0.5f);  // sin 0
        EXPECT_FLOAT_EQ(ring[1].y, 1.0f);  // cos 0
        EXPECT_FLOAT_EQ(ring.back().z, static_cast<float>(2 * std::numbers::pi));
        EXPECT_NEAR(ring.back().x, ring[1].x, 1e-6);
        EXPECT_NEAR(ring.back().y, ring[1].y, 1e-6);
        for (size_t k = 1; k < ring.size(); ++k) {
            EXPECT_NEAR(std::hypot(ring[k].x - 0.5f, ring[k].y - 0.5f), 0.5, 1e-6);
        }
        const auto fill = EllipseFillIndices(segments);
        ASSERT_EQ(fill.size(), static_cast<size_t>(3 * segments));
        for (int k = 0; k < segments; ++k) {
            EXPECT_EQ(fill[3 * k], 0);
            EXPECT_EQ(fill[3 * k + 1], k + 1);
            // A fan around vertex 0. The last triangle ends at index segments + 1, the repeated
            // point, so the ring closes without wrapping an index.
            EXPECT_EQ(fill[3 * k + 2], k + 2);
        }
    }
}

TEST(PadGeometry, SmallRingUpToThirtyTwoPixels)
{
    const struct {
        int r, b;
        bool small;
    } cases[] = {{30, 30, true}, {40, 20, false}, {33, 33, true}, {34, 33, false}, {33, 34, false}};
    for (const auto& c : cases) {
        // The limit applies to the thin rectangle's sides, one less than the coordinates: 33 gives
        // 32 and is small, 34 gives 33 and is not. One long side is enough for the large ring.
        EXPECT_EQ(UsesSmallRing(ThinShapeRect(0, 0, c.r, c.b, {1, 1})), c.small) << c.r << "x" << c.b;
    }
}

TEST(PadGeometry, PixelsInsideTheTargetAndBufferGrowth)
{
    const struct {
        int x, y;
        bool inside;
    } cases[] = {{0, 0, true}, {63, 31, true}, {-1, 5, false}, {64, 5, false}, {5, -1, false}, {5, 32, false}};
    for (const auto& c : cases) EXPECT_EQ(PixelInside(c.x, c.y, 64, 32), c.inside) << c.x << "," << c.y;
    // An empty target contains no pixel, not even (0, 0).
    EXPECT_FALSE(PixelInside(0, 0, 0, 0));
    EXPECT_EQ(GrownCapacity(34, 41), 41u);
    // A smaller need keeps the capacity, so a buffer does not shrink.
    EXPECT_EQ(GrownCapacity(41, 10), 41u);
}

}  // namespace
