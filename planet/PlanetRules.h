// PlanetRules.h: the numbers a planet visual and its surface manager derive from the host's
// parameters and the camera: the layer's maximum level, the resolution level from the
// apparent size, the distance compression, the atmosphere factors, the fog at the camera, the
// atmosphere's tint of the day side, the cloud detail blend, and each patch's water mode and
// pixel program. Pure code: no windows.h, no Direct3D header.
#pragma once

#include "platform/math/D3DXMath.h"

#include <cstdint>

// ---------------------------------------------------------------------------------------------
// Levels
// ---------------------------------------------------------------------------------------------

// The smaller of the host's configuration and object levels, compared as signed integers,
// at most 14 (the deepest templates); 0 (no tiles, nothing drawn) for anything below 1.
int MaxTileLevel(int configLevel, int objectLevel);

// The level the base archive is read for: the maximum level, at most 8.
int StartingBaseLevel(int maxLevel);

// The level a planet of radius R (m) at camera distance d (m) is drawn with, in a window
// `height` pixels high with half the vertical field of view `aperture` (radians): 0 when its
// apparent radius is below 2.5 pixels, else trunc(log2(2 pi r) - 5) within 1 .. 14.
int ResolutionLevel(double d, double R, double height, double aperture);

// ---------------------------------------------------------------------------------------------
// Placement
// ---------------------------------------------------------------------------------------------

// The scale that brings a far planet into the renderer's depth range: 1e6 / (d + R/10) when
// d + R/10 > 1e6 m and the altitude d - R exceeds 10 km, else 1.
double DistanceScale(double d, double R);

// The world matrix of the unit sphere: the translation row times s, then the three axis rows
// times R s.
D3DXMATRIX ScaledPlanetWorld(const D3DXMATRIX& world, double R, double s);

// ---------------------------------------------------------------------------------------------
// Atmosphere and fog
// ---------------------------------------------------------------------------------------------

struct AtmosphereFactors {
    float hazeStrength = 0;   // min(0.7, 0.4 ln(rho + 1))
    float densityFactor = 0;  // ln(rho + 1) within 0.02 .. 0.9
};
// From the sea-level density rho (kg/m^3), in single precision as the shaders use them.
AtmosphereFactors AtmosphereFactorsOf(double rho);

// The ambient light of the host's level 0 .. 255.
float AmbientOf(uint32_t level);

struct FogParams {
    double density0 = 0;  // near the ground (per m)
    double density1 = 0;  // at the reference altitude
    double altitude = 0;  // the reference altitude (m)
    double colour[3] = {0, 0, 0};
};

struct FogAtCamera {
    bool on = false;
    float density = 0;
    float colour[3] = {0, 0, 0};
};

// The fog around a camera at `altitude` over its planet, where `sunSide` is the dot product of
// the unit directions of the planet's and the camera's global positions: linear from density0
// to density1 up to the reference altitude, then falling as 1 / altitude; off when negative.
// The colour dims towards the night side.
FogAtCamera FogOf(const FogParams& fog, double altitude, double sunSide);

// The tint of the day side seen from the camera: ambientFactor - colour x 0.7 sin(angle / 2)
// per component (at least 0), angle being between the camera and Sun directions from the
// centre; the ambient factor alone without an atmosphere.
void AtmosphereTint(double cameraDotSun, const double colour[3], bool hasAtmosphere,
                    float ambientFactor, float tint[3]);

// How much of the cloud detail texture shows at `altitude`: 1 below alt0, 0 above alt1,
// linear between; a step at alt0 when the range is empty.
double CloudDetailBlend(double alt0, double alt1, double altitude);

// ---------------------------------------------------------------------------------------------
// Per patch
// ---------------------------------------------------------------------------------------------

// 1 for an all-water tile, 2 for land and water, 0 otherwise.
int32_t WaterMode(uint32_t flags);

// The pixel program of a patch: 0 without a mask image; with one, 2 when the water detail
// texture is loaded, else 1.
int PixelProgramOf(bool hasMask, bool hasDetail);

// The ambient factor and the specular power of a surface with or without the detail texture.
float AmbientFactorOf(bool hasDetail);
float SpecularPowerOf(bool hasDetail);
