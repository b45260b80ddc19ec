// LocalLights.h: selection of the local light sources nearest to the camera and their 96-byte
// records, which the mesh shaders read as they are. Pure code: the scene copies each host
// emitter into an EmitterData first.
//
// Positions are relative to the camera (the visuals' world matrices hold the camera-relative
// position in their bottom row); the emitters' own positions and directions are in the vessel
// frame.
#pragma once

#include "platform/math/D3DXMath.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Emitter types as the host numbers them.
enum : int32_t {
    kLightPoint = 1,
    kLightSpot = 2,
    kLightDirectional = 3,  // a direction and no position
};

// What the selection and the record fill read of one host emitter.
struct EmitterData {
    int32_t type = 0;
    float intensity = 0;
    D3DXVECTOR3 colour[3];     // in the order the emitter holds its three colour triples
    float range = 0;           // point and spot (m)
    float attenuation[3] = {}; // point and spot
    float umbra = 0;           // spot: the two cone angles (radians)
    float penumbra = 0;
    D3DXVECTOR3 position;      // vessel frame
    D3DXVECTOR3 direction;     // vessel frame
};

// One record as the mesh shaders read it (96 bytes, six float4 registers).
struct LocalLightRecord {
    float colourC[3];     // third colour triple x intensity
    float unused0;
    float colourA[3];     // first colour triple x intensity
    float range;
    float colourB[3];     // second colour triple x intensity
    float spot;           // 1 for spot lights
    float position[3];    // relative to the camera
    float spotScale;      // 1 / (cos(umbra / 2) - cos(penumbra / 2))
    float direction[3];   // normalised, camera-relative orientation
    float cosPenumbra;    // cos(penumbra / 2)
    float attenuation[3];
    int32_t type;
};
static_assert(sizeof(LocalLightRecord) == 96);
static_assert(offsetof(LocalLightRecord, range) == 28);
static_assert(offsetof(LocalLightRecord, position) == 48);
static_assert(offsetof(LocalLightRecord, cosPenumbra) == 76);
static_assert(offsetof(LocalLightRecord, type) == 92);

constexpr std::size_t kLightRecordCount = 12;  // records per frame, at most 11 filled

// Fills a record from an emitter and its visual's world matrix. The record is cleared first,
// so nothing of the light that used the slot in an earlier frame remains; the type word is
// always the emitter's own.
void FillLightRecord(const EmitterData& emitter, const D3DXMATRIX& world,
                     LocalLightRecord& record);

// The bounded insertion list of candidates, nearest first. Slot 0 is a sentinel that holds no
// light, so a list of capacity n keeps at most n - 1 lights.
class LightCandidates {
public:
    struct Entry {
        const void* emitter = nullptr;  // the host emitter (borrowed)
        const void* visual = nullptr;   // the vessel visual that carries it (borrowed)
        double distanceSq = 0;          // squared camera distance (m^2)
    };

    explicit LightCandidates(std::size_t capacity);

    void Clear() { filled = 0; }
    // Inserts by distance; a candidate farther than every kept one, when the list is full, is
    // dropped, and a nearer one pushes the farthest out.
    void Insert(const void* emitter, const void* visual, double distanceSq);

    std::size_t Count() const { return filled; }
    const Entry& operator[](std::size_t i) const { return entries[i + 1]; }  // 0 = nearest

private:
    std::vector<Entry> entries;
    std::size_t filled = 0;  // lights held, in entries[1 .. filled]
};

// Camera-relative position of an emitter: its vessel-frame position through the world matrix.
D3DXVECTOR3 EmitterCameraPosition(const EmitterData& emitter, const D3DXMATRIX& world);
