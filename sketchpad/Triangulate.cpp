// Triangulate.cpp: ear clipping over a shrinking list of vertex numbers. Coordinates are
// single precision; products and sums are formed in double precision.
#include "sketchpad/Triangulate.h"

#include <cmath>
#include <vector>

namespace {

// Corners straighter than these cosines are no ears: the first in the strict pass, the second
// in both. The thresholds are single-precision values compared in double precision.
constexpr double kStrictCosine = static_cast<double>(0.9f);
// The strict limit of 0.9 admits corners of about 26 to 154 degrees; this one widens the range to
// about 0.8 to 179.2 degrees.
constexpr double kRelaxedCosine = static_cast<double>(0.9999f);

struct Point {
    float x, y;
};

class EarClipper {
public:
    EarClipper(const vdx::IVECTOR2* points, int n) : remaining(static_cast<size_t>(n))
    {
        pts.reserve(remaining.size());
        for (int i = 0; i < n; ++i) {
            pts.push_back({static_cast<float>(points[i].x), static_cast<float>(points[i].y)});
            remaining[static_cast<size_t>(i)] = static_cast<uint16_t>(i);
        }
        double area = 0;
        for (int i = 0; i < n; ++i) {
            const Point& p = pts[static_cast<size_t>(i)];
            const Point& q = pts[static_cast<size_t>((i + 1) % n)];
            // The shoelace sum gives twice the signed area, and the modulo closes the polygon with
            // the edge from the last point to the first. The square (0,0), (1,0), (1,1), (0,1)
            // sums to 2, so direction becomes +1.
            area += static_cast<double>(p.x) * q.y - static_cast<double>(p.y) * q.x;
        }
        direction = area > 0 ? 1.0 : -1.0;
    }

    int Run(uint16_t* indices)
    {
        int written = 0;
        int pos = Count() - 1;
        bool strict = true;
        // Each turn either removes a vertex or lowers pos, so the loop ends.
        while (Count() > 3) {
            if (IsEar(pos, strict)) {
                indices[written++] = remaining[static_cast<size_t>(Prev(pos))];
                indices[written++] = remaining[static_cast<size_t>(pos)];
                indices[written++] = remaining[static_cast<size_t>(Next(pos))];
                remaining.erase(remaining.begin() + pos);
                // The clip changed the corner of the preceding vertex, so that one is tried next.
                // Prev sees the shortened list: after a clip at 0 it gives the new last position.
                pos = Prev(pos);
                continue;
            }
            if (--pos < 0) {
                // A strict scan that runs off the front starts again from the end with the relaxed
                // limit, which then stays in force. A relaxed scan that does so ends the work with
                // the triangles written so far.
                if (!strict) return written;
                strict = false;
                pos = Count() - 1;
            }
        }
        // The last three vertices are written untested. With n = 5, two clips write 6 indices and
        // this adds 3, which matches TriangulationCapacity(5) = 9.
        for (uint16_t v : remaining) indices[written++] = v;
        return written;
    }

private:
    int Count() const { return static_cast<int>(remaining.size()); }
    int Prev(int pos) const { return pos == 0 ? Count() - 1 : pos - 1; }
    int Next(int pos) const { return pos == Count() - 1 ? 0 : pos + 1; }
    const Point& At(int pos) const { return pts[remaining[static_cast<size_t>(pos)]]; }

    bool IsEar(int pos, bool strict) const
    {
        const int prev = Prev(pos);
        const int next = Next(pos);
        const Point& p = At(pos);
        const Point e1{At(prev).x - p.x, At(prev).y - p.y};
        const Point e2{At(next).x - p.x, At(next).y - p.y};

        const double cross = static_cast<double>(e2.y) * e1.x - static_cast<double>(e2.x) * e1.y;
        // Multiplying by direction lets one sign test serve both orientations. At (1,0) of the
        // square above, e1 = (-1,0) and e2 = (0,1) give cross = -1, a convex corner.
        if (cross * direction > 0) return false;  // reflex corner

        const double e1e1 = static_cast<double>(e1.x) * e1.x + static_cast<double>(e1.y) * e1.y;
        const double e2e2 = static_cast<double>(e2.x) * e2.x + static_cast<double>(e2.y) * e2.y;
        const double e1e2 = static_cast<double>(e1.x) * e2.x + static_cast<double>(e1.y) * e2.y;
        // The absolute value rejects needle-sharp corners as well as nearly straight ones. A
        // vertex equal to its neighbour gives 0/0, a NaN that passes both comparisons, so it can
        // be clipped as a triangle without area.
        const double cosine = std::fabs(e1e2) / std::sqrt(e1e1 * e2e2);
        if (strict && cosine > kStrictCosine) return false;
        if (cosine > kRelaxedCosine) return false;

        const double k = 1.0 / (e1e1 * e2e2 - e1e2 * e1e2);
        for (int i = 0; i < Count(); ++i) {
            if (i == pos || i == prev || i == next) continue;
            const Point& q = At(i);
            const double rx = static_cast<double>(q.x) - p.x;
            const double ry = static_cast<double>(q.y) - p.y;
            const double s = rx * e2.x + ry * e2.y;
            const double u = rx * e1.x + ry * e1.y;
            if (s < 0 || u < 0) continue;
            // Solves q - p = alpha * e2 + beta * e1. With e1 = (4,0), e2 = (0,4) and q - p =
            // (1,1), both weights are 0.25 and q is inside; (2,2) gives a sum of 1, on the edge,
            // and does not block the ear.
            const double alpha = (s * e1e1 - u * e1e2) * k;
            const double beta = (u * e2e2 - s * e1e2) * k;
            if (alpha > 0 && beta > 0 && alpha + beta < 1) return false;  // q lies inside
        }
        return true;
    }

    std::vector<Point> pts;
    std::vector<uint16_t> remaining;  // vertex numbers not yet clipped, in polygon order
    double direction = 1;             // +1 counter-clockwise in a y-up frame, else -1
};

}  // namespace

int TriangulationCapacity(int n) { return n < 3 ? 0 : 3 * (n - 2); }

int Triangulate(const vdx::IVECTOR2* points, int n, uint16_t* indices)
{
    // At 65536 points the highest vertex number is 65535, the last that fits uint16_t.
    if (!points || !indices || n < 3 || n > 65536) return 0;
    if (n == 3) {
        indices[0] = 0;
        indices[1] = 1;
        indices[2] = 2;
        return 3;
    }
    EarClipper clipper(points, n);
    return clipper.Run(indices);
}
