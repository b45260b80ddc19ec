// SceneLights.cpp: conversion of the host's light emitters.
#include "scene/SceneLights.h"

namespace {

// Reads the host's light emitters into float records and offers a vessel's lit ones for selection.
// OfferVesselLights converts just the position of each candidate and hands over the emitter
// pointer with its squared distance, while EmitterDataOf fills the record of a single emitter.
// Both narrow the host's doubles through the ToFloat3 overloads.
D3DXVECTOR3 ToFloat3(const COLOUR4& c) { return D3DXVECTOR3(c.r, c.g, c.b); }

D3DXVECTOR3 ToFloat3(const VECTOR3& v)
{
    return D3DXVECTOR3(static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z));
}

}  // namespace

EmitterData EmitterDataOf(const LightEmitter& emitter)
{
    EmitterData e;
    e.type = emitter.GetType();
    e.intensity = static_cast<float>(emitter.GetIntensity());
    e.colour[0] = ToFloat3(emitter.GetDiffuseColour());
    e.colour[1] = ToFloat3(emitter.GetSpecularColour());
    e.colour[2] = ToFloat3(emitter.GetAmbientColour());
    e.range = static_cast<float>(emitter.GetRange());
    // A null attenuation pointer leaves the record's own initial factors in place.
    if (const double* a = emitter.GetAttenuation()) {
        for (int i = 0; i < 3; ++i) e.attenuation[i] = static_cast<float>(a[i]);
    }
    e.umbra = static_cast<float>(emitter.GetUmbra());
    e.penumbra = static_cast<float>(emitter.GetPenumbra());
    e.position = ToFloat3(emitter.GetPositionRef());
    e.direction = ToFloat3(emitter.GetDirection());
    return e;
}

void OfferVesselLights(const VESSEL& vessel, const void* visual, const D3DXMATRIX& world,
                       LightCandidates& candidates)
{
    const unsigned count = vessel.LightEmitterCount();
    for (unsigned j = 0; j < count; ++j) {
        const LightEmitter* emitter = vessel.GetLightEmitter(j);
        // The intensity test is for exactly zero, so a negative intensity still passes.
        if (!emitter || !emitter->IsActive() || emitter->GetIntensity() == 0.0) continue;
        EmitterData position;
        position.position = ToFloat3(emitter->GetPositionRef());
        const D3DXVECTOR3 p = EmitterCameraPosition(position, world);
        // The squared length orders like the distance and saves the root: (3, 4, 0) gives 25.
        const double s = static_cast<double>(p.x) * p.x + static_cast<double>(p.y) * p.y +
                         static_cast<double>(p.z) * p.z;
        candidates.Insert(emitter, visual, s);
    }
}
