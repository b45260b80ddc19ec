// VesselMeshList.h: the rules of a vessel's mesh list that the host's events reach: which
// mesh index an event may name, how far the list may grow, and the vessel's bounding box over
// its meshes. Pure code: no windows.h, no Direct3D header.
#pragma once

#include "platform/math/D3DXMath.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The host's vessel events (ForwardVisualEvent), by number.
enum : int {
    kVesselMeshAdded = 0,
    kVesselMeshDeleted = 1,  // index -1: every mesh
    kVesselMeshVisibility = 2,
    kVesselAnimationsReset = 3,
    kVesselAnimationsCleared = 4,
    kVesselAnimationsReset5 = 5,
    kVesselAnimationsReset6 = 6,
    kVesselMeshOffset = 7,
};

// The most entries a vessel's mesh list holds: a mesh index the host gives beyond it is
// refused instead of growing the list by gigabytes.
constexpr std::size_t kMaxVesselMeshes = 65536;

// The host's index as the list reads it: unsigned, so -1 (all ones) is never a position.
inline uint32_t MeshIndexOf(int index) { return uint32_t(index); }
inline bool MeshIndexInList(int index, std::size_t count) { return MeshIndexOf(index) < count; }

// The list's length after a mesh was added at `index` to a list of `count` entries: `count`
// when the index is inside it, index + 1 when it lies beyond. False (nothing changes) when
// index + 1 wraps or passes kMaxVesselMeshes.
bool MeshListLengthFor(uint32_t index, std::size_t count, std::size_t& length);

// A mesh's box in the vessel's frame (the mesh offset of its entry not applied).
struct MeshBox {
    D3DXVECTOR3 minimum = {0, 0, 0};
    D3DXVECTOR3 maximum = {0, 0, 0};
};

struct VesselBounds {
    MeshBox box;
    float radius = 0;  // half the box's diagonal; 0 without meshes
};

// The box around every mesh's box. A vessel without meshes has the empty box at the origin
// and radius 0, so that it never pushes the near plane.
VesselBounds VesselBoundsOf(const std::vector<MeshBox>& meshes);
