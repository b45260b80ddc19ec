// VesselReader.cpp: the "vessels" section and the vessel of a createVessel event: placement,
// attitude and motion, air data, meshes, exhausts, particle streams, beacons, lights,
// animations (their own
// reader) and the virtual cockpit's displays. Angles are degrees in the file and radians in
// the records; positions and directions of parts are in the vessel frame. No Windows header.
#include "host/scenario/SectionReaders.h"

#include <cmath>

namespace host {

namespace {

// ---------------------------------------------------------------------------------------------
// Virtual cockpit displays
// ---------------------------------------------------------------------------------------------

// [mesh, group] with the mesh an index into this vessel's mesh list; null leaves no display.
bool ReadVcDisplay(JsonReader& r, const Json& p, VCDISPLAYSPEC& out, const std::string& where)
{
    // Null succeeds without touching out, so the display keeps the value its record started with.
    if (p.is_null()) return true;
    // The shape and type tests come first, so p[0] and p[1] exist and are whole numbers when they
    // are read. They are compared as long long, before any narrowing: 65535 passes, 65536 and -1
    // are refused.
    if (!p.is_array() || p.size() != 2 || !p[0].is_number_integer() || !p[1].is_number_integer() ||
        p[0].get<long long>() < 0 || p[1].get<long long>() < 0 || p[0].get<long long>() > 65535 ||
        p[1].get<long long>() > 65535) {
        return r.Fail(where, "expected [mesh, group] (whole numbers) or null");
    }
    // Both numbers lie in 0 to 65535 here, so the casts keep their values: [2, 5] is stored as {2,
    // 5}.
    out = {static_cast<int32_t>(p[0].get<long long>()),
           static_cast<int32_t>(p[1].get<long long>())};
    return true;
}

bool ReadVcDisplays(JsonReader& r, const Json& j, VesselSpec& v, const std::string& path)
{
    // A vessel without "vc" is valid, and its display fields stay as they were.
    auto vc = j.find("vc");
    if (vc == j.end()) return true;
    const std::string at = path + ".vc";
    if (!r.Keys(*vc, at, {"hud", "mfds"})) return false;
    auto hud = vc->find("hud");
    if (hud != vc->end() && !ReadVcDisplay(r, *hud, v.vcHud, at + ".hud")) return false;
    auto mfds = vc->find("mfds");
    if (mfds == vc->end()) return true;
    // The loop below writes v.vcMfd[i] with no bound of its own, so this limit must not be raised
    // beyond the length of that array.
    if (!mfds->is_array() || mfds->size() > 10) {
        return r.Fail(at + ".mfds", "expected a list of at most 10 displays");
    }
    // The place in the list is the display's number, and null holds a place: [null, [1, 4]] leaves
    // vcMfd[0] alone and sets vcMfd[1] to mesh 1, group 4.
    for (size_t i = 0; i < mfds->size(); ++i) {
        if (!ReadVcDisplay(r, (*mfds)[i], v.vcMfd[i], at + ".mfds[" + std::to_string(i) + "]")) {
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// The vessel's own values
// ---------------------------------------------------------------------------------------------

// A class name, or null for a vessel whose GetClassNameA answers none.
bool ReadClassName(JsonReader& r, const Json& j, VesselSpec& v, const std::string& path)
{
    // An explicit null is a case of its own, different from a missing key. It has to be caught
    // before r.String, which reads a text, and it is the only path here that clears hasClassName.
    auto cls = j.find("class");
    if (cls != j.end() && cls->is_null()) {
        v.hasClassName = false;
        v.className.clear();
        return true;
    }
    return r.String(j, "class", v.className, path);
}

// Name, size and mass; the placement over a body or in the global frame, the attitude and the
// velocity; the air data that replaces what the body's atmosphere would give.
bool ReadVesselValues(JsonReader& r, const Json& j, VesselSpec& v, const std::string& path)
{
    // These start values never reach the record. Each number is read into a local and copied below
    // only when its key is present, so a vessel without the key keeps what v.airspeed or v.density
    // held.
    double airspeed = -1.0;
    double density = -1.0;
    // The chain stops at the first value that fails, so v can be partly filled when this returns
    // false and should not be used then.
    if (!(r.String(j, "name", v.name, path) && r.Positive(j, "size", v.size, path) &&
          r.Positive(j, "mass", v.mass, path) && r.String(j, "body", v.body, path) &&
          r.Angle(j, "lng", v.longitude, path) && r.Angle(j, "lat", v.latitude, path) &&
          r.Number(j, "alt", v.altitude, path) && r.Vector(j, "position", v.position, path) &&
          r.Vector(j, "velocity", v.velocity, path) && r.Angle(j, "heading", v.heading, path) &&
          r.Angle(j, "pitch", v.pitch, path) && r.Angle(j, "bank", v.bank, path) &&
          r.Number(j, "airspeed", airspeed, path) && r.Number(j, "density", density, path))) {
        return false;
    }
    // Tested on the value after reading, so a name written as "" is refused too.
    if (v.name.empty()) return r.Fail(path + ".name", "a vessel needs a name");
    if (j.contains("airspeed")) v.airspeed = airspeed;
    if (j.contains("density")) v.density = density;
    // The two placements exclude each other. The position counts as given by its key and not by
    // its value, so [0, 0, 0] beside a body is refused, while an empty "body" beside a position is
    // accepted.
    if (!v.body.empty() && j.contains("position")) {
        return r.Fail(path, "give either a body with lng, lat, alt or a global position");
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Parts
// ---------------------------------------------------------------------------------------------

}  // namespace

// "use": "template" answers the mesh from GetMeshTemplate, "copy" only through copies.
bool ReadMeshRef(JsonReader& r, const Json& item, MeshRefSpec& m, const std::string& at)
{
    // Read through an int that starts at the record's own value, so an item without "visibility"
    // writes the same value back at the end.
    int visibility = m.visibility;
    std::string use = "template";
    if (!(r.Keys(item, at, {"file", "visibility", "offset", "use"}) &&
          r.String(item, "file", m.file, at) &&
          r.Integer(item, "visibility", visibility, at, 0, 0xFFFF) &&
          r.Vector(item, "offset", m.offset, at) && r.String(item, "use", use, at))) {
        return false;
    }
    if (m.file.empty()) return r.Fail(at + ".file", "a mesh needs a file");
    // The words must match exactly; "Template" with a capital fails.
    if (use != "template" && use != "copy") {
        return r.Fail(at + ".use", "expected \"template\" or \"copy\"");
    }
    // The range 0 to 0xFFFF given to r.Integer above makes this cast exact; a wider range there
    // would lose the upper bits here.
    m.visibility = static_cast<uint16_t>(visibility);
    m.keepTemplate = use == "template";
    return true;
}

namespace {

// A number, or {"min", "max", "period"} for a level that swings between the two.
bool ReadLevel(JsonReader& r, const Json& j, const char* key, LevelSpec& level,
               const std::string& path)
{
    // Without the key the level stays as the caller set it, and that is a success.
    auto it = j.find(key);
    if (it == j.end()) return true;
    const std::string at = JsonReader::At(path, key);
    if (it->is_number()) {
        // Starting from a fresh record drops any minimum, maximum and period the level held, so a
        // plain number does not inherit an earlier swing.
        level = LevelSpec{};
        level.value = it->get<double>();
        return true;
    }
    // The period must be positive because LevelSpec::At takes zero or less to mean a steady level
    // and would then ignore min and max.
    return r.Keys(*it, at, {"min", "max", "period"}) && r.Number(*it, "min", level.minimum, at) &&
           r.Number(*it, "max", level.maximum, at) && r.Positive(*it, "period", level.period, at);
}

// The values go straight into e, with no checks across fields afterwards. ReadLevel is handed the
// whole item and not the level itself, since it looks up the key and handles its absence.
bool ReadExhaust(JsonReader& r, const Json& item, ExhaustSpecS& e, const std::string& at)
{
    return r.Keys(item, at,
                  {"position", "direction", "length", "width", "offset", "modulate", "level",
                   "texture"}) &&
           r.Vector(item, "position", e.position, at) &&
           r.Vector(item, "direction", e.direction, at) &&
           r.Positive(item, "length", e.length, at) && r.Positive(item, "width", e.width, at) &&
           r.Number(item, "offset", e.offset, at) && r.Number(item, "modulate", e.modulate, at) &&
           ReadLevel(r, item, "level", e.level, at) && r.String(item, "texture", e.texture, at);
}

// A particle stream: its kind, the host spec's fields by their names (any numbers: a
// client must survive what a module could give), the texture, where it is attached and the
// level, which may swing.
bool ReadStream(JsonReader& r, const Json& item, StreamSpecS& s, const std::string& at)
{
    // The words start at the choice that applies when the key is missing, so the comparisons below
    // need no separate case for absence.
    std::string kind = "exhaust", lighting = "emissive";
    // r.Integer fills an int, so the two enumerations pass through locals. They start from the
    // spec's present values, which a missing key therefore keeps.
    int levelMap = int(s.spec.levelmap), atmosphereMap = int(s.spec.atmsmap);
    // p is a reference into the record: the reads below fill s.spec directly and nothing has to be
    // copied back, apart from the enumerations and the texture pointer.
    PARTICLESTREAMSPEC& p = s.spec;
    if (!(r.Keys(item, at,
                 {"kind", "default", "srcsize", "srcrate", "v0", "srcspread", "lifetime",
                  "growthrate", "atmslowdown", "ltype", "levelmap", "lmin", "lmax", "atmsmap",
                  "amin", "amax", "texture", "position", "direction", "level", "travel"}) &&
          r.String(item, "kind", kind, at) && r.Bool(item, "default", s.defaultSpec, at) &&
          r.Number(item, "srcsize", p.srcsize, at) && r.Number(item, "srcrate", p.srcrate, at) &&
          r.Number(item, "v0", p.v0, at) && r.Number(item, "srcspread", p.srcspread, at) &&
          r.Number(item, "lifetime", p.lifetime, at) &&
          r.Number(item, "growthrate", p.growthrate, at) &&
          r.Number(item, "atmslowdown", p.atmslowdown, at) &&
          r.String(item, "ltype", lighting, at) &&
          r.Integer(item, "levelmap", levelMap, at, 0, 1000) &&
          r.Number(item, "lmin", p.lmin, at) && r.Number(item, "lmax", p.lmax, at) &&
          r.Integer(item, "atmsmap", atmosphereMap, at, 0, 1000) &&
          r.Number(item, "amin", p.amin, at) && r.Number(item, "amax", p.amax, at) &&
          r.String(item, "texture", s.texture, at) &&
          r.Vector(item, "position", s.position, at) &&
          r.Vector(item, "direction", s.direction, at) &&
          ReadLevel(r, item, "level", s.level, at) && r.Vector(item, "travel", s.travel, at))) {
        return false;
    }
    if (kind == "exhaust")
        s.kind = StreamSpecS::Kind::Exhaust;
    else if (kind == "tracked")
        s.kind = StreamSpecS::Kind::Tracked;
    else if (kind == "reentry")
        s.kind = StreamSpecS::Kind::Reentry;
    else
        return r.Fail(at + ".kind", "expected \"exhaust\", \"tracked\" or \"reentry\"");
    if (lighting != "emissive" && lighting != "diffuse") {
        return r.Fail(at + ".ltype", "expected \"emissive\" or \"diffuse\"");
    }
    // Any other word was refused just above, so what is not "diffuse" here is "emissive".
    p.ltype = lighting == "diffuse" ? PARTICLESTREAMSPEC::DIFFUSE : PARTICLESTREAMSPEC::EMISSIVE;
    // The numbers go through as read, 0 to 1000, without a test that the enumeration has a name
    // for them. Code that switches on them needs a default case.
    p.levelmap = static_cast<PARTICLESTREAMSPEC::LEVELMAP>(levelMap);
    p.atmsmap = static_cast<PARTICLESTREAMSPEC::ATMSMAP>(atmosphereMap);
    // A file can give only a texture's name, which stays in s.texture; the spec itself leaves here
    // with no texture pointer.
    p.tex = nullptr;
    return true;
}

bool ReadBeacon(JsonReader& r, const Json& item, BeaconSpecS& b, const std::string& at)
{
    // Unlike the mesh visibility, the shape starts at 0 and not at the record's value, so a beacon
    // without "shape" ends with shape 0 whatever b held before.
    int shape = 0;
    if (!(r.Keys(item, at,
                 {"shape", "position", "colour", "size", "falloff", "period", "duration", "offset",
                  "active"}) &&
          r.Integer(item, "shape", shape, at, 0, 1000) &&
          r.Vector(item, "position", b.position, at) && r.Vector(item, "colour", b.colour, at) &&
          r.Positive(item, "size", b.size, at) && r.Number(item, "falloff", b.falloff, at) &&
          r.Number(item, "period", b.period, at) && r.Number(item, "duration", b.duration, at) &&
          r.Number(item, "offset", b.offset, at) && r.Bool(item, "active", b.active, at))) {
        return false;
    }
    b.shape = static_cast<uint32_t>(shape);
    return true;
}

bool ReadLight(JsonReader& r, const Json& l, LightSpecS& s, const std::string& at)
{
    std::string type = "point";
    // r.Vector fills a VECTOR3 while the record keeps three array elements. Starting from those
    // elements means that an absent "attenuation" writes the same three numbers back below.
    VECTOR3 attenuation = {s.attenuation[0], s.attenuation[1], s.attenuation[2]};
    if (!(r.Keys(l, at,
                 {"type", "active", "intensity", "position", "direction", "diffuse", "specular",
                  "ambient", "range", "attenuation", "umbra", "penumbra"}) &&
          r.String(l, "type", type, at) && r.Bool(l, "active", s.active, at) &&
          r.Number(l, "intensity", s.intensity, at) && r.Vector(l, "position", s.position, at) &&
          r.Vector(l, "direction", s.direction, at) && r.Colour(l, "diffuse", s.diffuse, at) &&
          r.Colour(l, "specular", s.specular, at) && r.Colour(l, "ambient", s.ambient, at) &&
          r.Number(l, "range", s.range, at) && r.Vector(l, "attenuation", attenuation, at) &&
          r.Angle(l, "umbra", s.umbra, at) && r.Angle(l, "penumbra", s.penumbra, at))) {
        return false;
    }
    // A light without "type" still holds "point" from above and becomes 1.
    if (type == "point")
        s.type = 1;
    else if (type == "spot")
        s.type = 2;
    else if (type == "directional")
        s.type = 3;
    else
        return r.Fail(at + ".type", "expected \"point\", \"spot\" or \"directional\"");
    s.attenuation[0] = attenuation.x;
    s.attenuation[1] = attenuation.y;
    s.attenuation[2] = attenuation.z;
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Vessels
// ---------------------------------------------------------------------------------------------

bool ReadVessel(JsonReader& r, const Json& j, VesselSpec& v, const std::string& path)
{
    // The list of keys is checked before anything is read, so a new key has to be added here as
    // well as to its reader. Each helper then looks up its own keys in the same object j, and the
    // first failure ends the chain. The part lists go through r.Records, which is given the reader
    // for one item.
    return r.Keys(j, path,
                  {"name",    "class",    "size",     "mass",    "body",   "lng",  "lat",
                   "alt",     "position", "velocity", "heading", "pitch",  "bank", "airspeed",
                   "density", "meshes",   "exhausts", "beacons", "lights", "vc",   "animations",
                   "streams"}) &&
           ReadVcDisplays(r, j, v, path) && ReadClassName(r, j, v, path) &&
           ReadVesselValues(r, j, v, path) && r.Records(j, "meshes", path, v.meshes, ReadMeshRef) &&
           r.Records(j, "exhausts", path, v.exhausts, ReadExhaust) &&
           r.Records(j, "streams", path, v.streams, ReadStream) &&
           r.Records(j, "beacons", path, v.beacons, ReadBeacon) &&
           r.Records(j, "lights", path, v.lights, ReadLight) &&
           ReadAnimations(r, j, v.animations, path);
}

// ReadVessel has the same form as the readers of parts, so the list of vessels goes through
// r.Records just as a vessel's meshes or lights do.
bool ReadVesselsSection(JsonReader& r, const Json& scenario, std::vector<VesselSpec>& vessels)
{
    return r.Records(scenario, "vessels", "", vessels, ReadVessel);
}

bool VesselSpec::HasVcDisplays() const
{
    // A negative mesh index stands for no display. Index 0 is a real mesh, hence >= 0;
    // ReadVcDisplay refuses negative numbers, so any display read from a file counts.
    if (vcHud.nmesh >= 0) return true;
    for (const VCDISPLAYSPEC& d : vcMfd) {
        if (d.nmesh >= 0) return true;
    }
    return false;
}

double LevelSpec::At(double simTime) const
{
    // Also keeps the division below from meeting a zero period.
    if (period <= 0.0) return value;
    double phase = 2.0 * 3.14159265358979323846 * simTime / period;
    return minimum + (maximum - minimum) * 0.5 * (1.0 - std::cos(phase));
}

}  // namespace host
