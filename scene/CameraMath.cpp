// CameraMath.cpp: near plane, frustum, sphere test, projection and sky colour. Pure code.
#include "scene/CameraMath.h"

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------------------------------------
// Projection
// ---------------------------------------------------------------------------------------------

float NearPlaneForClearance(float clearance)
{
    // A clearance of exactly 0 would give a near plane of 0, a degenerate projection.
    if (!(clearance > 0.0f)) return 1.0f;
    // At exactly 300 both branches give 30, so the near plane does not jump there. A clearance of
    // 50 gives 5.
    if (clearance > 300.0f) return kDefaultNearPlane;
    return clearance / 10.0f;
}

D3DXMATRIX ProjectionFor(double aperture, float aspect, float nearPlane, float farPlane)
{
    D3DXMATRIX projection;
    // D3DX takes the full vertical angle, hence the doubling: an aperture of 0.5 becomes 1.0
    // radian.
    D3DXMatrixPerspectiveFovLH(&projection, static_cast<float>(2.0 * aperture), aspect, nearPlane,
                               farPlane);
    return projection;
}

// ---------------------------------------------------------------------------------------------
// Frustum
// ---------------------------------------------------------------------------------------------

FrustumParams MakeFrustum(double aperture, float aspect, const D3DXMATRIX& view)
{
    FrustumParams f;
    const double t = std::tan(aperture);
    const double c = std::cos(aperture);
    f.tanAperture = static_cast<float>(t);
    f.tanAspect = static_cast<float>(t * aspect);
    f.invCosAperture = static_cast<float>(1.0 / c);
    f.aspectInvCos = static_cast<float>(aspect / c);
    // A row vector times the view gives dot products with its columns, so the axes are read down
    // the columns. Reading rows would give the axes of the inverse rotation.
    f.right = D3DXVECTOR3(view.m[0][0], view.m[1][0], view.m[2][0]);
    f.up = D3DXVECTOR3(view.m[0][1], view.m[1][1], view.m[2][1]);
    f.forward = D3DXVECTOR3(view.m[0][2], view.m[1][2], view.m[2][2]);
    return f;
}

bool SphereInView(const FrustumParams& f, const D3DXVECTOR3& p, float r)
{
    const float d = D3DXVec3Dot(&f.forward, &p);
    // Rejects a sphere lying wholly behind the camera. A centre less than a radius behind it
    // passes on and is judged by its absolute depth.
    if (d < -r) return false;
    const float ad = std::fabs(d);
    // The radius is divided by the cosine because the side plane is slanted. With an aperture of
    // 45 degrees, radius 1 and depth 10, a centre 11 up gives 11 - 1.41 = 9.59 and stays, while 12
    // up gives 10.59 and is rejected.
    if (std::fabs(D3DXVec3Dot(&f.up, &p)) - r * f.invCosAperture > f.tanAperture * ad) {
        return false;
    }
    if (std::fabs(D3DXVec3Dot(&f.right, &p)) - r * f.aspectInvCos > f.tanAspect * ad) {
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Sky colour
// ---------------------------------------------------------------------------------------------

double SkyColourScale(const Double3& P, const Double3& C, double density, double seaLevelDensity)
{
    const double rx = C.x - P.x, ry = C.y - P.y, rz = C.z - P.z;
    const double d = std::sqrt(rx * rx + ry * ry + rz * rz);
    const double p = std::sqrt(P.x * P.x + P.y * P.y + P.z * P.z);
    // Keeps the division and the square root below defined when a density is zero or not a number.
    if (!(seaLevelDensity > 0.0) || !(density > 0.0)) return 0.0;
    // r . u / d: the cosine between the camera's up direction and the direction away from the
    // star. At the body's centre, or for a body at the star, there is no such direction.
    double cosine = 0.0;
    if (d > 0.0 && p > 0.0) cosine = (rx * P.x + ry * P.y + rz * P.z) / (p * d);
    // Under the star the cosine is -1 and 1.542 is cut to 1; at the terminator it is 0 and gives
    // 0.4581; at midnight it is 1 and gives -0.6258. The cap applies to this factor, before the
    // density is multiplied in.
    const double e = std::min(1.0, 0.4581 - 1.0839 * cosine);
    return std::sqrt(density / seaLevelDensity) * e;
}

SkyState SkyFromColour(const D3DXVECTOR3& colour)
{
    SkyState sky;
    sky.colour = D3DXVECTOR3(std::clamp(colour.x, 0.0f, 1.0f), std::clamp(colour.y, 0.0f, 1.0f),
                             std::clamp(colour.z, 0.0f, 1.0f));
    sky.brightness = (static_cast<double>(sky.colour.x) + sky.colour.y + sky.colour.z) / 3.0;
    // The conversion truncates: (0.5, 0.25, 1) gives the bytes 127, 63 and 255, packed as
    // 0xFF7F3FFF, with a glow of 445 / 2 = 222.
    const uint32_t r = static_cast<uint32_t>(sky.colour.x * 255.0f);
    const uint32_t g = static_cast<uint32_t>(sky.colour.y * 255.0f);
    const uint32_t b = static_cast<uint32_t>(sky.colour.z * 255.0f);
    sky.packed = 0xFF000000u + r * 65536u + g * 256u + b;
    sky.glow = std::min(255, static_cast<int>((r + g + b) / 2));
    return sky;
}

SkyState SkyFromAtmosphere(const Double3& atmosphereColour, double scale)
{
    // Takes in the negative scales of the night side, and a scale that is not a number.
    if (!(scale > 0.0)) return SkyFromColour(D3DXVECTOR3(0, 0, 0));
    const auto component = [scale](double c) {
        return static_cast<float>(std::min(1.0, c * scale));
    };
    return SkyFromColour(D3DXVECTOR3(component(atmosphereColour.x), component(atmosphereColour.y),
                                     component(atmosphereColour.z)));
}
