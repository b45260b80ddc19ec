// SunMath.cpp: the Sun's billboard size and placement. Pure code.
#include "celestial/SunMath.h"

#include <algorithm>
#include <cmath>

double SunSizeFactor(double distance)
{
    return std::max(kSunSizeFloor, 1.0 + 1.0e-6 * std::pow(std::max(distance, 0.0), 0.6));
}

SunBillboard PlaceSun(const Double3& relative, double radius, double farPlane)
{
    SunBillboard sun;
    const double d = std::sqrt(relative.x * relative.x + relative.y * relative.y +
                               relative.z * relative.z);
    if (!(d > 0.0) || !std::isfinite(d)) return sun;
    const Double3 u = {relative.x / d, relative.y / d, relative.z / d};
    sun.halfSize = radius * SunSizeFactor(d);
    sun.position = relative;
    const double limit = kSunDistanceShare * farPlane;
    if (d > limit) {
        const double toLimit = limit / d;
        sun.position = {relative.x * toLimit, relative.y * toLimit, relative.z * toLimit};
        sun.halfSize *= toLimit;
    }
    // The billboard frame of the client's helpers, with a bottom row that is a point.
    sun.world = DirectedWorld(u, sun.position, sun.halfSize);
    sun.world.m[3][3] = 1.0f;
    sun.visible = true;
    return sun;
}
