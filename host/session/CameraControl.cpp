// CameraControl.cpp: camera paths and the camera keys of a window run. Host thread only.
#include "host/session/CameraControl.h"

#include "host/session/HostLog.h"
#include "host/session/HostRuntime.h"
#include "host/world/CameraKeys.h"
#include "host/world/CameraPath.h"
#include "host/world/HostMath.h"

#include <cmath>
#include <string>

namespace host {

namespace {

constexpr double kDegree = 3.14159265358979323846 / 180.0;

constexpr WPARAM kKeyControl = 0x11;  // VK_CONTROL
constexpr WPARAM kKeyPageUp = 0x21;   // VK_PRIOR
constexpr WPARAM kKeyPageDown = 0x22;  // VK_NEXT
constexpr WPARAM kKeyLeft = 0x25;
constexpr WPARAM kKeyUp = 0x26;
constexpr WPARAM kKeyRight = 0x27;
constexpr WPARAM kKeyDown = 0x28;
constexpr WPARAM kKeyC = 0x43;
constexpr WPARAM kKeyF1 = 0x70;

// With no display switch of its own, F1 turns these on: constellations, the celestial
// markers and the markers of vessels and bases.
constexpr uint32_t kDefaultLabels = PLN_ENABLE | PLN_CONST | PLN_CMARK | PLN_VMARK | PLN_BMARK;

// The camera spec without placement or orientation, so that the keys set after it are the
// only ones.
void ClearPlacement(CameraSpec& spec)
{
    spec.body.clear();
    spec.vessel.clear();
    spec.position.reset();
    spec.target.clear();
    spec.direction.reset();
    spec.along.reset();
    spec.up.reset();
    spec.heading = 0.0;
    spec.pitch = 0.0;
}

void PlaceOverBody(CameraSpec& spec, const std::string& body, const BodyCameraPose& pose)
{
    ClearPlacement(spec);
    spec.body = body;
    spec.longitude = pose.longitude;
    spec.latitude = pose.latitude;
    spec.altitude = pose.altitude;
    spec.heading = pose.heading;
    spec.pitch = pose.pitch;
    spec.mode = 1;
    spec.internal = false;
}

bool InCockpit(const CameraSpec& spec) { return spec.mode == 0 && !spec.vessel.empty(); }

// The camera's pose over its body: the spec's own numbers when it is placed over a body by
// heading and pitch, else worked out from where it is and looks, over its proxy.
bool CurrentBodyPose(const CameraState& camera, const World& world, std::string& body,
                     BodyCameraPose& pose, double& radius)
{
    const CameraSpec& s = camera.spec;
    if (!s.body.empty() && s.target.empty() && !s.direction && !s.up) {
        const auto* b = dynamic_cast<const HostBody*>(world.FindByName(s.body));
        if (b) {
            body = s.body;
            pose = {s.longitude, s.latitude, s.altitude, s.heading, s.pitch};
            radius = b->size;
            return true;
        }
    }
    const HostBody* proxy = camera.proxy;
    if (!proxy) return false;
    const VECTOR3 local = TransposeMultiply(proxy->rotation, camera.position - proxy->position);
    const VECTOR3 forward = TransposeMultiply(proxy->rotation, Column(camera.rotation, 2));
    body = proxy->name;
    pose = BodyPoseOf(local, forward, proxy->size);
    radius = proxy->size;
    return true;
}

void LogCameraKeysResult()
{
    HostRuntime& rt = Runtime();
    if (rt.cameraKeyFrames == 0) return;
    const CameraSpec& s = rt.world.Camera().spec;
    if (InCockpit(s)) {
        const VECTOR3 a = s.along.value_or(VECTOR3{0, 0, 1});
        Log().Printf("host: camera keys: %d frames: cockpit of %s along [%.8f, %.8f, %.8f]",
                     rt.cameraKeyFrames, s.vessel.c_str(), a.x, a.y, a.z);
    } else {
        Log().Printf("host: camera keys: %d frames: over %s at lng %.8f lat %.8f alt %.4f m, "
                     "heading %.8f pitch %.8f",
                     rt.cameraKeyFrames, s.body.c_str(), s.longitude / kDegree,
                     s.latitude / kDegree, s.altitude, s.heading / kDegree, s.pitch / kDegree);
    }
    rt.cameraKeyFrames = 0;
}

void ToggleLabels()
{
    uint32_t& flag = Runtime().config.planetariumFlag;
    if (flag & PLN_ENABLE) {
        flag &= ~uint32_t(PLN_ENABLE);
    } else {
        flag |= (flag & ~uint32_t(PLN_ENABLE)) ? uint32_t(PLN_ENABLE) : kDefaultLabels;
    }
    Log().Printf("host: labels %s (F1): planetarium flag 0x%X", (flag & PLN_ENABLE) ? "on" : "off",
                 flag);
}

// External view <-> the focus vessel's cockpit (its virtual cockpit when it has one).
void ToggleCockpit()
{
    HostRuntime& rt = Runtime();
    const VdxVesselState* focus = rt.world.Focus();
    if (!focus) {
        Log().Write("host: camera: no focus vessel to switch the view of");
        return;
    }
    LogCameraKeysResult();
    CameraSpec spec = rt.world.Camera().spec;
    const bool toCockpit = spec.mode != 0;
    ClearPlacement(spec);
    spec.vessel = focus->name;
    if (toCockpit) {
        spec.offset = CockpitEye(focus->spec);
        spec.along = VECTOR3{0, 0, 1};
        spec.mode = 0;
        spec.internal = true;
        spec.cockpit = HasVirtualCockpit(focus->spec) ? 3 : 1;
    } else {
        // Behind and above the vessel, looking at it, at a distance that grows with its size.
        const double size = std::max(focus->size, 1.0);
        spec.offset = VECTOR3{0, 0.75 * size, -3.0 * size};
        spec.mode = 1;
        spec.internal = false;
    }
    std::string error;
    if (!rt.world.SetCamera(spec, error)) {
        Log().Printf("host: camera: %s", error.c_str());
        return;
    }
    Log().Printf("host: camera: %s of %s (C)", toCockpit ? "cockpit" : "external view",
                 focus->name.c_str());
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Camera paths
// ---------------------------------------------------------------------------------------------

bool FlyCameraPath(const CameraPathSpec& path, int frame)
{
    HostRuntime& rt = Runtime();
    const CameraPathKey key = CameraPathPose(path.keys, frame);
    CameraSpec spec = rt.world.Camera().spec;
    PlaceOverBody(spec, path.body, key.pose);
    spec.aperture = key.aperture;
    std::string error;
    if (!rt.world.SetCamera(spec, error)) {
        Log().Printf("host: frame %d: camera path: %s", frame, error.c_str());
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Camera keys
// ---------------------------------------------------------------------------------------------

bool CameraKeyMessage(UINT message, WPARAM key, LPARAM flags)
{
    HostRuntime& rt = Runtime();
    if (rt.options.headless || (message != WM_KEYDOWN && message != WM_KEYUP)) return false;
    const bool down = message == WM_KEYDOWN;
    // Bit 30: the key was down before (the keyboard's repeat), which toggles nothing again.
    const bool repeat = down && (flags & (LPARAM(1) << 30)) != 0;
    CameraKeys& keys = rt.cameraKeys;
    bool* held = nullptr;
    switch (key) {
    case kKeyLeft: held = &keys.left; break;
    case kKeyRight: held = &keys.right; break;
    case kKeyUp: held = &keys.forward; break;
    case kKeyDown: held = &keys.back; break;
    case kKeyPageUp: held = &keys.climb; break;
    case kKeyPageDown: held = &keys.descend; break;
    case kKeyControl: held = &keys.turn; break;
    case kKeyF1:
        if (down && !repeat) ToggleLabels();
        return true;
    case kKeyC:
        if (down && !repeat) ToggleCockpit();
        return true;
    default: return false;
    }
    const bool wasMoving = keys.Any();
    const bool wasTurning = keys.turn;
    *held = down;
    // A stretch of motion ends when its last key is let go, or when the modifier changes what
    // the arrows do.
    if ((wasMoving && !keys.Any()) || keys.turn != wasTurning) LogCameraKeysResult();
    return true;
}

void ReleaseCameraKeys()
{
    LogCameraKeysResult();
    Runtime().cameraKeys = CameraKeys{};
}

bool ApplyCameraKeys(double dt)
{
    HostRuntime& rt = Runtime();
    const CameraKeys& keys = rt.cameraKeys;
    if (!keys.Any()) return false;
    const CameraState& camera = rt.world.Camera();
    CameraSpec spec = camera.spec;
    // A cockpit whose vessel is gone is left like any other camera: over its body.
    if (InCockpit(spec) && dynamic_cast<const VdxVesselState*>(rt.world.FindByName(spec.vessel))) {
        spec.along = TurnCockpitView(spec.along.value_or(VECTOR3{0, 0, 1}), keys, dt);
        spec.target.clear();
        spec.direction.reset();
        spec.up.reset();
    } else {
        std::string body;
        BodyCameraPose pose;
        double radius = 0.0;
        if (!CurrentBodyPose(camera, rt.world, body, pose, radius)) return false;
        PlaceOverBody(spec, body, MoveBodyCamera(pose, keys, radius, dt));
    }
    std::string error;
    if (!rt.world.SetCamera(spec, error)) {
        Log().Printf("host: camera keys: %s", error.c_str());
        return false;
    }
    ++rt.cameraKeyFrames;
    return true;
}

}  // namespace host
