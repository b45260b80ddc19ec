// HazeRing.h: the horizon haze of a planet as numbers: its colour, height and density from the
// planet's parameters and atmosphere, the opacity and colour scale at the camera's altitude,
// the haze frame that turns the ring towards the camera, and the 256 vertices of the ring
// between the horizon circle and the top of the atmosphere, coloured by the angle to the Sun.
// Pure code: no windows.h, no Direct3D header.
//
// Frames: the planet's unit-sphere world matrix (row-vector, camera-relative, times the
// distance scale); positions in the haze frame are planet radii with y towards the camera.
#pragma once

#include "client/MathHelpers.h"
#include "planet/LayerConstants.h"
#include "platform/math/D3DXMath.h"

// What a planet's haze is made of, fixed at its construction.
struct HazeSetup {
    float colour[4] = {1, 1, 1, 1};
    double hralt = 0;          // the atmosphere's visible height, planet radii (single precision)
    double dens0 = 1;          // 0 .. 1 (single precision)
    double shift = 0;          // lift of the circles while above the clouds, planet radii
    double cloudAltitude = 0;  // m; 0 without clouds
    double radius = 0;         // m
    float hscale = 1;          // 1 - the haze extent: the inner disc's radius factor
};

struct HazeParams {
    double radius = 0;              // m
    bool hasAtmosphere = false;
    double horizonAltitude = 0;     // m, the atmosphere constants' visible height
    double colour[3] = {1, 1, 1};   // host object parameter 6
    double density = 1;             // 4
    double extent = 0;              // 3
    bool clouds = false;            // 9
    double shift = 0;               // 5
    double cloudAltitude = 0;       // 10
};

// White, hralt 0 and dens0 1 without an atmosphere; dens0 = min(1, h0 / 64000 x density),
// at least 0. A number of the host that is not finite counts as its default (colour 1,
// density 1, extent, shift, heights 0); a radius that is not positive gives the defaults.
// The colour is kept within 0 .. 16, the visible height within 0 .. 100 radii, the extent
// within 0 .. 1 and the shift within -1 .. 1 radius.
HazeSetup HazeSetupOf(const HazeParams& params);

// The opacity at altitude alt (planet radii) in pass 0 (before the ground) or 1 (after it):
// q = dens0 min(1, 200 alt), and 1 - q in pass 0.
float HazeOpacity(double dens0, double alt, int pass);

// The colour scale max(1, 1.4 - (0.3 / hralt) alt), 1 without a visible height (hralt 0);
// times 0.5 / d + 0.5 in pass 1.
float HazeColourScale(double hralt, double alt, double d, int pass);

// The rotation that turns the haze's y axis towards the camera at cp (planet frame, radii).
D3DXMATRIX HazeFrame(const Double3& cp);

struct HazeDraw {
    D3DXMATRIX frame;  // HazeFrame x the planet's world: the haze's world matrix
    HazeVertex vertices[kHazeVertexCount];
    float innerRadius = 0;  // r1, the horizon circle's radius
    float innerHeight = 0;  // h1
};

// The ring of one pass for a camera given by the planet's world matrix, with the Sun at
// toSun (planet frame, any length). False when nothing is drawn: the opacity is 0, the
// camera is below 1.001 radii in pass 1, or the world matrix cannot be inverted.
bool BuildHaze(const HazeSetup& setup, const D3DXMATRIX& world, const Double3& toSun, int pass,
               HazeDraw& draw);

// Pass 1's second draw: every outer vertex moved in to radius hscale r1^2 at the horizon
// circle's height, so that the ring becomes a disc over the planet's face.
void MakeHazeDisc(const HazeSetup& setup, HazeDraw& draw);

// The strip's indices: 1, 0, 3, 2, ..., 255, 254, 1, 0.
void HazeIndices(uint16_t (&indices)[kHazeIndexCount]);
