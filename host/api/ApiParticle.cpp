// ApiParticle.cpp: the base of a graphics client's particle streams: what the host attached.
#include "sdk/VandrelAPI.h"

namespace vdx {

ParticleStream::ParticleStream(GraphicsClient* owner, PARTICLESTREAMSPEC* streamSpec)
    : client(owner), spec(streamSpec)
{
}

ParticleStream::~ParticleStream() = default;

void ParticleStream::Attach(OBJHANDLE object, const VECTOR3& pos, const VECTOR3& dir,
                            const double* lvl)
{
    ownPosition = pos;
    ownDirection = dir;
    attachedTo = object;
    position = &ownPosition;
    direction = &ownDirection;
    level = lvl;
}

void ParticleStream::Attach(OBJHANDLE object, const VECTOR3* pos, const VECTOR3* dir,
                            const double* lvl)
{
    attachedTo = object;
    // A missing vector is the origin / no direction rather than a dangling pointer.
    ownPosition = {0, 0, 0};
    ownDirection = {0, 0, 0};
    position = pos ? pos : &ownPosition;
    direction = dir ? dir : &ownDirection;
    level = lvl;
}

void ParticleStream::Detach()
{
    attachedTo = nullptr;
    level = nullptr;
}

}  // namespace vdx
