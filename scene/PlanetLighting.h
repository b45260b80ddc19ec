// PlanetLighting.h: the lighting block of a planet: how the Sun lights it, its haze and
// ambient light, and the fog of the camera's own planet. The planet visual fills it every
// frame and draws its surface with it; the scene points at the block of the planet that
// lights the meshes (the camera's planet while its fogged surface is drawn), so the mesh and
// vessel renderers can read it.
// Pure data: no windows.h, no Direct3D header.
#pragma once

#include <cstdint>

struct PlanetLighting {
    float sunDirection[4] = {1, 0, 0, 0};  // unit, from the Sun (global origin) to the planet
    int32_t fogMode = 0;                   // 2 while fog is applied, else 0
    float hazeStrength = 0;                // 0 .. 0.7
    float ambient = 0;                     // 0 .. 1
    float sunRadius = 0;                   // apparent radius of the Sun from the planet (rad)
    float densityFactor = 0;               // 0.02 .. 0.9 with an atmosphere, else 0
    float fogColour[4] = {0, 0, 0, 0};
    float fogDensity = 0;                  // per metre (per scaled metre while drawing)
};
