// VesselMeshList.cpp: mesh indices of the host's events and the vessel's bounds. Pure code.
#include "mesh/VesselMeshList.h"

#include <algorithm>
#include <cmath>

// Works out how long the mesh list must be to take an added index, and folds the meshes' boxes
// into one box with its radius; the two functions share no state.
bool MeshListLengthFor(uint32_t index, std::size_t count, std::size_t& length)
{
    if (index < count) {
        length = count;
        return true;
    }
    // Index 9 on a list of 4 gives length 10; 65535 is the last index accepted.
    if (index == UINT32_MAX || std::size_t(index) + 1 > kMaxVesselMeshes) return false;
    length = std::size_t(index) + 1;
    return true;
}

VesselBounds VesselBoundsOf(const std::vector<MeshBox>& meshes)
{
    VesselBounds out;
    if (meshes.empty()) return out;
    // Starts inside out, so the first box sets both corners; an empty list has to return before
    // this.
    D3DXVECTOR3 low(1e12f, 1e12f, 1e12f), high(-1e12f, -1e12f, -1e12f);
    for (const MeshBox& m : meshes) {
        low.x = std::min(low.x, m.minimum.x);
        low.y = std::min(low.y, m.minimum.y);
        low.z = std::min(low.z, m.minimum.z);
        high.x = std::max(high.x, m.maximum.x);
        high.y = std::max(high.y, m.maximum.y);
        high.z = std::max(high.z, m.maximum.z);
    }
    out.box.minimum = low;
    out.box.maximum = high;
    const D3DXVECTOR3 diagonal = high - low;
    out.radius = 0.5f * D3DXVec3Length(&diagonal);
    return out;
}
