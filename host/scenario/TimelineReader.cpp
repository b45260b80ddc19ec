// TimelineReader.cpp: the "timeline" section: events at a frame (and optionally in one run),
// each with exactly one action: camera changes and paths, vessels created and deleted, keys,
// pause, step, configuration, screenshots, the end of a run, focus, debug string, log lines,
// popups, changes of a client's vessel meshes, animation states, changes of a vessel's mesh
// list and raw vessel events. No Windows header.
#include "host/scenario/SectionReaders.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace host {

namespace {

using K = TimelineEvent::Kind;

// key, keyDown or keyUp: a key name or a virtual-key code 1 .. 255.
bool ReadKeyEvent(JsonReader& r, const Json& value, const char* keyName, TimelineEvent& e,
                  const std::string& path)
{
    e.kind = K::Key;
    // The plain "key" spelling leaves both flags false, so the two flags together tell the three
    // spellings apart.
    e.keyUp = std::strcmp(keyName, "keyUp") == 0;
    e.keyDownOnly = std::strcmp(keyName, "keyDown") == 0;
    // The range is tested on the 64-bit value before the cast, so 256 or -1 is refused rather than
    // wrapped into a valid-looking code.
    if (value.is_number_integer() && value.get<long long>() > 0 && value.get<long long>() < 256) {
        e.virtualKey = static_cast<unsigned>(value.get<long long>());
    } else if (value.is_string()) {
        e.virtualKey = VirtualKeyFromName(value.get<std::string>());
    }
    // Zero stands for no key. VirtualKeyFromName returns it for an unknown name, so a misspelt
    // name and a number out of range end in the same error.
    if (e.virtualKey == 0)
        return r.Fail(path + "." + keyName, "expected a key name or code 1 .. 255");
    return true;
}

// true or {"fastClose": bool, "waitMs": ms}.
bool ReadEndRun(JsonReader& r, const Json& value, TimelineEvent& e, const std::string& at)
{
    e.kind = K::EndRun;
    // A plain true is enough and leaves flag and value as the event has them; false is an error,
    // since it would describe an event that does nothing.
    if (value.is_boolean()) return value.get<bool>() || r.Fail(at, "expected true");
    if (!r.Keys(value, at, {"fastClose", "waitMs"}) || !r.Bool(value, "fastClose", e.flag, at) ||
        !r.Number(value, "waitMs", e.value, at)) {
        return false;
    }
    // Written as a negated range so that NaN fails as well: both comparisons are false for it.
    // Both ends, 0 and 60000, are accepted.
    if (!(e.value >= 0.0 && e.value <= 60000.0)) {
        return r.Fail(at + ".waitMs", "expected milliseconds from 0 to 60000");
    }
    return true;
}

// An action that only happens: its value must be true.
bool ReadTrue(JsonReader& r, const Json& value, const std::string& at)
{
    // A false is refused rather than read as no action. ReadAction uses this for screenshot and
    // popupsChanged, and ReadMeshListEvent for remove.
    return value.is_boolean() && value.get<bool>() ? true : r.Fail(at, "expected true");
}

// meshChange: {"vessel", "mesh", and one of "edit", "texture", "material", "property"}.
bool ReadMeshChange(JsonReader& r, const Json& j, MeshChangeSpec& m, const std::string& at)
{
    using MK = MeshChangeSpec::Kind;
    if (!r.Keys(j, at, {"vessel", "mesh", "edit", "texture", "material", "property"}) ||
        !r.String(j, "vessel", m.vessel, at) || !r.Integer(j, "mesh", m.mesh, at, -1, 1000)) {
        return false;
    }
    // Catches a missing vessel as well as an empty string.
    if (m.vessel.empty()) return r.Fail(at + ".vessel", "name the vessel");
    // Counts the keys present, whatever their values: "edit" with "texture" gives 2 and "vessel"
    // alone gives 0, and both are refused. The branches below rely on a count of exactly 1, so
    // their order does not matter.
    const int changes = int(j.contains("edit")) + int(j.contains("texture")) +
                        int(j.contains("material")) + int(j.contains("property"));
    if (changes != 1) return r.Fail(at, "one of edit, texture, material or property");
    if (auto it = j.find("edit"); it != j.end()) {
        const std::string p = at + ".edit";
        // The flags are read as int and converted afterwards. The upper limit 0x7FFFFFFF is the
        // largest int, so the conversion to uint32_t loses nothing, and the top bit cannot be set
        // from a scenario.
        int flags = 0, userFlags = 0;
        if (!r.Keys(*it, p, {"group", "flags", "userFlags", "vertices", "indices"}) ||
            !r.Integer(*it, "group", m.group, p, -1, 65535) ||
            !r.Integer(*it, "flags", flags, p, 0, 0x7FFFFFFF) ||
            !r.Integer(*it, "userFlags", userFlags, p, 0, 0x7FFFFFFF)) {
            return false;
        }
        m.kind = MK::GroupEdit;
        m.flags = uint32_t(flags);
        m.userFlags = uint32_t(userFlags);
        // The lambda runs for each list item with that item's own path, so an error names the
        // exact vertex. It appends to m.vertices, and the length check further down compares that
        // count with the indices.
        const bool vertices = r.List(*it, "vertices", p, [&](const Json& v, const std::string& a) {
            // The size is checked first, because the loop below reads v[0] to v[7] without another
            // bound check.
            if (!v.is_array() || v.size() != 8) return r.Fail(a, "expected 8 numbers");
            float f[8];
            for (size_t k = 0; k < 8; ++k) {
                if (!v[k].is_number()) return r.Fail(a, "expected 8 numbers");
                f[k] = v[k].get<float>();
            }
            m.vertices.push_back({f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]});
            return true;
        });
        const bool indices = r.List(*it, "indices", p, [&](const Json& v, const std::string& a) {
            // Checked before the cast to uint16_t, where 65536 would otherwise become 0 and point
            // at the wrong vertex.
            if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > 65535)
                return r.Fail(a, "expected a vertex number 0 .. 65535");
            m.indices.push_back(uint16_t(v.get<long long>()));
            return true;
        });
        if (!vertices || !indices) return false;
        // The indices may be left out altogether. When given, they pair up with the vertices: 3
        // vertices take 3 indices or none, and indices without vertices fail.
        if (!m.indices.empty() && m.indices.size() != m.vertices.size())
            return r.Fail(p + ".indices", "one vertex number for each vertex");
        return true;
    }
    if (auto it = j.find("texture"); it != j.end()) {
        const std::string p = at + ".texture";
        m.kind = MK::Texture;
        return r.Keys(*it, p, {"slot", "file"}) && r.Integer(*it, "slot", m.slot, p, 0, 65535) &&
               r.String(*it, "file", m.file, p);
    }
    if (auto it = j.find("material"); it != j.end()) {
        const std::string p = at + ".material";
        m.kind = MK::Material;
        // Read as a double, then narrowed to the float the material holds.
        double power = 0;
        if (!r.Keys(*it, p, {"index", "diffuse", "ambient", "specular", "emissive", "power"}) ||
            !r.Integer(*it, "index", m.index, p, 0, 65535) ||
            !r.Colour(*it, "diffuse", m.material.diffuse, p) ||
            !r.Colour(*it, "ambient", m.material.ambient, p) ||
            !r.Colour(*it, "specular", m.material.specular, p) ||
            !r.Colour(*it, "emissive", m.material.emissive, p) ||
            !r.Number(*it, "power", power, p)) {
            return false;
        }
        m.material.power = float(power);
        return true;
    }
    // Reached only when edit, texture and material are absent, so the count of 1 means that
    // property is present. The [] on a const object needs that: it cannot add a missing key.
    const Json& prop = j["property"];
    const std::string p = at + ".property";
    m.kind = MK::Property;
    return r.Keys(prop, p, {"property", "value"}) &&
           r.Integer(prop, "property", m.property, p, 0, 1000) &&
           r.Integer(prop, "value", m.value, p, 0, 0x7FFFFFFF);
}

// animation: {"vessel", "animation", "state"}: the host sets the state of one animation.
bool ReadAnimationEvent(JsonReader& r, const Json& j, TimelineEvent& e, const std::string& at)
{
    e.kind = K::Animation;
    // The vessel's name goes into e.text, the field that deleteVessel, focus, debugString and log
    // also use, so its meaning depends on e.kind.
    if (!r.Keys(j, at, {"vessel", "animation", "state"}) || !r.String(j, "vessel", e.text, at) ||
        !r.Integer(j, "animation", e.animationIndex, at, 0, 65535) ||
        !r.Number(j, "state", e.animationState, at)) {
        return false;
    }
    if (e.text.empty()) return r.Fail(at + ".vessel", "name the vessel");
    // Number succeeds when the key is absent, so a missing state has to be caught separately.
    if (!j.contains("state")) return r.Fail(at + ".state", "give the state");
    return true;
}

// meshList: {"vessel", "index", and one of "add": {mesh entry}, "remove": true,
// "visibility": bits, "offset": [x, y, z]}.
bool ReadMeshListEvent(JsonReader& r, const Json& j, MeshListSpec& m, const std::string& at)
{
    using MK = MeshListSpec::Kind;
    if (!r.Keys(j, at, {"vessel", "index", "add", "remove", "visibility", "offset"}) ||
        !r.String(j, "vessel", m.vessel, at) || !r.Integer(j, "index", m.index, at, -1, 999)) {
        return false;
    }
    if (m.vessel.empty()) return r.Fail(at + ".vessel", "name the vessel");
    const int changes = int(j.contains("add")) + int(j.contains("remove")) +
                        int(j.contains("visibility")) + int(j.contains("offset"));
    if (changes != 1) return r.Fail(at, "one of add, remove, visibility or offset");
    // The range above lets -1 through for every change, and this line narrows it to remove. An
    // omitted index is tested too, with whatever value the record started with.
    if (m.index < 0 && !j.contains("remove")) return r.Fail(at + ".index", "only remove takes -1");
    if (auto it = j.find("add"); it != j.end()) {
        m.kind = MK::Add;
        return ReadMeshRef(r, *it, m.mesh, at + ".add");
    }
    if (auto it = j.find("remove"); it != j.end()) {
        m.kind = MK::Remove;
        return ReadTrue(r, *it, at + ".remove");
    }
    // visibility and offset fill the same m.mesh record that add fills as a whole, so only the
    // field that matches m.kind was read from the file.
    if (j.contains("visibility")) {
        m.kind = MK::Visibility;
        int visibility = 0;
        if (!r.Integer(j, "visibility", visibility, at, 0, 0xFFFF)) return false;
        // The limit 0xFFFF above makes this cast lossless.
        m.mesh.visibility = uint16_t(visibility);
        return true;
    }
    // The count of 1 and the three branches above leave only offset here.
    m.kind = MK::Offset;
    return r.Vector(j, "offset", m.mesh.offset, at);
}

// visualEvent: {"vessel", "event", "context", "foreign"}: any event number and context.
bool ReadVisualEvent(JsonReader& r, const Json& j, VisualEventSpec& v, const std::string& at)
{
    // The chain stops at the first failure, and the vessel's name is checked last, so a wrong type
    // in event, context or foreign is reported before an empty name.
    return r.Keys(j, at, {"vessel", "event", "context", "foreign"}) &&
           r.String(j, "vessel", v.vessel, at) &&
           r.Integer(j, "event", v.event, at, INT_MIN, INT_MAX) &&
           r.Integer(j, "context", v.context, at, INT_MIN, INT_MAX) &&
           r.Bool(j, "foreign", v.foreign, at) &&
           (!v.vessel.empty() || r.Fail(at + ".vessel", "name the vessel"));
}

// The one action of an event. camera: the camera the event is checked against (a copy; the
// event keeps its own keys, applied to the camera of its moment).
bool ReadAction(JsonReader& r, const Json& j, TimelineEvent& e, CameraSpec camera,
                const std::string& path)
{
    // Each camera event is checked against the same start camera, not on top of earlier camera
    // events, because ReadCamera changes only this call's copy.
    if (auto it = j.find("camera"); it != j.end()) {
        e.kind = K::Camera;
        e.cameraChange = JsonText(*it);
        return ReadCamera(r, *it, camera, path + ".camera");
    }
    if (auto it = j.find("cameraPath"); it != j.end()) {
        e.kind = K::CameraPath;
        return ReadCameraPath(r, *it, e.cameraPath, path + ".cameraPath");
    }
    if (auto it = j.find("createVessel"); it != j.end()) {
        e.kind = K::CreateVessel;
        return ReadVessel(r, *it, e.vessel, path + ".createVessel");
    }
    // The name that matched is passed on, since ReadKeyEvent needs it for the up and down flags
    // and for the error's path.
    for (const char* keyName : {"key", "keyDown", "keyUp"}) {
        if (auto it = j.find(keyName); it != j.end()) return ReadKeyEvent(r, *it, keyName, e, path);
    }
    if (j.contains("pause")) {
        e.kind = K::Pause;
        // Unlike screenshot, pause accepts false as well as true, and the value is kept in e.flag,
        // which endRun uses for fastClose.
        return r.Bool(j, "pause", e.flag, path);
    }
    if (j.contains("step")) {
        e.kind = K::Step;
        // value also holds endRun's waitMs, so it is cleared before a step is read into it.
        e.value = 0.0;
        return r.Positive(j, "step", e.value, path);
    }
    if (auto it = j.find("config"); it != j.end()) {
        e.kind = K::Config;
        return ReadConfig(r, *it, e.config, path + ".config");
    }
    if (auto it = j.find("screenshot"); it != j.end()) {
        e.kind = K::Screenshot;
        return ReadTrue(r, *it, path + ".screenshot");
    }
    // ReadEndRun takes true or an object, so there is no IsObject check here. It sets e.kind
    // itself, as ReadKeyEvent and ReadAnimationEvent do.
    if (auto it = j.find("endRun"); it != j.end()) return ReadEndRun(r, *it, e, path + ".endRun");
    if (auto it = j.find("meshChange"); it != j.end()) {
        e.kind = K::MeshChange;
        // The object check comes first, because ReadMeshChange looks up keys in the value.
        return r.IsObject(*it, path + ".meshChange") &&
               ReadMeshChange(r, *it, e.meshChange, path + ".meshChange");
    }
    if (auto it = j.find("animation"); it != j.end()) {
        return r.IsObject(*it, path + ".animation") &&
               ReadAnimationEvent(r, *it, e, path + ".animation");
    }
    if (auto it = j.find("meshList"); it != j.end()) {
        e.kind = K::MeshList;
        return r.IsObject(*it, path + ".meshList") &&
               ReadMeshListEvent(r, *it, e.meshList, path + ".meshList");
    }
    if (auto it = j.find("visualEvent"); it != j.end()) {
        e.kind = K::VisualEvent;
        return r.IsObject(*it, path + ".visualEvent") &&
               ReadVisualEvent(r, *it, e.visualEvent, path + ".visualEvent");
    }
    if (auto it = j.find("popupsChanged"); it != j.end()) {
        e.kind = K::PopupsChanged;
        return ReadTrue(r, *it, path + ".popupsChanged");
    }
    // Four actions whose value is plain text share one loop and e.text; a further one needs a row
    // here and its key in ReadEvent's list.
    struct Named {
        const char* key;
        K kind;
    };
    for (Named n : {Named{"deleteVessel", K::DeleteVessel}, Named{"focus", K::Focus},
                    Named{"debugString", K::DebugString}, Named{"log", K::Log}}) {
        if (!j.contains(n.key)) continue;
        e.kind = n.kind;
        if (!r.String(j, n.key, e.text, path)) return false;
        // An empty debugString is accepted, while an empty vessel name, focus or log line is an
        // error.
        if (e.text.empty() && n.kind != K::DebugString)
            return r.Fail(JsonReader::At(path, n.key), "expected text");
        return true;
    }
    return r.Fail(path, "no action");
}

bool ReadEvent(JsonReader& r, const Json& j, TimelineEvent& e, const CameraSpec& camera,
               const std::string& path)
{
    // This list and the branches of ReadAction must agree: a key listed here without a branch
    // there ends in "no action".
    if (!r.Keys(j, path,
                {"frame", "run", "camera", "cameraPath", "createVessel", "deleteVessel", "key",
                 "keyDown", "keyUp", "pause", "step", "config", "screenshot", "endRun", "focus",
                 "debugString", "log", "popupsChanged", "meshChange", "animation", "meshList",
                 "visualEvent"})) {
        return false;
    }
    // Tested before the count below, which subtracts 1 for frame without looking again.
    if (!j.contains("frame")) return r.Fail(path + ".frame", "an event needs a frame");
    if (!r.Integer(j, "frame", e.frame, path, 0, 100000000) ||
        !r.Integer(j, "run", e.run, path, 1, 1000)) {
        return false;
    }
    // What remains after frame and run are the actions. {"frame", "run", "pause"} gives 3 - 1 - 1
    // = 1 and passes; {"frame", "key", "keyUp"} gives 3 - 1 = 2 and fails, as does "frame" alone
    // with 0.
    int actions = static_cast<int>(j.size()) - 1 - (j.contains("run") ? 1 : 0);
    if (actions != 1) return r.Fail(path, "an event has exactly one action besides frame and run");
    return ReadAction(r, j, e, camera, path);
}

}  // namespace

bool ReadTimelineSection(JsonReader& r, const Json& scenario, const CameraSpec& startCamera,
                         std::vector<TimelineEvent>& events)
{
    auto o = scenario.find("timeline");
    if (o == scenario.end()) return true;
    if (!o->is_array()) return r.Fail("timeline", "expected a list of events");
    for (size_t i = 0; i < o->size(); ++i) {
        // A fresh event for each item, so fields set by one action never carry over into the next
        // event.
        TimelineEvent e;
        // The index in the path is the position in the file, since sorting happens only after all
        // events are read. On failure, the events before the bad one stay in the list, so the
        // caller must go by the result.
        if (!ReadEvent(r, (*o)[i], e, startCamera, "timeline[" + std::to_string(i) + "]")) {
            return false;
        }
        events.push_back(e);
    }
    // A plain std::sort could swap events of equal frame. With frames 5, 2, 5 the result is 2,
    // then the first 5, then the second, so a camera change written before a screenshot of the
    // same frame stays before it.
    std::stable_sort(
        events.begin(), events.end(),
        [](const TimelineEvent& a, const TimelineEvent& b) { return a.frame < b.frame; });
    return true;
}

unsigned VirtualKeyFromName(const std::string& name)
{
    // Letters and digits have virtual-key codes equal to their upper-case ASCII codes, so 'q'
    // becomes 'Q', 0x51. A lone "F" is handled here as the letter and never reaches the function
    // keys.
    if (name.size() == 1) {
        char c = name[0];
        if (c >= 'a' && c <= 'z') return static_cast<unsigned>(c - 'a' + 'A');
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return static_cast<unsigned>(c);
        return 0;
    }
    if (name.size() >= 2 && name.size() <= 3 && (name[0] == 'F' || name[0] == 'f')) {
        int n = std::atoi(name.c_str() + 1);
        // atoi stops at the first character that is not a digit and would read "F1x" as 1, so
        // every character after the F is checked too.
        bool digits =
            std::all_of(name.begin() + 1, name.end(), [](char c) { return c >= '0' && c <= '9'; });
        // The function keys are consecutive from 0x70: "F1" gives 0x70 and "F12" gives 0x70 + 11 =
        // 0x7B. "F25" falls through to the table and ends as 0.
        if (digits && n >= 1 && n <= 24) return 0x70u + static_cast<unsigned>(n - 1);
    }
    struct Named {
        const char* name;
        unsigned key;
    };
    // Names match exactly, including case: "Escape" is found, "escape" is not. "Return" and
    // "Enter" share one code.
    static constexpr Named kKeys[] = {
        {"Escape", 0x1B}, {"Space", 0x20},    {"Return", 0x0D}, {"Enter", 0x0D},  {"Tab", 0x09},
        {"Back", 0x08},   {"Left", 0x25},     {"Up", 0x26},     {"Right", 0x27},  {"Down", 0x28},
        {"Shift", 0x10},  {"Control", 0x11},  {"Alt", 0x12},    {"Home", 0x24},   {"End", 0x23},
        {"PageUp", 0x21}, {"PageDown", 0x22}, {"Insert", 0x2D}, {"Delete", 0x2E},
    };
    for (const Named& k : kKeys) {
        if (name == k.name) return k.key;
    }
    // Zero is no virtual key in this table or the ranges above, so ReadKeyEvent can take it as an
    // unknown name.
    return 0;
}

}  // namespace host
