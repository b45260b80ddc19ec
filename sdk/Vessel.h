// Vessel.h: the host's vessel interface (vdxGetVesselInterface) and its light emitters, as a
// graphics client reads them. Vectors are in the vessel frame unless a name says global.
#pragma once

#include "sdk/VandrelTypes.h"

struct VdxVesselState;  // the host's own vessel
struct VdxLightState;   // the host's own light emitter

class VDXAPI LightEmitter {
public:
    enum TYPE { LT_NONE = 0, LT_POINT = 1, LT_SPOT = 2, LT_DIRECTIONAL = 3 };

    explicit LightEmitter(VdxLightState* state);

    bool IsActive() const;
    double GetIntensity() const;           // 0 .. 1; 0 is never selected
    const VECTOR3& GetPositionRef() const;
    VECTOR3 GetDirection() const;
    int GetType() const;
    // The three colour triples, in the order the emitter holds them.
    COLOUR4 GetDiffuseColour() const;
    COLOUR4 GetSpecularColour() const;
    COLOUR4 GetAmbientColour() const;
    double GetRange() const;               // point and spot (m)
    const double* GetAttenuation() const;  // point and spot: coefficients 0, 1, 2
    double GetUmbra() const;               // spot: inner cone angle (radians)
    double GetPenumbra() const;            // spot: outer cone angle (radians)

private:
    VdxLightState* state;
};

class VDXAPI VESSEL {
public:
    explicit VESSEL(VdxVesselState* state);

    OBJHANDLE GetHandle() const;
    const char* GetClassNameA() const;  // may be none
    double GetSize() const;             // mean radius (m)

    // Meshes
    unsigned GetMeshCount() const;
    const char* GetMeshName(unsigned index) const;
    bool GetMeshOffset(unsigned index, VECTOR3& offset) const;
    MESHHANDLE GetMeshTemplate(unsigned index) const;       // persistent, or none
    MESHHANDLE CopyMeshFromTemplate(unsigned index) const;  // a copy the caller deletes
    uint16_t GetMeshVisibilityMode(unsigned index) const;
    unsigned GetAnimPtr(ANIMATION** animations) const;

    // Exhausts, beacons, lights
    unsigned GetExhaustCount() const;
    bool GetExhaustSpec(unsigned index, EXHAUSTSPEC* spec) const;
    const BEACONLIGHTSPEC* GetBeacon(unsigned index) const;  // none past the last
    unsigned LightEmitterCount() const;
    const LightEmitter* GetLightEmitter(unsigned index) const;

    // Flight state
    OBJHANDLE GetSurfaceRef() const;  // the body below, or none
    void GetGlobalVel(VECTOR3& velocity) const;
    void GlobalRot(const VECTOR3& local, VECTOR3& global) const;
    double GetAirspeed() const;
    bool GetShipAirspeedVector(VECTOR3& airspeed) const;  // vessel frame
    double GetAtmDensity() const;
    double GetDynPressure() const;

private:
    VdxVesselState* state;
};

// Visibility modes of vessel meshes (GetMeshVisibilityMode)
enum : uint16_t {
    MESHVIS_EXTERNAL = 0x1,
    MESHVIS_COCKPIT = 0x2,
    MESHVIS_VC = 0x4,
    MESHVIS_EXTPASS = 0x10,
};
