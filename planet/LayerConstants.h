// LayerConstants.h: the vertex and constant buffer records of a planet's other layers, byte
// for byte as their programs read them: the horizon haze ("Planet_Haze.fx"), the cloud layer
// and its shadows ("Planet_Clouds.fx", "Planet_CloudsShadow.fx", on the planet layout of
// PlanetVertex) and the rings ("Planet_Ring.fx"). Pure code: no windows.h, no Direct3D header.
//
// Matrices are row-vector and go to the buffers untransposed (the shaders declare them
// row_major). Positions are camera-relative in the global orientation, times the planet's
// distance scale; sun directions point from the Sun (the global origin) to the planet.
#pragma once

#include "platform/math/D3DXMath.h"

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------------------------
// Horizon haze
// ---------------------------------------------------------------------------------------------

// One vertex of the haze ring: 32 bytes. Vertex 2i lies on the horizon circle (flag 1),
// vertex 2i + 1 on the outer circle (flag 0).
struct HazeVertex {
    float position[3];  // the haze frame (y towards the camera), planet radii
    float colour[4];    // red, green, blue and the opacity q
    float ring;         // 1 on the horizon circle, 0 on the outer one
};
static_assert(sizeof(HazeVertex) == 32);
static_assert(offsetof(HazeVertex, colour) == 12);
static_assert(offsetof(HazeVertex, ring) == 28);

constexpr int kHazeSegments = 128;
constexpr int kHazeVertexCount = 2 * kHazeSegments;     // 256 vertices, 8192 bytes
constexpr int kHazeIndexCount = kHazeVertexCount + 2;   // the strip closed by 1, 0

// VS b0: (haze frame x planet world) x the scene's view-projection.
struct HazeTransformBuffer {
    D3DXMATRIX worldViewProjection;
};
static_assert(sizeof(HazeTransformBuffer) == 64);

// ---------------------------------------------------------------------------------------------
// Clouds and cloud shadows
// ---------------------------------------------------------------------------------------------

// VS b0 of the clouds: how the Sun lights them.
struct CloudLightBuffer {
    float sunDirection[3];  // from the Sun to the planet, unit
    float reserved0;
    float densityFactor;    // ln(rho + 1) within 0.02 .. 0.9; 0 without atmosphere
    float sunRadius;        // apparent radius of the Sun seen from the planet (radians)
    float hazeStrength;     // min(0.7, 0.4 ln(rho + 1)); 0 without atmosphere
    float ambient;          // host configuration parameter 14 x 0.0039
};
static_assert(sizeof(CloudLightBuffer) == 32);
static_assert(offsetof(CloudLightBuffer, densityFactor) == 16);
static_assert(offsetof(CloudLightBuffer, sunRadius) == 20);
static_assert(offsetof(CloudLightBuffer, hazeStrength) == 24);
static_assert(offsetof(CloudLightBuffer, ambient) == 28);

// VS b1 of both: the patch's world (the layer's for levels 1 to 4) and the view-projection,
// not multiplied together. Clouds always use their images' full range.
struct CloudTransformBuffer {
    D3DXMATRIX world;
    D3DXMATRIX viewProjection;
};
static_assert(sizeof(CloudTransformBuffer) == 128);
static_assert(offsetof(CloudTransformBuffer, viewProjection) == 64);

// VS b0 of the shadows. The first 16 bytes are the fog of the moment (mode 0 by then, the
// camera planet's fog being reset after its surface); the strength sits in the first reserved
// word, and the sun direction follows, so the shadows fall on the day side only.
struct CloudShadowFogBuffer {
    int32_t fogMode;
    float fogDensity;
    float strength;         // 1 - the planet's cloud shadow depth: the darkening under alpha 1
    float reserved0;
    float sunDirection[3];  // from the Sun to the planet, unit
    float reserved1;
};
static_assert(sizeof(CloudShadowFogBuffer) == 32);
static_assert(offsetof(CloudShadowFogBuffer, fogDensity) == 4);
static_assert(offsetof(CloudShadowFogBuffer, strength) == 8);
static_assert(offsetof(CloudShadowFogBuffer, sunDirection) == 16);

// PS b0 of both, bound only with the detail programs ("_1").
struct CloudDetailBuffer {
    float detailBlend;  // 0 .. 1: how much of the detail texture shows
    float reserved[3];
};
static_assert(sizeof(CloudDetailBuffer) == 16);

// ---------------------------------------------------------------------------------------------
// Rings
// ---------------------------------------------------------------------------------------------

// One vertex of a half-ring mesh: 20 bytes, in the ring's frame (the ring plane is y = 0),
// planet radii.
struct RingVertex {
    float position[3];
    float uv[2];  // v: 0 at the outer edge, 1 at the inner; u across a sector, mirrored
};
static_assert(sizeof(RingVertex) == 20);
static_assert(offsetof(RingVertex, uv) == 12);

// VS b0.
struct RingTransformBuffer {
    D3DXMATRIX world;  // the ring frame: axes ex, a, ez times the drawn radius; camera-relative
    D3DXMATRIX viewProjection;
};
static_assert(sizeof(RingTransformBuffer) == 128);

// PS b0: the ring plane's normal ((0, 1, 0, 0) x the ring world, normalised), then the sun
// direction, so that the ring's lit and unlit faces and the planet's shadow can be told, and
// the rings' true radii, so that their edges and bands are circles rather than the mesh's
// polygon.
struct RingNormalBuffer {
    float normal[4];
    float sunDirection[3];  // from the Sun to the planet, unit
    float reserved0;
    float innerRadius;      // planet radii
    float outerRadius;
    float reserved1[2];
};
static_assert(sizeof(RingNormalBuffer) == 48);
static_assert(offsetof(RingNormalBuffer, sunDirection) == 16);
static_assert(offsetof(RingNormalBuffer, innerRadius) == 32);
static_assert(offsetof(RingNormalBuffer, outerRadius) == 36);
