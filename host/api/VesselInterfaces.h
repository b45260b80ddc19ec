// VesselInterfaces.h: the VESSEL and LightEmitter objects that vdxGetVesselInterface hands out,
// one set per vessel, made on first request. The session drops a vessel's set when the vessel
// is deleted and every set when a run ends, so that no interface outlives its vessel.
#pragma once

struct VdxVesselState;

namespace host {

void ForgetVesselInterface(const VdxVesselState* vessel);
void ForgetAllVesselInterfaces();

}  // namespace host
