// SunMath.h: the size and placement of the Sun's billboard. Pure code.
//
// The billboard is a square in its local y-z plane facing along local x; its world matrix is
// row-vector, with the camera-relative position (m) in the bottom row.
#pragma once

#include "client/MathHelpers.h"

// The Sun's half-size is its radius times this factor, so that it stays visible from far
// away: 1 + 10^-6 d^0.6 for the camera distance d (m), at least 7.5.
constexpr double kSunSizeFloor = 7.5;
double SunSizeFactor(double distance);

// Beyond this share of the far plane the square is drawn nearer, scaled down alike, so that it
// keeps its apparent size inside the view volume.
constexpr double kSunDistanceShare = 0.3;

struct SunBillboard {
    bool visible = false;  // false for a camera at the Sun's centre
    double halfSize = 0;   // m, after the move inside the view volume
    Double3 position = {0, 0, 0};  // camera-relative, after the move
    D3DXMATRIX world;      // rows: u E, (w x u) E, w E, (position, 1)
};

// The billboard of a star of `radius` at `relative` to the camera, facing the camera. u is
// the direction to the star; w = (-uz, 0, ux) / sqrt(ux^2 + uz^2), or (0, 0, 1) when the star
// is straight above or below the camera.
SunBillboard PlaceSun(const Double3& relative, double radius, double farPlane);
