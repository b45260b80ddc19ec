// BaseRules.h: the numbers a surface base derives from where it stands: the lighting block of
// its meshes from the Sun's height over it and the planet's atmosphere, the night switch of its
// structures' second textures, and the matrix that flattens its structures onto the ground
// along the sunlight. Pure code: no windows.h, no Direct3D header.
//
// Positions are global (m, the star at the origin); a base's rotation maps its frame (x east,
// y up, z north, turned by its heading) to the global frame. Matrices are row-vector.
#pragma once

#include "client/MathHelpers.h"
#include "platform/math/D3DXMath.h"

#include <cstdint>

// The object lighting block of a base's meshes: four float4, laid out as the mesh shaders
// read it (direction the sunlight travels, ambient, sunlight colour, specular colour).
struct BaseLighting {
    float sunDirection[4] = {0, 1, 0, 1};
    float ambient[4] = {0, 0, 0, 1};
    float sunColour[4] = {1, 1, 1, 1};
    float specularColour[4] = {1, 1, 1, 1};
};
static_assert(sizeof(BaseLighting) == 64);

// The host's rotation of a base as its three columns: the base's axes in global coordinates.
struct BaseAxes {
    Double3 x, y, z;
};

struct BaseLightInputs {
    Double3 base = {0, 0, 0};    // the base's global position
    Double3 planet = {0, 0, 0};  // its planet's
    Double3 star = {0, 0, 0};    // the star's, as its visual publishes it
    double starRadius = 0;       // m
    float ambient = 0;           // the client's ambient level, 0 .. 1 (host level / 256)
    bool atmosphere = false;     // the planet has atmosphere constants
    double rho0 = 0;             // their sea-level density (kg/m^3)
    float planetSunDirection[3] = {0, -1, 0};  // the planet's, as it last computed it
};

// The block of a base from the Sun's height over its horizon: the visible part of the Sun's
// disc, reddened and dimmed low over the horizon through an atmosphere, and an ambient level
// that rises with the Sun through the atmosphere and never falls below the client's. Row 0's
// fourth component is 1, as in the other lighting blocks. A Sun of no apparent size lights
// fully above the horizon and not at all below it; a base at its planet's centre or at the
// star's counts its vertical as the planet's sun direction reversed.
BaseLighting BaseLightingOf(const BaseLightInputs& in);

// The sine of the Sun's height over the base's own horizontal plane, and whether it is night
// there (below 1 degree): the structures then show their second textures. A base at the star
// itself is never at night.
double BaseSunSine(const Double3& base, const Double3& up);
bool BaseIsNight(const Double3& base, const Double3& up);

// The lowest sine of the Sun's height at which structures cast shadows (about 4 degrees).
constexpr double kShadowMinSunSine = 0.07;

// The matrix (in the base's frame, row-vector) that moves every point along the sunlight onto
// the ground plane through the point of the planet's sphere (radius R, m) below the base; false
// when there are no shadows: the Sun below about 4 degrees, or a degenerate base (at the
// planet's centre, or lit along the ground plane).
bool BaseShadowProjection(const Double3& base, const Double3& planet, double R,
                          const BaseAxes& axes, D3DXMATRIX& projection);
