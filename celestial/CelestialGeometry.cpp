// CelestialGeometry.cpp: grid circles, constellation lines and the plan of the line draws.
// Pure code.
#include "celestial/CelestialGeometry.h"

#include "sdk/VandrelRecords.h"

#include <algorithm>
#include <cmath>

namespace {

// Generates the vertices of the celestial grids and constellation lines and decides which of them
// are drawn. LatitudeCircles, MeridianCircles and ConstellationVertices give points in a fixed
// order, and PlanCelestialLines returns draws that name a vertex set, a frame and a colour. The
// two sides meet in the circle numbering: bit c of a draw's mask stands for the circle that
// LatitudeCircles writes at position c.
constexpr double kPi = 3.14159265358979323846;
constexpr double kStep = 15.0 * kPi / 180.0;
// Bits 0 to 10 set, one for each of the 11 circles: 2048 - 1 = 2047.
constexpr uint32_t kAllLatitudeCircles = (1u << kLatitudeCircles) - 1;

CelestialLineDraw Draw(CelestialLines lines, CelestialFrame frame, float r, float g, float b,
                       uint32_t circles = 0)
{
    CelestialLineDraw draw;
    draw.lines = lines;
    draw.frame = frame;
    draw.colour[0] = r;
    draw.colour[1] = g;
    draw.colour[2] = b;
    // Alpha stays 1; dimming for a bright sky is done in the colour components alone.
    draw.colour[3] = 1.0f;
    draw.circles = circles;
    return draw;
}

// The grid of a frame in one colour: the latitude circles (without the 0 degree one when it
// is drawn on its own), then the meridians.
void AddGrid(std::vector<CelestialLineDraw>& plan, CelestialFrame frame, float r, float g,
             float b, bool withoutReference)
{
    // Leaving out circle 5 clears bit 32, so 2047 becomes 2015.
    const uint32_t circles =
        withoutReference ? kAllLatitudeCircles & ~(1u << kReferenceCircle) : kAllLatitudeCircles;
    plan.push_back(Draw(CelestialLines::LatitudeCircles, frame, r, g, b, circles));
    plan.push_back(Draw(CelestialLines::Meridians, frame, r, g, b));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Grids
// ---------------------------------------------------------------------------------------------

StarVertex SpherePoint(double lng, double lat)
{
    StarVertex v;
    v.x = float(kCelestialRadius * std::cos(lat) * std::cos(lng));
    v.y = float(kCelestialRadius * std::sin(lat));
    v.z = float(kCelestialRadius * std::cos(lat) * std::sin(lng));
    v.brightness = 1.0f;
    return v;
}

std::vector<StarVertex> LatitudeCircles()
{
    std::vector<StarVertex> vertices;
    vertices.reserve(size_t(kLatitudeCircles) * kCircleVertices);
    for (int c = 0; c < kLatitudeCircles; ++c) {
        // Circle 0 lies at (0 - 5) x 15 = -75 degrees and circle 10 at +75; the poles themselves
        // get no circle.
        const double lat = (c - kReferenceCircle) * kStep;
        for (int i = 0; i < kCircleVertices; ++i) {
            // At i = 64 the angle is a full turn, which closes the strip on its first point.
            vertices.push_back(SpherePoint(i * 2.0 * kPi / 64.0, lat));
        }
    }
    return vertices;
}

std::vector<StarVertex> MeridianCircles()
{
    std::vector<StarVertex> vertices;
    vertices.reserve(size_t(kMeridianCircles) * kCircleVertices);
    // Twelve circles are enough for 24 meridians, because each one comes back down on the far
    // side: the circle at 30 degrees also covers 210.
    for (int d = 0; d < kMeridianCircles; ++d) {
        const double lng = d * kStep;
        for (int i = 0; i < kCircleVertices; ++i) {
            const double g = i * 2.0 * kPi / 64.0;
            StarVertex v;
            v.x = float(kCelestialRadius * std::cos(lng) * std::cos(g));
            v.y = float(kCelestialRadius * std::sin(g));
            v.z = float(kCelestialRadius * std::sin(lng) * std::cos(g));
            v.brightness = 1.0f;
            vertices.push_back(v);
        }
    }
    return vertices;
}

D3DXMATRIX RotatedFrame()
{
    // The angle is about 23.45 degrees, so c is about 0.917 and s about 0.398. The second axis
    // therefore turns towards the third.
    const float c = float(std::cos(kObliquity)), s = float(std::sin(kObliquity));
    D3DXMATRIX m = D3DXMATRIX::Identity();
    m.m[1][1] = c;
    m.m[1][2] = s;
    m.m[2][1] = -s;
    m.m[2][2] = c;
    return m;
}

// ---------------------------------------------------------------------------------------------
// Constellation lines
// ---------------------------------------------------------------------------------------------

std::vector<StarVertex> ConstellationVertices(const ConstellationLine* lines, unsigned answered,
                                              unsigned capacity)
{
    std::vector<StarVertex> vertices;
    if (lines == nullptr) return vertices;
    // With 1200 answered and room for 1000, only 1000 records are read, giving 2000 vertices.
    // Reading further would run past the end of the host's records.
    const unsigned count = std::min(answered, capacity);
    vertices.reserve(size_t(count) * 2);
    for (unsigned i = 0; i < count; ++i) {
        // The two ends go in next to each other because the buffer is drawn as a line list, where
        // each pair of vertices is one segment.
        vertices.push_back(SpherePoint(lines[i].lng1, lines[i].lat1));
        vertices.push_back(SpherePoint(lines[i].lng2, lines[i].lat2));
    }
    return vertices;
}

// ---------------------------------------------------------------------------------------------
// What the display switches draw
// ---------------------------------------------------------------------------------------------

std::vector<CelestialLineDraw> PlanCelestialLines(uint32_t flags, float skyBrightness,
                                                  bool haveConstellations)
{
    std::vector<CelestialLineDraw> plan;
    if ((flags & PLN_ENABLE) == 0) return plan;
    // Clamping keeps the factor within 0 to 1, so no colour turns negative. A brightness of 0.25
    // gives 0.75, and the plain grid's blue becomes 0.4 x 0.75 = 0.3.
    const float dim = 1.0f - std::clamp(skyBrightness, 0.0f, 1.0f);
    const CelestialFrame plain = CelestialFrame::Plain, rotated = CelestialFrame::Rotated;
    const uint32_t reference = 1u << kReferenceCircle;

    // The switch for the reference circle is passed on so that the grid omits it, and the brighter
    // draw that follows is then the only one on that circle. The rotated grid below works the same
    // way.
    if (flags & PLN_ECLIPTIC) AddGrid(plan, plain, 0, 0, 0.4f * dim, (flags & PLN_ECL0) != 0);
    if (flags & PLN_ECL0) {
        plan.push_back(Draw(CelestialLines::LatitudeCircles, plain, 0, 0, 0.8f * dim, reference));
    }
    if (flags & PLN_EGRID) {
        AddGrid(plan, rotated, 0.35f * dim, 0, 0.35f * dim, (flags & PLN_EQU0) != 0);
    }
    if (flags & PLN_EQU0) {
        plan.push_back(Draw(CelestialLines::LatitudeCircles, rotated, 0.7f * dim, 0, 0.7f * dim,
                            reference));
    }
    // Both the switch and loaded lines are needed, so the plan does not name an empty
    // constellation buffer.
    if ((flags & PLN_CONST) && haveConstellations) {
        plan.push_back(
            Draw(CelestialLines::Constellations, plain, 0.4f * dim, 0.3f * dim, 0.2f * dim));
    }
    return plan;
}
