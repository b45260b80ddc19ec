// SceneGeometry.h: the vectors and the pinhole camera that tests of rendered scenes use to
// place things in the host's global frame and to find where they land in a screenshot.
#pragma once

#include <cmath>
#include <sstream>
#include <string>

namespace corvane::test {

struct Vec {
    double x, y, z;
};
inline Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec operator*(double s, Vec a) { return {s * a.x, s * a.y, s * a.z}; }
inline double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec Cross(Vec a, Vec b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline Vec Unit(Vec a) { return (1 / std::sqrt(Dot(a, a))) * a; }

// A scenario's vector: [x, y, z] with every digit a double holds.
inline std::string Json(Vec v)
{
    std::ostringstream s;
    s.precision(17);
    s << "[" << v.x << ", " << v.y << ", " << v.z << "]";
    return s.str();
}

// The host's camera at `eye` looking along `forward` with `up` (right = up x forward), of half
// the vertical field of view `apertureDeg`.
struct PinholeCamera {
    Vec eye, forward, up;
    double apertureDeg = 20;

    // The pixel of a width x height frame where a global point lands; false behind the camera
    // (a point outside the frame gets a pixel outside it).
    bool Project(Vec point, int width, int height, int& px, int& py) const
    {
        const Vec z = Unit(forward);
        const Vec x = Unit(Cross(up, z));
        const Vec y = Cross(z, x);
        const Vec p = point - eye;
        if (Dot(p, z) <= 0) return false;
        const double t = std::tan(apertureDeg * 3.14159265358979323846 / 180);
        px = int(std::floor((Dot(p, x) / Dot(p, z) / (t * width / height) + 1) * 0.5 * width));
        py = int(std::floor((1 - Dot(p, y) / Dot(p, z) / t) * 0.5 * height));
        return true;
    }
    // The camera as a scenario's camera object or key.
    std::string Keys() const
    {
        std::ostringstream s;
        s << R"({"position": )" << Json(eye) << R"(, "direction": )" << Json(forward)
          << R"(, "up": )" << Json(up) << R"(, "aperture": )" << apertureDeg << "}";
        return s.str();
    }
};

}  // namespace corvane::test
