// ApiVessel.cpp: VESSEL and LightEmitter over the host's vessel records, and the vessel
// interface look-up. A VESSEL lives as long as its vessel; index arguments are checked.
#include "host/api/VesselInterfaces.h"
#include "host/session/HostRuntime.h"
#include "host/world/HostMath.h"
#include "host/world/MeshStore.h"
#include "sdk/VandrelAPI.h"

#include <map>
#include <memory>
#include <vector>

using host::Runtime;

namespace {

// The interface objects of one vessel, made on first request.
struct VesselInterface {
    // Null until the first request; vdxGetVesselInterface uses that to decide whether the entry
    // still has to be filled.
    std::unique_ptr<VESSEL> vessel;
    // One emitter for each light the vessel had at that moment, in the same order. Holding them by
    // pointer keeps their addresses fixed while the vector grows.
    std::vector<std::unique_ptr<LightEmitter>> lights;
};

// The table is keyed by the address of the vessel's state. A std::map leaves its entries in place
// when others are added or removed, so a reference to one entry stays good until that entry is
// erased.
std::map<const VdxVesselState*, VesselInterface>& Interfaces()
{
    static std::map<const VdxVesselState*, VesselInterface> interfaces;
    return interfaces;
}

}  // namespace

namespace host {

// Called when a vessel is destroyed: its interface goes with it.
void ForgetVesselInterface(const VdxVesselState* vessel) { Interfaces().erase(vessel); }
// Destroys the VESSEL and LightEmitter objects handed out so far, so pointers to them must not be
// used afterwards.
void ForgetAllVesselInterfaces() { Interfaces().clear(); }

}  // namespace host

VESSEL* vdxGetVesselInterface(OBJHANDLE handle)
{
    VdxVesselState* v = Runtime().world.FindVessel(handle);
    if (!v) return nullptr;
    // Indexing creates an empty entry for a vessel asked about for the first time. Later calls
    // find it filled and return the same VESSEL.
    VesselInterface& i = Interfaces()[v];
    if (!i.vessel) {
        i.vessel = std::make_unique<VESSEL>(v);
        // Each emitter keeps a pointer to an element of the vessel's light list, so the elements
        // must stay at their addresses while the interface exists. The list is walked only this
        // once: a light added later gets no emitter.
        for (VdxLightState& l : v->lights) i.lights.push_back(std::make_unique<LightEmitter>(&l));
    }
    return i.vessel.get();
}

// ---------------------------------------------------------------------------------------------
// LightEmitter
// ---------------------------------------------------------------------------------------------

LightEmitter::LightEmitter(VdxLightState* s) : state(s) {}
bool LightEmitter::IsActive() const { return state->spec.active; }
double LightEmitter::GetIntensity() const { return state->spec.intensity; }
const VECTOR3& LightEmitter::GetPositionRef() const { return state->spec.position; }
// Computed on each call and returned by value, while the position above is a reference to the
// stored vector.
VECTOR3 LightEmitter::GetDirection() const { return host::Normalised(state->spec.direction); }
int LightEmitter::GetType() const { return state->spec.type; }
COLOUR4 LightEmitter::GetDiffuseColour() const { return state->spec.diffuse; }
COLOUR4 LightEmitter::GetSpecularColour() const { return state->spec.specular; }
COLOUR4 LightEmitter::GetAmbientColour() const { return state->spec.ambient; }
double LightEmitter::GetRange() const { return state->spec.range; }
const double* LightEmitter::GetAttenuation() const { return state->spec.attenuation; }
double LightEmitter::GetUmbra() const { return state->spec.umbra; }
double LightEmitter::GetPenumbra() const { return state->spec.penumbra; }

// ---------------------------------------------------------------------------------------------
// VESSEL
// ---------------------------------------------------------------------------------------------

VESSEL::VESSEL(VdxVesselState* s) : state(s) {}

// The handle is the state's own address, the same record vdxGetVesselInterface looks up.
OBJHANDLE VESSEL::GetHandle() const { return state; }

const char* VESSEL::GetClassNameA() const
{
    // A vessel without a class name gives null, not an empty string. The text belongs to the
    // vessel's state.
    return state->spec.hasClassName ? state->spec.className.c_str() : nullptr;
}

double VESSEL::GetSize() const { return state->size; }

unsigned VESSEL::GetMeshCount() const { return static_cast<unsigned>(state->spec.meshes.size()); }

const char* VESSEL::GetMeshName(unsigned index) const
{
    return index < state->spec.meshes.size() ? state->spec.meshes[index].file.c_str() : nullptr;
}

bool VESSEL::GetMeshOffset(unsigned index, VECTOR3& offset) const
{
    if (index >= state->spec.meshes.size()) return false;
    offset = state->spec.meshes[index].offset;
    return true;
}

MESHHANDLE VESSEL::GetMeshTemplate(unsigned index) const
{
    // The templates and the mesh specs are separate lists, so the index must lie inside both. A
    // mesh whose spec does not keep its template gives null even when one is stored.
    if (index >= state->meshTemplates.size() || index >= state->spec.meshes.size() ||
        !state->spec.meshes[index].keepTemplate)
        return nullptr;
    return state->meshTemplates[index];
}

MESHHANDLE VESSEL::CopyMeshFromTemplate(unsigned index) const
{
    if (index >= state->meshTemplates.size() || !Runtime().meshes) return nullptr;
    // Unlike GetMeshTemplate, this does not ask for keepTemplate: a template the store can still
    // find is enough.
    const VdxMesh* source = Runtime().meshes->Find(state->meshTemplates[index]);
    if (!source) return nullptr;
    std::unique_ptr<VdxMesh> copy = host::CloneMesh(*source);
    copy->copy = true;
    // Ownership of the clone moves to the store, and the caller gets only a handle.
    return Runtime().meshes->Add(std::move(copy));
}

uint16_t VESSEL::GetMeshVisibilityMode(unsigned index) const
{
    return index < state->spec.meshes.size() ? state->spec.meshes[index].visibility : 0;
}

unsigned VESSEL::GetAnimPtr(ANIMATION** animations) const
{
    std::vector<ANIMATION>& list = state->animation.animations;
    // This is the live list, not a copy, so the pointer is good only until the vector reallocates.
    // An empty list is reported as null, and a caller wanting just the count may pass null.
    if (animations) *animations = list.empty() ? nullptr : list.data();
    return static_cast<unsigned>(list.size());
}

unsigned VESSEL::GetExhaustCount() const
{
    return static_cast<unsigned>(state->exhaustLevel.size());
}

bool VESSEL::GetExhaustSpec(unsigned index, EXHAUSTSPEC* spec) const
{
    // Only the level list is checked, yet the same index is used on the exhaust specs, positions,
    // directions and textures. Those lists must be at least as long as the levels.
    if (!spec || index >= state->exhaustLevel.size()) return false;
    const host::ExhaustSpecS& s = state->spec.exhausts[index];
    *spec = EXHAUSTSPEC{};
    // Position, direction and level are pointers into the vessel's state, so a client sees later
    // changes without asking again. The sizes, offset and texture below are copied as they are
    // now.
    spec->lpos = &state->exhaustPosition[index];
    spec->ldir = &state->exhaustDirection[index];
    spec->level = &state->exhaustLevel[index];
    spec->lsize = s.length;
    spec->wsize = s.width;
    spec->lofs = s.offset;
    spec->modulate = s.modulate;
    spec->tex = state->exhaustTextures[index];
    spec->id = index;
    return true;
}

const BEACONLIGHTSPEC* VESSEL::GetBeacon(unsigned index) const
{
    return index < state->beacons.size() ? &state->beacons[index] : nullptr;
}

unsigned VESSEL::LightEmitterCount() const { return static_cast<unsigned>(state->lights.size()); }

const LightEmitter* VESSEL::GetLightEmitter(unsigned index) const
{
    // Uses find, since indexing the table would add an empty entry for a vessel whose interface
    // was never requested. Such a vessel gives null here even when LightEmitterCount is above
    // zero.
    auto it = Interfaces().find(state);
    if (it == Interfaces().end() || index >= it->second.lights.size()) return nullptr;
    return it->second.lights[index].get();
}

OBJHANDLE VESSEL::GetSurfaceRef() const
{
    if (state->body) return state->body;
    // The nearest planet to a globally placed vessel.
    OBJHANDLE best = nullptr;
    // The starting value is never compared: while best is null, the first planet is taken whatever
    // its distance.
    double bestDistance = 0.0;
    const host::World& w = Runtime().world;
    for (int i = 0; i < w.BodyCount(); ++i) {
        const host::HostBody* b = w.Body(i);
        if (b->type != OBJTP_PLANET) continue;
        // Distance is measured to the surface, not the centre. A planet of size 6000 whose centre
        // is 7000 away counts as 1000 and beats one of size 1000 at 3000, which counts as 2000.
        double d = host::Length(state->position - b->position) - b->size;
        if (!best || d < bestDistance) {
            best = const_cast<host::HostBody*>(b);
            bestDistance = d;
        }
    }
    // Null when the world has no planet.
    return best;
}

void VESSEL::GetGlobalVel(VECTOR3& velocity) const { velocity = state->velocity; }

void VESSEL::GlobalRot(const VECTOR3& local, VECTOR3& global) const
{
    // Only the rotation is applied and the vessel's position is not added, so this turns
    // directions, not points, into the global frame.
    global = host::Multiply(state->rotation, local);
}

double VESSEL::GetAirspeed() const { return state->airspeed; }

bool VESSEL::GetShipAirspeedVector(VECTOR3& airspeed) const
{
    airspeed = state->airspeedVector;
    return true;
}

double VESSEL::GetAtmDensity() const { return state->density; }
double VESSEL::GetDynPressure() const { return state->dynPressure; }
