// VesselFlames.h: the light effects of a vessel as geometry: its exhaust flames with their
// glow, the glow and trail of reentry heating, and its blinking beacons with the records the
// vessel shader reads to light the hull with them. Pure code: no windows.h, no Direct3D
// header.
//
// Flames are built in the vessel's frame and drawn through the vessel's world matrix; the
// reentry quads and beacons are built around the camera (camera-relative positions, metres).
#pragma once

#include "client/MathHelpers.h"
#include "platform/math/D3DXMath.h"
#include "sdk/VandrelRecords.h"

#include <cstdint>

// ---------------------------------------------------------------------------------------------
// Frames and vertices
// ---------------------------------------------------------------------------------------------

// A vertex of the flame buffer (the billboard layout: position, texture u, v; 20 bytes).
struct FlameVertex {
    float x, y, z;
    float u, v;
};
static_assert(sizeof(FlameVertex) == 20);

// The frame of a camera-facing square: first axis u (unit, from the camera towards the
// object), the third horizontal, each scaled by k, origin q. A quad (0, +-1, +-1) in it faces
// the camera. With u along the vertical the third axis is global z.
D3DXMATRIX FacingFrame(const D3DXVECTOR3& u, float k, const D3DXVECTOR3& q);

// ---------------------------------------------------------------------------------------------
// Exhaust flames
// ---------------------------------------------------------------------------------------------

// One exhaust as the vessel caches it each update (vessel frame).
struct ExhaustRecord {
    Double3 direction = {0, 0, 1};  // thrust direction: the flame extends opposite to it
    Double3 position = {0, 0, 0};
    double level = 0;               // 0 .. 1; 0 draws nothing
    double modulate = 0;            // not used
    double width = 0;
    double length = 0;
    double offset = 0;              // along the direction, towards the nozzle
    SURFHANDLE texture = nullptr;   // none: the client's flame
};

// The eight vertices of an exhaust: the flame, a quad through its axis turned towards the
// camera (length scaled by the level, so that the flame follows the thrust), and its glow, a
// camera-facing square of half-size 7 widths at the nozzle. cameraInVessel is the vessel's
// position relative to the camera in the vessel's frame. False for an exhaust at level 0 (or
// not a number), which is not drawn. A flame seen along its axis still draws (a fixed side
// axis stands in for the one the view cannot give).
bool ExhaustVertices(const ExhaustRecord& exhaust, const Double3& cameraInVessel,
                     FlameVertex out[8]);

// The flame's index list (two quads).
extern const uint16_t kFlameIndices[12];

// ---------------------------------------------------------------------------------------------
// Reentry glow and trail
// ---------------------------------------------------------------------------------------------

// The strength of the heating, 0 .. 1, from the density (kg/m^3) and the airspeed (m/s).
float ReentryLevel(double density, double airspeed);

struct ReentryQuads {
    bool draw = false;                 // level at least 0.01
    D3DXMATRIX glowFrame, trailFrame;  // camera-relative
    FlameVertex glow[4], trail[4];
    float glowAlpha = 0, trailAlpha = 0;
};

// The glow (a camera-facing square ahead of the vessel) and the trail (a quad behind it along
// the airflow, flickering in length with the time). relative: the vessel from the camera;
// airflow: the airspeed direction (global, unit); size: the reentry size (m).
ReentryQuads ReentryQuadsOf(float level, const Double3& relative, const Double3& airflow,
                            double size, double simTime);

// ---------------------------------------------------------------------------------------------
// Beacons
// ---------------------------------------------------------------------------------------------

// A beacon as the vessel caches it each update: the host's record and copies of what its
// pointers pointed at.
struct BeaconRecord {
    BEACONLIGHTSPEC spec = {};
    bool hasPosition = false;
    Double3 position = {0, 0, 0};  // vessel frame
    Double3 colour = {1, 1, 1};
};

// Lit at `simTime`: always for a period of 0, else while (time + offset) modulo the period is
// at most the duration.
bool BeaconLit(double period, double duration, double offset, double simTime);
// The billboard's size: its own within 50 m of the camera, growing with (distance / 50) to
// the power of its falloff beyond.
double BeaconSize(double size, double falloff, double cameraDistance);
// The texture of a shape: 0, 1, 2 are the three balls; any other shape draws as shape 0, so
// that the beacon stays visible.
uint32_t BeaconShapeTexture(uint32_t shape);

// One entry of the vessel shader's beacon light buffer (48 bytes; eight entries).
struct BeaconLightEntry {
    float colour[4];    // R, G, B, 1
    float position[4];  // vessel frame, 1; 0 for a beacon without position
    float falloff;      // the record's falloff x 0.25
    float size;
    int32_t lit;        // 1 or 0
    float unused;
};
static_assert(sizeof(BeaconLightEntry) == 48);
constexpr uint32_t kBeaconLightEntries = 8;

// Fills the entries of the first eight records at `simTime` (the rest stay zero) and updates
// each record's cached active flag from the period; answers how many were filled.
uint32_t FillBeaconLights(BeaconRecord* records, uint32_t count, double simTime,
                          BeaconLightEntry (&entries)[kBeaconLightEntries]);
