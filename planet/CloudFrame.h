// CloudFrame.h: what a planet visual decides each frame for its cloud layer: from which side
// the layer is drawn (below it, above it, or both in the thin band just under it), the view
// aperture of a camera below the layer, the world matrices of the layer and of its shadows
// (turned by the layer's rotation), the detail blend, the shadows' strength and the pixel
// program. Pure code: no windows.h, no Direct3D header.
//
// Frames: world matrices are row-vector and map the unit sphere of the planet's mesh frame to
// camera-relative global space, times the distance scale; distances are metres.
#pragma once

#include "platform/math/D3DXMath.h"

// The camera counts as just under the layer above this share of the layer's radius: there both
// sides are drawn, since the layer's facets lie inside its true sphere.
constexpr double kCloudBandShare = 0.99985;

struct CloudFrame {
    bool below = false;  // the camera is under the layer: drawn from below, before the ground
    bool above = false;  // above it or just under it: drawn from above, after the ground
    double viewap = 0;   // the cap a camera below sees (radians); 0: the tile walk computes it
    D3DXMATRIX shadowWorld;  // the planet's world turned by the layer's rotation
    D3DXMATRIX cloudWorld;   // the same scaled to the layer's radius
};

// R the planet's radius, Rc the layer's (R + its altitude), d the camera's distance from the
// centre, rotation the layer's turn about the planet's axis (radians), planetWorld the planet's
// unit-sphere world matrix. Radii that are not positive, a layer of a thousand planet radii or
// more, or a distance that is not finite draw neither side (the matrices are the planet's); a
// rotation that is not finite counts as 0.
CloudFrame CloudFrameOf(const D3DXMATRIX& planetWorld, double R, double Rc, double d,
                        double rotation);

// The rotation of the layer about the mesh's y axis, premultiplied: m11 = m33 = cos,
// m13 = -sin, m31 = sin.
D3DXMATRIX CloudRotation(double rotation);

// The darkening of the shadows under a fully opaque cloud: 1 - depth; 0 (no shadows) when the
// configuration has them off, or the strength is below 0.01 or not a number.
float CloudShadowStrength(bool shadowsOn, float depth);

// The pixel program of the clouds and of their shadows: 1 (with the detail texture) when it is
// loaded and the blend is above 0.01, else 0.
int CloudPixelProgram(bool hasDetail, float blend);
