// VesselFlames.cpp: exhaust flames, reentry glow and trail, and beacons as geometry and
// records. Pure code.
#include "mesh/VesselFlames.h"

#include <algorithm>
#include <cmath>

// Turns exhaust, reentry and beacon records into vertices, frames and light entries by plain
// arithmetic, without touching a device. The vector helpers at the top replace directions that
// have no usable length, so the quads built from them keep valid axes. ReentryLevel gives the
// strength that ReentryQuadsOf takes, and FillBeaconLights asks BeaconLit for each blinking beacon
// and stores the answer in the caller's record. The index list belongs to the vertex order of
// ExhaustVertices: triangles 0 1 2 and 3 2 1 make the flame, 4 5 6 and 7 6 5 the glow.
const uint16_t kFlameIndices[12] = {0, 1, 2, 3, 2, 1, 4, 5, 6, 7, 6, 5};

namespace {

// The float32 value 0x40C90FDA as a double, one float step below the float nearest to 2 pi:
// the trail's flicker wraps at it.
constexpr double kFlickerWrap = 6.283185005187988;

Double3 Cross(const Double3& a, const Double3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Dot(const Double3& a, const Double3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Double3 Scaled(const Double3& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
Double3 Plus(const Double3& a, const Double3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

// a / |a|, or `fallback` when a has no length (or none that is finite).
Double3 UnitOr(const Double3& a, const Double3& fallback)
{
    const double length = std::sqrt(Dot(a, a));
    // Written as a negation so that a NaN length also takes the fallback. The finite test catches
    // overflow: a component of 1e200 squares to infinity.
    if (!(length > 0.0) || !std::isfinite(length)) return fallback;
    return Scaled(a, 1.0 / length);
}

// A unit vector perpendicular to d: d x z, else d x x, else x.
Double3 Perpendicular(const Double3& d)
{
    // The zero vector marks failure here, since a successful result has length 1. For d = (0, 0,
    // 1) the product with z vanishes and the second one gives (0, 1, 0).
    const Double3 byZ = UnitOr(Cross(d, {0, 0, 1}), {0, 0, 0});
    if (Dot(byZ, byZ) > 0.0) return byZ;
    return UnitOr(Cross(d, {1, 0, 0}), {1, 0, 0});
}

FlameVertex Vertex(const Double3& p, float u, float v)
{
    return {float(p.x), float(p.y), float(p.z), u, v};
}

D3DXVECTOR3 Float3(const Double3& v) { return ToFloat3(v); }

// A frame with the given axes (each scaled by k) and origin.
D3DXMATRIX AxesFrame(const Double3& a, const Double3& b, const Double3& c, double k,
                     const Double3& origin)
{
    // Rows 0 to 2 hold the axes and row 3 the origin, as row-vector transforms need; k scales the
    // axes but not the origin.
    D3DXMATRIX m = D3DXMATRIX::Identity();
    const Double3 rows[3] = {a, b, c};
    for (int r = 0; r < 3; ++r) {
        m.m[r][0] = float(rows[r].x * k);
        m.m[r][1] = float(rows[r].y * k);
        m.m[r][2] = float(rows[r].z * k);
    }
    m.m[3][0] = float(origin.x);
    m.m[3][1] = float(origin.y);
    m.m[3][2] = float(origin.z);
    return m;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Frames
// ---------------------------------------------------------------------------------------------

D3DXMATRIX FacingFrame(const D3DXVECTOR3& u, float k, const D3DXVECTOR3& q)
{
    const float horizontal = u.x * u.x + u.z * u.z;
    float e = 0.0f, f = 1.0f;
    // (e, 0, f) is u's horizontal part turned by 90 degrees, so it is perpendicular to u and has
    // length 1. A vertical u would divide by zero and keeps e = 0, f = 1 instead. For u = (1, 0,
    // 0) and k = 1 the axes come out as x, y and z.
    if (horizontal > 0.0f) {
        const float h = 1.0f / std::sqrt(horizontal);
        e = -u.z * h;
        f = u.x * h;
    }
    return D3DXMATRIX(u.x * k, u.y * k, u.z * k, 0.0f,                          //
                      -u.y * f * k, (u.x * f - u.z * e) * k, u.y * e * k, 0.0f,  //
                      e * k, 0.0f, f * k, 0.0f,                                  //
                      q.x, q.y, q.z, 1.0f);
}

// ---------------------------------------------------------------------------------------------
// Exhaust flames
// ---------------------------------------------------------------------------------------------

bool ExhaustVertices(const ExhaustRecord& e, const Double3& camera, FlameVertex out[8])
{
    // NaN compares unequal to 0, so it needs the second test. `out` is not written when this
    // returns false.
    if (!(e.level != 0.0) || std::isnan(e.level)) return false;
    const double level = std::clamp(e.level, 0.0, 1.0);
    const Double3 D = UnitOr(e.direction, {0, 0, 1});
    const Double3 P = Plus(e.position, Scaled(D, -e.offset));
    // Across the flame as the camera sees it; along the axis a fixed side axis.
    Double3 X = UnitOr(Cross(camera, Scaled(D, -1.0)), {0, 0, 0});
    if (Dot(X, X) == 0.0) X = Perpendicular(D);
    // Y is perpendicular to both the line of sight and X, so the glow spanned by X and Y faces the
    // camera. With the camera at the vessel's origin there is no line of sight, and D x X stands
    // in.
    const Double3 Y = UnitOr(Cross(camera, X), UnitOr(Cross(D, X), Perpendicular(X)));
    // Only the length follows the level: a 10 m flame at level 0.5 is 5 m long and keeps its
    // width.
    const double w = e.width, l = e.length * level;
    const Double3 wx = Scaled(X, w), back = Scaled(D, -l);
    out[0] = Vertex(Plus(P, wx), 0.24f, 0.0f);
    out[1] = Vertex(Plus(Plus(P, wx), back), 0.24f, 1.0f);
    out[2] = Vertex(Plus(P, Scaled(wx, -1.0)), 0.01f, 0.0f);
    out[3] = Vertex(Plus(Plus(P, Scaled(wx, -1.0)), back), 0.01f, 1.0f);
    const Double3 gx = Scaled(X, 7.0 * w), gy = Scaled(Y, 7.0 * w);
    out[4] = Vertex(Plus(P, Plus(Scaled(gx, -1.0), gy)), 0.504f, 0.004f);
    out[5] = Vertex(Plus(P, Plus(gx, gy)), 0.996f, 0.004f);
    out[6] = Vertex(Plus(P, Plus(Scaled(gx, -1.0), Scaled(gy, -1.0))), 0.504f, 0.4961f);
    out[7] = Vertex(Plus(P, Plus(gx, Scaled(gy, -1.0))), 0.996f, 0.4961f);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Reentry
// ---------------------------------------------------------------------------------------------

float ReentryLevel(double density, double airspeed)
{
    // Heating starts where density times speed cubed passes 1e8 and saturates at 6e8. A density of
    // 0.001 at 7000 m/s gives 3.43e8, so heat is 2.43e8 and the level about 0.49.
    const float heat = float(density * airspeed * airspeed * airspeed - 1.0e8);
    if (!(heat > 0.0f)) return 0.0f;
    return std::min(heat / 5.0e8f, 1.0f);
}

ReentryQuads ReentryQuadsOf(float level, const Double3& relative, const Double3& airflow,
                            double size, double simTime)
{
    ReentryQuads q;
    if (!(level >= 0.01f)) return q;
    q.draw = true;
    const Double3 u = UnitOr(relative, {0, 0, 1});
    const Double3 a = UnitOr(airflow, Perpendicular(u));
    // m is 1 when looking along the airflow and 0 from the side. The power 0.3 makes it rise
    // early: a dot product of 0.1 already gives about 0.5.
    const float m = float(std::pow(std::fabs(Dot(u, a)), 0.3));

    const Double3 centre = Plus(relative, Scaled(a, 0.25 * size));
    q.glowFrame = FacingFrame(Float3(u), float((0.02 * m + 0.8) * size), Float3(centre));
    q.glow[0] = {0, -1, -1, 0.51f, 0.01f};
    q.glow[1] = {0, -1, 1, 0.99f, 0.01f};
    q.glow[2] = {0, 1, -1, 0.51f, 0.49f};
    q.glow[3] = {0, 1, 1, 0.99f, 0.49f};
    q.glowAlpha = (0.4f * m + 0.6f) * level;

    // The trail's plane holds the airflow and y, which is perpendicular to the line of sight, so
    // its broad side turns to the camera. Seen along the airflow the product vanishes and a fixed
    // perpendicular is used.
    const Double3 y = UnitOr(Cross(a, u), Perpendicular(a));
    const Double3 x = UnitOr(Cross(y, a), Perpendicular(y));
    q.trailFrame = AxesFrame(x, y, a, size, relative);
    // L swings between 4 and 5. In units of `size` the trail runs from 1 ahead to L behind, so a
    // size of 20 m gives 80 to 100 m behind the vessel.
    const float L = float(4.5 + 0.5 * std::sin(std::fmod(60.0 * simTime, kFlickerWrap)));
    q.trail[0] = {0, 1, 1, 0.49f, 0.01f};
    q.trail[1] = {0, 1, -L, 0.49f, 0.99f};
    q.trail[2] = {0, -1, 1, 0.01f, 0.01f};
    q.trail[3] = {0, -1, -L, 0.01f, 0.99f};
    q.trailAlpha = (1.0f - 0.5f * m) * level * 1.2f;
    return q;
}

// ---------------------------------------------------------------------------------------------
// Beacons
// ---------------------------------------------------------------------------------------------

bool BeaconLit(double period, double duration, double offset, double simTime)
{
    // Without this, fmod by 0 would give NaN and the beacon would never be lit. With period 2,
    // duration 0.5 and offset 0.25, time 4 gives 0.25 and is lit, while time 5 gives 1.25 and is
    // dark.
    if (period == 0.0) return true;
    return std::fmod(simTime + offset, period) <= duration;
}

double BeaconSize(double size, double falloff, double cameraDistance)
{
    // The factor is 1 at 50 m, so the size does not jump there. At 200 m with falloff 0.5 it is 2.
    if (cameraDistance > 50.0) return size * std::pow(cameraDistance / 50.0, falloff);
    return size;
}

uint32_t BeaconShapeTexture(uint32_t shape) { return shape <= 2 ? shape : 0; }

uint32_t FillBeaconLights(BeaconRecord* records, uint32_t count, double simTime,
                          BeaconLightEntry (&entries)[kBeaconLightEntries])
{
    // Cleared before the null test, so a vessel without beacons does not keep the entries of the
    // one before.
    for (BeaconLightEntry& e : entries) e = BeaconLightEntry{};
    if (records == nullptr) return 0;
    const uint32_t n = std::min(count, kBeaconLightEntries);
    for (uint32_t i = 0; i < n; ++i) {
        BeaconRecord& r = records[i];
        // A steady beacon keeps the active flag it came with; BeaconLit would answer true for
        // period 0 and switch it on.
        if (r.spec.period != 0.0) {
            r.spec.active = BeaconLit(r.spec.period, r.spec.duration, r.spec.tofs, simTime);
        }
        BeaconLightEntry& e = entries[i];
        e.colour[0] = float(r.colour.x);
        e.colour[1] = float(r.colour.y);
        e.colour[2] = float(r.colour.z);
        e.colour[3] = 1.0f;
        if (r.hasPosition) {
            e.position[0] = float(r.position.x);
            e.position[1] = float(r.position.y);
            e.position[2] = float(r.position.z);
        }
        e.position[3] = 1.0f;
        e.falloff = float(r.spec.falloff * 0.25);
        e.size = float(r.spec.size);
        e.lit = r.spec.active ? 1 : 0;
    }
    return n;
}
