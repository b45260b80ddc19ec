// CameraReader.cpp: the "camera" section and the timeline's camera events. A camera is placed
// over a body, beside a vessel or globally, and turned towards a named object, along a global
// direction, along a direction of its vessel's frame (a cockpit's view) or by heading and pitch
// in the body's local horizon; the keys a reading gives
// replace only what they name, so an event changes the camera of its moment. Camera paths:
// key poses over a body that the host flies the camera through. No Windows header.
#include "host/scenario/SectionReaders.h"

#include <cmath>
#include <exception>

namespace host {

// The camera passed in supplies every value the file leaves out. Fields are written as they are
// read, so a refusal can leave it half changed; ApplyCameraChange works on a copy for that reason.
bool ReadCamera(JsonReader& r, const Json& j, CameraSpec& c, const std::string& path)
{
    if (!r.Keys(j, path,
                {"body", "lng", "lat", "alt", "vessel", "offset", "position", "target", "direction",
                 "along", "heading", "pitch", "up", "aperture", "mode", "internal", "cockpit",
                 "proxy"})) {
        return false;
    }
    int placements = (j.contains("body") ? 1 : 0) + (j.contains("vessel") ? 1 : 0) +
                     (j.contains("position") ? 1 : 0);
    if (placements > 1) return r.Fail(path, "give one of body, vessel and position");
    // A new placement replaces the old one entirely, or a camera moved from a body to a vessel
    // would carry both. With no placement key, as in {"alt": 500}, the body stays and only the
    // altitude changes.
    if (placements == 1) {
        c.body.clear();
        c.vessel.clear();
        c.position.reset();
    }
    // Heading and pitch count as one orientation, since they are given together.
    int orientations = (j.contains("target") ? 1 : 0) + (j.contains("direction") ? 1 : 0) +
                       (j.contains("along") ? 1 : 0) +
                       ((j.contains("heading") || j.contains("pitch")) ? 1 : 0);
    if (orientations > 1) {
        return r.Fail(path, "give one of target, direction, along and heading/pitch");
    }
    // The angles are reset as well: {"heading": 90} on a camera with a pitch of 20 degrees gives a
    // pitch of 0, not 20.
    if (orientations == 1) {
        c.target.clear();
        c.direction.reset();
        c.along.reset();
        c.heading = 0.0;
        c.pitch = 0.0;
    }
    // The stored numbers are turned back into their words, so that a missing key goes through the
    // same checks below and ends as the same mode and cockpit.
    std::string mode = c.mode == 0 ? "cockpit" : "external";
    std::string cockpit = c.cockpit == 3 ? "virtual" : (c.cockpit == 2 ? "panels" : "generic");
    double aperture = c.aperture;
    if (!(r.String(j, "body", c.body, path) && r.Angle(j, "lng", c.longitude, path) &&
          r.Angle(j, "lat", c.latitude, path) && r.Number(j, "alt", c.altitude, path) &&
          r.String(j, "vessel", c.vessel, path) && r.Vector(j, "offset", c.offset, path) &&
          r.Vector(j, "position", c.position, path) && r.String(j, "target", c.target, path) &&
          r.Vector(j, "direction", c.direction, path) && r.Vector(j, "along", c.along, path) &&
          r.Angle(j, "heading", c.heading, path) &&
          r.Angle(j, "pitch", c.pitch, path) && r.Vector(j, "up", c.up, path) &&
          r.Angle(j, "aperture", aperture, path) && r.String(j, "mode", mode, path) &&
          r.Bool(j, "internal", c.internal, path) && r.String(j, "cockpit", cockpit, path) &&
          r.String(j, "proxy", c.proxy, path))) {
        return false;
    }
    // The value is in radians by now. The upper bound lies just below a quarter turn, so exactly
    // 90 degrees is refused. The negated form also refuses a NaN, which fails both comparisons.
    if (!(aperture > 0.0 && aperture < 1.5707963)) {
        return r.Fail(path + ".aperture", "expected degrees between 0 and 90");
    }
    c.aperture = aperture;
    // Checked on the merged camera, not on the keys alone. An event may give just "along" when the
    // camera is already at a vessel, but moving an "along" camera to a body needs a new
    // orientation in the same event.
    if (c.along && c.vessel.empty()) return r.Fail(path + ".along", "along needs a vessel");
    if (mode == "cockpit")
        c.mode = 0;
    else if (mode == "external")
        c.mode = 1;
    else
        return r.Fail(path + ".mode", "expected \"cockpit\" or \"external\"");
    if (cockpit == "generic")
        c.cockpit = 1;
    else if (cockpit == "panels")
        c.cockpit = 2;
    else if (cockpit == "virtual")
        c.cockpit = 3;
    else
        return r.Fail(path + ".cockpit", "expected \"generic\", \"panels\" or \"virtual\"");
    return true;
}

bool ReadCameraPath(JsonReader& r, const Json& j, CameraPathSpec& p, const std::string& path)
{
    if (!r.IsObject(j, path) || !r.Keys(j, path, {"body", "keys"}) ||
        !r.String(j, "body", p.body, path)) {
        return false;
    }
    if (p.body.empty()) return r.Fail(path + ".body", "name the body");
    // A key's omitted values are those of the key before it.
    CameraPathKey previous;
    bool read = r.List(j, "keys", path, [&](const Json& k, const std::string& at) {
        // Starts as a copy of the last accepted key, or of the record's defaults for the first.
        // After {"frame": 0, "alt": 1000}, a key {"frame": 60, "lng": 20} keeps the altitude of
        // 1000.
        CameraPathKey key = previous;
        if (!r.IsObject(k, at) ||
            !r.Keys(k, at, {"frame", "lng", "lat", "alt", "heading", "pitch", "aperture"}) ||
            !r.Integer(k, "frame", key.frame, at, 0, 100000000) ||
            !r.Angle(k, "lng", key.pose.longitude, at) ||
            !r.Angle(k, "lat", key.pose.latitude, at) ||
            !r.Number(k, "alt", key.pose.altitude, at) ||
            !r.Angle(k, "heading", key.pose.heading, at) ||
            !r.Angle(k, "pitch", key.pose.pitch, at) || !r.Angle(k, "aperture", key.aperture, at)) {
            return false;
        }
        // The frame is the one value that may not be carried over; the copy would otherwise hide
        // that it is missing.
        if (!k.contains("frame")) return r.Fail(at + ".frame", "a key needs a frame");
        // Frames must rise strictly: 0, 60, 60 is refused at the third key. This keeps the list
        // sorted and free of duplicates.
        if (!p.keys.empty() && key.frame <= p.keys.back().frame)
            return r.Fail(at + ".frame", "expected a frame after the key before");
        if (key.pose.altitude < 0.0) return r.Fail(at + ".alt", "expected 0 or more");
        // This bound lies just above a quarter turn, so exactly 90 degrees passes despite
        // rounding, unlike for the aperture.
        if (std::abs(key.pose.latitude) > 1.5707963268)
            return r.Fail(at + ".lat", "expected -90 .. 90");
        if (std::abs(key.pose.pitch) > 1.5707963268)
            return r.Fail(at + ".pitch", "expected -90 .. 90");
        if (!(key.aperture > 0.0 && key.aperture < 1.5707963))
            return r.Fail(at + ".aperture", "expected degrees between 0 and 90");
        p.keys.push_back(key);
        previous = key;
        return true;
    });
    if (!read) return false;
    if (p.keys.empty()) return r.Fail(path + ".keys", "expected at least one key");
    return true;
}

bool ReadCameraSection(JsonReader& r, const Json& scenario, const BodySpec& star,
                       CameraSpec& camera)
{
    // Default camera: 1 AU from the star, looking at it.
    camera.position = VECTOR3{-1.496e11, 0, 0};
    // If the section gives only a body, the default position is dropped but this target stays, so
    // the camera looks at the star from there.
    camera.target = star.name;
    auto o = scenario.find("camera");
    return o == scenario.end() || ReadCamera(r, *o, camera, "camera");
}

// Changes the camera completely or not at all. On failure the camera is untouched and error holds
// the reason; on success error is not written.
bool ApplyCameraChange(CameraSpec& camera, const std::string& change, std::string& error)
{
    Json j = ParseJson(change, false);
    if (j.is_discarded()) {
        error = "not valid JSON";
        return false;
    }
    JsonReader r;
    CameraSpec c = camera;
    // The JSON library throws when a value has an unexpected type. Catching it here turns that
    // into an ordinary refusal.
    try {
        if (!ReadCamera(r, j, c, "camera")) {
            error = r.error;
            return false;
        }
    } catch (const std::exception& e) {
        error = std::string("unexpected value: ") + e.what();
        return false;
    }
    camera = c;
    return true;
}

}  // namespace host
