// Scenario.cpp: reading scenario files. Every value is checked for its type and range, and
// unknown keys are errors, so that a misspelt key is reported instead of silently ignored.
// No Windows header.
#include "host/scenario/Scenario.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <sstream>

namespace host {

using Json = nlohmann::ordered_json;

namespace {

constexpr double kDegree = 3.14159265358979323846 / 180.0;

// ---------------------------------------------------------------------------------------------
// Typed access with error paths
// ---------------------------------------------------------------------------------------------

class Reader {
public:
    std::string error;

    bool Fail(const std::string& path, const std::string& what)
    {
        if (error.empty()) error = path + ": " + what;
        return false;
    }

    bool IsObject(const Json& j, const std::string& path)
    {
        return j.is_object() || Fail(path, "expected an object");
    }

    bool Keys(const Json& j, const std::string& path, std::initializer_list<const char*> keys)
    {
        if (!IsObject(j, path)) return false;
        for (auto it = j.begin(); it != j.end(); ++it) {
            bool known =
                std::any_of(keys.begin(), keys.end(), [&](const char* k) { return it.key() == k; });
            if (!known) return Fail(path, "unknown key \"" + it.key() + "\"");
        }
        return true;
    }

    static std::string At(const std::string& path, const char* key)
    {
        return path.empty() ? std::string(key) : path + "." + key;
    }

    // Each reader leaves out untouched when the key is absent and fails on a wrong type.
    bool Number(const Json& j, const char* key, double& out, const std::string& path)
    {
        auto it = j.find(key);
        if (it == j.end()) return true;
        if (!it->is_number()) return Fail(At(path, key), "expected a number");
        double v = it->get<double>();
        if (!std::isfinite(v)) return Fail(At(path, key), "expected a finite number");
        out = v;
        return true;
    }

    bool Positive(const Json& j, const char* key, double& out, const std::string& path)
    {
        double v = out;
        if (!Number(j, key, v, path)) return false;
        if (!(v > 0.0)) return Fail(At(path, key), "expected a number above 0");
        out = v;
        return true;
    }

    bool Angle(const Json& j, const char* key, double& radians, const std::string& path)
    {
        double degrees = radians / kDegree;
        if (!Number(j, key, degrees, path)) return false;
        radians = degrees * kDegree;
        return true;
    }

    bool Integer(const Json& j, const char* key, int& out, const std::string& path, int lo, int hi)
    {
        auto it = j.find(key);
        if (it == j.end()) return true;
        if (!it->is_number_integer()) return Fail(At(path, key), "expected a whole number");
        long long v = it->get<long long>();
        if (v < lo || v > hi) {
            return Fail(At(path, key), "expected a whole number from " + std::to_string(lo) +
                                           " to " + std::to_string(hi));
        }
        out = static_cast<int>(v);
        return true;
    }

    bool Bool(const Json& j, const char* key, bool& out, const std::string& path)
    {
        auto it = j.find(key);
        if (it == j.end()) return true;
        if (!it->is_boolean()) return Fail(At(path, key), "expected true or false");
        out = it->get<bool>();
        return true;
    }

    bool String(const Json& j, const char* key, std::string& out, const std::string& path)
    {
        auto it = j.find(key);
        if (it == j.end()) return true;
        if (!it->is_string()) return Fail(At(path, key), "expected a string");
        out = it->get<std::string>();
        return true;
    }

    bool Vector(const Json& v, VECTOR3& out, const std::string& path)
    {
        if (!v.is_array() || v.size() != 3) return Fail(path, "expected [x, y, z]");
        double c[3];
        for (size_t i = 0; i < 3; ++i) {
            if (!v[i].is_number() || !std::isfinite(v[i].get<double>())) {
                return Fail(path, "expected [x, y, z] of numbers");
            }
            c[i] = v[i].get<double>();
        }
        out = {c[0], c[1], c[2]};
        return true;
    }

    bool Vector(const Json& j, const char* key, VECTOR3& out, const std::string& path)
    {
        auto it = j.find(key);
        return it == j.end() || Vector(*it, out, At(path, key));
    }

    bool Vector(const Json& j, const char* key, std::optional<VECTOR3>& out,
                const std::string& path)
    {
        auto it = j.find(key);
        if (it == j.end()) return true;
        VECTOR3 v = {};
        if (!Vector(*it, v, At(path, key))) return false;
        out = v;
        return true;
    }

    // [r, g, b] or [r, g, b, a], 0 .. 1 each.
    bool Colour(const Json& j, const char* key, COLOUR4& out, const std::string& path)
    {
        auto it = j.find(key);
        if (it == j.end()) return true;
        if (!it->is_array() || (it->size() != 3 && it->size() != 4)) {
            return Fail(At(path, key), "expected [r, g, b] or [r, g, b, a]");
        }
        float c[4] = {0, 0, 0, 1};
        for (size_t i = 0; i < it->size(); ++i) {
            if (!(*it)[i].is_number()) return Fail(At(path, key), "expected numbers");
            c[i] = (*it)[i].get<float>();
        }
        out = {c[0], c[1], c[2], c[3]};
        return true;
    }
};

// ---------------------------------------------------------------------------------------------
// Sections
// ---------------------------------------------------------------------------------------------

bool ReadConfigSetting(Reader& r, const std::string& key, const Json& v, ConfigSetting& out,
                       const std::string& path)
{
    int number = ConfigParamNumber(key);
    if (number == 0) {
        // Also the parameter's number as the key.
        char* end = nullptr;
        long n = std::strtol(key.c_str(), &end, 10);
        if (!key.empty() && *end == '\0' && ConfigParamName(static_cast<int>(n))) {
            number = static_cast<int>(n);
        }
    }
    const std::string at = path + "." + key;
    if (number == 0) return r.Fail(at, "not a configuration parameter");
    out = ConfigSetting{};
    out.number = number;
    switch (number) {
    case CFGPRM_CSPHERETEXTURE:
        if (!v.is_string()) return r.Fail(at, "expected a string");
        out.text = v.get<std::string>();
        if (out.text.size() >= sizeof(HostConfig::cSphereTexture)) {
            return r.Fail(at, "longer than 255 characters");
        }
        return true;
    case CFGPRM_STARRENDERPRM: {
        if (!r.Keys(v, at, {"brightest", "limit", "minBrightness", "logarithmic"})) return false;
        out.star = HostConfig{}.starPrm;
        return r.Number(v, "brightest", out.star.mag_hi, at) &&
               r.Number(v, "limit", out.star.mag_lo, at) &&
               r.Number(v, "minBrightness", out.star.brt_min, at) &&
               r.Bool(v, "logarithmic", out.star.map_log, at);
    }
    case CFGPRM_SURFACEREFLECT:
    case CFGPRM_SURFACERIPPLE:
    case CFGPRM_SURFACELIGHTS:
    case CFGPRM_ATMHAZE:
    case CFGPRM_ATMFOG:
    case CFGPRM_CLOUDS:
    case CFGPRM_CLOUDSHADOWS:
    case CFGPRM_LOCALLIGHT:
        if (!v.is_boolean()) return r.Fail(at, "expected true or false");
        out.value = v.get<bool>() ? 1.0 : 0.0;
        return true;
    case CFGPRM_PLANETARIUMFLAG:
        if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > 0xFFFFFFFFll) {
            return r.Fail(at, "expected a flag word (0 or more)");
        }
        out.value = static_cast<double>(v.get<long long>());
        return true;
    case CFGPRM_AMBIENTLEVEL:
        if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > 255) {
            return r.Fail(at, "expected a whole number from 0 to 255");
        }
        out.value = static_cast<double>(v.get<long long>());
        return true;
    case CFGPRM_SURFACEMAXLEVEL:
        if (!v.is_number_integer() || v.get<long long>() < -1000 || v.get<long long>() > 1000) {
            return r.Fail(at, "expected a whole number");
        }
        out.value = static_cast<double>(v.get<long long>());
        return true;
    default:
        if (!v.is_number()) return r.Fail(at, "expected a number");
        out.value = v.get<double>();
        return true;
    }
}

bool ReadConfig(Reader& r, const Json& j, std::vector<ConfigSetting>& out, const std::string& path)
{
    if (!r.IsObject(j, path)) return false;
    for (auto it = j.begin(); it != j.end(); ++it) {
        ConfigSetting s;
        if (!ReadConfigSetting(r, it.key(), it.value(), s, path)) return false;
        out.push_back(s);
    }
    return true;
}

bool ReadPlanetParams(Reader& r, const Json& j, PlanetParams& p, const std::string& path)
{
    if (!r.Keys(j, path,
                {"maxLevel", "ripple", "hazeExtent", "hazeDensity", "hazeShift", "hazeColour",
                 "fog", "shadowColour", "clouds", "cloudAltitude", "cloudRotation",
                 "cloudShadowDepth", "cloudMicro", "cloudMicroAltMin", "cloudMicroAltMax", "rings",
                 "ringMinRadius", "ringMaxRadius"})) {
        return false;
    }
    double shadowDepth = p.cloudShadowDepth;
    if (!(r.Integer(j, "maxLevel", p.maxLevel, path, -1000, 1000) &&
          r.Bool(j, "ripple", p.ripple, path) && r.Number(j, "hazeExtent", p.hazeExtent, path) &&
          r.Number(j, "hazeDensity", p.hazeDensity, path) &&
          r.Number(j, "hazeShift", p.hazeShift, path) &&
          r.Vector(j, "hazeColour", p.hazeColour, path) &&
          r.Number(j, "shadowColour", p.shadowColour, path) &&
          r.Bool(j, "clouds", p.hasClouds, path) &&
          r.Number(j, "cloudAltitude", p.cloudAltitude, path) &&
          r.Angle(j, "cloudRotation", p.cloudRotation, path) &&
          r.Number(j, "cloudShadowDepth", shadowDepth, path) &&
          r.Bool(j, "cloudMicro", p.cloudMicro, path) &&
          r.Number(j, "cloudMicroAltMin", p.cloudMicroAltMin, path) &&
          r.Number(j, "cloudMicroAltMax", p.cloudMicroAltMax, path) &&
          r.Bool(j, "rings", p.hasRings, path) &&
          r.Number(j, "ringMinRadius", p.ringMinRadius, path) &&
          r.Number(j, "ringMaxRadius", p.ringMaxRadius, path))) {
        return false;
    }
    p.cloudShadowDepth = static_cast<float>(shadowDepth);
    auto fog = j.find("fog");
    if (fog != j.end()) {
        const std::string at = path + ".fog";
        if (!r.Keys(*fog, at, {"density0", "density1", "altitude", "colour"})) return false;
        VECTOR3 colour = {p.fog[3], p.fog[4], p.fog[5]};
        if (!(r.Number(*fog, "density0", p.fog[0], at) &&
              r.Number(*fog, "density1", p.fog[1], at) &&
              r.Number(*fog, "altitude", p.fog[2], at) && r.Vector(*fog, "colour", colour, at))) {
            return false;
        }
        p.fog[3] = colour.x;
        p.fog[4] = colour.y;
        p.fog[5] = colour.z;
    }
    return true;
}

bool ReadAtmosphere(Reader& r, const Json& j, const BodySpec& body, AtmosphereSpec& a,
                    const std::string& path)
{
    if (!r.Keys(j, path,
                {"p0", "rho0", "scaleHeight", "gasConstant", "gamma", "altLimit", "radLimit",
                 "horizonAlt", "colour"})) {
        return false;
    }
    ATMCONST& c = a.constants;
    c.p0 = 101325.0;
    c.rho0 = 1.225;
    c.R = 286.91;
    c.gamma = 1.4;
    c.C = 0.0;
    c.O2pp = 0.0;
    c.altlimit = 2e5;
    c.horizonalt = 2e5;
    c.color0 = {0.29, 0.45, 0.8};
    double radLimit = -1.0;
    if (!(r.Positive(j, "p0", c.p0, path) && r.Positive(j, "rho0", c.rho0, path) &&
          r.Positive(j, "scaleHeight", a.scaleHeight, path) &&
          r.Positive(j, "gasConstant", c.R, path) && r.Positive(j, "gamma", c.gamma, path) &&
          r.Positive(j, "altLimit", c.altlimit, path) && r.Number(j, "radLimit", radLimit, path) &&
          r.Positive(j, "horizonAlt", c.horizonalt, path) &&
          r.Vector(j, "colour", c.color0, path))) {
        return false;
    }
    c.radlimit = radLimit > 0.0 ? radLimit : body.radius + c.altlimit;
    return true;
}

bool ReadBase(Reader& r, const Json& j, BaseSpec& b, const std::string& path)
{
    return r.Keys(j, path, {"name", "lng", "lat", "alt", "size", "heading"}) &&
           r.String(j, "name", b.name, path) && r.Angle(j, "lng", b.longitude, path) &&
           r.Angle(j, "lat", b.latitude, path) && r.Number(j, "alt", b.altitude, path) &&
           r.Positive(j, "size", b.size, path) && r.Angle(j, "heading", b.heading, path) &&
           (!b.name.empty() || r.Fail(path + ".name", "a base needs a name"));
}

bool ReadBody(Reader& r, const Json& j, BodySpec& b, const std::string& path)
{
    if (!r.Keys(j, path,
                {"name", "type", "radius", "mass", "position", "orbit", "rotation", "params",
                 "atmosphere", "bases"})) {
        return false;
    }
    std::string type = "planet";
    if (!(r.String(j, "name", b.name, path) && r.String(j, "type", type, path))) return false;
    if (b.name.empty()) return r.Fail(path + ".name", "a body needs a name");
    if (type != "planet" && type != "star") {
        return r.Fail(path + ".type", "expected \"star\" or \"planet\"");
    }
    b.star = type == "star";
    if (b.star) {
        b.radius = 6.96e8;
        b.mass = 1.989e30;
    }
    if (!(r.Positive(j, "radius", b.radius, path) && r.Positive(j, "mass", b.mass, path) &&
          r.Vector(j, "position", b.position, path))) {
        return false;
    }
    if (auto o = j.find("orbit"); o != j.end()) {
        const std::string at = path + ".orbit";
        if (j.contains("position")) return r.Fail(at, "give either a position or an orbit");
        b.orbitCentre.clear();
        if (!(r.Keys(*o, at, {"centre", "radius", "period", "phase"}) &&
              r.String(*o, "centre", b.orbitCentre, at) &&
              r.Positive(*o, "radius", b.orbitRadius, at) &&
              r.Number(*o, "period", b.orbitPeriod, at) &&
              r.Angle(*o, "phase", b.orbitPhase, at))) {
            return false;
        }
        if (!o->contains("radius")) return r.Fail(at + ".radius", "an orbit needs a radius");
        if (b.orbitCentre.empty()) return r.Fail(at + ".centre", "an orbit needs a centre body");
    }
    if (auto o = j.find("rotation"); o != j.end()) {
        const std::string at = path + ".rotation";
        if (!(r.Keys(*o, at, {"period", "offset", "obliquity"}) &&
              r.Number(*o, "period", b.rotationPeriod, at) &&
              r.Angle(*o, "offset", b.rotationOffset, at) &&
              r.Angle(*o, "obliquity", b.obliquity, at))) {
            return false;
        }
    }
    if (auto o = j.find("params"); o != j.end()) {
        if (!ReadPlanetParams(r, *o, b.params, path + ".params")) return false;
    }
    if (auto o = j.find("atmosphere"); o != j.end()) {
        if (b.star) return r.Fail(path + ".atmosphere", "a star has no atmosphere here");
        AtmosphereSpec a;
        if (!ReadAtmosphere(r, *o, b, a, path + ".atmosphere")) return false;
        b.atmosphere = a;
    }
    if (auto o = j.find("bases"); o != j.end()) {
        if (!o->is_array()) return r.Fail(path + ".bases", "expected a list");
        for (size_t i = 0; i < o->size(); ++i) {
            BaseSpec base;
            if (!ReadBase(r, (*o)[i], base, path + ".bases[" + std::to_string(i) + "]"))
                return false;
            b.bases.push_back(base);
        }
    }
    return true;
}

bool ReadLevel(Reader& r, const Json& j, const char* key, LevelSpec& level, const std::string& path)
{
    auto it = j.find(key);
    if (it == j.end()) return true;
    const std::string at = Reader::At(path, key);
    if (it->is_number()) {
        level = LevelSpec{};
        level.value = it->get<double>();
        return true;
    }
    return r.Keys(*it, at, {"min", "max", "period"}) && r.Number(*it, "min", level.minimum, at) &&
           r.Number(*it, "max", level.maximum, at) && r.Positive(*it, "period", level.period, at);
}

bool ReadVessel(Reader& r, const Json& j, VesselSpec& v, const std::string& path)
{
    if (!r.Keys(j, path,
                {"name",    "class",    "size",     "mass",    "body",   "lng",  "lat",
                 "alt",     "position", "velocity", "heading", "pitch",  "bank", "airspeed",
                 "density", "meshes",   "exhausts", "beacons", "lights", "vc"})) {
        return false;
    }
    if (auto vc = j.find("vc"); vc != j.end()) {
        const std::string at = path + ".vc";
        if (!r.Keys(*vc, at, {"hud", "mfds"})) return false;
        // [mesh, group] with the mesh an index into this vessel's mesh list.
        auto pair = [&](const Json& p, VCDISPLAYSPEC& out, const std::string& where) {
            if (p.is_null()) return true;
            if (!p.is_array() || p.size() != 2 || !p[0].is_number_integer() ||
                !p[1].is_number_integer() || p[0].get<long long>() < 0 ||
                p[1].get<long long>() < 0 || p[0].get<long long>() > 65535 ||
                p[1].get<long long>() > 65535) {
                return r.Fail(where, "expected [mesh, group] (whole numbers) or null");
            }
            out = {static_cast<int32_t>(p[0].get<long long>()),
                   static_cast<int32_t>(p[1].get<long long>())};
            return true;
        };
        if (auto hud = vc->find("hud"); hud != vc->end() && !pair(*hud, v.vcHud, at + ".hud")) {
            return false;
        }
        if (auto mfds = vc->find("mfds"); mfds != vc->end()) {
            if (!mfds->is_array() || mfds->size() > 10) {
                return r.Fail(at + ".mfds", "expected a list of at most 10 displays");
            }
            for (size_t i = 0; i < mfds->size(); ++i) {
                if (!pair((*mfds)[i], v.vcMfd[i], at + ".mfds[" + std::to_string(i) + "]")) {
                    return false;
                }
            }
        }
    }
    auto cls = j.find("class");
    if (cls != j.end() && cls->is_null()) {
        v.hasClassName = false;
        v.className.clear();
    } else if (!r.String(j, "class", v.className, path)) {
        return false;
    }
    double airspeed = -1.0;
    double density = -1.0;
    if (!(r.String(j, "name", v.name, path) && r.Positive(j, "size", v.size, path) &&
          r.Positive(j, "mass", v.mass, path) && r.String(j, "body", v.body, path) &&
          r.Angle(j, "lng", v.longitude, path) && r.Angle(j, "lat", v.latitude, path) &&
          r.Number(j, "alt", v.altitude, path) && r.Vector(j, "position", v.position, path) &&
          r.Vector(j, "velocity", v.velocity, path) && r.Angle(j, "heading", v.heading, path) &&
          r.Angle(j, "pitch", v.pitch, path) && r.Angle(j, "bank", v.bank, path) &&
          r.Number(j, "airspeed", airspeed, path) && r.Number(j, "density", density, path))) {
        return false;
    }
    if (v.name.empty()) return r.Fail(path + ".name", "a vessel needs a name");
    if (j.contains("airspeed")) v.airspeed = airspeed;
    if (j.contains("density")) v.density = density;
    if (!v.body.empty() && j.contains("position")) {
        return r.Fail(path, "give either a body with lng, lat, alt or a global position");
    }
    if (auto o = j.find("meshes"); o != j.end()) {
        if (!o->is_array()) return r.Fail(path + ".meshes", "expected a list");
        for (size_t i = 0; i < o->size(); ++i) {
            const std::string at = path + ".meshes[" + std::to_string(i) + "]";
            MeshRefSpec m;
            int visibility = m.visibility;
            std::string use = "template";
            if (!(r.Keys((*o)[i], at, {"file", "visibility", "offset", "use"}) &&
                  r.String((*o)[i], "file", m.file, at) &&
                  r.Integer((*o)[i], "visibility", visibility, at, 0, 0xFFFF) &&
                  r.Vector((*o)[i], "offset", m.offset, at) && r.String((*o)[i], "use", use, at))) {
                return false;
            }
            if (m.file.empty()) return r.Fail(at + ".file", "a mesh needs a file");
            if (use != "template" && use != "copy") {
                return r.Fail(at + ".use", "expected \"template\" or \"copy\"");
            }
            m.visibility = static_cast<uint16_t>(visibility);
            m.keepTemplate = use == "template";
            v.meshes.push_back(m);
        }
    }
    if (auto o = j.find("exhausts"); o != j.end()) {
        if (!o->is_array()) return r.Fail(path + ".exhausts", "expected a list");
        for (size_t i = 0; i < o->size(); ++i) {
            const std::string at = path + ".exhausts[" + std::to_string(i) + "]";
            ExhaustSpecS e;
            if (!(r.Keys((*o)[i], at,
                         {"position", "direction", "length", "width", "offset", "modulate", "level",
                          "texture"}) &&
                  r.Vector((*o)[i], "position", e.position, at) &&
                  r.Vector((*o)[i], "direction", e.direction, at) &&
                  r.Positive((*o)[i], "length", e.length, at) &&
                  r.Positive((*o)[i], "width", e.width, at) &&
                  r.Number((*o)[i], "offset", e.offset, at) &&
                  r.Number((*o)[i], "modulate", e.modulate, at) &&
                  ReadLevel(r, (*o)[i], "level", e.level, at) &&
                  r.String((*o)[i], "texture", e.texture, at))) {
                return false;
            }
            v.exhausts.push_back(e);
        }
    }
    if (auto o = j.find("beacons"); o != j.end()) {
        if (!o->is_array()) return r.Fail(path + ".beacons", "expected a list");
        for (size_t i = 0; i < o->size(); ++i) {
            const std::string at = path + ".beacons[" + std::to_string(i) + "]";
            BeaconSpecS b;
            int shape = 0;
            if (!(r.Keys((*o)[i], at,
                         {"shape", "position", "colour", "size", "falloff", "period", "duration",
                          "offset", "active"}) &&
                  r.Integer((*o)[i], "shape", shape, at, 0, 1000) &&
                  r.Vector((*o)[i], "position", b.position, at) &&
                  r.Vector((*o)[i], "colour", b.colour, at) &&
                  r.Positive((*o)[i], "size", b.size, at) &&
                  r.Number((*o)[i], "falloff", b.falloff, at) &&
                  r.Number((*o)[i], "period", b.period, at) &&
                  r.Number((*o)[i], "duration", b.duration, at) &&
                  r.Number((*o)[i], "offset", b.offset, at) &&
                  r.Bool((*o)[i], "active", b.active, at))) {
                return false;
            }
            b.shape = static_cast<uint32_t>(shape);
            v.beacons.push_back(b);
        }
    }
    if (auto o = j.find("lights"); o != j.end()) {
        if (!o->is_array()) return r.Fail(path + ".lights", "expected a list");
        for (size_t i = 0; i < o->size(); ++i) {
            const std::string at = path + ".lights[" + std::to_string(i) + "]";
            const Json& l = (*o)[i];
            LightSpecS s;
            std::string type = "point";
            VECTOR3 attenuation = {s.attenuation[0], s.attenuation[1], s.attenuation[2]};
            if (!(r.Keys(l, at,
                         {"type", "active", "intensity", "position", "direction", "diffuse",
                          "specular", "ambient", "range", "attenuation", "umbra", "penumbra"}) &&
                  r.String(l, "type", type, at) && r.Bool(l, "active", s.active, at) &&
                  r.Number(l, "intensity", s.intensity, at) &&
                  r.Vector(l, "position", s.position, at) &&
                  r.Vector(l, "direction", s.direction, at) &&
                  r.Colour(l, "diffuse", s.diffuse, at) &&
                  r.Colour(l, "specular", s.specular, at) &&
                  r.Colour(l, "ambient", s.ambient, at) && r.Number(l, "range", s.range, at) &&
                  r.Vector(l, "attenuation", attenuation, at) && r.Angle(l, "umbra", s.umbra, at) &&
                  r.Angle(l, "penumbra", s.penumbra, at))) {
                return false;
            }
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
            v.lights.push_back(s);
        }
    }
    return true;
}

bool ReadMesh(Reader& r, const Json& j, MeshSpec& m, const std::string& path)
{
    if (!r.Keys(j, path, {"name", "file", "groups"}) || !r.String(j, "name", m.name, path) ||
        !r.String(j, "file", m.file, path)) {
        return false;
    }
    if (m.name.empty()) return r.Fail(path + ".name", "a mesh needs a name");
    if (m.file.empty()) m.file = m.name;
    auto groups = j.find("groups");
    if (groups == j.end()) return true;
    if (!groups->is_array()) return r.Fail(path + ".groups", "expected a list");
    for (size_t i = 0; i < groups->size(); ++i) {
        const std::string at = path + ".groups[" + std::to_string(i) + "]";
        const Json& g = (*groups)[i];
        MeshGroupSpec spec;
        int flags = 0;
        int mfd = 0;
        int surface = 0;
        if (!(r.Keys(g, at,
                     {"group", "userFlags", "texture2", "texture2Weight", "mfd", "surface"}) &&
              r.Integer(g, "userFlags", flags, at, 0, 0x7FFFFFFF) &&
              r.String(g, "texture2", spec.texture2, at) &&
              r.Number(g, "texture2Weight", spec.texture2Weight, at) &&
              r.Integer(g, "mfd", mfd, at, 0, 10) &&
              r.Integer(g, "surface", surface, at, 0, 1000))) {
            return false;
        }
        auto which = g.find("group");
        if (which == g.end()) return r.Fail(at + ".group", "name the group (its name or number)");
        if (which->is_string())
            spec.name = which->get<std::string>();
        else if (!r.Integer(g, "group", spec.index, at, 0, 65535))
            return false;
        if (g.contains("userFlags")) spec.userFlags = static_cast<uint32_t>(flags);
        if (g.contains("mfd")) spec.mfd = mfd;
        if (g.contains("surface")) spec.surface = surface;
        if (spec.mfd && spec.surface)
            return r.Fail(at, "a group shows an MFD or a surface, not both");
        m.groups.push_back(spec);
    }
    return true;
}

bool IntList(Reader& r, const Json& j, const char* key, std::vector<int>& out, int lo, int hi,
             const std::string& path)
{
    auto it = j.find(key);
    if (it == j.end()) return true;
    const std::string at = Reader::At(path, key);
    if (!it->is_array()) return r.Fail(at, "expected a list of whole numbers");
    for (const Json& n : *it) {
        if (!n.is_number_integer() || n.get<long long>() < lo || n.get<long long>() > hi) {
            return r.Fail(at, "expected whole numbers from " + std::to_string(lo) + " to " +
                                  std::to_string(hi));
        }
        out.push_back(static_cast<int>(n.get<long long>()));
    }
    return true;
}

bool ReadOverlayTextures(Reader& r, const Json& j, OverlaySpec& o, const std::string& path)
{
    auto list = j.find("textures");
    if (list == j.end()) return true;
    const std::string at = path + ".textures";
    if (!list->is_array()) return r.Fail(at, "expected a list");
    for (size_t i = 0; i < list->size(); ++i) {
        const Json& t = (*list)[i];
        const std::string item = at + "[" + std::to_string(i) + "]";
        OverlayTexture texture;
        if (!(r.Keys(t, item, {"name", "flags", "blitAt"}) &&
              r.String(t, "name", texture.name, item) &&
              r.Integer(t, "flags", texture.flags, item, 0, 0xFFFF))) {
            return false;
        }
        if (texture.name.empty()) return r.Fail(item + ".name", "expected a file name");
        if (auto b = t.find("blitAt"); b != t.end()) {
            if (!b->is_array() || b->size() != 2 || !(*b)[0].is_number_integer() ||
                !(*b)[1].is_number_integer()) {
                return r.Fail(item + ".blitAt", "expected [x, y] of integers");
            }
            texture.blitAt = VECTOR3{double((*b)[0].get<long long>()),
                                     double((*b)[1].get<long long>()), 0.0};
        }
        o.textures.push_back(std::move(texture));
    }
    return true;
}

bool ReadOverlay(Reader& r, const Json& j, OverlaySpec& o, const std::string& path)
{
    if (!r.Keys(j, path, {"panel", "mfds", "missingMfds", "mfdSize", "hud", "blits", "dcFrames",
                          "textures", "surfaceCalls"}))
        return false;
    if (auto p = j.find("panel"); p != j.end()) {
        const std::string at = path + ".panel";
        if (p->is_boolean()) {
            o.panel = p->get<bool>();
        } else {
            o.panel = true;
            if (!(r.Keys(*p, at, {"mesh", "texture", "scale", "offset"}) &&
                  r.String(*p, "mesh", o.panelMesh, at) &&
                  r.String(*p, "texture", o.panelTexture, at) &&
                  r.Positive(*p, "scale", o.panelScale, at))) {
                return false;
            }
            if (auto off = p->find("offset"); off != p->end()) {
                if (!off->is_array() || off->size() != 2 || !(*off)[0].is_number() ||
                    !(*off)[1].is_number()) {
                    return r.Fail(at + ".offset", "expected [x, y]");
                }
                o.panelOffset = VECTOR3{(*off)[0].get<double>(), (*off)[1].get<double>(), 0.0};
            }
        }
    }
    return r.Bool(j, "mfds", o.mfds, path) &&
           IntList(r, j, "missingMfds", o.missingMfds, 0, 10, path) &&
           r.Integer(j, "mfdSize", o.mfdSize, path, 1, 4096) && r.Bool(j, "hud", o.hud, path) &&
           r.Bool(j, "blits", o.blits, path) &&
           IntList(r, j, "dcFrames", o.dcFrames, 0, 100000000, path) &&
           ReadOverlayTextures(r, j, o, path) && r.Bool(j, "surfaceCalls", o.surfaceCalls, path);
}

bool ReadCamera(Reader& r, const Json& j, CameraSpec& c, const std::string& path)
{
    if (!r.Keys(j, path,
                {"body", "lng", "lat", "alt", "vessel", "offset", "position", "target", "direction",
                 "heading", "pitch", "up", "aperture", "mode", "internal", "cockpit", "proxy"})) {
        return false;
    }
    int placements = (j.contains("body") ? 1 : 0) + (j.contains("vessel") ? 1 : 0) +
                     (j.contains("position") ? 1 : 0);
    if (placements > 1) return r.Fail(path, "give one of body, vessel and position");
    if (placements == 1) {
        c.body.clear();
        c.vessel.clear();
        c.position.reset();
    }
    int orientations = (j.contains("target") ? 1 : 0) + (j.contains("direction") ? 1 : 0) +
                       ((j.contains("heading") || j.contains("pitch")) ? 1 : 0);
    if (orientations > 1) return r.Fail(path, "give one of target, direction and heading/pitch");
    if (orientations == 1) {
        c.target.clear();
        c.direction.reset();
        c.heading = 0.0;
        c.pitch = 0.0;
    }
    std::string mode = c.mode == 0 ? "cockpit" : "external";
    std::string cockpit = c.cockpit == 3 ? "virtual" : (c.cockpit == 2 ? "panels" : "generic");
    double aperture = c.aperture;
    if (!(r.String(j, "body", c.body, path) && r.Angle(j, "lng", c.longitude, path) &&
          r.Angle(j, "lat", c.latitude, path) && r.Number(j, "alt", c.altitude, path) &&
          r.String(j, "vessel", c.vessel, path) && r.Vector(j, "offset", c.offset, path) &&
          r.Vector(j, "position", c.position, path) && r.String(j, "target", c.target, path) &&
          r.Vector(j, "direction", c.direction, path) && r.Angle(j, "heading", c.heading, path) &&
          r.Angle(j, "pitch", c.pitch, path) && r.Vector(j, "up", c.up, path) &&
          r.Angle(j, "aperture", aperture, path) && r.String(j, "mode", mode, path) &&
          r.Bool(j, "internal", c.internal, path) && r.String(j, "cockpit", cockpit, path) &&
          r.String(j, "proxy", c.proxy, path))) {
        return false;
    }
    if (!(aperture > 0.0 && aperture < 1.5707963)) {
        return r.Fail(path + ".aperture", "expected degrees between 0 and 90");
    }
    c.aperture = aperture;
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

bool ReadClientFile(Reader& r, const Json& j, ClientFileSpec& f, const std::string& path)
{
    if (!r.Keys(j, path, {"file", "absent", "keep", "items", "lines"}) ||
        !r.String(j, "file", f.file, path) || !r.Bool(j, "absent", f.absent, path) ||
        !r.Bool(j, "keep", f.keep, path)) {
        return false;
    }
    if (f.file.empty()) return r.Fail(path + ".file", "a client file needs a name");
    if (f.file.find("..") != std::string::npos || f.file[0] == '/' || f.file[0] == '\\' ||
        f.file.find(':') != std::string::npos) {
        return r.Fail(path + ".file", "expected a name inside the working directory");
    }
    if (auto items = j.find("items"); items != j.end()) {
        if (!r.IsObject(*items, path + ".items")) return false;
        for (auto it = items->begin(); it != items->end(); ++it) {
            const Json& v = it.value();
            std::string text;
            if (v.is_string())
                text = v.get<std::string>();
            else if (v.is_number_integer())
                text = std::to_string(v.get<long long>());
            else if (v.is_boolean())
                text = v.get<bool>() ? "1" : "0";
            else if (v.is_number())
                text = v.dump();
            else
                return r.Fail(path + ".items." + it.key(), "expected a string or a number");
            f.lines.push_back(it.key() + " = " + text);
        }
    }
    if (auto lines = j.find("lines"); lines != j.end()) {
        if (!lines->is_array()) return r.Fail(path + ".lines", "expected a list of strings");
        for (const Json& line : *lines) {
            if (!line.is_string()) return r.Fail(path + ".lines", "expected a list of strings");
            f.lines.push_back(line.get<std::string>());
        }
    }
    if (f.absent && !f.lines.empty()) return r.Fail(path, "an absent file has no items");
    return true;
}

// camera: the camera the event is checked against (a copy; the event keeps its own keys).
bool ReadEvent(Reader& r, const Json& j, TimelineEvent& e, CameraSpec camera,
               const std::string& path)
{
    if (!r.Keys(j, path,
                {"frame", "run", "camera", "createVessel", "deleteVessel", "key", "keyDown",
                 "keyUp", "pause", "step", "config", "screenshot", "endRun", "focus", "debugString",
                 "log", "popupsChanged"})) {
        return false;
    }
    if (!j.contains("frame")) return r.Fail(path + ".frame", "an event needs a frame");
    if (!r.Integer(j, "frame", e.frame, path, 0, 100000000) ||
        !r.Integer(j, "run", e.run, path, 1, 1000)) {
        return false;
    }
    int actions = static_cast<int>(j.size()) - 1 - (j.contains("run") ? 1 : 0);
    if (actions != 1) return r.Fail(path, "an event has exactly one action besides frame and run");
    using K = TimelineEvent::Kind;
    if (auto it = j.find("camera"); it != j.end()) {
        e.kind = K::Camera;
        e.cameraChange = it->dump();
        return ReadCamera(r, *it, camera, path + ".camera");
    }
    if (auto it = j.find("createVessel"); it != j.end()) {
        e.kind = K::CreateVessel;
        return ReadVessel(r, *it, e.vessel, path + ".createVessel");
    }
    for (const char* keyName : {"key", "keyDown", "keyUp"}) {
        auto it = j.find(keyName);
        if (it == j.end()) continue;
        e.kind = K::Key;
        e.keyUp = std::strcmp(keyName, "keyUp") == 0;
        e.keyDownOnly = std::strcmp(keyName, "keyDown") == 0;
        if (it->is_number_integer() && it->get<long long>() > 0 && it->get<long long>() < 256) {
            e.virtualKey = static_cast<unsigned>(it->get<long long>());
        } else if (it->is_string()) {
            e.virtualKey = VirtualKeyFromName(it->get<std::string>());
        }
        if (e.virtualKey == 0)
            return r.Fail(path + "." + keyName, "expected a key name or code 1 .. 255");
        return true;
    }
    if (j.contains("pause")) {
        e.kind = K::Pause;
        return r.Bool(j, "pause", e.flag, path);
    }
    if (j.contains("step")) {
        e.kind = K::Step;
        e.value = 0.0;
        return r.Positive(j, "step", e.value, path);
    }
    if (auto it = j.find("config"); it != j.end()) {
        e.kind = K::Config;
        return ReadConfig(r, *it, e.config, path + ".config");
    }
    if (auto it = j.find("screenshot"); it != j.end()) {
        e.kind = K::Screenshot;
        return it->is_boolean() && it->get<bool>() ? true
                                                   : r.Fail(path + ".screenshot", "expected true");
    }
    if (auto it = j.find("endRun"); it != j.end()) {
        e.kind = K::EndRun;
        if (it->is_boolean()) return it->get<bool>() || r.Fail(path + ".endRun", "expected true");
        return r.Keys(*it, path + ".endRun", {"fastClose"}) &&
               r.Bool(*it, "fastClose", e.flag, path + ".endRun");
    }
    if (auto it = j.find("popupsChanged"); it != j.end()) {
        e.kind = K::PopupsChanged;
        return it->is_boolean() && it->get<bool>()
                   ? true
                   : r.Fail(path + ".popupsChanged", "expected true");
    }
    struct Named {
        const char* key;
        K kind;
    };
    for (Named n : {Named{"deleteVessel", K::DeleteVessel}, Named{"focus", K::Focus},
                    Named{"debugString", K::DebugString}, Named{"log", K::Log}}) {
        if (!j.contains(n.key)) continue;
        e.kind = n.kind;
        if (!r.String(j, n.key, e.text, path)) return false;
        if (e.text.empty() && n.kind != K::DebugString)
            return r.Fail(Reader::At(path, n.key), "expected text");
        return true;
    }
    return r.Fail(path, "no action");
}

bool ReadScenario(Reader& r, const Json& j, Scenario& s)
{
    if (!r.Keys(j, "scenario",
                {"title", "client", "frames", "runs", "screenshots", "host", "config", "clock",
                 "video", "clientFiles", "bodies", "meshes", "vessels", "focus", "camera",
                 "debugString", "overlay", "timeline"})) {
        return false;
    }
    int frames = 0;
    if (!(r.String(j, "title", s.title, "") && r.String(j, "client", s.client, "") &&
          r.Integer(j, "frames", frames, "", 0, 100000000) &&
          r.Integer(j, "runs", s.runs, "", 0, 100) && r.String(j, "focus", s.focus, "") &&
          r.String(j, "debugString", s.debugString, ""))) {
        return false;
    }
    if (j.contains("frames")) s.frames = frames;
    if (s.client.find_first_of("\\/:.") != std::string::npos) {
        return r.Fail("client", "expected a module name without folder or extension");
    }
    if (auto o = j.find("screenshots"); o != j.end()) {
        if (!r.Keys(*o, "screenshots", {"folder", "frames"}) ||
            !r.String(*o, "folder", s.shotDir, "screenshots")) {
            return false;
        }
        if (auto f = o->find("frames"); f != o->end()) {
            if (!f->is_array()) return r.Fail("screenshots.frames", "expected a list of frames");
            for (const Json& n : *f) {
                if (!n.is_number_integer() || n.get<long long>() < 0 ||
                    n.get<long long>() > 100000000) {
                    return r.Fail("screenshots.frames", "expected frame numbers (0 or more)");
                }
                s.shotFrames.push_back(static_cast<int>(n.get<long long>()));
            }
        }
    }
    if (auto o = j.find("host"); o != j.end()) {
        if (!r.Keys(*o, "host", {"refuseRegistration"}) ||
            !r.Bool(*o, "refuseRegistration", s.refuseRegistration, "host")) {
            return false;
        }
    }
    if (auto o = j.find("config"); o != j.end()) {
        std::vector<ConfigSetting> settings;
        if (!ReadConfig(r, *o, settings, "config")) return false;
        for (const ConfigSetting& c : settings) ApplyConfigSetting(s.config, c);
    }
    if (auto o = j.find("clock"); o != j.end()) {
        if (!(r.Keys(*o, "clock", {"start", "mjd", "step", "paused"}) &&
              r.Number(*o, "start", s.clock.start, "clock") &&
              r.Number(*o, "mjd", s.clock.mjd, "clock") &&
              r.Positive(*o, "step", s.clock.step, "clock") &&
              r.Bool(*o, "paused", s.clock.paused, "clock"))) {
            return false;
        }
    }
    if (auto o = j.find("video"); o != j.end()) {
        if (!(r.Keys(*o, "video", {"width", "height", "fullscreen", "device", "mode"}) &&
              r.Integer(*o, "width", s.video.width, "video", 16, 8192) &&
              r.Integer(*o, "height", s.video.height, "video", 16, 8192) &&
              r.Bool(*o, "fullscreen", s.video.fullscreen, "video") &&
              r.Integer(*o, "device", s.video.device, "video", -1000, 1000) &&
              r.Integer(*o, "mode", s.video.mode, "video", -1000, 100000))) {
            return false;
        }
    }
    if (auto o = j.find("clientFiles"); o != j.end()) {
        if (!o->is_array()) return r.Fail("clientFiles", "expected a list");
        for (size_t i = 0; i < o->size(); ++i) {
            ClientFileSpec f;
            if (!ReadClientFile(r, (*o)[i], f, "clientFiles[" + std::to_string(i) + "]"))
                return false;
            s.clientFiles.push_back(f);
        }
    }
    if (auto o = j.find("bodies"); o != j.end()) {
        if (!o->is_array() || o->empty())
            return r.Fail("bodies", "expected a list, the star first");
        for (size_t i = 0; i < o->size(); ++i) {
            BodySpec b;
            if (!ReadBody(r, (*o)[i], b, "bodies[" + std::to_string(i) + "]")) return false;
            s.bodies.push_back(b);
        }
    } else {
        BodySpec sun;
        sun.name = "Sun";
        sun.star = true;
        sun.radius = 6.96e8;
        sun.mass = 1.989e30;
        s.bodies.push_back(sun);
    }
    if (auto o = j.find("meshes"); o != j.end()) {
        if (!o->is_array()) return r.Fail("meshes", "expected a list");
        for (size_t i = 0; i < o->size(); ++i) {
            MeshSpec m;
            const std::string at = "meshes[" + std::to_string(i) + "]";
            if (!ReadMesh(r, (*o)[i], m, at)) return false;
            if (s.FindMesh(m.name))
                return r.Fail(at + ".name", "\"" + m.name + "\" is there twice");
            s.meshes.push_back(m);
        }
    }
    if (auto o = j.find("overlay"); o != j.end()) {
        if (!ReadOverlay(r, *o, s.overlay, "overlay")) return false;
    }
    if (auto o = j.find("vessels"); o != j.end()) {
        if (!o->is_array()) return r.Fail("vessels", "expected a list");
        for (size_t i = 0; i < o->size(); ++i) {
            VesselSpec v;
            if (!ReadVessel(r, (*o)[i], v, "vessels[" + std::to_string(i) + "]")) return false;
            s.vessels.push_back(v);
        }
    }
    // Default camera: 1 AU from the star, looking at it.
    s.camera.position = VECTOR3{-1.496e11, 0, 0};
    s.camera.target = s.bodies.front().name;
    if (auto o = j.find("camera"); o != j.end()) {
        if (!ReadCamera(r, *o, s.camera, "camera")) return false;
    }
    if (auto o = j.find("timeline"); o != j.end()) {
        if (!o->is_array()) return r.Fail("timeline", "expected a list of events");
        for (size_t i = 0; i < o->size(); ++i) {
            TimelineEvent e;
            if (!ReadEvent(r, (*o)[i], e, s.camera, "timeline[" + std::to_string(i) + "]")) {
                return false;
            }
            s.timeline.push_back(e);
        }
        std::stable_sort(
            s.timeline.begin(), s.timeline.end(),
            [](const TimelineEvent& a, const TimelineEvent& b) { return a.frame < b.frame; });
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Consistency of names across sections
// ---------------------------------------------------------------------------------------------

bool CheckNames(Reader& r, const Scenario& s)
{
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
        for (size_t k = 0; k < i; ++k) {
            if (s.bodies[k].name == b.name)
                return r.Fail(at + ".name", "\"" + b.name + "\" is there twice");
        }
        if (!b.orbitCentre.empty()) {
            bool earlier = false;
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
        if (!v.body.empty() && !hasBody(v.body))
            return r.Fail(at + ".body", "no body \"" + v.body + "\"");
    }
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
            CameraSpec c = s.camera;
            std::string error;
            if (!ApplyCameraChange(c, e.cameraChange, error)) return r.Fail(at + ".camera", error);
            if (!checkCamera(c, at + ".camera")) return false;
        }
        if (e.kind == TimelineEvent::Kind::CreateVessel && !e.vessel.body.empty() &&
            !hasBody(e.vessel.body)) {
            return r.Fail(at + ".createVessel.body", "no body \"" + e.vessel.body + "\"");
        }
        if (e.run > s.runs)
            return r.Fail(at + ".run", "the scenario has " + std::to_string(s.runs) + " run(s)");
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Entry points
// ---------------------------------------------------------------------------------------------

bool VesselSpec::HasVcDisplays() const
{
    if (vcHud.nmesh >= 0) return true;
    for (const VCDISPLAYSPEC& d : vcMfd) {
        if (d.nmesh >= 0) return true;
    }
    return false;
}

const MeshSpec* Scenario::FindMesh(const std::string& name) const
{
    for (const MeshSpec& m : meshes) {
        if (m.name == name) return &m;
    }
    return nullptr;
}

double LevelSpec::At(double simTime) const
{
    if (period <= 0.0) return value;
    double phase = 2.0 * 3.14159265358979323846 * simTime / period;
    return minimum + (maximum - minimum) * 0.5 * (1.0 - std::cos(phase));
}

std::optional<Scenario> ParseScenario(const std::string& text, std::string& error)
{
    Json j = Json::parse(text, nullptr, false, true);  // no exceptions; comments allowed
    if (j.is_discarded()) {
        error = "not valid JSON";
        return std::nullopt;
    }
    if (!j.is_object()) {
        error = "a scenario is a JSON object";
        return std::nullopt;
    }
    Reader r;
    Scenario s;
    try {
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
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        error = "cannot read " + path;
        return std::nullopt;
    }
    std::optional<Scenario> s = ParseScenario(text.str(), error);
    if (!s) error = path + ": " + error;
    return s;
}

bool ApplyCameraChange(CameraSpec& camera, const std::string& change, std::string& error)
{
    Json j = Json::parse(change, nullptr, false);
    if (j.is_discarded()) {
        error = "not valid JSON";
        return false;
    }
    Reader r;
    CameraSpec c = camera;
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

void ApplyConfigSetting(HostConfig& c, const ConfigSetting& s)
{
    bool on = s.value != 0.0;
    switch (s.number) {
    case CFGPRM_SURFACEMAXLEVEL: c.surfaceMaxLevel = static_cast<int>(s.value); break;
    case CFGPRM_SURFACEREFLECT: c.surfaceReflect = on; break;
    case CFGPRM_SURFACERIPPLE: c.surfaceRipple = on; break;
    case CFGPRM_SURFACELIGHTS: c.surfaceLights = on; break;
    case CFGPRM_ATMHAZE: c.atmHaze = on; break;
    case CFGPRM_ATMFOG: c.atmFog = on; break;
    case CFGPRM_CLOUDS: c.clouds = on; break;
    case CFGPRM_CLOUDSHADOWS: c.cloudShadows = on; break;
    case CFGPRM_PLANETARIUMFLAG: c.planetariumFlag = static_cast<uint32_t>(s.value); break;
    case CFGPRM_STARRENDERPRM: c.starPrm = s.star; break;
    case CFGPRM_AMBIENTLEVEL: c.ambientLevel = static_cast<uint32_t>(s.value); break;
    case CFGPRM_CSPHERETEXTURE:
        std::snprintf(c.cSphereTexture, sizeof c.cSphereTexture, "%s", s.text.c_str());
        break;
    case CFGPRM_CSPHEREINTENS: c.cSphereIntensity = s.value; break;
    case CFGPRM_LOCALLIGHT: c.localLights = on; break;
    default: break;
    }
}

unsigned VirtualKeyFromName(const std::string& name)
{
    if (name.size() == 1) {
        char c = name[0];
        if (c >= 'a' && c <= 'z') return static_cast<unsigned>(c - 'a' + 'A');
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return static_cast<unsigned>(c);
        return 0;
    }
    if (name.size() >= 2 && name.size() <= 3 && (name[0] == 'F' || name[0] == 'f')) {
        int n = std::atoi(name.c_str() + 1);
        bool digits =
            std::all_of(name.begin() + 1, name.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (digits && n >= 1 && n <= 24) return 0x70u + static_cast<unsigned>(n - 1);
    }
    struct Named {
        const char* name;
        unsigned key;
    };
    static constexpr Named kKeys[] = {
        {"Escape", 0x1B}, {"Space", 0x20},    {"Return", 0x0D}, {"Enter", 0x0D},  {"Tab", 0x09},
        {"Back", 0x08},   {"Left", 0x25},     {"Up", 0x26},     {"Right", 0x27},  {"Down", 0x28},
        {"Shift", 0x10},  {"Control", 0x11},  {"Alt", 0x12},    {"Home", 0x24},   {"End", 0x23},
        {"PageUp", 0x21}, {"PageDown", 0x22}, {"Insert", 0x2D}, {"Delete", 0x2E},
    };
    for (const Named& k : kKeys) {
        if (name == k.name) return k.key;
    }
    return 0;
}

}  // namespace host
