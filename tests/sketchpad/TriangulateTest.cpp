// Ear clipping of sketchpad polygons: concave shapes, many points, both orientations, and
// polygons the clipping cannot finish.
#include "sketchpad/Triangulate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using vdx::IVECTOR2;

double SignedArea(const IVECTOR2& a, const IVECTOR2& b, const IVECTOR2& c)
{
    return 0.5 * ((double)(b.x - a.x) * (c.y - a.y) - (double)(c.x - a.x) * (b.y - a.y));
}

double PolygonArea(const std::vector<IVECTOR2>& p)
{
    double a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const IVECTOR2& u = p[i];
        const IVECTOR2& v = p[(i + 1) % p.size()];
        a += (double)u.x * v.y - (double)u.y * v.x;
    }
    return 0.5 * a;
}

bool InsideTriangle(double x, double y, const IVECTOR2& a, const IVECTOR2& b, const IVECTOR2& c)
{
    const auto side = [&](const IVECTOR2& p, const IVECTOR2& q) {
        return (q.x - p.x) * (y - p.y) - (x - p.x) * (q.y - p.y);
    };
    const double d1 = side(a, b), d2 = side(b, c), d3 = side(c, a);
    return (d1 > 0 && d2 > 0 && d3 > 0) || (d1 < 0 && d2 < 0 && d3 < 0);
}

struct Fill {
    std::vector<uint16_t> indices;
    int count = 0;
};

Fill Clip(const std::vector<IVECTOR2>& p)
{
    Fill f;
    f.indices.assign(static_cast<size_t>(TriangulationCapacity(static_cast<int>(p.size()))) + 1, 0xFFFF);
    f.count = Triangulate(p.data(), static_cast<int>(p.size()), f.indices.data());
    return f;
}

// A complete fill: n - 2 triangles, all with the polygon's orientation, covering its area.
void ExpectCompleteFill(const std::vector<IVECTOR2>& p, const Fill& f)
{
    const int n = static_cast<int>(p.size());
    ASSERT_EQ(f.count, 3 * (n - 2));
    const double area = PolygonArea(p);
    double covered = 0;
    for (int t = 0; t < f.count; t += 3) {
        for (int k = 0; k < 3; ++k) ASSERT_LT(f.indices[t + k], n);
        const double a = SignedArea(p[f.indices[t]], p[f.indices[t + 1]], p[f.indices[t + 2]]);
        EXPECT_GE(a * area, 0.0) << "triangle " << t / 3 << " is turned over";
        covered += std::fabs(a);
    }
    EXPECT_NEAR(covered, std::fabs(area), 1e-6 * std::fabs(area));
    EXPECT_EQ(f.indices[static_cast<size_t>(f.count)], 0xFFFF) << "wrote past the count";
}

std::vector<IVECTOR2> Reversed(std::vector<IVECTOR2> p) { return {p.rbegin(), p.rend()}; }

TEST(Triangulate, FewPointsAndTheTriangle)
{
    const std::vector<IVECTOR2> two = {{0, 0}, {5, 5}};
    EXPECT_EQ(Clip(two).count, 0);
    EXPECT_EQ(Triangulate(nullptr, 5, nullptr), 0);
    const Fill t = Clip({{0, 0}, {10, 0}, {0, 10}});
    ASSERT_EQ(t.count, 3);
    EXPECT_EQ(t.indices[0], 0);
    EXPECT_EQ(t.indices[1], 1);
    EXPECT_EQ(t.indices[2], 2);
}

TEST(Triangulate, ConcaveArrowHeadLeavesItsNotch)
{
    // Tip at the top, wings at the bottom, the notch pushed up between them.
    const std::vector<IVECTOR2> arrow = {{50, 0}, {100, 100}, {50, 60}, {0, 100}};
    for (const auto& p : {arrow, Reversed(arrow)}) {
        const Fill f = Clip(p);
        ExpectCompleteFill(p, f);
        for (int t = 0; t < f.count; t += 3) {
            EXPECT_FALSE(InsideTriangle(50, 80, p[f.indices[t]], p[f.indices[t + 1]],
                                        p[f.indices[t + 2]]))
                << "the notch is covered";
        }
    }
}

TEST(Triangulate, FortyPointStarAndCircle)
{
    std::vector<IVECTOR2> star, circle;
    for (int i = 0; i < 40; ++i) {
        const double a = i * 2 * std::numbers::pi / 40;
        const double r = (i % 2) ? 40 : 100;
        star.push_back({(int)std::lround(200 + r * std::cos(a)), (int)std::lround(200 + r * std::sin(a))});
        circle.push_back({(int)std::lround(200 + 100 * std::cos(a)), (int)std::lround(200 + 100 * std::sin(a))});
    }
    for (const auto& p : {star, Reversed(star), circle}) ExpectCompleteFill(p, Clip(p));
}

TEST(Triangulate, CornersBetweenTheThresholdsWaitForTheRelaxedPass)
{
    // Every corner of this flat diamond has |cos| = 0.98: above the strict limit, below the
    // relaxed one. Only the second pass clips it, and then completely.
    const std::vector<IVECTOR2> flat = {{0, 0}, {100, 10}, {200, 0}, {100, -10}};
    ExpectCompleteFill(flat, Clip(flat));
}

TEST(Triangulate, PolygonsTheClippingCannotFinish)
{
    // Points on one line: every corner is straight.
    EXPECT_EQ(Clip({{0, 0}, {10, 0}, {20, 0}, {30, 0}}).count, 0);
    // A sliver: its ends are too sharp and its sides too straight for either pass.
    EXPECT_EQ(Clip({{0, 0}, {1000, 1}, {2000, 0}, {1000, -1}}).count, 0);
    // The sliver with a point below it: the corner at that point is clipped in the relaxed
    // pass, then the sliver is left and the fill stops with that one triangle (D, E, A).
    const Fill f = Clip({{0, 0}, {1000, 1}, {2000, 0}, {1000, -1}, {500, -100}});
    ASSERT_EQ(f.count, 3);
    EXPECT_EQ(f.indices[0], 3);
    EXPECT_EQ(f.indices[1], 4);
    EXPECT_EQ(f.indices[2], 0);
}

}  // namespace
