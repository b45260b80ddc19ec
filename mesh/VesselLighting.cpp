// VesselLighting.cpp: sunlight through the atmosphere, and the projected ground shadow.
// Pure code.
#include "mesh/VesselLighting.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kGravity = 6.67259e-11;  // m^3 / (kg s^2)

double Dot(const Double3& a, const Double3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Length(const Double3& a) { return std::sqrt(Dot(a, a)); }
Double3 Minus(const Double3& a, const Double3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Double3 Scaled(const Double3& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
Double3 Plus(const Double3& a, const Double3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

float Clamp01(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

// Global direction into the vessel's frame: the rotation's transpose.
Double3 ToVessel(const MATRIX3& r, const Double3& g)
{
    return {r.m11 * g.x + r.m21 * g.y + r.m31 * g.z, r.m12 * g.x + r.m22 * g.y + r.m32 * g.z,
            r.m13 * g.x + r.m23 * g.y + r.m33 * g.z};
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Sunlight and ambient light
// ---------------------------------------------------------------------------------------------

VesselLight VesselLightOf(const VesselLightInput& in)
{
    const double R = in.bodyRadius;
    const Double3 up = Minus(in.vessel, in.body);     // V - P
    const Double3 toSun = Minus(in.sun, in.vessel);  // Q - V
    const double r = Length(up), d = Length(toSun);
    const double g = R > 0.0 ? in.bodyMass * kGravity / (R * R) : 0.0;
    // Below the radius the horizon is where the vessel is.
    const double horizon = std::sqrt(std::max(r * r - R * R, 0.0));
    const double altitude = r - R;
    const float sunSize = d > 0.0 ? float(in.sunRadius / d) : 0.0f;

    // The height e of the Sun above the visible horizon (radians), t = tan e.
    const float gamma =
        d * r > 0.0 ? float(std::clamp(-Dot(up, toSun) / (d * r), -1.0, 1.0)) : 0.0f;
    const float dip = r > 0.0 ? float(std::asin(std::min(R / r, 1.0))) : float(std::asin(1.0));
    const float e = std::clamp(std::acos(gamma) - dip, -1.39f, 1.39f);
    const float t = std::tan(e);

    double thickness = 1.0;
    float k1 = 0.0f, k2 = 0.0f;
    if (in.atmosphere) {
        thickness = std::log(in.p0) * in.p0 / (in.rho0 * g);
        // A thickness that is not a finite positive length (no gravity, no density, a
        // pressure of 1 or less) is no thickness.
        if (!std::isfinite(thickness) || thickness < 0.0) thickness = 0.0;
        const float lnRho = float(std::log(in.rho0 + 1.0));
        k1 = std::isfinite(lnRho) ? std::min(0.4f * lnRho, 0.7f) : 0.0f;
        k2 = std::isfinite(lnRho) ? std::clamp(lnRho, 0.02f, 0.9f) : 0.02f;
    }
    const float A = altitude > 10000.0 ? float(thickness / horizon) : 0.173f;
    const float reddening[3] = {1.0f - 0.45f * k2, 1.0f - 0.75f * k2, 1.0f - k2};
    // The visible part of the Sun's disc; a disc of no size is all or nothing.
    const float visible =
        sunSize > 0.0f ? Clamp01((t + sunSize) / (2.0f * sunSize)) : (t >= 0.0f ? 1.0f : 0.0f);

    float sun[3];
    float ambient = in.hostAmbient;
    if (in.atmosphere) {
        const float above = A > 0.0f ? Clamp01(t / A) : (t > 0.0f ? 1.0f : 0.0f);
        for (int c = 0; c < 3; ++c) {
            sun[c] = (reddening[c] + (1.0f - reddening[c]) * above) * visible;
        }
        const float k = k1 / (float(std::max(altitude, 0.0)) * 0.00005f + 1.0f);
        const float w = Clamp01((t + 0.242f) / 0.342f - 0.05f);
        ambient = w * k > in.hostAmbient ? Clamp01(w * k) : Clamp01(in.hostAmbient);
    } else {
        for (int c = 0; c < 3; ++c) sun[c] = reddening[c] * visible;
    }
    VesselLight light;
    light.ambient = ambient;
    for (int c = 0; c < 3; ++c) light.sunColour[c] = sun[c] * (1.0f - 0.5f * ambient);
    return light;
}

// ---------------------------------------------------------------------------------------------
// Ground shadows
// ---------------------------------------------------------------------------------------------

ShadowProjection ShadowProjectionOf(const ShadowInput& in)
{
    ShadowProjection out;
    const Double3 d = Minus(in.vessel, in.planet);
    const double dLength = Length(d);
    const double Rp = in.planetRadius;
    if ((dLength - Rp) * 0.01 > in.vesselSize) return out;
    // A vessel sunk deeper than its size has no ground under it to shade. One resting on the
    // ground (its centre at the radius, or rounding a little below it) still casts its shadow.
    if (dLength - Rp < -in.vesselSize) return out;
    const double fromSun = Length(in.vessel);
    if (!(fromSun > 0.0) || !(dLength > 0.0)) return out;
    const Double3 s = Scaled(in.vessel, 1.0 / fromSun);  // the way the sunlight travels
    const double o = Dot(s, d);
    const double elevation = -o / dLength;  // sine of the Sun's height over the ground below
    if (o > 0.0 || elevation < 0.07) return out;
    const double root = o * o - (dLength * dLength - Rp * Rp);
    if (!(root > 0.0)) return out;
    const double t = -o - std::sqrt(root);
    const Double3 H = Plus(d, Scaled(s, t));
    const double hLength = Length(H);
    if (!(hLength > 0.0)) return out;
    const Double3 n = Scaled(H, 1.0 / hLength);

    // In the vessel's frame, with the plane through t s (the ground point relative to the
    // vessel's centre) and normal n: p' = p - s ((p - t s) . n) / (s . n).
    const Double3 sv = ToVessel(in.rotation, s), nv = ToVessel(in.rotation, n);
    const double sn = Dot(sv, nv);
    if (!(std::fabs(sn) > 1e-9)) return out;
    const double planeOffset = t * sn;  // (t s) . n
    const double sa[3] = {sv.x, sv.y, sv.z}, na[3] = {nv.x, nv.y, nv.z};
    D3DXMATRIX m = D3DXMATRIX::Identity();
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) m.m[i][j] = float((i == j ? 1.0 : 0.0) - na[i] * sa[j] / sn);
        m.m[3][i] = float(sa[i] * planeOffset / sn);
    }
    out.cast = true;
    out.flatten = m;
    out.groundPoint = H;
    const double fade = (elevation - 0.07) / 0.015;
    out.darkness = float(fade < 1.0 ? 0.5 * fade : 0.5);
    return out;
}
