// CameraKeys.cpp: the camera keys' motion over a body and in a cockpit. No Windows header.
#include "host/world/CameraKeys.h"

#include "host/world/HostMath.h"

#include <algorithm>
#include <cmath>

namespace host {

namespace {

// Turns held keys and a time step into a new camera pose or view direction, without keeping state
// between calls. MoveBodyCamera works on longitude, latitude, altitude, heading and pitch, and
// BodyPoseOf makes such a pose from a position and a view vector. In a cockpit the view is a
// direction: TurnCockpitView takes it apart into yaw and pitch, turns these and puts it together
// again. CockpitEye and HasVirtualCockpit read the vessel's records for where that view starts and
// whether there is one.
constexpr double kPi = 3.14159265358979323846;
constexpr uint16_t kVisibleInVirtualCockpit = 0x4;  // MESHVIS_VC

// -1, 0 or 1 from a pair of opposite keys.
double Axis(bool positive, bool negative)
{
    // Opposite keys held together cancel to 0.
    return (positive ? 1.0 : 0.0) - (negative ? 1.0 : 0.0);
}

// The angle nearest to reference that points the same way as angle.
double Unwrapped(double angle, double reference)
{
    // The remainder lies within half a turn either way: angle -3.1 with reference 3.1 differs by
    // -6.2, which becomes 0.083, giving 3.183 instead of a jump back.
    return reference + std::remainder(angle - reference, 2.0 * kPi);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Over a body
// ---------------------------------------------------------------------------------------------

BodyCameraPose MoveBodyCamera(const BodyCameraPose& pose, const CameraKeys& keys,
                              double bodyRadius, double dt)
{
    BodyCameraPose out = pose;
    const double speedAltitude = std::max(pose.altitude, kCameraSlowestAltitude);
    const double sideways = Axis(keys.right, keys.left);
    const double ahead = Axis(keys.forward, keys.back);
    if (keys.turn) {
        out.heading += sideways * kCameraTurnRate * dt;
        out.pitch = std::clamp(out.pitch + ahead * kCameraTurnRate * dt, -kCameraPitchLimit,
                               kCameraPitchLimit);
    } else if (sideways != 0.0 || ahead != 0.0) {
        // The great circle from the camera's point along the direction of motion, at the
        // camera's own radius; the camera's heading is carried along it.
        const double radius = bodyRadius + pose.altitude;
        // Arc length over radius: at 10 km altitude a step of 0.1 s covers 1000 m at the camera's
        // height.
        const double angle = kCameraMoveRate * speedAltitude * dt / radius;
        const MATRIX3 horizon = HorizonFrame(pose.longitude, pose.latitude);
        const VECTOR3 east = Column(horizon, 0);
        const VECTOR3 north = Column(horizon, 2);
        const VECTOR3 point = Column(horizon, 1);
        // Right alone gives a course 90 degrees from the heading, and Up with Right gives 45. Only
        // the direction is taken from the keys, so diagonal motion is no faster.
        const double course = pose.heading + std::atan2(sideways, ahead);
        const VECTOR3 along = north * std::cos(course) + east * std::sin(course);
        const VECTOR3 across = Cross(point, along);  // fixed along the great circle
        const VECTOR3 facing = north * std::cos(pose.heading) + east * std::sin(pose.heading);
        // The view's parts along and across the path stay constant during the move. Rebuilding the
        // view from them at the new point and measuring it against the new north gives the new
        // heading, which changes as the meridians converge.
        const double facingAlong = Dot(facing, along);
        const double facingAcross = Dot(facing, across);

        const VECTOR3 newPoint = point * std::cos(angle) + along * std::sin(angle);
        const VECTOR3 newAlong = along * std::cos(angle) - point * std::sin(angle);
        const VECTOR3 newFacing = newAlong * facingAlong + across * facingAcross;
        double longitude = 0.0, latitude = 0.0, length = 0.0;
        EquatorialCoordinates(newPoint, longitude, latitude, length);
        const MATRIX3 newHorizon = HorizonFrame(longitude, latitude);
        const double heading = std::atan2(Dot(newFacing, Column(newHorizon, 0)),
                                          Dot(newFacing, Column(newHorizon, 2)));
        // Kept continuous with the old pose, so crossing the 180 degree meridian causes no jump of
        // a full turn.
        out.longitude = Unwrapped(longitude, pose.longitude);
        out.latitude = latitude;
        out.heading = Unwrapped(heading, pose.heading);
    }
    const double climb = Axis(keys.climb, keys.descend);
    // The floor is the lower of the current altitude and the limit: from 5 m a descent stops at 1
    // m, while a camera already at 0.4 m stays there and is not lifted.
    out.altitude = std::max(pose.altitude + climb * kCameraClimbRate * speedAltitude * dt,
                            std::min(pose.altitude, kCameraLowestAltitude));
    return out;
}

BodyCameraPose BodyPoseOf(const VECTOR3& local, const VECTOR3& forward, double bodyRadius)
{
    BodyCameraPose pose;
    double radius = 0.0;
    EquatorialCoordinates(local, pose.longitude, pose.latitude, radius);
    pose.altitude = radius - bodyRadius;
    const MATRIX3 horizon = HorizonFrame(pose.longitude, pose.latitude);
    const VECTOR3 f = Normalised(forward);
    pose.heading = std::atan2(Dot(f, Column(horizon, 0)), Dot(f, Column(horizon, 2)));
    // Rounding can push the product just past 1, where asin would return NaN.
    pose.pitch = std::asin(std::clamp(Dot(f, Column(horizon, 1)), -1.0, 1.0));
    return pose;
}

// ---------------------------------------------------------------------------------------------
// In a cockpit
// ---------------------------------------------------------------------------------------------

VECTOR3 CockpitViewDirection(double yaw, double pitch)
{
    return {std::cos(pitch) * std::sin(yaw), std::sin(pitch), std::cos(pitch) * std::cos(yaw)};
}

void CockpitViewAngles(const VECTOR3& along, double& yaw, double& pitch)
{
    const VECTOR3 a = Normalised(along);
    yaw = std::atan2(a.x, a.z);
    pitch = std::asin(std::clamp(a.y, -1.0, 1.0));
}

VECTOR3 TurnCockpitView(const VECTOR3& along, const CameraKeys& keys, double dt)
{
    double yaw = 0.0, pitch = 0.0;
    CockpitViewAngles(along, yaw, pitch);
    yaw += Axis(keys.right, keys.left) * kCameraTurnRate * dt;
    // Stopping short of the vertical keeps the yaw recoverable on the next call; straight up or
    // down, x and z vanish and the direction no longer holds it.
    pitch = std::clamp(pitch + Axis(keys.forward, keys.back) * kCameraTurnRate * dt,
                       -kCameraPitchLimit, kCameraPitchLimit);
    return CockpitViewDirection(yaw, pitch);
}

VECTOR3 CockpitEye(const VesselSpec& vessel)
{
    const int hudMesh = vessel.vcHud.nmesh;
    // A negative or too large mesh index falls through to the search by visibility.
    if (hudMesh >= 0 && static_cast<size_t>(hudMesh) < vessel.meshes.size())
        return vessel.meshes[static_cast<size_t>(hudMesh)].offset;
    for (const MeshRefSpec& m : vessel.meshes) {
        if (m.visibility & kVisibleInVirtualCockpit) return m.offset;
    }
    return {0, 0, 0};
}

bool HasVirtualCockpit(const VesselSpec& vessel)
{
    // Displays alone are enough here, even when no mesh carries the visibility bit.
    return vessel.HasVcDisplays() ||
           std::any_of(vessel.meshes.begin(), vessel.meshes.end(), [](const MeshRefSpec& m) {
               return (m.visibility & kVisibleInVirtualCockpit) != 0;
           });
}

}  // namespace host
