// LocalLights.cpp: candidate insertion and record fill of the local lights. Pure code.
#include "scene/LocalLights.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The smallest cone difference a spot light's edge may have: equal cone angles give a hard
// edge instead of an infinite scale.
constexpr float kMinConeDifference = 1.0e-6f;

void Store(float (&out)[3], const D3DXVECTOR3& v)
{
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

// Direction rotated by the world matrix's 3 x 3 block, normalised. A zero direction takes the
// vessel's forward axis instead, so the record never holds NaN.
D3DXVECTOR3 RotatedDirection(const D3DXVECTOR3& d, const D3DXMATRIX& world)
{
    const auto rotate = [&world](const D3DXVECTOR3& v) {
        return D3DXVECTOR3(v.x * world.m[0][0] + v.y * world.m[1][0] + v.z * world.m[2][0],
                           v.x * world.m[0][1] + v.y * world.m[1][1] + v.z * world.m[2][1],
                           v.x * world.m[0][2] + v.y * world.m[1][2] + v.z * world.m[2][2]);
    };
    D3DXVECTOR3 r = rotate(d);
    if (!(D3DXVec3Length(&r) > 0.0f)) r = rotate(D3DXVECTOR3(0, 0, 1));
    D3DXVECTOR3 n;
    D3DXVec3Normalize(&n, &r);
    return n;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------------------------

D3DXVECTOR3 EmitterCameraPosition(const EmitterData& emitter, const D3DXMATRIX& world)
{
    D3DXVECTOR3 p;
    D3DXVec3TransformCoord(&p, &emitter.position, &world);
    return p;
}

void FillLightRecord(const EmitterData& e, const D3DXMATRIX& world, LocalLightRecord& record)
{
    std::memset(&record, 0, sizeof(record));
    record.type = e.type;
    if (e.type == kLightSpot || e.type == kLightPoint) {
        std::copy(std::begin(e.attenuation), std::end(e.attenuation), record.attenuation);
        record.range = e.range;
    }
    if (e.type == kLightSpot) {
        record.spot = 1.0f;
        const float w = std::cos(e.umbra / 2.0f);
        const float cosPenumbra = std::cos(e.penumbra / 2.0f);
        record.spotScale = 1.0f / std::max(w - cosPenumbra, kMinConeDifference);
        record.cosPenumbra = cosPenumbra;
    }
    Store(record.colourC, e.colour[2] * e.intensity);
    Store(record.colourA, e.colour[0] * e.intensity);
    Store(record.colourB, e.colour[1] * e.intensity);
    if (e.type != kLightDirectional) Store(record.position, EmitterCameraPosition(e, world));
    if (e.type != kLightPoint) Store(record.direction, RotatedDirection(e.direction, world));
}

// ---------------------------------------------------------------------------------------------
// Candidates
// ---------------------------------------------------------------------------------------------

LightCandidates::LightCandidates(std::size_t capacity) : entries(capacity) {}

void LightCandidates::Insert(const void* emitter, const void* visual, double distanceSq)
{
    const std::size_t capacity = entries.size();
    if (capacity < 2) return;
    std::size_t k = filled;
    while (k >= 1 && !(distanceSq > entries[k].distanceSq)) {
        if (k + 1 < capacity) entries[k + 1] = entries[k];
        --k;
    }
    if (k + 1 < capacity) {
        entries[k + 1] = Entry{emitter, visual, distanceSq};
        filled = std::min(filled + 1, capacity - 1);
    }
}
