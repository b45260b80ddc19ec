// HostMath.cpp: rotations and frames of the host's world model. No Windows header.
#include "host/world/HostMath.h"

namespace host {

// Builds and applies the 3x3 rotations that orient objects and views. Matrices are stored row by
// row, while their columns are the axes of the turned object. LookRotation and HorizonFrame
// assemble such columns from cross products; EquatorialDirection and EquatorialCoordinates convert
// between angles and directions, with y as the polar axis.
MATRIX3 Identity() { return {1, 0, 0, 0, 1, 0, 0, 0, 1}; }

MATRIX3 Multiply(const MATRIX3& a, const MATRIX3& b)
{
    // Relies on the nine members lying one after another in row order: element (i, j) is at i * 3
    // + j, so o[5] is m23.
    const double* p = &a.m11;
    const double* q = &b.m11;
    MATRIX3 r = {};
    double* o = &r.m11;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            o[i * 3 + j] = p[i * 3] * q[j] + p[i * 3 + 1] * q[3 + j] + p[i * 3 + 2] * q[6 + j];
        }
    }
    return r;
}

VECTOR3 Multiply(const MATRIX3& m, const VECTOR3& v)
{
    return {m.m11 * v.x + m.m12 * v.y + m.m13 * v.z, m.m21 * v.x + m.m22 * v.y + m.m23 * v.z,
            m.m31 * v.x + m.m32 * v.y + m.m33 * v.z};
}

// For a rotation the transpose is the inverse, so no matrix has to be inverted; a matrix with
// scaling in it would give a wrong result.
VECTOR3 TransposeMultiply(const MATRIX3& m, const VECTOR3& v)
{
    return {m.m11 * v.x + m.m21 * v.y + m.m31 * v.z, m.m12 * v.x + m.m22 * v.y + m.m32 * v.z,
            m.m13 * v.x + m.m23 * v.y + m.m33 * v.z};
}

MATRIX3 FromColumns(const VECTOR3& x, const VECTOR3& y, const VECTOR3& z)
{
    return {x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z};
}

VECTOR3 Column(const MATRIX3& m, int index)
{
    switch (index) {
    case 0: return {m.m11, m.m21, m.m31};
    case 1: return {m.m12, m.m22, m.m32};
    default: return {m.m13, m.m23, m.m33};
    }
}

MATRIX3 RotationX(double a)
{
    double c = std::cos(a);
    double s = std::sin(a);
    return {1, 0, 0, 0, c, -s, 0, s, c};
}

MATRIX3 RotationY(double a)
{
    double c = std::cos(a);
    double s = std::sin(a);
    return {c, 0, s, 0, 1, 0, -s, 0, c};
}

MATRIX3 RotationZ(double a)
{
    double c = std::cos(a);
    double s = std::sin(a);
    return {c, -s, 0, s, c, 0, 0, 0, 1};
}

VECTOR3 EquatorialDirection(double longitude, double latitude)
{
    double cp = std::cos(latitude);
    return {cp * std::cos(longitude), std::sin(latitude), cp * std::sin(longitude)};
}

void EquatorialCoordinates(const VECTOR3& local, double& longitude, double& latitude,
                           double& radius)
{
    radius = Length(local);
    if (radius <= 0.0) {
        longitude = 0.0;
        latitude = 0.0;
        return;
    }
    longitude = std::atan2(local.z, local.x);
    double s = local.y / radius;
    // Rounding can push the ratio just past 1, where asin would give NaN.
    latitude = std::asin(s > 1.0 ? 1.0 : (s < -1.0 ? -1.0 : s));
}

MATRIX3 LookRotation(const VECTOR3& forward, const VECTOR3& up)
{
    VECTOR3 z = Normalised(forward);
    if (Length(z) == 0.0) z = {0, 0, 1};
    VECTOR3 u = Normalised(up);
    // A parallel up would make the cross product below vanish. The limit is about 0.08 degrees;
    // the replacement is y, or x when forward itself lies within about 26 degrees of y.
    if (Length(u) == 0.0 || std::fabs(Dot(u, z)) > 0.999999) {
        u = std::fabs(z.y) < 0.9 ? VECTOR3{0, 1, 0} : VECTOR3{1, 0, 0};
    }
    VECTOR3 x = Normalised(Cross(u, z));
    // z and x are perpendicular unit vectors here, so y needs no normalising.
    VECTOR3 y = Cross(z, x);
    return FromColumns(x, y, z);
}

MATRIX3 HorizonFrame(double longitude, double latitude)
{
    VECTOR3 up = EquatorialDirection(longitude, latitude);
    // East is the direction of growing longitude; north of growing latitude.
    VECTOR3 east = {-std::sin(longitude), 0.0, std::cos(longitude)};
    // East depends on the longitude alone and so stays a unit vector at the poles. At longitude 0,
    // latitude 0: east is z, up is x and north is y.
    VECTOR3 north = Cross(east, up);
    // Left-handed frame with columns (east, up, north): north = east x up.
    return FromColumns(east, up, Normalised(north));
}

}  // namespace host
