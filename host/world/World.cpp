// World.cpp: placing and moving the bodies, bases, vessels and camera. No Windows header.
#include "host/world/World.h"

#include "host/scenario/SectionReaders.h"
#include "host/world/HostMath.h"

#include <algorithm>
#include <cmath>

namespace host {

namespace {

// Builds the bodies, bases and vessels of a scenario and works out where they and the camera are
// at each frame. Build and Update keep one order: a body before its bases, all bodies before the
// vessels, and the camera last, because each step reads the positions and rotations set by the
// ones before. Places are computed afresh from the specs and the time, except a vessel's drift,
// which adds up step by step. Objects are owned by the body and vessel lists, and their addresses
// also stand in the handles set, which Find relies on, so both must change together.
constexpr double kTwoPi = 6.28318530717958647692;

// The orientation of an object in a frame whose columns are (east, up, north): heading from
// north towards east, pitch above the horizon, bank about the forward axis.
MATRIX3 AttitudeInFrame(const MATRIX3& frame, double heading, double pitch, double bank)
{
    VECTOR3 east = Column(frame, 0);
    VECTOR3 up = Column(frame, 1);
    VECTOR3 north = Column(frame, 2);
    // Heading 0 gives north and 90 degrees gives east.
    VECTOR3 level = east * std::sin(heading) + north * std::cos(heading);
    VECTOR3 forward = level * std::cos(pitch) + up * std::sin(pitch);
    // This is forward turned a further 90 degrees upwards. The two stay perpendicular at any
    // pitch, even straight up, where top points opposite to level.
    VECTOR3 top = up * std::cos(pitch) - level * std::sin(pitch);
    MATRIX3 r = LookRotation(forward, top);
    // Multiplied on the right, so the bank turns about the object's own forward axis: a positive
    // bank moves its right axis towards its up axis.
    return Multiply(r, RotationZ(bank));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Building
// ---------------------------------------------------------------------------------------------

bool World::Build(const Scenario& scenario, std::string& error)
{
    Clear();
    // Set before the vessels are made, since MakeVessel samples exhaust and stream levels at this
    // time.
    simTime = scenario.clock.start;
    for (const BodySpec& spec : scenario.bodies) {
        auto body = std::make_unique<HostBody>();
        body->spec = spec;
        body->type = spec.star ? OBJTP_STAR : OBJTP_PLANET;
        body->name = spec.name;
        body->size = spec.radius;
        body->mass = spec.mass;
        // Only bodies listed earlier can be a centre. The list order therefore puts a centre
        // before whatever orbits it, which PlaceBody needs; a name not found leaves the body
        // without a centre, at its own fixed position.
        for (const auto& earlier : bodies) {
            if (earlier->name == spec.orbitCentre) body->centre = earlier.get();
        }
        for (const BaseSpec& b : spec.bases) {
            auto base = std::make_unique<HostBase>();
            base->type = OBJTP_SURFBASE;
            base->name = b.name;
            base->size = b.size;
            // The body lives on the heap, so this address stays valid when its owning pointer
            // moves into the list below.
            base->planet = body.get();
            base->spec = b;
            handles.insert(base.get());
            body->bases.push_back(std::move(base));
        }
        handles.insert(body.get());
        bodies.push_back(std::move(body));
    }
    // Must come before the vessels: MakeVessel places each one against the finished bodies.
    for (auto& body : bodies) {
        PlaceBody(*body, simTime);
        for (auto& base : body->bases) PlaceBase(*base);
    }
    for (const VesselSpec& spec : scenario.vessels) {
        if (!MakeVessel(spec, error)) {
            Clear();
            return false;
        }
    }
    focus = vessels.empty() ? nullptr : vessels.front().get();
    if (!scenario.focus.empty() && !SetFocus(scenario.focus)) {
        error = "focus: no vessel \"" + scenario.focus + "\"";
        Clear();
        return false;
    }
    // Comes last, because the camera may name any body, base or vessel. Like the failures above, a
    // bad camera leaves an empty world and not a partial one.
    if (!SetCamera(scenario.camera, error)) {
        Clear();
        return false;
    }
    return true;
}

void World::Clear()
{
    vessels.clear();
    bodies.clear();
    handles.clear();
    // The focus and the camera's proxy are plain pointers into the lists just emptied, so they are
    // reset with them.
    focus = nullptr;
    camera = CameraState{};
}

// The vessel is held by a local pointer and enters the lists only at the end, so a failure returns
// with the world unchanged.
VdxVesselState* World::MakeVessel(const VesselSpec& spec, std::string& error)
{
    // FindByName stops at the first match, so a second object of the same name could not be
    // reached by name.
    if (FindByName(spec.name)) {
        error = "an object \"" + spec.name + "\" exists already";
        return nullptr;
    }
    auto v = std::make_unique<VdxVesselState>();
    v->spec = spec;
    v->type = OBJTP_VESSEL;
    v->name = spec.name;
    v->size = spec.size;
    v->mass = spec.mass;
    if (!spec.body.empty()) {
        // The name of a base or of another vessel gives null in the cast and ends in the same
        // error as an unknown name.
        v->body = dynamic_cast<HostBody*>(FindByName(spec.body));
        if (!v->body) {
            error = "vessel \"" + spec.name + "\": no body \"" + spec.body + "\"";
            return nullptr;
        }
    }
    size_t n = spec.exhausts.size();
    v->exhaustPosition.resize(n);
    v->exhaustDirection.resize(n);
    v->exhaustLevel.resize(n);
    v->exhaustTextures.assign(n, nullptr);
    for (size_t i = 0; i < n; ++i) {
        v->exhaustPosition[i] = spec.exhausts[i].position;
        v->exhaustDirection[i] = Normalised(spec.exhausts[i].direction);
        v->exhaustLevel[i] = spec.exhausts[i].level.At(simTime);
    }
    const size_t ns = spec.streams.size();
    v->streamSpecs.resize(ns);
    v->streamLevel.assign(ns, 0.0);
    v->streamPosition.resize(ns);
    v->streamDirection.resize(ns);
    v->clientStreams.assign(ns, nullptr);
    for (size_t i = 0; i < ns; ++i) {
        v->streamSpecs[i] = spec.streams[i].spec;
        v->streamPosition[i] = spec.streams[i].position;
        v->streamDirection[i] = Normalised(spec.streams[i].direction);
    }
    // The arrays get their full size before the loop, because each beacon record keeps the
    // addresses of its position and colour elements; resizing them later would leave those
    // pointers dangling.
    size_t nb = spec.beacons.size();
    v->beaconPosition.resize(nb);
    v->beaconColour.resize(nb);
    v->beacons.resize(nb);
    for (size_t i = 0; i < nb; ++i) {
        const BeaconSpecS& s = spec.beacons[i];
        v->beaconPosition[i] = s.position.value_or(VECTOR3{0, 0, 0});
        v->beaconColour[i] = s.colour;
        BEACONLIGHTSPEC& b = v->beacons[i];
        b.shape = s.shape;
        b.pos = s.position ? &v->beaconPosition[i] : nullptr;
        b.col = &v->beaconColour[i];
        b.size = s.size;
        b.falloff = s.falloff;
        b.period = s.period;
        b.duration = s.duration;
        b.tofs = s.offset;
        b.active = s.active;
    }
    for (const LightSpecS& l : spec.lights) v->lights.push_back(VdxLightState{l});
    v->meshTemplates.assign(spec.meshes.size(), nullptr);
    BuildAnimations(v->spec.animations, v->animation);
    // Needs the arrays sized above, as it fills in the levels and stream positions. A step of 0
    // sets the pose without adding drift.
    PlaceVessel(*v, 0.0);
    VdxVesselState* result = v.get();
    handles.insert(result);
    vessels.push_back(std::move(v));
    return result;
}

VdxVesselState* World::CreateVessel(const VesselSpec& spec, std::string& error)
{
    VdxVesselState* v = MakeVessel(spec, error);
    // The first vessel of a world without a focus takes the focus.
    if (v && !focus) focus = v;
    return v;
}

bool World::DeleteVessel(VdxVesselState* vessel)
{
    auto it = std::find_if(vessels.begin(), vessels.end(),
                           [&](const auto& v) { return v.get() == vessel; });
    if (it == vessels.end()) return false;
    handles.erase(vessel);
    vessels.erase(it);
    // The object is gone by now: only the pointer's value is compared. Focus passes to the first
    // vessel left, or to none.
    if (focus == vessel) focus = vessels.empty() ? nullptr : vessels.front().get();
    return true;
}

namespace {

// A component and its subtree into the records: the component is listed before its children.
ANIMATIONCOMP* AddComponent(HostAnimations& a, const AnimationComponentSpec& spec,
                            ANIMATIONCOMP* parent, std::vector<ANIMATIONCOMP*>& list)
{
    using Kind = AnimationComponentSpec::Kind;
    // Each group list gets its own heap vector, so the address passed to the transform below holds
    // while a.groups grows.
    a.groups.push_back(std::make_unique<std::vector<uint32_t>>(spec.groups));
    const std::vector<uint32_t>& groups = *a.groups.back();
    const uint32_t* grp = groups.empty() ? nullptr : groups.data();
    const uint32_t n = static_cast<uint32_t>(groups.size());
    std::unique_ptr<MGROUP_TRANSFORM> t;
    switch (spec.kind) {
    case Kind::Rotate:
        t = std::make_unique<MGROUP_ROTATE>(spec.mesh, grp, n, spec.ref, spec.axis,
                                            static_cast<float>(spec.angle));
        break;
    case Kind::Translate:
        t = std::make_unique<MGROUP_TRANSLATE>(spec.mesh, grp, n, spec.shift);
        break;
    case Kind::Scale:
        t = std::make_unique<MGROUP_SCALE>(spec.mesh, grp, n, spec.ref, spec.scale);
        break;
    case Kind::None: t = std::make_unique<MGROUP_TRANSFORM>(spec.mesh, grp, n); break;
    }
    // The address of c is kept in the list, by the parent and by the children, while the recursion
    // adds more components. The components container must therefore keep its elements in place
    // when it grows at the end.
    ANIMATIONCOMP& c = a.components.emplace_back();
    c = ANIMATIONCOMP{};
    c.state0 = spec.state0;
    c.state1 = spec.state1;
    c.trans = t.get();
    c.parent = parent;
    a.transforms.push_back(std::move(t));
    // Entered before the recursion, which gives the parent-first order: A with children B and C,
    // and D under B, is listed as A, B, D, C.
    list.push_back(&c);
    if (spec.children.empty()) return &c;
    a.lists.push_back(std::make_unique<std::vector<ANIMATIONCOMP*>>());
    std::vector<ANIMATIONCOMP*>& children = *a.lists.back();
    for (const AnimationComponentSpec& child : spec.children) {
        children.push_back(AddComponent(a, child, &c, list));
    }
    // Read only after the loop: while children is still growing, its data may move.
    c.children = children.data();
    c.nchildren = static_cast<uint32_t>(children.size());
    return &c;
}

}  // namespace

// Adds one ANIMATION per spec. Its ncomp counts nested components too: one root with two children
// gives 3. The records point into storage held by a, so they are valid only as long as a is.
void BuildAnimations(const std::vector<AnimationSpec>& specs, HostAnimations& a)
{
    for (const AnimationSpec& spec : specs) {
        a.lists.push_back(std::make_unique<std::vector<ANIMATIONCOMP*>>());
        std::vector<ANIMATIONCOMP*>& list = *a.lists.back();
        for (const AnimationComponentSpec& c : spec.components) AddComponent(a, c, nullptr, list);
        ANIMATION anim = {};
        anim.defstate = spec.defaultState;
        anim.state = spec.state;
        anim.ncomp = static_cast<uint32_t>(list.size());
        anim.comp = list.empty() ? nullptr : list.data();
        a.animations.push_back(anim);
    }
}

// Gives 0 for bytes that are not JSON, for a vessel refused with a message and for records whose
// links hold. Gives 1 when the reader fails without a message, or when a component or transform is
// missing or a child names another parent.
int FuzzAnimationRecord(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), data ? size : 0);
    const Json j = ParseJson(text, true);
    if (j.is_discarded()) return 0;
    JsonReader r;
    VesselSpec vessel;
    if (!ReadVessel(r, j, vessel, "vessels[0]")) return r.error.empty() ? 1 : 0;
    HostAnimations records;
    BuildAnimations(vessel.animations, records);
    for (const ANIMATION& anim : records.animations) {
        for (uint32_t k = 0; k < anim.ncomp; ++k) {
            const ANIMATIONCOMP* c = anim.comp[k];
            if (c == nullptr || c->trans == nullptr) return 1;
            for (uint32_t i = 0; i < c->nchildren; ++i) {
                if (c->children[i] == nullptr || c->children[i]->parent != c) return 1;
            }
        }
    }
    return 0;
}

// The index follows the order of the vessel's animation specs; the state is stored as given.
bool World::SetAnimationState(VdxVesselState& v, int index, double state)
{
    if (index < 0 || static_cast<size_t>(index) >= v.animation.animations.size()) return false;
    v.animation.animations[static_cast<size_t>(index)].state = state;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Motion
// ---------------------------------------------------------------------------------------------

void World::PlaceBody(HostBody& body, double t)
{
    const BodySpec& s = body.spec;
    if (body.centre) {
        // The orbit is a circle in the global x-z plane around the centre, which must already be
        // placed for this time. With phase 0, period 400 and t = 100 the angle is a quarter turn:
        // the body is on the +z side and moves towards -x. A period of 0 holds it at its phase
        // with no orbital speed.
        double angle = s.orbitPhase + (s.orbitPeriod != 0.0 ? kTwoPi * t / s.orbitPeriod : 0.0);
        VECTOR3 along = {std::cos(angle), 0.0, std::sin(angle)};
        body.position = body.centre->position + along * s.orbitRadius;
        double speed = s.orbitPeriod != 0.0 ? kTwoPi * s.orbitRadius / s.orbitPeriod : 0.0;
        body.velocity =
            body.centre->velocity + VECTOR3{-std::sin(angle), 0.0, std::cos(angle)} * speed;
    } else {
        body.position = s.position;
        body.velocity = {0, 0, 0};
    }
    // Eastward rotation: a fixed surface point moves towards growing global longitude.
    double spin =
        s.rotationOffset + (s.rotationPeriod != 0.0 ? kTwoPi * t / s.rotationPeriod : 0.0);
    // RotationY turns z towards x, while longitude grows from x towards z, hence the minus. The
    // spin acts first, about the body's own axis, and the obliquity then tilts that axis.
    body.rotation = Multiply(RotationX(s.obliquity), RotationY(-spin));
}

void World::PlaceBase(HostBase& base)
{
    const HostBody& planet = *base.planet;
    const BaseSpec& s = base.spec;
    VECTOR3 local = EquatorialDirection(s.longitude, s.latitude) * (planet.size + s.altitude);
    base.position = planet.position + Multiply(planet.rotation, local);
    // Local y is the vertical; the base's x axis is turned from east towards north.
    MATRIX3 horizon = HorizonFrame(s.longitude, s.latitude);
    base.rotation = Multiply(planet.rotation, Multiply(horizon, RotationY(-s.heading)));
    // The planet's own motion only, without the speed its rotation gives the ground.
    base.velocity = planet.velocity;
}

void World::PlaceVessel(VdxVesselState& v, double dt)
{
    const VesselSpec& s = v.spec;
    // Adds up in global axes over the frames: a velocity of 10 along x and a step of 0.02 add 0.2
    // each time. A step of 0 leaves it unchanged.
    v.drift = v.drift + s.velocity * dt;
    MATRIX3 frame = Identity();  // (east, up, north) = global x, y, z for global placement
    if (v.body) {
        VECTOR3 local = EquatorialDirection(s.longitude, s.latitude) * (v.body->size + s.altitude);
        v.position = v.body->position + Multiply(v.body->rotation, local) + v.drift;
        frame = Multiply(v.body->rotation, HorizonFrame(s.longitude, s.latitude));
        // Carried round by the body's rotation, as the ground below it.
        v.velocity = AirVelocity(*v.body, v.position) + s.velocity;
    } else {
        v.position = s.position + v.drift;
        v.velocity = s.velocity;
    }
    v.rotation = AttitudeInFrame(frame, s.heading, s.pitch, s.bank);

    // Air data relative to the body below (the placement body, else the nearest planet).
    const HostBody* below = v.body;
    // Nearest means the least height above the surface, not the least distance to the centre:
    // 10000 from a planet of size 6000 (height 4000) beats 5000 from one of size 500 (height
    // 4500). Stars are passed over.
    if (!below) {
        double best = 0.0;
        for (const auto& b : bodies) {
            if (b->type != OBJTP_PLANET) continue;
            double d = Length(v.position - b->position) - b->size;
            if (!below || d < best) {
                below = b.get();
                best = d;
            }
        }
    }
    v.airspeed = s.airspeed.value_or(Length(s.velocity));
    // The air comes from where the vessel is heading, so the velocity is reversed, then turned
    // into the vessel's own axes.
    VECTOR3 air = TransposeMultiply(v.rotation, s.velocity * -1.0);
    double airLength = Length(air);
    // The velocity gives the direction and the airspeed the length. Without a velocity the air is
    // taken to come from straight ahead: an airspeed of 100 gives (0, 0, -100).
    v.airspeedVector =
        airLength > 0.0 ? air * (v.airspeed / airLength) : VECTOR3{0, 0, -v.airspeed};
    v.density = 0.0;
    ATMPARAM atm = {};
    if (below && AtmosphereAt(*below, Length(v.position - below->position), atm))
        v.density = atm.rho;
    // A density in the spec overrides the atmosphere's, even above its limit or with no body at
    // all.
    if (s.density) v.density = *s.density;
    v.dynPressure = 0.5 * v.density * v.airspeed * v.airspeed;
    for (size_t i = 0; i < v.exhaustLevel.size(); ++i)
        v.exhaustLevel[i] = s.exhausts[i].level.At(simTime);
    for (size_t i = 0; i < v.streamLevel.size(); ++i) {
        const StreamSpecS& stream = s.streams[i];
        v.streamLevel[i] = stream.level.At(simTime);
        // A tracked stream's source moves with its level; one attached by value keeps the
        // copy the client made.
        v.streamPosition[i] = stream.position + stream.travel * v.streamLevel[i];
    }
}

void World::Update(double t, double dt)
{
    // Must be set first: the levels in PlaceVessel and the spin in AirVelocity are taken at
    // simTime.
    simTime = t;
    for (auto& body : bodies) {
        PlaceBody(*body, t);
        for (auto& base : body->bases) PlaceBase(*base);
    }
    for (auto& v : vessels) PlaceVessel(*v, dt);
    // Called without an error text, so a failure is silent: if the vessel it follows has been
    // deleted, the camera keeps its last pose.
    UpdateCamera();
}

VECTOR3 World::AirVelocity(const HostBody& body, const VECTOR3& global) const
{
    const BodySpec& s = body.spec;
    if (s.rotationPeriod == 0.0) return body.velocity;
    // Where the co-rotating point is half a second later, less where it was half a second
    // earlier: the rotation's part (the turn in a second is far below a degree).
    const VECTOR3 local = TransposeMultiply(body.rotation, global - body.position);
    const double spin = s.rotationOffset + kTwoPi * simTime / s.rotationPeriod;
    const double half = kTwoPi * 0.5 / s.rotationPeriod;
    const MATRIX3 tilt = RotationX(s.obliquity);
    const VECTOR3 later = Multiply(Multiply(tilt, RotationY(-(spin + half))), local);
    const VECTOR3 earlier = Multiply(Multiply(tilt, RotationY(-(spin - half))), local);
    // The two samples are one second apart, so their difference is a speed without any division.
    // On the equator of a body of radius 6371000 m with a period of 86400 s it comes to about 463
    // m/s.
    return body.velocity + (later - earlier);
}

// False means that the body has no atmosphere; above the altitude limit the result is true with
// all values zero.
bool World::AtmosphereAt(const HostBody& body, double radius, ATMPARAM& out)
{
    if (!body.spec.atmosphere) return false;
    const AtmosphereSpec& a = *body.spec.atmosphere;
    double altitude = radius - body.size;
    if (altitude > a.constants.altlimit) {
        out = ATMPARAM{0.0, 0.0, 0.0};
        return true;
    }
    // Below the surface the altitude counts as 0, so the values never exceed those at the ground.
    // One scale height up, the factor is about 0.37.
    double f = std::exp(-std::max(altitude, 0.0) / a.scaleHeight);
    out.p = a.constants.p0 * f;
    out.rho = a.constants.rho0 * f;
    // The ideal gas law. Pressure and density shrink by the same factor, so the temperature is the
    // same at every altitude below the limit.
    out.T = out.rho > 0.0 ? out.p / (out.rho * a.constants.R) : 0.0;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Camera
// ---------------------------------------------------------------------------------------------

bool World::SetCamera(const CameraSpec& spec, std::string& error)
{
    // UpdateCamera reads the spec from camera itself, so the new one has to be in place before it
    // is tried; the saved state undoes that on failure.
    CameraState previous = camera;
    camera.spec = spec;
    if (!UpdateCamera(&error)) {
        camera = previous;
        return false;
    }
    return true;
}

bool World::UpdateCamera(std::string* error)
{
    const CameraSpec& s = camera.spec;
    auto fail = [&](const std::string& what) {
        if (error) *error = "camera: " + what;
        return false;
    };
    // The place comes from the body, else the vessel, else the fixed position; with none of them
    // the camera stays where it is.
    VECTOR3 position = camera.position;
    MATRIX3 horizon = Identity();
    bool haveHorizon = false;
    const VdxVesselState* at = nullptr;
    if (!s.body.empty()) {
        const HostBody* body = dynamic_cast<const HostBody*>(FindByName(s.body));
        if (!body) return fail("no body \"" + s.body + "\"");
        VECTOR3 local = EquatorialDirection(s.longitude, s.latitude) * (body->size + s.altitude);
        position = body->position + Multiply(body->rotation, local);
        horizon = Multiply(body->rotation, HorizonFrame(s.longitude, s.latitude));
        haveHorizon = true;
    } else if (!s.vessel.empty()) {
        at = dynamic_cast<const VdxVesselState*>(FindByName(s.vessel));
        if (!at) return fail("no vessel \"" + s.vessel + "\"");
        position = at->position + Multiply(at->rotation, s.offset);
    } else if (s.position) {
        position = *s.position;
    }

    // An explicit up wins, then the local vertical, then the vessel's own up axis, then global y.
    VECTOR3 up = s.up.value_or(haveHorizon ? Column(horizon, 1)
                                           : (at ? Column(at->rotation, 1) : VECTOR3{0, 1, 0}));
    MATRIX3 rotation = camera.rotation;
    // The first of these that is given decides the view: a target, a direction, an axis of the
    // vessel, the vessel itself, and last heading and pitch.
    if (!s.target.empty()) {
        const VdxObject* target = FindByName(s.target);
        if (!target) return fail("no object \"" + s.target + "\" to look at");
        rotation = LookRotation(target->position - position, up);
    } else if (s.direction) {
        rotation = LookRotation(*s.direction, up);
    } else if (s.along && at) {
        // The axis is given in the vessel's own frame, so the view turns with the vessel.
        rotation = LookRotation(Multiply(at->rotation, *s.along),
                                s.up ? up : Column(at->rotation, 1));
    } else if (at) {
        rotation = LookRotation(at->position - position, up);
    } else {
        // Heading and pitch in the local horizon, or in the global frame without a body.
        rotation = AttitudeInFrame(horizon, s.heading, s.pitch, 0.0);
        // Keeps only the forward axis of the attitude and rolls the view to the given up.
        if (s.up) rotation = LookRotation(Column(rotation, 2), *s.up);
    }

    const HostBody* proxy = nullptr;
    if (!s.proxy.empty()) {
        proxy = dynamic_cast<const HostBody*>(FindByName(s.proxy));
        if (!proxy) return fail("no body \"" + s.proxy + "\" as proxy");
    } else {
        // Without a named proxy the body with the nearest surface is taken, stars included; a
        // world without bodies gives none.
        double best = 0.0;
        for (const auto& b : bodies) {
            double d = Length(position - b->position) - b->size;
            if (!proxy || d < best) {
                proxy = b.get();
                best = d;
            }
        }
    }
    // Written only after every look-up has succeeded, so a failed update never leaves a pose that
    // is half new.
    camera.position = position;
    camera.rotation = rotation;
    camera.proxy = proxy;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Look-up
// ---------------------------------------------------------------------------------------------

VdxObject* World::Find(const void* handle) const
{
    // An unknown pointer is only compared with the set and never followed, so a handle of a
    // deleted object gives null.
    if (!handle || handles.find(handle) == handles.end()) return nullptr;
    // The set was filled with addresses of bodies, bases and vessels, so this cast needs the
    // VdxObject part to lie at the very start of each of them.
    return static_cast<VdxObject*>(const_cast<void*>(handle));
}

HostBody* World::FindBody(const void* handle) const
{
    // The cast gives null for a handle of another kind as well as for an unknown one.
    return dynamic_cast<HostBody*>(Find(handle));
}

VdxVesselState* World::FindVessel(const void* handle) const
{
    return dynamic_cast<VdxVesselState*>(Find(handle));
}

HostBase* World::FindBase(const void* handle) const
{
    return dynamic_cast<HostBase*>(Find(handle));
}

// Bodies come first, each followed by its own bases, and then the vessels; the first match wins.
VdxObject* World::FindByName(const std::string& name) const
{
    for (const auto& b : bodies) {
        if (b->name == name) return b.get();
        for (const auto& base : b->bases) {
            if (base->name == name) return base.get();
        }
    }
    for (const auto& v : vessels) {
        if (v->name == name) return v.get();
    }
    return nullptr;
}

HostBody* World::Body(int index) const
{
    return index >= 0 && index < BodyCount() ? bodies[static_cast<size_t>(index)].get() : nullptr;
}

VdxVesselState* World::Vessel(int index) const
{
    return index >= 0 && index < VesselCount() ? vessels[static_cast<size_t>(index)].get()
                                               : nullptr;
}

bool World::SetFocus(const std::string& name)
{
    // The name of a body or base is refused like an unknown one, and the focus stays as it was.
    VdxVesselState* v = dynamic_cast<VdxVesselState*>(FindByName(name));
    if (!v) return false;
    focus = v;
    return true;
}

}  // namespace host
