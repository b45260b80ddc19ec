// ApiWorld.cpp: the plug-in functions that read the world: objects, time, atmospheres,
// coordinates and the camera. Unknown handles give none, zero or false, never a crash.
#include "host/session/HostRuntime.h"
#include "host/world/HostMath.h"
#include "sdk/VandrelAPI.h"

#include <cstring>

using host::Runtime;

namespace {

// Answers plug-in questions about bodies, vessels, bases, atmospheres, time and the camera from
// the host's single runtime state. Functions that take a handle look it up again on each call:
// Find serves general object queries, FindBody those that need a body's spec, bases or frame. When
// the look-up fails they fill in a neutral result, so output arguments are mostly set even then.
// Conversions between global and equatorial coordinates go through the body's own frame, using its
// position and rotation.
host::World& TheWorld() { return Runtime().world; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Objects
// ---------------------------------------------------------------------------------------------

int vdxGetGbodyCount() { return TheWorld().BodyCount(); }
OBJHANDLE vdxGetGbodyByIndex(int index) { return TheWorld().Body(index); }
int vdxGetVesselCount() { return TheWorld().VesselCount(); }
OBJHANDLE vdxGetVesselByIndex(int index) { return TheWorld().Vessel(index); }

int vdxGetObjectType(OBJHANDLE object)
{
    const VdxObject* o = TheWorld().Find(object);
    return o ? o->type : OBJTP_INVALID;
}

void vdxGetObjectName(OBJHANDLE object, char* name, int size)
{
    // A size of zero or less has to stop here: size - 1 below would become a huge unsigned number,
    // and there would be no room for the terminator.
    if (!name || size <= 0) return;
    const VdxObject* o = TheWorld().Find(object);
    const std::string text = o ? o->name : std::string();
    // One byte is kept for the terminator: "Planet" with a size of 5 copies min(6, 4) = 4
    // characters and yields "Plan". A size of 1 yields an empty string, as does an unknown object.
    size_t length = std::min(text.size(), static_cast<size_t>(size - 1));
    std::memcpy(name, text.data(), length);
    name[length] = '\0';
}

bool vdxGetObjectParam(OBJHANDLE object, int number, void* value)
{
    const host::HostBody* body = TheWorld().FindBody(object);
    // Parameters exist here only for planets; another type of body is refused like an unknown
    // handle.
    if (!body || body->type != OBJTP_PLANET || !value) return false;
    const host::PlanetParams& p = body->spec.params;
    // Copies as many bytes as the field's own type has. The caller passes no size, so value must
    // point to a variable of exactly the type that belongs to the number asked for. Returning true
    // lets each case below answer in one step.
    auto put = [&](const auto& v) {
        std::memcpy(value, &v, sizeof v);
        return true;
    };
    switch (number) {
    case OBJPRM_PLANET_SURFACEMAXLEVEL: return put(p.maxLevel);
    case OBJPRM_PLANET_SURFACERIPPLE: return put(p.ripple);
    case OBJPRM_PLANET_HAZEEXTENT: return put(p.hazeExtent);
    case OBJPRM_PLANET_HAZEDENSITY: return put(p.hazeDensity);
    case OBJPRM_PLANET_HAZESHIFT: return put(p.hazeShift);
    case OBJPRM_PLANET_HAZECOLOUR: return put(p.hazeColour);
    case OBJPRM_PLANET_FOGPARAM: return put(p.fog);
    case OBJPRM_PLANET_SHADOWCOLOUR: return put(p.shadowColour);
    case OBJPRM_PLANET_HASCLOUDS: return put(p.hasClouds);
    case OBJPRM_PLANET_CLOUDALT: return put(p.cloudAltitude);
    case OBJPRM_PLANET_CLOUDROTATION: return put(p.cloudRotation);
    case OBJPRM_PLANET_CLOUDSHADOWCOL: return put(p.cloudShadowDepth);
    case OBJPRM_PLANET_CLOUDMICROTEX: return put(p.cloudMicro);
    case OBJPRM_PLANET_CLOUDMICROALTMIN: return put(p.cloudMicroAltMin);
    case OBJPRM_PLANET_CLOUDMICROALTMAX: return put(p.cloudMicroAltMax);
    case OBJPRM_PLANET_HASRINGS: return put(p.hasRings);
    case OBJPRM_PLANET_RINGMINRAD: return put(p.ringMinRadius);
    case OBJPRM_PLANET_RINGMAXRAD: return put(p.ringMaxRadius);
    // An unknown number leaves the caller's variable untouched.
    default: return false;
    }
}

void vdxGetGlobalPos(OBJHANDLE object, VECTOR3& position)
{
    const VdxObject* o = TheWorld().Find(object);
    position = o ? o->position : VECTOR3{0, 0, 0};
}

void vdxGetRotationMatrix(OBJHANDLE object, MATRIX3& rotation)
{
    const VdxObject* o = TheWorld().Find(object);
    // The identity matrix, unlike an all-zero one, leaves vectors unchanged when the caller
    // multiplies by it.
    rotation = o ? o->rotation : host::Identity();
}

double vdxGetSize(OBJHANDLE object)
{
    const VdxObject* o = TheWorld().Find(object);
    return o ? o->size : 0.0;
}

double vdxGetMass(OBJHANDLE object)
{
    const VdxObject* o = TheWorld().Find(object);
    return o ? o->mass : 0.0;
}

OBJHANDLE vdxGetFocusObject() { return TheWorld().Focus(); }

int vdxGetBaseCount(OBJHANDLE planet)
{
    const host::HostBody* body = TheWorld().FindBody(planet);
    // Zero stands both for a body without bases and for an unknown handle.
    return body ? static_cast<int>(body->bases.size()) : 0;
}

OBJHANDLE vdxGetBaseByIndex(OBJHANDLE planet, int index)
{
    const host::HostBody* body = TheWorld().FindBody(planet);
    // The sign is tested before the cast, so a negative index is never turned into a large
    // unsigned one.
    if (!body || index < 0 || static_cast<size_t>(index) >= body->bases.size()) return nullptr;
    // The body keeps ownership of the base; the caller gets a plain pointer as its handle.
    return body->bases[static_cast<size_t>(index)].get();
}

// ---------------------------------------------------------------------------------------------
// Time
// ---------------------------------------------------------------------------------------------

double vdxGetSimTime() { return Runtime().clock.Time(); }
double vdxGetSimStep() { return Runtime().clock.LastStep(); }
bool vdxGetPause() { return Runtime().clock.Paused(); }

// ---------------------------------------------------------------------------------------------
// Atmospheres and coordinates
// ---------------------------------------------------------------------------------------------

bool vdxPlanetHasAtmosphere(OBJHANDLE planet)
{
    const host::HostBody* body = TheWorld().FindBody(planet);
    return body && body->spec.atmosphere.has_value();
}

const ATMCONST* vdxGetPlanetAtmConstants(OBJHANDLE planet)
{
    const host::HostBody* body = TheWorld().FindBody(planet);
    // Points into the body's own spec, so nothing has to be released. Null means either an unknown
    // body or one without an atmosphere.
    return body && body->spec.atmosphere ? &body->spec.atmosphere->constants : nullptr;
}

void vdxGetPlanetAtmParams(OBJHANDLE planet, double radius, ATMPARAM* params)
{
    if (!params) return;
    const host::HostBody* body = TheWorld().FindBody(planet);
    // Covers both failures at once, an unknown body and a radius for which AtmosphereAt gives no
    // answer. The caller then reads zeros instead of whatever the structure held before.
    if (!body || !host::World::AtmosphereAt(*body, radius, *params)) *params = ATMPARAM{0, 0, 0};
}

bool vdxGetWindVector(OBJHANDLE planet, double longitude, double latitude, double altitude, int,
                      VECTOR3* wind)
{
    // The reference host's atmospheres are calm: the air moves with the body and its rotation
    // (global frame).
    const host::HostBody* body = TheWorld().FindBody(planet);
    // Without a place for the result, the call only tells whether the body is known.
    if (!wind) return body != nullptr;
    *wind = VECTOR3{0, 0, 0};
    // The vector has already been cleared, so an unknown body gives zero wind along with false.
    if (!body) return false;
    // Builds the point in the body's frame: a direction scaled by the body's size plus the
    // altitude, so size 6000 and altitude 10 put it 6010 from the centre. The next step rotates
    // it, and only then adds the body's position, to get the global point AirVelocity is given.
    const VECTOR3 local = host::EquatorialDirection(longitude, latitude) * (body->size + altitude);
    *wind = TheWorld().AirVelocity(*body, body->position + host::Multiply(body->rotation, local));
    return true;
}

void vdxGlobalToEqu(OBJHANDLE planet, const VECTOR3& global, double& longitude, double& latitude,
                    double& radius)
{
    const host::HostBody* body = TheWorld().FindBody(planet);
    if (!body) {
        longitude = latitude = radius = 0.0;
        return;
    }
    // The body's position is taken off before the rotation is undone, because the body turns about
    // its own centre. The transpose of a rotation matrix is its inverse, so no general inversion
    // is needed.
    VECTOR3 local = host::TransposeMultiply(body->rotation, global - body->position);
    host::EquatorialCoordinates(local, longitude, latitude, radius);
}

void vdxLocalToEqu(OBJHANDLE planet, const VECTOR3& local, double& longitude, double& latitude,
                   double& radius)
{
    // The body is looked up only to check the handle. The vector is already in the body's frame,
    // so neither position nor rotation enters the result.
    if (!TheWorld().FindBody(planet)) {
        longitude = latitude = radius = 0.0;
        return;
    }
    host::EquatorialCoordinates(local, longitude, latitude, radius);
}

// Points into the runtime's own string, so the text must be used or copied before that string
// changes.
const char* vdxDebugString() { return Runtime().debugString.c_str(); }

// ---------------------------------------------------------------------------------------------
// Camera
// ---------------------------------------------------------------------------------------------

double vdxCameraAperture() { return TheWorld().Camera().spec.aperture; }
void vdxCameraGlobalPos(VECTOR3& position) { position = TheWorld().Camera().position; }
void vdxCameraRotationMatrix(MATRIX3& rotation) { rotation = TheWorld().Camera().rotation; }

// The camera holds its proxy body as const while the handle type is not, hence the cast.
OBJHANDLE vdxCameraProxyGbody() { return const_cast<host::HostBody*>(TheWorld().Camera().proxy); }

bool vdxCameraInternal() { return TheWorld().Camera().spec.internal; }
int vdxCameraMode() { return TheWorld().Camera().spec.mode; }
int vdxCockpitMode() { return TheWorld().Camera().spec.cockpit; }
