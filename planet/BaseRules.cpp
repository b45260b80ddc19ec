// BaseRules.cpp: a surface base's lighting, night switch and shadow projection.
#include "planet/BaseRules.h"

#include <algorithm>
#include <cmath>

namespace {

double Dot(const Double3& a, const Double3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Double3 Minus(const Double3& a, const Double3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Double3 Plus(const Double3& a, const Double3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Double3 Times(const Double3& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Length(const Double3& a) { return std::sqrt(Dot(a, a)); }

float Sat(float x) { return std::clamp(x, 0.0f, 1.0f); }

// The visible part of the Sun's disc for the sine u of the height of its centre and its
// apparent radius o (rad).
float VisibleDisc(float u, float o)
{
    // A zero or NaN radius cannot serve as divisor below, so the Sun becomes a point that lights
    // from u = 0 upwards.
    if (!(o > 0)) return u >= 0 ? 1.0f : 0.0f;
    // The share grows linearly from 0 at u = -o to 1 at u = o: with o = 0.005 and u = 0.0025 it is
    // 0.0075 / 0.01 = 0.75.
    return Sat((u + o) / (2 * o));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Lighting
// ---------------------------------------------------------------------------------------------

BaseLighting BaseLightingOf(const BaseLightInputs& in)
{
    BaseLighting block;
    for (int i = 0; i < 3; ++i) block.sunDirection[i] = in.planetSunDirection[i];
    block.sunDirection[3] = 1;

    // The local vertical; without one, the way back to the Sun as the planet sees it.
    const Double3 vertical = Minus(in.base, in.planet);
    const double height = Length(vertical);
    const Double3 n = height > 0 ? Times(vertical, 1 / height)
                                 : Double3{-in.planetSunDirection[0], -in.planetSunDirection[1],
                                           -in.planetSunDirection[2]};
    const Double3 toSun = Minus(in.star, in.base);
    const double m = Length(toSun);
    const float u = m > 0 ? float(Dot(n, toSun) / m) : 1.0f;
    const float o = m > 0 ? float(in.starRadius / m) : 0.0f;
    const float f = VisibleDisc(u, o);

    float sun[3] = {f, f, f};
    float G = in.ambient;
    if (in.atmosphere) {
        // Both w and v grow with the logarithm of the density: for rho0 = 1.225, y is about 0.8,
        // giving w = 0.32, v = 0.8 and c about (0.68, 0.48, 0.2).
        const float y = std::log(float(in.rho0) + 1.0f);
        const float w = std::min(0.7f, 0.4f * y);
        const float v = std::clamp(y, 0.02f, 0.9f);
        const float c[3] = {1 - 0.4f * v, 1 - 0.65f * v, 1 - v};
        // From u = 0.173 (about 10 degrees) upwards k is 1 and the light is white; at the horizon
        // k is 0 and only the reddish c remains.
        const float k = Sat(u / 0.173f);
        for (int i = 0; i < 3; ++i) sun[i] = ((1 - c[i]) * k + c[i]) * f;
        // Ambient light starts at u = -0.242, about 14 degrees below the horizon, and peaks at u =
        // 0.1, so there is twilight while the disc is hidden.
        const float t = Sat((u + 0.242f) / 0.342f);
        G = Sat(std::max(t * w - 0.05f, in.ambient));
    }
    const float F = 1 - G / 2;
    for (int i = 0; i < 3; ++i) {
        block.ambient[i] = G;
        block.sunColour[i] = F * sun[i];
        block.specularColour[i] = F * sun[i];
    }
    block.ambient[3] = block.sunColour[3] = block.specularColour[3] = 1;
    return block;
}

// ---------------------------------------------------------------------------------------------
// Night
// ---------------------------------------------------------------------------------------------

double BaseSunSine(const Double3& base, const Double3& up)
{
    const double distance = Length(base);
    if (!(distance > 0)) return 1;
    // The star is at the origin, so -base points to the Sun. up must have unit length, since only
    // base is normalised here.
    return -Dot(up, base) / distance;
}

bool BaseIsNight(const Double3& base, const Double3& up)
{
    return BaseSunSine(base, up) < 0.017453292519943295;
}

// ---------------------------------------------------------------------------------------------
// Shadows
// ---------------------------------------------------------------------------------------------

bool BaseShadowProjection(const Double3& base, const Double3& planet, double R,
                          const BaseAxes& axes, D3DXMATRIX& projection)
{
    const Double3 vertical = Minus(base, planet);
    const double height = Length(vertical);
    // The negated comparisons reject NaN too. Each false return leaves projection untouched.
    if (!(height > 0) || !(R > 0)) return false;
    const Double3 s = Times(vertical, R / height);  // below the base, from the planet's centre
    const Double3 towards = Minus(planet, s);
    const double reach = Length(towards);
    if (!(reach > 0)) return false;
    const Double3 d = Times(towards, 1 / reach);  // the direction the sunlight travels
    const double t = Dot(s, d);
    if (t > 0 || -t / R < kShadowMinSunSine) return false;
    const double q2 = t * t - (Dot(s, s) - R * R);
    if (!(q2 > 0)) return false;
    // The smaller root of |s + tau * d| = R. Since s is already on the sphere up to rounding and t
    // is negative, tau is close to 0 and q close to s.
    const double tau = -t - std::sqrt(q2);
    const Double3 q = Plus(s, Times(d, tau));
    const double qLength = Length(q);
    if (!(qLength > 0)) return false;
    const Double3 qn = Times(q, 1 / qLength);

    // Into the base's frame: the columns of its rotation are its axes.
    const Double3 l = {Dot(axes.x, d), Dot(axes.y, d), Dot(axes.z, d)};
    const Double3 h = {Dot(axes.x, qn), Dot(axes.y, qn), Dot(axes.z, qn)};
    const double c = Dot(h, l);
    // Light parallel to the plane never meets it, and 1 / c would grow without bound.
    if (!(std::fabs(c) > 1e-9)) return false;
    const Double3 a = Times(l, 1 / c);
    const double k = tau * c;

    const double av[3] = {a.x, a.y, a.z}, hv[3] = {h.x, h.y, h.z};
    projection = D3DXMATRIX::Identity();
    // A point p becomes p - a * (h . p) + k * a; as h . a = 1, the result lies on the plane h . p
    // = k. With h = (0, 1, 0), k = 0 and l = (0.707, -0.707, 0), a is (-1, 1, 0) and (0, 10, 0)
    // lands on (10, 0, 0).
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col)
            projection.m[r][col] = float((r == col ? 1.0 : 0.0) - av[col] * hv[r]);
    for (int r = 0; r < 3; ++r) projection.m[r][3] = 0;
    for (int col = 0; col < 3; ++col) projection.m[3][col] = float(k * av[col]);
    projection.m[3][3] = 1;
    return true;
}
