// RingMesh.h: a planet's rings as numbers: the half-annulus meshes of 8, 12 and 16 sectors,
// which mesh and which image a resolution index selects, and the ring frame that turns each
// half towards or away from the camera. Pure code: no windows.h, no Direct3D header.
//
// Frames: the ring mesh lies in its own y = 0 plane (planet radii), the half with z >= 0; the
// ring world matrix (row-vector) maps it onto the planet's equator, camera-relative and times
// the distance scale.
#pragma once

#include "client/MathHelpers.h"
#include "planet/LayerConstants.h"
#include "platform/math/D3DXMath.h"

#include <cstdint>
#include <vector>

constexpr int kRingResolutions = 3;

struct RingMeshData {
    std::vector<RingVertex> vertices;  // nsect / 2 + 1 pairs: outer 2i, inner 2i + 1
    std::vector<uint16_t> indices;     // 6 per sector of the half
};

// The half-ring of nsect sectors (even, 4 and up) between inner and outer (planet radii). The
// outer edge is pushed out to outer / cos(pi / nsect) so that the polygon encloses the true
// circle; v runs from 0 at the outer edge to 1 at the inner, u crosses each sector and is
// mirrored on alternate sectors. No mesh (nothing to draw) for an odd or small nsect, or for
// radii of the host that are not finite, negative, outside a millionth to a million radii or
// not inner < outer.
RingMeshData BuildRingMesh(int nsect, double inner, double outer);

// The sectors of the mesh of resolution index 0, 1, 2: 8, 12, 16 (the index clamped).
int RingSectors(int resolution);

// The resolution index of a planet's level: 0 below 4, 1 at 4, 2 above.
int RingResolutionOf(int level);

// The image a resolution index draws with when `count` images were loaded: the index, or the
// last image when there are fewer; -1 (untextured) without any.
int RingImageIndex(int resolution, int count);

// The ring frame of pass 0 (the far half) or 1 (the near half). world is the planet's
// unit-sphere world matrix (its translation is kept), axis the planet's rotation axis (global,
// the host rotation's second column), toPlanet the planet's position relative to the camera.
// Rows: ex rad, axis rad, ez rad with ex = normalise(toPlanet x axis), ez = normalise(ex x
// axis), both negated in pass 0, rad the length of world's first column. Seen along the axis
// (toPlanet parallel to it) ex is taken from axis x (0, 0, 1), or axis x (1, 0, 0).
D3DXMATRIX RingWorld(const D3DXMATRIX& world, const Double3& axis, const Double3& toPlanet,
                     int pass);

// The ring plane's normal: (0, 1, 0, 0) x the ring world, normalised; (0, 1, 0, 0) for a
// degenerate matrix.
void RingPlaneNormal(const D3DXMATRIX& ringWorld, float (&normal)[4]);
