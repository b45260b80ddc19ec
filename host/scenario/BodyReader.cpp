// BodyReader.cpp: the "bodies" section: the star first, then planets and moons, each with its
// orbit or fixed position, its rotation, its planet parameters, an atmosphere and bases.
// Angles are degrees in the file and radians in the records. No Windows header.
#include "host/scenario/SectionReaders.h"

namespace host {

namespace {

// The record arrives with its defaults in place and the readers write straight into it, so a key
// the file leaves out keeps its default. The chain stops at the first reader that refuses, and the
// fields read before it stay changed.
bool ReadPlanetParams(JsonReader& r, const Json& j, PlanetParams& p, const std::string& path)
{
    if (!r.Keys(j, path,
                {"maxLevel", "ripple", "hazeExtent", "hazeDensity", "hazeShift", "hazeColour",
                 "fog", "shadowColour", "clouds", "cloudAltitude", "cloudRotation",
                 "cloudShadowDepth", "cloudMicro", "cloudMicroAltMin", "cloudMicroAltMax", "rings",
                 "ringMinRadius", "ringMaxRadius"})) {
        return false;
    }
    // The record holds this depth as a float, while Number fills a double. The local starts from
    // the record's value, so a missing key writes that same value back.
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
        // The fog array holds density0, density1 and altitude in elements 0 to 2 and the colour in
        // 3 to 5. Vector needs a VECTOR3, so the colour passes through a copy that starts from the
        // present elements: a fog with only "altitude" changes fog[2] and nothing else.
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

// Needs body.radius to be final, because the default radius limit is built on it; ReadBody
// therefore reads the radius before it comes here.
bool ReadAtmosphere(JsonReader& r, const Json& j, const BodySpec& body, AtmosphereSpec& a,
                    const std::string& path)
{
    if (!r.Keys(j, path,
                {"p0", "rho0", "scaleHeight", "gasConstant", "gamma", "altLimit", "radLimit",
                 "horizonAlt", "colour"})) {
        return false;
    }
    ATMCONST& c = a.constants;
    // These defaults must be set before the reads below, which replace only what the file names. C
    // and O2pp have no key, so they stay 0 for an atmosphere read here.
    c.p0 = 101325.0;
    c.rho0 = 1.225;
    c.R = 286.91;
    c.gamma = 1.4;
    c.C = 0.0;
    c.O2pp = 0.0;
    c.altlimit = 2e5;
    c.horizonalt = 2e5;
    c.color0 = {0.29, 0.45, 0.8};
    // A negative start value stands for "not given" and is resolved once altLimit is known.
    double radLimit = -1.0;
    if (!(r.Positive(j, "p0", c.p0, path) && r.Positive(j, "rho0", c.rho0, path) &&
          r.Positive(j, "scaleHeight", a.scaleHeight, path) &&
          r.Positive(j, "gasConstant", c.R, path) && r.Positive(j, "gamma", c.gamma, path) &&
          r.Positive(j, "altLimit", c.altlimit, path) && r.Number(j, "radLimit", radLimit, path) &&
          r.Positive(j, "horizonAlt", c.horizonalt, path) &&
          r.Vector(j, "colour", c.color0, path))) {
        return false;
    }
    // The limit is measured from the body's centre. With a radius of 6.371e6, the default altLimit
    // of 2e5 and no radLimit, it becomes 6.571e6. A radLimit of 0 or less in the file gets the
    // same derived value.
    c.radlimit = radLimit > 0.0 ? radLimit : body.radius + c.altlimit;
    return true;
}

// A circular orbit around an earlier body, instead of a fixed position.
bool ReadOrbit(JsonReader& r, const Json& j, BodySpec& b, const std::string& path)
{
    auto o = j.find("orbit");
    if (o == j.end()) return true;
    const std::string at = path + ".orbit";
    // Only the presence of the key counts: even a position equal to the default conflicts with an
    // orbit.
    if (j.contains("position")) return r.Fail(at, "give either a position or an orbit");
    // Emptied first, so that the check below can tell a centre named by the file from one the
    // record already held.
    b.orbitCentre.clear();
    if (!(r.Keys(*o, at, {"centre", "radius", "period", "phase"}) &&
          r.String(*o, "centre", b.orbitCentre, at) &&
          r.Positive(*o, "radius", b.orbitRadius, at) &&
          r.Number(*o, "period", b.orbitPeriod, at) && r.Angle(*o, "phase", b.orbitPhase, at))) {
        return false;
    }
    // Positive accepts a missing key, so the presence of the radius needs its own check. Period
    // and phase may be left out and keep the record's values.
    if (!o->contains("radius")) return r.Fail(at + ".radius", "an orbit needs a radius");
    if (b.orbitCentre.empty()) return r.Fail(at + ".centre", "an orbit needs a centre body");
    return true;
}

bool ReadRotation(JsonReader& r, const Json& j, BodySpec& b, const std::string& path)
{
    auto o = j.find("rotation");
    if (o == j.end()) return true;
    const std::string at = path + ".rotation";
    return r.Keys(*o, at, {"period", "offset", "obliquity"}) &&
           r.Number(*o, "period", b.rotationPeriod, at) &&
           r.Angle(*o, "offset", b.rotationOffset, at) && r.Angle(*o, "obliquity", b.obliquity, at);
}

// The order matters: the type picks the default radius and mass, the file may then replace them,
// and the atmosphere comes after that because it uses the radius.
bool ReadBody(JsonReader& r, const Json& j, BodySpec& b, const std::string& path)
{
    if (!r.Keys(j, path,
                {"name", "type", "radius", "mass", "position", "orbit", "rotation", "params",
                 "atmosphere", "bases", "labels"})) {
        return false;
    }
    std::string type = "planet";
    if (!(r.String(j, "name", b.name, path) && r.String(j, "type", type, path))) return false;
    if (b.name.empty()) return r.Fail(path + ".name", "a body needs a name");
    if (type != "planet" && type != "star") {
        return r.Fail(path + ".type", "expected \"star\" or \"planet\"");
    }
    b.star = type == "star";
    // Set before the radius and mass are read, so a star that gives only its mass still gets a
    // radius of 6.96e8. A planet starts from the record's own defaults.
    if (b.star) {
        b.radius = 6.96e8;
        b.mass = 1.989e30;
    }
    if (!(r.Positive(j, "radius", b.radius, path) && r.Positive(j, "mass", b.mass, path) &&
          r.Vector(j, "position", b.position, path))) {
        return false;
    }
    if (!ReadOrbit(r, j, b, path) || !ReadRotation(r, j, b, path)) return false;
    if (auto o = j.find("params"); o != j.end()) {
        if (!ReadPlanetParams(r, *o, b.params, path + ".params")) return false;
    }
    if (auto o = j.find("atmosphere"); o != j.end()) {
        if (b.star) return r.Fail(path + ".atmosphere", "a star has no atmosphere here");
        // Filled as a local and assigned whole after a successful read, so a body without the
        // section keeps its atmosphere member as it was.
        AtmosphereSpec a;
        if (!ReadAtmosphere(r, *o, b, a, path + ".atmosphere")) return false;
        b.atmosphere = a;
    }
    // Labels share the reader of the celestial marker lists, but through the entry point that
    // allows a wider range of colour numbers.
    return r.Records(j, "bases", path, b.bases, ReadBase) &&
           r.Records(j, "labels", path, b.labels, ReadSurfaceLabelList);
}

}  // namespace

// Bodies are appended in file order. On a refusal, those read before the bad one are still in the
// list, so a caller must go by the result and not by the contents.
bool ReadBodiesSection(JsonReader& r, const Json& scenario, std::vector<BodySpec>& bodies)
{
    auto o = scenario.find("bodies");
    if (o == scenario.end()) {
        // A scenario without the section still gets one star, with the same radius and mass that
        // ReadBody gives a star by default. An empty list is refused below instead of getting this
        // default.
        BodySpec sun;
        sun.name = "Sun";
        sun.star = true;
        sun.radius = 6.96e8;
        sun.mass = 1.989e30;
        bodies.push_back(sun);
        return true;
    }
    if (!o->is_array() || o->empty()) return r.Fail("bodies", "expected a list, the star first");
    for (size_t i = 0; i < o->size(); ++i) {
        BodySpec b;
        if (!ReadBody(r, (*o)[i], b, "bodies[" + std::to_string(i) + "]")) return false;
        bodies.push_back(b);
    }
    return true;
}

}  // namespace host
