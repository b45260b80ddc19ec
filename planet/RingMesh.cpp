// RingMesh.cpp: the rings' meshes, choices and frame.
#include "planet/RingMesh.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

Double3 Cross(const Double3& a, const Double3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double Length(const Double3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// v / |v|; false when |v| is (nearly) 0 against `scale` or not finite.
bool Normalise(const Double3& v, double scale, Double3& out)
{
    const double length = Length(v);
    // Written as a negated test so that a NaN length fails too. On failure out is untouched, which
    // lets callers chain fallbacks into the same variable.
    if (!(length > 1e-12 * scale) || !std::isfinite(length)) return false;
    out = {v.x / length, v.y / length, v.z / length};
    return true;
}

}  // namespace

RingMeshData BuildRingMesh(int nsect, double inner, double outer)
{
    RingMeshData mesh;
    if (nsect < 4 || nsect % 2 != 0) return mesh;
    if (!std::isfinite(inner) || !std::isfinite(outer) || !(inner >= 0) || !(outer > inner) ||
        !(outer > 1.0e-6) || outer > 1.0e6)
        return mesh;
    // For 8 sectors alpha is 22.5 degrees and the half has 4 sectors between 5 vertex pairs, at 0,
    // 45, 90, 135 and 180 degrees: 10 vertices and 24 indices.
    const int n = nsect / 2 + 1;
    const double alpha = kPi / nsect;
    const float ro = float(outer / std::cos(alpha));
    const float ri = float(inner);
    // Each edge gets a u width in proportion to its radius, centred on 0.5, so the image is not
    // stretched towards the inside. With 8 sectors, inner 1 and outer 2, ro is about 2.165; u runs
    // from 0.038 to 0.962 outside and from 0.269 to 0.731 inside.
    const float ua = float((1 - outer / ro) / 2);
    const float ub = float((1 - inner / ro) / 2);
    mesh.vertices.resize(size_t(2 * n));
    for (int i = 0; i < n; ++i) {
        const double t = 2 * i * alpha;
        const float c = float(std::cos(t)), s = float(std::sin(t));
        const bool even = i % 2 == 0;
        mesh.vertices[size_t(2 * i)] = {{ro * c, 0, ro * s}, {even ? ua : 1 - ua, 0}};
        mesh.vertices[size_t(2 * i + 1)] = {{ri * c, 0, ri * s}, {even ? ub : 1 - ub, 1}};
    }
    mesh.indices.reserve(size_t(6 * (n - 1)));
    for (int i = 0; i + 1 < n; ++i) {
        const uint16_t k = uint16_t(2 * i);
        // Sector 0 gives the triangles 0, 1, 2 and 3, 2, 1, which share the edge 1-2 and have the
        // same winding.
        for (uint16_t index : {k, uint16_t(k + 1), uint16_t(k + 2), uint16_t(k + 3),
                               uint16_t(k + 2), uint16_t(k + 1)})
            mesh.indices.push_back(index);
    }
    return mesh;
}

int RingSectors(int resolution) { return 8 + 4 * std::clamp(resolution, 0, 2); }

int RingResolutionOf(int level)
{
    if (level < 4) return 0;
    return level == 4 ? 1 : 2;
}

int RingImageIndex(int resolution, int count)
{
    if (count <= 0) return -1;
    return std::clamp(resolution, 0, count - 1);
}

D3DXMATRIX RingWorld(const D3DXMATRIX& world, const Double3& axis, const Double3& toPlanet,
                     int pass)
{
    D3DXMATRIX m = world;
    // One scale for all three rows keeps the ring circular; the planet's own rotation in world is
    // overwritten, and only the axis carries it in.
    const double rad = std::sqrt(double(world._11) * world._11 + double(world._21) * world._21 +
                                 double(world._31) * world._31);
    Double3 a;
    if (!Normalise(axis, 1, a)) a = {0, 1, 0};
    Double3 ex;
    // Each later attempt runs only if the one before failed. With the axis (0, 1, 0) and the
    // planet straight along it, the first product is 0 and the second gives (1, 0, 0).
    if (!Normalise(Cross(toPlanet, a), Length(toPlanet), ex) &&
        !Normalise(Cross(a, {0, 0, 1}), 1, ex))
        Normalise(Cross(a, {1, 0, 0}), 1, ex);
    Double3 ez;
    if (!Normalise(Cross(ex, a), 1, ez)) ez = {0, 0, 1};
    // For a planet at (0, 0, 10) and axis (0, 1, 0), ez is (0, 0, -1), towards the camera.
    // Negating both vectors is a half turn about the axis, so the far half keeps its handedness.
    if (pass == 0) {
        ex = {-ex.x, -ex.y, -ex.z};
        ez = {-ez.x, -ez.y, -ez.z};
    }
    const Double3 rows[3] = {ex, a, ez};
    for (int r = 0; r < 3; ++r) {
        m.m[r][0] = float(rows[r].x * rad);
        m.m[r][1] = float(rows[r].y * rad);
        m.m[r][2] = float(rows[r].z * rad);
    }
    return m;
}

void RingPlaneNormal(const D3DXMATRIX& w, float (&normal)[4])
{
    const Double3 n = {w._21, w._22, w._23};
    Double3 unit;
    // The tiny scale lets heavily scaled-down matrices through and refuses only a row of
    // practically zero length.
    if (!Normalise(n, 1e-30, unit)) unit = {0, 1, 0};
    normal[0] = float(unit.x);
    normal[1] = float(unit.y);
    normal[2] = float(unit.z);
    normal[3] = 0;
}
