// BaseGeometry.cpp: tile quads, structure offsets and tile centres of surface bases. No
// Windows header.
#include "host/world/BaseGeometry.h"

#include "host/world/HostMath.h"

namespace host {

// Builds and places base geometry from the scenario's records. MakeTileMesh and OffsetMesh stay in
// the base's frame, while TileCentre carries a tile's centre on into the planet's frame and reads
// its coordinates there. The functions share no state, but OffsetMesh changes its mesh in place,
// so repeated calls add up.
std::unique_ptr<VdxMesh> MakeTileMesh(const BaseTileSpec& tile)
{
    const float x0 = float(tile.centre[0] - tile.extent[0] / 2);
    const float x1 = float(tile.centre[0] + tile.extent[0] / 2);
    const float z0 = float(tile.centre[1] - tile.extent[1] / 2);
    const float z1 = float(tile.centre[1] + tile.extent[1] / 2);
    // South-west, north-west, north-east, south-east; clockwise as seen from above.
    std::vector<NTVERTEX> vertices = {
        {x0, 0, z0, 0, 1, 0, 0, 1},
        {x0, 0, z1, 0, 1, 0, 0, 0},
        {x1, 0, z1, 0, 1, 0, 1, 0},
        {x1, 0, z0, 0, 1, 0, 1, 1},
    };
    auto mesh = std::make_unique<VdxMesh>();
    mesh->name = "tile";
    AddGroup(*mesh, std::move(vertices), {0, 1, 2, 0, 2, 3}, -1, -1);
    return mesh;
}

void OffsetMesh(VdxMesh& mesh, const VECTOR3& offset)
{
    for (std::vector<NTVERTEX>& group : mesh.vertices) {
        for (NTVERTEX& v : group) {
            v.x = float(v.x + offset.x);
            v.y = float(v.y + offset.y);
            v.z = float(v.z + offset.z);
        }
    }
}

void TileCentre(const BaseSpec& base, double radius, const BaseTileSpec& tile, double& longitude,
                double& latitude)
{
    const MATRIX3 frame = Multiply(HorizonFrame(base.longitude, base.latitude),
                                   RotationY(-base.heading));
    const VECTOR3 origin =
        EquatorialDirection(base.longitude, base.latitude) * (radius + base.altitude);
    // The centre is laid out on the flat plane through the base's origin, not along the curved
    // ground, so its distance from the planet's centre is slightly more than the origin's and is
    // dropped.
    const VECTOR3 at = origin + Multiply(frame, VECTOR3{tile.centre[0], 0.0, tile.centre[1]});
    double distance = 0;
    EquatorialCoordinates(at, longitude, latitude, distance);
}

}  // namespace host
