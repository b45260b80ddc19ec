// CameraMath.h: the camera computations that need neither the host nor a device: the near
// plane that follows the focus vessel, the frustum parameters and the sphere visibility test,
// the projection matrices, and the sky colour of an atmosphere around the camera. Pure code.
//
// Matrices are row-vector (a point is a row vector multiplied on the left). The view matrix
// holds only the camera's rotation: its columns are the camera's right, up and forward axes in
// global orientation, and everything drawn is placed relative to the camera.
#pragma once

#include "client/MathHelpers.h"
#include "platform/math/D3DXMath.h"

#include <cstdint>

// ---------------------------------------------------------------------------------------------
// Projection
// ---------------------------------------------------------------------------------------------

constexpr float kFarPlane = 1.0e6f;      // m
constexpr float kDefaultNearPlane = 30.0f;
constexpr float kCockpitNearPlane = 0.15f;

// Near plane for a focus vessel whose nearest surface is `clearance` metres from the camera
// (camera distance - bounding radius - 2): 1 when the camera is at or inside it, clearance / 10
// up to 300 m, 30 beyond.
float NearPlaneForClearance(float clearance);

// Left-handed perspective for half the vertical field of view `aperture` (radians).
D3DXMATRIX ProjectionFor(double aperture, float aspect, float nearPlane, float farPlane);

// ---------------------------------------------------------------------------------------------
// Frustum and sphere test
// ---------------------------------------------------------------------------------------------

struct FrustumParams {
    float tanAperture = 0;         // t = tan(aperture)
    float tanAspect = 0;           // t x aspect
    float invCosAperture = 0;      // 1 / cos(aperture)
    float aspectInvCos = 0;        // aspect / cos(aperture)
    D3DXVECTOR3 right, up, forward;  // columns 0, 1, 2 of the view matrix
};

FrustumParams MakeFrustum(double aperture, float aspect, const D3DXMATRIX& view);

// True when a sphere (centre relative to the camera, radius) may be visible.
bool SphereInView(const FrustumParams& f, const D3DXVECTOR3& centre, float radius);

// ---------------------------------------------------------------------------------------------
// Sky colour
// ---------------------------------------------------------------------------------------------

struct SkyState {
    D3DXVECTOR3 colour;          // each component 0 .. 1
    uint32_t packed = 0xFF000000; // 0xFFRRGGBB of the truncated bytes
    double brightness = 0;       // mean of the three components
    int glow = 0;                // (R + G + B bytes) / 2, at most 255
};

// Scale of the atmosphere's sky colour seen from cameraPos inside the atmosphere of a body at
// planetPos (global, the star at the origin), where the density is `density`. The camera on the
// day side under the star gives the cap 1; on the night side the result is <= 0 (black sky).
double SkyColourScale(const Double3& planetPos, const Double3& cameraPos, double density,
                      double seaLevelDensity);

// The sky for a colour: components clamped to 0 .. 1 and packed.
SkyState SkyFromColour(const D3DXVECTOR3& colour);

// Atmosphere colour times the scale when the scale is positive, each component at most 1;
// black otherwise.
SkyState SkyFromAtmosphere(const Double3& atmosphereColour, double scale);
