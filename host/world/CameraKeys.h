// CameraKeys.h: what the camera keys of a window run do to the camera, as pure motion. Over a
// body the arrows move the camera along the ground (Up forward along its heading, Down back,
// Left and Right sideways) and Page Up / Page Down climb and descend, both at a speed that
// grows with the altitude; with the modifier held the arrows turn it instead (heading and
// pitch). In a cockpit the arrows turn the view in the vessel's frame. Times are seconds of
// the clock's fixed step, so that a key held for n frames moves the camera the same way on
// every run. No Windows header.
#pragma once

#include "host/scenario/Scenario.h"
#include "sdk/VandrelRecords.h"

namespace host {

// The keys held on the render window.
struct CameraKeys {
    bool left = false;     // Left arrow
    bool right = false;    // Right arrow
    bool forward = false;  // Up arrow
    bool back = false;     // Down arrow
    bool climb = false;    // Page Up
    bool descend = false;  // Page Down
    bool turn = false;     // the modifier (Ctrl): the arrows turn instead of moving
    bool Any() const { return left || right || forward || back || climb || descend; }
};

// Speeds per metre of altitude (1/s): at 10 km the camera moves 10 km/s along the ground and
// climbs 10 km/s. Below kCameraSlowestAltitude the speeds are those at it; Page Down stops at
// kCameraLowestAltitude.
constexpr double kCameraMoveRate = 1.0;
constexpr double kCameraClimbRate = 1.0;
constexpr double kCameraSlowestAltitude = 10.0;        // m
constexpr double kCameraLowestAltitude = 1.0;          // m
constexpr double kCameraTurnRate = 0.785398163397448;  // rad/s, 45 deg/s
constexpr double kCameraPitchLimit = 1.55334303427495;  // rad, 89 deg up or down

// The camera over a body of radius bodyRadius (m) after dt seconds of the keys. Moving along
// the ground follows a great circle at the camera's radius, and the heading turns with it.
BodyCameraPose MoveBodyCamera(const BodyCameraPose& pose, const CameraKeys& keys,
                              double bodyRadius, double dt);

// A cockpit's view direction in the vessel's frame (x right, y up, z forward) from its yaw
// (rad from forward towards right) and pitch (rad up), and back.
VECTOR3 CockpitViewDirection(double yaw, double pitch);
void CockpitViewAngles(const VECTOR3& along, double& yaw, double& pitch);
// The view after dt seconds of the keys: the arrows turn it, with or without the modifier;
// Page Up and Page Down do nothing in a cockpit.
VECTOR3 TurnCockpitView(const VECTOR3& along, const CameraKeys& keys, double dt);

// The pose of a camera at local (m, planet frame, from the body's centre) looking along forward
// (planet frame) over a body of radius bodyRadius (m). Roll is not kept: the pose's up is the
// local vertical.
BodyCameraPose BodyPoseOf(const VECTOR3& local, const VECTOR3& forward, double bodyRadius);

// Where a vessel's cockpit camera sits (vessel frame, m): the offset of the mesh that shows its
// virtual cockpit's HUD, else of its first mesh seen in the virtual cockpit, else its origin.
VECTOR3 CockpitEye(const VesselSpec& vessel);
// Whether the vessel has a virtual cockpit to show (a mesh seen in it, or its displays).
bool HasVirtualCockpit(const VesselSpec& vessel);

}  // namespace host
