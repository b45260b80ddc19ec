// World.h: the host's simulated world: bodies (the star first), their bases, vessels and the
// camera, built from a scenario and moved by the simulation clock. Positions are global
// (metres, the star at the origin); rotation matrices map object frame to global frame.
// No Windows header: the plug-in functions read this state through the handles below.
#pragma once

#include "host/scenario/Scenario.h"
#include "sdk/VandrelRecords.h"

#include <deque>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

// The host's object behind an OBJHANDLE: bodies, bases and vessels.
struct VdxObject {
    virtual ~VdxObject() = default;
    int type = OBJTP_INVALID;
    std::string name;
    double size = 0.0;  // radius (m)
    double mass = 0.0;  // kg
    VECTOR3 position = {0, 0, 0};
    MATRIX3 rotation = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    VECTOR3 velocity = {0, 0, 0};  // global (m/s)
    VISHANDLE visual = nullptr;    // the graphics client's visual (RegisterVisObject)
};

// The host's light emitter behind a LightEmitter.
struct VdxLightState {
    host::LightSpecS spec;
};

namespace host {

struct HostBase;

struct HostBody : VdxObject {
    BodySpec spec;
    const HostBody* centre = nullptr;  // orbit centre, an earlier body
    std::vector<std::unique_ptr<HostBase>> bases;
};

struct HostBase : VdxObject {
    HostBody* planet = nullptr;
    BaseSpec spec;
    // What a graphics client reads of the base, made when the run's meshes load: the tile
    // records, the structure lists and the shadow geometry, in the scenario's order. A mesh
    // that could not be read stays in its list as none. The meshes are the mesh store's.
    std::vector<SurftileSpec> tiles;
    std::vector<MESHHANDLE> before;
    std::vector<MESHHANDLE> after;
    std::vector<MESHHANDLE> shadows;
    std::vector<double> shadowElevations;
};

}  // namespace host

namespace host {

// A vessel's animation records as GetAnimPtr hands them out: each animation lists all its
// components (parents before their children), each component links its children. Made once
// with the vessel and never resized, so every pointer a client keeps stays valid; the client
// writes into the children's transforms (their references move with their parents).
struct HostAnimations {
    std::vector<std::unique_ptr<MGROUP_TRANSFORM>> transforms;
    std::vector<std::unique_ptr<std::vector<uint32_t>>> groups;
    std::deque<ANIMATIONCOMP> components;
    std::vector<std::unique_ptr<std::vector<ANIMATIONCOMP*>>> lists;
    std::vector<ANIMATION> animations;
};

// The records of a vessel's animations as the scenario gives them.
void BuildAnimations(const std::vector<AnimationSpec>& specs, HostAnimations& animations);

// Fuzzing: a vessel's scenario text (JSON) read, and its animation records built and walked.
// Answers 0, or 1 when a read vessel's records break what a client relies on (a listed
// component that is none, a child that does not name its parent).
int FuzzAnimationRecord(const uint8_t* data, size_t size);

}  // namespace host

// The host's vessel behind a VESSEL. Arrays are sized at creation and never resized, so the
// pointers handed to a graphics client (levels, beacon vectors) stay valid for its life.
struct VdxVesselState : VdxObject {
    host::VesselSpec spec;
    host::HostBody* body = nullptr;  // the body it is placed over, none for global placement
    VECTOR3 drift = {0, 0, 0};       // global displacement from the velocity so far
    double airspeed = 0.0;
    double density = 0.0;
    double dynPressure = 0.0;
    VECTOR3 airspeedVector = {0, 0, 0};  // vessel frame

    std::vector<VECTOR3> exhaustPosition;
    std::vector<VECTOR3> exhaustDirection;
    std::vector<double> exhaustLevel;
    std::vector<SURFHANDLE> exhaustTextures;  // from the client; none: its default flame
    std::vector<VECTOR3> beaconPosition;
    std::vector<VECTOR3> beaconColour;
    std::vector<BEACONLIGHTSPEC> beacons;
    // Particle streams: the host's records and the values the client's streams read through
    // their pointers (level, and the tracked streams' position and direction), and the
    // streams the client made (vdx::ParticleStream*, detached before the vessel goes).
    std::vector<PARTICLESTREAMSPEC> streamSpecs;
    std::vector<double> streamLevel;
    std::vector<VECTOR3> streamPosition;
    std::vector<VECTOR3> streamDirection;
    std::vector<void*> clientStreams;
    std::vector<VdxLightState> lights;
    host::HostAnimations animation;
    // Meshes in the vessel's mesh list: the host's persistent template of each (or none when
    // its file could not be read). Owned by the host's mesh store.
    std::vector<MESHHANDLE> meshTemplates;
};

namespace host {

struct CameraState {
    CameraSpec spec;
    VECTOR3 position = {0, 0, 0};
    MATRIX3 rotation = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // columns: right, up, forward
    const HostBody* proxy = nullptr;
};

class World {
public:
    // Builds bodies, bases, vessels and the camera at the scenario's start time. On failure
    // the world is empty and error says why.
    bool Build(const Scenario& scenario, std::string& error);
    void Clear();

    // Moves everything to simulation time t (s); dt is the step that led there.
    void Update(double t, double dt);

    // Vessels made during a run. The world owns them; none and an error on bad specs.
    VdxVesselState* CreateVessel(const VesselSpec& spec, std::string& error);
    // Removes and destroys the vessel; false when it is not one of this world's.
    bool DeleteVessel(VdxVesselState* vessel);

    bool SetCamera(const CameraSpec& spec, std::string& error);
    // Recomputes the camera from its spec (after objects moved); false when its target or
    // vessel is gone (the camera then keeps its last position and orientation).
    bool UpdateCamera(std::string* error = nullptr);
    const CameraState& Camera() const { return camera; }

    // The object of a handle the host gave out, none for any other pointer.
    VdxObject* Find(const void* handle) const;
    HostBody* FindBody(const void* handle) const;
    VdxVesselState* FindVessel(const void* handle) const;
    HostBase* FindBase(const void* handle) const;
    VdxObject* FindByName(const std::string& name) const;

    int BodyCount() const { return static_cast<int>(bodies.size()); }
    HostBody* Body(int index) const;  // none out of range
    int VesselCount() const { return static_cast<int>(vessels.size()); }
    VdxVesselState* Vessel(int index) const;  // none out of range

    VdxVesselState* Focus() const { return focus; }
    bool SetFocus(const std::string& name);

    // The host's state of animation `index` of the vessel; false for an index out of range.
    static bool SetAnimationState(VdxVesselState& vessel, int index, double state);

    double SimTime() const { return simTime; }

    // The global velocity of calm air at a global point over the body: the body's own and
    // its rotation's at that point (the reference host's atmospheres have no wind).
    VECTOR3 AirVelocity(const HostBody& body, const VECTOR3& global) const;

    // Atmosphere at a radius from the body's centre; false without an atmosphere.
    static bool AtmosphereAt(const HostBody& body, double radius, ATMPARAM& out);

private:
    void PlaceBody(HostBody& body, double t);
    void PlaceBase(HostBase& base);
    void PlaceVessel(VdxVesselState& vessel, double dt);
    VdxVesselState* MakeVessel(const VesselSpec& spec, std::string& error);

    std::vector<std::unique_ptr<HostBody>> bodies;
    std::vector<std::unique_ptr<VdxVesselState>> vessels;
    std::unordered_set<const void*> handles;
    VdxVesselState* focus = nullptr;
    CameraState camera;
    double simTime = 0.0;
};

}  // namespace host
