// VesselLighting.h: how the Sun lights a vessel: the sunlight dimmed and reddened by the
// atmosphere of the body below and the ambient light it scatters, and the shadow the vessel
// throws onto the ground of the planet the camera is near. Pure code: no windows.h, no
// Direct3D header.
//
// Positions are global (m, the Sun's system with the star at the origin) in doubles; the
// results are the float32 values the shaders take.
#pragma once

#include "client/MathHelpers.h"
#include "platform/math/D3DXMath.h"
#include "sdk/VandrelRecords.h"

// ---------------------------------------------------------------------------------------------
// Sunlight and ambient light
// ---------------------------------------------------------------------------------------------

struct VesselLightInput {
    Double3 vessel = {0, 0, 0};  // V
    Double3 body = {0, 0, 0};    // P: the surface reference body
    Double3 sun = {0, 0, 0};     // Q: body 0
    double bodyRadius = 0;       // R
    double bodyMass = 0;         // kg
    double sunRadius = 0;        // m
    bool atmosphere = false;     // the body is a planet with atmospheric constants
    double p0 = 0;               // sea-level pressure (Pa)
    double rho0 = 0;             // sea-level density (kg/m^3)
    float hostAmbient = 0;       // the host's ambient level, 0 .. 1
};

struct VesselLight {
    float ambient = 0;             // 0 .. 1
    float sunColour[3] = {1, 1, 1};  // the sunlight's colour, also the specular colour
};

// The lighting of a vessel over a body. Terms that leave their domain (a vessel below the
// body's radius, a sea-level pressure of 1 that makes the atmosphere's thickness 0) are taken
// at the edge of it, so the light is always finite: R / r at most 1, r^2 - R^2 at least 0,
// and t / A read as 1 above the horizon and 0 below when A is 0.
VesselLight VesselLightOf(const VesselLightInput& in);

// ---------------------------------------------------------------------------------------------
// Ground shadows
// ---------------------------------------------------------------------------------------------

struct ShadowInput {
    Double3 vessel = {0, 0, 0};  // global
    Double3 planet = {0, 0, 0};  // global
    double planetRadius = 0;     // m
    double vesselSize = 0;       // mean radius (m)
    MATRIX3 rotation = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // vessel frame to global (columns: axes)
};

struct ShadowProjection {
    bool cast = false;
    float darkness = 0;
    // In the vessel's frame: every point moved along the sunlight onto the ground plane under
    // the vessel (row-vector, vessel origin at the vessel's centre).
    D3DXMATRIX flatten = D3DXMATRIX::Identity();
    Double3 groundPoint = {0, 0, 0};  // where the sun ray through the centre meets the ground
                                      // (global, relative to the planet's centre)
};

// No shadow higher than 100 vessel sizes or deeper than one size below the ground, with the Sun
// on the far side of the ground or lower than a sine of 0.07 over it, or for a ray that misses
// the sphere; the darkness 0.5 fades in over the next 0.015 of sine.
ShadowProjection ShadowProjectionOf(const ShadowInput& in);
