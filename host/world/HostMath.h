// HostMath.h: vector and rotation helpers of the host's world model. Frames are left-handed;
// a rotation matrix maps object frame to global frame for column vectors (global = R local),
// so its columns are the object's axes. A planet-frame direction at latitude phi and longitude
// lambda is (cos phi cos lambda, sin phi, cos phi sin lambda): y is the rotation axis.
#pragma once

#include "sdk/VandrelRecords.h"

#include <cmath>

// VECTOR3 is the interface's global type: its operators live beside it.
inline VECTOR3 operator+(const VECTOR3& a, const VECTOR3& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline VECTOR3 operator-(const VECTOR3& a, const VECTOR3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline VECTOR3 operator*(const VECTOR3& a, double s) { return {a.x * s, a.y * s, a.z * s}; }

namespace host {

inline double Dot(const VECTOR3& a, const VECTOR3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline VECTOR3 Cross(const VECTOR3& a, const VECTOR3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double Length(const VECTOR3& a) { return std::sqrt(Dot(a, a)); }
// The zero vector stays zero.
inline VECTOR3 Normalised(const VECTOR3& a)
{
    double l = Length(a);
    return l > 0.0 ? a * (1.0 / l) : a;
}

MATRIX3 Identity();
MATRIX3 Multiply(const MATRIX3& a, const MATRIX3& b);
VECTOR3 Multiply(const MATRIX3& m, const VECTOR3& v);           // m v
VECTOR3 TransposeMultiply(const MATRIX3& m, const VECTOR3& v);  // m^T v (global -> local)
MATRIX3 FromColumns(const VECTOR3& x, const VECTOR3& y, const VECTOR3& z);
VECTOR3 Column(const MATRIX3& m, int index);  // 0, 1, 2

MATRIX3 RotationX(double angle);  // radians, turning y towards z
MATRIX3 RotationY(double angle);  // radians, turning z towards x
MATRIX3 RotationZ(double angle);  // radians, turning x towards y

// Unit direction of latitude and longitude (radians) in a planet frame.
VECTOR3 EquatorialDirection(double longitude, double latitude);
// The reverse: longitude in (-pi, pi], latitude in [-pi/2, pi/2], radius = length.
void EquatorialCoordinates(const VECTOR3& local, double& longitude, double& latitude,
                           double& radius);

// A frame whose third column (forward) is along forward and whose second (up) is as near to
// up as possible; right = up x forward. Falls back to another up when the two are parallel.
MATRIX3 LookRotation(const VECTOR3& forward, const VECTOR3& up);

// The local horizon frame at a planet-frame direction: columns east, up (the direction),
// north. Poles use the planet's x axis as the reference for east.
MATRIX3 HorizonFrame(double longitude, double latitude);

}  // namespace host
