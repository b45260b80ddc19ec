// VisualMath.cpp: apparent size, activity, dot placement and dot brightness. Pure code.
#include "scene/VisualMath.h"

#include <algorithm>
#include <cmath>

namespace {

// Works out in doubles how large a body looks and, for a far one, where its dot goes and how
// bright it is. PlaceDot turns the result of ApparentSize into a billboard scale, IsActive
// compares such a size with the threshold, and DotBrightness needs only positions.
double Length(const Double3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

}  // namespace

double ApparentSize(double size, double distance, double renderHeight, double aperture)
{
    const double t = std::tan(aperture);
    // Written as a negation so that NaN is refused along with zero and negative tangents.
    if (!(t > 0.0) || !std::isfinite(t)) return 0.0;
    const double clearance = std::max(distance - size, 1.0);
    const double a = size * renderHeight * 0.5 / (t * clearance);
    return std::isfinite(a) ? a : 0.0;
}

bool IsActive(double apparentSize) { return apparentSize > kActiveApparentSize; }

DotPlacement PlaceDot(const Double3& relative, double distance, double size, double renderHeight,
                      double aperture)
{
    DotPlacement dot;
    const double a = ApparentSize(size, distance, renderHeight, aperture);
    if (!(distance > 0.0) || !(a > 0.0)) return dot;
    const double toDot = kDotDistance / distance;
    const double k = a < 0.3 ? 1.0 : 2.0;
    // Dividing by a cancels the body's size: size 100, distance 1e6, height 1000 and tangent 0.5
    // give a of about 0.1, k of 1 and a scale of about 10.
    dot.scale = size * toDot * k / a;
    dot.position = {relative.x * toDot, relative.y * toDot, relative.z * toDot};
    const double length = Length(relative);
    if (!(length > 0.0)) return dot;
    dot.direction = {relative.x / length, relative.y / length, relative.z / length};
    dot.visible = std::isfinite(dot.scale);
    return dot;
}

double DotBrightness(const Double3& position, const Double3& starPosition,
                     const Double3& relative)
{
    const Double3 s = {position.x - starPosition.x, position.y - starPosition.y,
                       position.z - starPosition.z};
    const double ls = Length(s);
    const double lc = Length(relative);
    if (!(ls > 0.0) || !(lc > 0.0)) return 1.0;
    // A cosine of -0.75 gives 0.5; from 0 upwards the cap holds the result at 1.
    const double cosine = (s.x * relative.x + s.y * relative.y + s.z * relative.z) / (ls * lc);
    // Rounding can take the cosine a little below -1.
    return std::min(1.0, std::sqrt(std::max(0.0, cosine + 1.0)));
}
