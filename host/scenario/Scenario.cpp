// Scenario.cpp: reading scenario files. The scenario object's own keys are read here and each
// section by its reader, in a fixed order; then the names that sections give each other are
// checked. Every value is checked for its type and range, and unknown keys are errors, so that
// a misspelt key is reported instead of silently ignored. No Windows header.
#include "host/scenario/Scenario.h"

#include "host/scenario/JsonReader.h"
#include "host/scenario/SectionReaders.h"

#include <algorithm>
#include <exception>
#include <fstream>
#include <sstream>

namespace host {

namespace {

// ---------------------------------------------------------------------------------------------
// The scenario object
// ---------------------------------------------------------------------------------------------

// The title, client, frame and run counts, focus and debug string, then the sections.
bool ReadScenario(JsonReader& r, const Json& j, Scenario& s)
{
    // This list has to be kept in step with the section readers: a section whose key is missing
    // here is refused before its reader is ever called.
    if (!r.Keys(j, "scenario",
                {"title", "client", "frames", "runs", "screenshots", "host", "config", "clock",
                 "video", "clientFiles", "bodies", "meshes", "vessels", "focus", "camera",
                 "debugString", "overlay", "celestial", "timeline", "launchDialog"})) {
        return false;
    }
    // s.frames is an optional, so the number is read into a local and stored only if the key
    // exists. That keeps "frames": 0 apart from a scenario that sets no frame count.
    int frames = 0;
    if (!(r.String(j, "title", s.title, "") && r.String(j, "client", s.client, "") &&
          r.Integer(j, "frames", frames, "", 0, 100000000) &&
          r.Integer(j, "runs", s.runs, "", 0, 100) && r.String(j, "focus", s.focus, "") &&
          r.String(j, "debugString", s.debugString, ""))) {
        return false;
    }
    if (j.contains("frames")) s.frames = frames;
    // Refusing separators, colons and dots keeps the client a bare module name: "client.dll" and
    // "..\\client" both fail. An empty string contains none of these and passes, leaving the
    // default client.
    if (s.client.find_first_of("\\/:.") != std::string::npos) {
        return r.Fail("client", "expected a module name without folder or extension");
    }
    // The order matters. The camera reader is handed the first body, so the bodies must be read
    // before it and must not be empty, since front() on an empty vector is undefined. The timeline
    // reader in turn is given the finished start camera. Because && evaluates from left to right,
    // bodies.front() is not reached until the bodies have been read.
    return ReadScreenshotsSection(r, j, s.shotDir, s.shotFrames, s.shotRepeats) &&
           ReadHostSection(r, j, s.refuseRegistration, s.stepCostMs) && ReadConfigSection(r, j, s.config) &&
           ReadClockSection(r, j, s.clock) && ReadVideoSection(r, j, s.video) &&
           ReadClientFilesSection(r, j, s.clientFiles) && ReadBodiesSection(r, j, s.bodies) &&
           ReadMeshesSection(r, j, s.meshes) && ReadOverlaySection(r, j, s.overlay) &&
           ReadCelestialSection(r, j, s.celestial) &&
           ReadVesselsSection(r, j, s.vessels) &&
           ReadCameraSection(r, j, s.bodies.front(), s.camera) &&
           ReadTimelineSection(r, j, s.camera, s.timeline) &&
           ReadLaunchDialogSection(r, j, s.launchDialog);
}

// ---------------------------------------------------------------------------------------------
// Consistency of names across sections
// ---------------------------------------------------------------------------------------------

bool CheckNames(JsonReader& r, const Scenario& s)
{
    // These lookups search the complete lists, so a vessel or camera may name a body anywhere in
    // the file. The orbit centre check below is stricter and does not use them.
    auto hasBody = [&](const std::string& name) {
        return std::any_of(s.bodies.begin(), s.bodies.end(),
                           [&](const BodySpec& b) { return b.name == name; });
    };
    auto hasVessel = [&](const std::string& name) {
        return std::any_of(s.vessels.begin(), s.vessels.end(),
                           [&](const VesselSpec& v) { return v.name == name; });
    };
    if (!s.bodies.front().star) return r.Fail("bodies[0]", "the first body must be the star");
    for (size_t i = 0; i < s.bodies.size(); ++i) {
        const BodySpec& b = s.bodies[i];
        const std::string at = "bodies[" + std::to_string(i) + "]";
        if (i > 0 && b.star) return r.Fail(at, "there is one star, the first body");
        // Comparing only with the entries before it reports the later of two equal names, and a
        // body is never compared with itself.
        for (size_t k = 0; k < i; ++k) {
            if (s.bodies[k].name == b.name)
                return r.Fail(at + ".name", "\"" + b.name + "\" is there twice");
        }
        if (!b.orbitCentre.empty()) {
            bool earlier = false;
            // Requiring an earlier body rules out a body that orbits itself and any cycle of
            // orbits, so every centre precedes the bodies around it in the list. With the order
            // star, moon, planet, a moon centred on the planet is refused. The first body has
            // nothing before it and so cannot have a centre.
            for (size_t k = 0; k < i; ++k) earlier = earlier || s.bodies[k].name == b.orbitCentre;
            if (!earlier)
                return r.Fail(at + ".orbit.centre",
                              "\"" + b.orbitCentre + "\" is not an earlier body");
        }
    }
    for (size_t i = 0; i < s.vessels.size(); ++i) {
        const VesselSpec& v = s.vessels[i];
        const std::string at = "vessels[" + std::to_string(i) + "]";
        for (size_t k = 0; k < i; ++k) {
            if (s.vessels[k].name == v.name)
                return r.Fail(at + ".name", "\"" + v.name + "\" is there twice");
        }
        // An empty body means a global position, so there is no name to check.
        if (!v.body.empty() && !hasBody(v.body))
            return r.Fail(at + ".body", "no body \"" + v.body + "\"");
    }
    // Only vessels of the "vessels" section count here; one that a timeline event creates later
    // cannot be the starting focus.
    if (!s.focus.empty() && !hasVessel(s.focus))
        return r.Fail("focus", "no vessel \"" + s.focus + "\"");
    auto checkCamera = [&](const CameraSpec& c, const std::string& at) {
        if (!c.body.empty() && !hasBody(c.body))
            return r.Fail(at + ".body", "no body \"" + c.body + "\"");
        if (!c.proxy.empty() && !hasBody(c.proxy))
            return r.Fail(at + ".proxy", "no body \"" + c.proxy + "\"");
        return true;  // vessels and targets may appear later in the timeline: checked when used
    };
    if (!checkCamera(s.camera, "camera")) return false;
    for (size_t i = 0; i < s.timeline.size(); ++i) {
        const TimelineEvent& e = s.timeline[i];
        const std::string at = "timeline (frame " + std::to_string(e.frame) + ")";
        if (e.kind == TimelineEvent::Kind::Camera) {
            // Each event is tried on a fresh copy of the start camera, so changes of earlier
            // camera events do not add up here. The scenario itself is const and stays as read.
            CameraSpec c = s.camera;
            std::string error;
            if (!ApplyCameraChange(c, e.cameraChange, error)) return r.Fail(at + ".camera", error);
            if (!checkCamera(c, at + ".camera")) return false;
        }
        if (e.kind == TimelineEvent::Kind::CreateVessel && !e.vessel.body.empty() &&
            !hasBody(e.vessel.body)) {
            return r.Fail(at + ".createVessel.body", "no body \"" + e.vessel.body + "\"");
        }
        // Runs count from 1, and 0 stands for every run. With two runs, 0, 1 and 2 pass and 3 is
        // refused.
        if (e.run > s.runs)
            return r.Fail(at + ".run", "the scenario has " + std::to_string(s.runs) + " run(s)");
    }
    for (size_t i = 0; i < s.launchDialog.events.size(); ++i) {
        if (s.launchDialog.events[i].run > s.runs) {
            return r.Fail("launchDialog.events[" + std::to_string(i) + "].run",
                          "the scenario has " + std::to_string(s.runs) + " run(s)");
        }
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Entry points
// ---------------------------------------------------------------------------------------------

const MeshSpec* Scenario::FindMesh(const std::string& name) const
{
    // The result points into meshes, so it is valid only while this Scenario lives and the vector
    // is not changed. Null means that no mesh of the scenario has this name; a vessel's mesh
    // reference may instead be a file under Meshes.
    for (const MeshSpec& m : meshes) {
        if (m.name == name) return &m;
    }
    return nullptr;
}

std::optional<Scenario> ParseScenario(const std::string& text, std::string& error)
{
    // Malformed text is recognised by a discarded value, not by an exception; this call lies
    // outside the try block below.
    Json j = ParseJson(text, true);
    if (j.is_discarded()) {
        error = "not valid JSON";
        return std::nullopt;
    }
    // Text such as [1, 2] is valid JSON but has no keys. It has to be stopped here because
    // ReadScenario looks keys up directly in j.
    if (!j.is_object()) {
        error = "a scenario is a JSON object";
        return std::nullopt;
    }
    JsonReader r;
    Scenario s;
    try {
        // CheckNames must run second and only after success, because it relies on a filled body
        // list. On failure the partly filled s is dropped, so callers never see half a scenario,
        // and r.error carries the place and the reason.
        if (!ReadScenario(r, j, s) || !CheckNames(r, s)) {
            error = r.error;
            return std::nullopt;
        }
    } catch (const std::exception& e) {
        // The readers check types before every access; this is the last line of defence.
        error = std::string("unexpected value: ") + e.what();
        return std::nullopt;
    }
    return s;
}

std::optional<Scenario> LoadScenario(const std::string& path, std::string& error)
{
    // Binary mode hands the bytes to the parser as they are in the file, without translating line
    // ends on Windows.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return std::nullopt;
    }
    std::ostringstream text;
    // An empty file inserts nothing, which marks text as failed but not in. The empty string then
    // goes on to ParseScenario.
    text << in.rdbuf();
    if (in.bad()) {
        error = "cannot read " + path;
        return std::nullopt;
    }
    std::optional<Scenario> s = ParseScenario(text.str(), error);
    // The path is put in front only on failure, giving for example "a.json: not valid JSON". After
    // a success, error keeps whatever the caller had in it.
    if (!s) error = path + ": " + error;
    return s;
}

}  // namespace host
