// ParticleStream.h: the base of a graphics client's particle streams. The host keeps what it
// attaches (level, position, direction) alive for as long as the stream lives.
#pragma once

#include "sdk/VandrelTypes.h"

namespace vdx {

class GraphicsClient;

class VDXAPI ParticleStream {
public:
    // A null spec means "the client's default spec".
    ParticleStream(GraphicsClient* client, PARTICLESTREAMSPEC* spec = nullptr);
    virtual ~ParticleStream();

    // Attached by value: the position and direction are copied (vessel frame).
    void Attach(OBJHANDLE object, const VECTOR3& position, const VECTOR3& direction,
                const double* level);
    // Attached by reference: the host may move the vectors later.
    void Attach(OBJHANDLE object, const VECTOR3* position, const VECTOR3* direction,
                const double* level);
    // The stream stops emitting; its particles live on.
    void Detach();

    OBJHANDLE AttachedObject() const { return attachedTo; }
    const VECTOR3* AttachedPosition() const { return position; }
    const VECTOR3* AttachedDirection() const { return direction; }
    const double* AttachedLevel() const { return level; }
    const PARTICLESTREAMSPEC* Spec() const { return spec; }

protected:
    GraphicsClient* client;
    PARTICLESTREAMSPEC* spec;

private:
    OBJHANDLE attachedTo = nullptr;
    const VECTOR3* position = nullptr;
    const VECTOR3* direction = nullptr;
    const double* level = nullptr;
    VECTOR3 ownPosition = {0, 0, 0};
    VECTOR3 ownDirection = {0, 0, 0};
};

}  // namespace vdx
