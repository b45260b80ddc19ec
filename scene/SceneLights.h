// SceneLights.h: the host's light emitters read into the plain records of the light selection.
#pragma once

#include "scene/LocalLights.h"
#include "sdk/Vessel.h"

// Type, colours, intensity, range, attenuation, cone angles, position and direction of an
// emitter, converted from doubles to floats.
EmitterData EmitterDataOf(const LightEmitter& emitter);

// Offers every active emitter of nonzero intensity of `vessel` to the candidates, at its
// camera-relative position through `world` (the vessel visual's render-side world matrix).
void OfferVesselLights(const VESSEL& vessel, const void* visual, const D3DXMATRIX& world,
                       LightCandidates& candidates);
