// BaseGeometry.h: what the host makes of a surface base's records: the flat quad of a ground
// tile in the base's frame, a structure mesh moved to its place in that frame, and where a
// tile's centre lies on the planet. No Windows header.
//
// The base's frame: x east and z north (turned by the base's heading), y up; metres.
#pragma once

#include "host/scenario/Scenario.h"
#include "host/world/MeshStore.h"

#include <memory>

namespace host {

// A tile of the host's own: one group, a quad at height 0 over the tile's extent, facing up,
// its texture upright when seen from above with north at the top (u along x, v from north to
// south).
std::unique_ptr<VdxMesh> MakeTileMesh(const BaseTileSpec& tile);

// Every vertex of the mesh moved by offset.
void OffsetMesh(VdxMesh& mesh, const VECTOR3& offset);

// The planet-frame longitude and latitude (radians) of the tile's centre on a planet of the
// given radius.
void TileCentre(const BaseSpec& base, double radius, const BaseTileSpec& tile, double& longitude,
                double& latitude);

}  // namespace host
