// PlanetConstants.h: the vertex and constant buffer records of the planet surface program
// ("Planet.fx"), byte for byte as the shaders read them. Pure code: no windows.h, no Direct3D
// header, so the layouts are checked in every build, native ones included.
//
// Matrices are row-vector and go to the buffers untransposed (the shaders declare them
// row_major). Directions are unit vectors in the global frame; camera-relative positions are
// in metres times the planet's distance scale.
#pragma once

#include "platform/math/D3DXMath.h"

#include <cstddef>
#include <cstdint>

// One vertex of a patch template: 40 bytes, slot 0, per vertex.
struct PlanetVertex {
    float position[3];  // unit sphere; levels 9 to 14 relative to the patch's corner
    float normal[3];
    float tc0[2];       // the patch's image: u along longitude, v = 1 at the equatorward edge
    float tc1[2];       // the water detail texture: 4 x tc0 on patches
};
static_assert(sizeof(PlanetVertex) == 40);
static_assert(offsetof(PlanetVertex, normal) == 12);
static_assert(offsetof(PlanetVertex, tc0) == 24);
static_assert(offsetof(PlanetVertex, tc1) == 32);

// VS b0, once per layer: the planet's lighting.
struct PlanetLightBuffer {
    float sunDirection[3];  // from the global origin (the Sun) to the planet
    float reserved0;
    float fogColour[3];
    float reserved1;
    float specularPower;    // 30 with the water detail texture, else 35
    float hazeStrength;     // min(0.7, 0.4 ln(rho + 1)); 0 without atmosphere
    float ambient;          // host configuration parameter 14 x 0.0039
    float fogDensity;       // at the camera, per scaled metre
    int32_t fogMode;        // 2 while the camera planet's fogged surface is drawn, else 0
    float sunRadius;        // apparent radius of the Sun seen from the planet (radians)
    float densityFactor;    // ln(rho + 1) clamped to 0.02 .. 0.9; 0 without atmosphere
    float reserved2;
};
static_assert(sizeof(PlanetLightBuffer) == 64);
static_assert(offsetof(PlanetLightBuffer, fogColour) == 16);
static_assert(offsetof(PlanetLightBuffer, specularPower) == 32);
static_assert(offsetof(PlanetLightBuffer, hazeStrength) == 36);
static_assert(offsetof(PlanetLightBuffer, ambient) == 40);
static_assert(offsetof(PlanetLightBuffer, fogDensity) == 44);
static_assert(offsetof(PlanetLightBuffer, fogMode) == 48);
static_assert(offsetof(PlanetLightBuffer, sunRadius) == 52);
static_assert(offsetof(PlanetLightBuffer, densityFactor) == 56);

// VS b1, per patch.
struct PlanetTransformBuffer {
    D3DXMATRIX worldViewProjection;  // patch world x the scene's view-projection
    D3DXMATRIX world;                // patch world: unit sphere to camera-relative, scaled
    // (umax - umin, umin, vmax - vmin, vmin): the part of the image on the patch; (1, 0, 1, 0)
    // for the whole image.
    float textureRange[4];
};
static_assert(sizeof(PlanetTransformBuffer) == 144);
static_assert(offsetof(PlanetTransformBuffer, world) == 64);
static_assert(offsetof(PlanetTransformBuffer, textureRange) == 128);

// PS b0, once per layer.
struct PlanetColourBuffer {
    float skyColour[3];  // added over the planet; black for the camera's own planet
    float one;           // 1.0
    float tint[3];       // the atmosphere's tint of the day side
    float specularPower;
};
static_assert(sizeof(PlanetColourBuffer) == 32);
static_assert(offsetof(PlanetColourBuffer, tint) == 16);
static_assert(offsetof(PlanetColourBuffer, specularPower) == 28);

// PS b1, per patch.
struct PlanetTileFlagsBuffer {
    int32_t waterMode;  // 1 all water, 2 land and water (the mask's alpha tells), else 0
    int32_t hasMask;    // 1 when a mask image is bound at t1
    float hasDetail;    // 1.0 when the water detail texture is bound at t2 (per layer)
    // 1.0 when the tile shows night lights (its flags keep TILE_LIGHTS), else 0: the mask of a
    // tile with land and water carries light colours even when night lights are switched off.
    float nightLights;
};
static_assert(sizeof(PlanetTileFlagsBuffer) == 16);
static_assert(offsetof(PlanetTileFlagsBuffer, hasMask) == 4);
static_assert(offsetof(PlanetTileFlagsBuffer, hasDetail) == 8);
static_assert(offsetof(PlanetTileFlagsBuffer, nightLights) == 12);
