// HazeRing.cpp: the horizon haze's numbers and its ring.
#include "planet/HazeRing.h"

#include <algorithm>
#include <cmath>

namespace {

// Turns a planet's haze parameters and the camera's place into coloured ring vertices. HazeSetupOf
// cleans the host's numbers once; for each pass BuildHaze then recovers the camera from the world
// matrix, takes opacity and colour scale from its altitude, and lays two circles around the axis
// towards the camera. MakeHazeDisc reworks a HazeDraw that BuildHaze has already filled, so it
// must come second. Nothing is kept between calls: the results live in the caller's HazeSetup and
// HazeDraw.
constexpr double kPi = 3.14159265358979323846;
// Below this distance (planet radii) the camera is inside the ground's facets: pass 1 is
// skipped and the circles are those of this distance.
constexpr double kLowest = 1.001;

double Dot(const Double3& a, const Double3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Double3 Unit(const Double3& v)
{
    const double length = std::sqrt(Dot(v, v));
    // The negated test also catches NaN. In the haze frame the fallback y axis points at the
    // camera, so a zero Sun vector lights the ring as if the Sun stood behind the viewer.
    if (!(length > 0) || !std::isfinite(length)) return {0, 1, 0};
    return {v.x / length, v.y / length, v.z / length};
}

// The translation of the world matrix's inverse, in double precision: the camera in the
// planet's unit frame. False when the 3 x 3 block is singular.
bool CameraOf(const D3DXMATRIX& w, Double3& cp)
{
    // The camera sits at the world origin, so with row vectors 0 = cp A + t and cp = -t A^-1. With
    // A a plain scale of 2 and t = (0, -6, 0), cp is (0, 3, 0): three radii from the centre.
    double a[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) a[r][c] = w.m[r][c];
    const double c00 = a[1][1] * a[2][2] - a[1][2] * a[2][1];
    const double c01 = a[1][2] * a[2][0] - a[1][0] * a[2][2];
    const double c02 = a[1][0] * a[2][1] - a[1][1] * a[2][0];
    const double det = a[0][0] * c00 + a[0][1] * c01 + a[0][2] * c02;
    if (!(std::fabs(det) > 0) || !std::isfinite(det)) return false;
    double inv[3][3];
    inv[0][0] = c00 / det;
    inv[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) / det;
    inv[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) / det;
    inv[1][0] = c01 / det;
    inv[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) / det;
    inv[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) / det;
    inv[2][0] = c02 / det;
    inv[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) / det;
    inv[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) / det;
    const double t[3] = {w.m[3][0], w.m[3][1], w.m[3][2]};
    cp.x = -(t[0] * inv[0][0] + t[1] * inv[1][0] + t[2] * inv[2][0]);
    cp.y = -(t[0] * inv[0][1] + t[1] * inv[1][1] + t[2] * inv[2][1]);
    cp.z = -(t[0] * inv[0][2] + t[1] * inv[1][2] + t[2] * inv[2][2]);
    return std::isfinite(cp.x) && std::isfinite(cp.y) && std::isfinite(cp.z);
}

// A host number, or the fallback when it is not finite.
double Finite(double value, double fallback) { return std::isfinite(value) ? value : fallback; }

// The share of a channel whose threshold is t that the Sun's angle cosa lets through.
float ChannelFactor(double cosa, double t)
{
    // The ramp is 0.4 wide, hence the factor 2.5. For t = 0.4 and cosa = 0.2 the share is 0.2 x
    // 2.5 = 0.5.
    if (cosa > t) return 1.0f;
    if (cosa < t - 0.4) return 0.0f;
    return float((cosa - (t - 0.4)) * 2.5);
}

}  // namespace

HazeSetup HazeSetupOf(const HazeParams& in)
{
    HazeSetup s;
    // The early return leaves radius 0, which BuildHaze and HorizonHaze::Render both test before
    // dividing by it.
    if (!(in.radius > 0) || !std::isfinite(in.radius)) return s;
    s.radius = in.radius;
    if (in.hasAtmosphere) {
        for (int i = 0; i < 3; ++i)
            s.colour[i] = float(std::clamp(Finite(in.colour[i], 1), 0.0, 16.0));
        s.colour[3] = 1;
        // No visible atmosphere reaches a hundred radii.
        const double h0 = std::clamp(Finite(in.horizonAltitude, 0), 0.0, 100 * in.radius);
        s.hralt = float(h0 / in.radius);
        // A visible height of 32000 m at density 1 gives 0.5; from 64000 m on, density 1 gives the
        // full 1.
        s.dens0 = float(std::clamp(h0 / 64000.0 * Finite(in.density, 1), 0.0, 1.0));
    }
    if (in.clouds) {
        s.shift = std::clamp(Finite(in.shift, 0), -1.0, 1.0);
        s.cloudAltitude = Finite(in.cloudAltitude, 0);
    }
    s.hscale = float(1.0 - std::clamp(Finite(in.extent, 0), 0.0, 1.0));
    return s;
}

float HazeOpacity(double dens0, double alt, int pass)
{
    // The haze fades in over the first 0.005 radii of altitude. With dens0 0.8 and alt 0.0025, q
    // is 0.4 in pass 1 and 0.6 in pass 0, so the two passes trade places as the camera climbs.
    float q = float(dens0) * std::min(1.0f, 200.0f * float(alt));
    if (pass == 0) q = 1.0f - q;
    return q;
}

float HazeColourScale(double hralt, double alt, double d, int pass)
{
    // Without a visible height the term 0.3 / hralt is infinite: its limit for any altitude
    // above the ground, 1, stands for every altitude (0 x inf would be NaN).
    float k = hralt > 0 ? std::max(1.0f, float(1.4 - (0.3 / hralt) * alt)) : 1.0f;
    // Distance dims the outside view: the factor is 1 at d = 1, 0.75 at d = 2, and tends to 0.5
    // far away.
    if (pass == 1 && d > 0) k *= float(0.5 / d + 0.5);
    return k;
}

D3DXMATRIX HazeFrame(const Double3& cp)
{
    const double d = std::sqrt(Dot(cp, cp));
    D3DXMATRIX r = D3DXMATRIX::Identity();
    if (!(d > 0)) return r;
    // Rounding could push the ratio just past 1, and the clamp keeps it a valid cosine.
    const double cy = std::clamp(cp.y / d, -1.0, 1.0);
    const double sr = std::sqrt(std::max(0.0, 1 - cy * cy));
    const double phi = std::atan2(cp.z / d, cp.x / d);
    const double cphi = std::cos(phi), sphi = std::sin(phi);
    // With row vectors the middle row is the image of the y axis, and it equals cp / d. Over the
    // north pole sr is 0 and atan2(0, 0) gives 0, so the result is the identity.
    const double rows[3][3] = {{cphi * cy, -sr, sphi * cy},
                               {cphi * sr, cy, sphi * sr},
                               {-sphi, 0, cphi}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.m[i][j] = float(rows[i][j]);
    return r;
}

bool BuildHaze(const HazeSetup& setup, const D3DXMATRIX& world, const Double3& toSun, int pass,
               HazeDraw& draw)
{
    Double3 cp;
    if (!CameraOf(world, cp)) return false;
    const double d = std::sqrt(Dot(cp, cp));
    if (!std::isfinite(d) || !(d > 0)) return false;
    const double alt = d - 1;
    const float q = HazeOpacity(setup.dens0, alt, pass);
    if (!(q > 0)) return false;
    if (pass == 1 && d < kLowest) return false;

    // The floor keeps the circles from shrinking to a point at d = 1, and keeps acos within its
    // domain when the camera is below the unit sphere. Altitude, opacity and colour scale still
    // use the true d.
    const float dc = float(std::max(d, kLowest));
    const float ir = 1.0f / dc;
    // The horizon is where the line of sight touches the unit sphere: height 1 / d, radius sqrt(1
    // - 1 / d^2). At d = 2 that is h1 = 0.5 and r1 = 0.866.
    const float s = std::sin(std::acos(ir));
    float r1 = s, h1 = ir;
    // The outer circle is the horizon circle scaled by 1 + hralt from the planet's centre, so both
    // lie on one cone.
    float rr = float(setup.hralt + 1) * r1;
    float hh = float(setup.hralt) * ir + h1;
    if (setup.shift != 0 && setup.radius > 0 && alt > setup.cloudAltitude / setup.radius) {
        // (s, ir) is the unit direction from the centre to the horizon, so adding up times it
        // lifts both circles radially and keeps the gap between them.
        const float up = float(setup.shift);
        r1 += up * s;
        rr += up * s;
        h1 += up * ir;
        hh += up * ir;
    }
    const float k = HazeColourScale(setup.hralt, alt, d, pass);

    const D3DXMATRIX frame = HazeFrame(cp);
    // The haze rotation comes first, then the planet's world; the swapped product would turn the
    // ring in the wrong frame.
    D3DXMatrixMultiply(&draw.frame, &frame, &world);
    draw.innerRadius = r1;
    draw.innerHeight = h1;

    // The Sun in the haze frame: a_k = row k of the frame . toSun.
    Double3 a;
    a.x = frame.m[0][0] * toSun.x + frame.m[0][1] * toSun.y + frame.m[0][2] * toSun.z;
    a.y = frame.m[1][0] * toSun.x + frame.m[1][1] * toSun.y + frame.m[1][2] * toSun.z;
    a.z = frame.m[2][0] * toSun.x + frame.m[2][1] * toSun.y + frame.m[2][2] * toSun.z;
    const Double3 sunh = Unit(a);
    // The Sun is so far that the camera's offset (0, d, 0) does not turn its direction.
    const Double3 dd = sunh;
    const double b = pass == 0 ? 0.3 : 0.4;
    float colour[3];
    for (int c = 0; c < 3; ++c) colour[c] = std::min(1.0f, setup.colour[c] * k);

    for (int i = 0; i < kHazeSegments; ++i) {
        const double angle = 2 * kPi * i / kHazeSegments;
        const float cs = float(std::cos(angle)), sn = float(std::sin(angle));
        HazeVertex& inner = draw.vertices[2 * i];
        HazeVertex& outer = draw.vertices[2 * i + 1];
        inner.position[0] = cs * r1;
        inner.position[1] = h1;
        inner.position[2] = sn * r1;
        const Double3 p = {inner.position[0], inner.position[1], inner.position[2]};
        const double cosa = Dot(p, sunh);
        const Double3 v = Unit({p.x, h1 - d, p.z});
        const double cosb = (Dot(v, dd) + 1) / 2;
        // Looking towards the Sun (cosb near 1) lowers the red threshold most and green's less, so
        // the twilight part of the ring reddens. In pass 1 with cosb = 1 and cosa = 0.1 the
        // thresholds are 0.22, 0.3 and 0.4, and the shares 0.7, 0.5 and 0.25.
        const float factor[3] = {ChannelFactor(cosa, b - 0.18 * cosb),
                                 ChannelFactor(cosa, b - 0.1 * cosb), ChannelFactor(cosa, b)};
        for (int c = 0; c < 3; ++c) inner.colour[c] = factor[c] * colour[c];
        inner.colour[3] = q;
        inner.ring = 1;
        outer.position[0] = cs * rr;
        outer.position[1] = hh;
        outer.position[2] = sn * rr;
        for (int c = 0; c < 4; ++c) outer.colour[c] = inner.colour[c];
        outer.ring = 0;
    }
    return true;
}

void MakeHazeDisc(const HazeSetup& setup, HazeDraw& draw)
{
    // At d = 2 without shift r1^2 is 0.75, inside the horizon circle's 0.866. An extent of 1 makes
    // hscale 0 and gathers the outer vertices at the centre. Colours and inner vertices stay as
    // BuildHaze left them.
    const float v = setup.hscale * draw.innerRadius * draw.innerRadius;
    for (int i = 0; i < kHazeSegments; ++i) {
        const double angle = 2 * kPi * i / kHazeSegments;
        HazeVertex& outer = draw.vertices[2 * i + 1];
        outer.position[0] = float(std::cos(angle)) * v;
        outer.position[1] = draw.innerHeight;
        outer.position[2] = float(std::sin(angle)) * v;
    }
}

void HazeIndices(uint16_t (&indices)[kHazeIndexCount])
{
    for (int i = 0; i < kHazeSegments; ++i) {
        // Outer before inner in each pair makes the strip zigzag between the circles; repeating
        // the first pair at the end joins segment 127 to segment 0.
        indices[2 * i] = uint16_t(2 * i + 1);
        indices[2 * i + 1] = uint16_t(2 * i);
    }
    indices[kHazeVertexCount] = 1;
    indices[kHazeVertexCount + 1] = 0;
}
