// Tiles.h: where each planet tile lies on the sphere: the patch of a base tile number, the
// patches of tree children, and the latitude and longitude of a texel of either, in the
// sphere mesh's own frame (position (cos lat cos lng, sin lat, cos lat sin lng)).
// Pure code: no Windows or Direct3D header.
#pragma once

#include <cstdint>

namespace planetgen {

// One image's place. Levels 1 to 3 cover the sphere, level 4 one half (column 0 or 1 of 2);
// from level 5 on a patch is (hemisphere, row from the equator, column from 0).
struct Patch {
    int level = 0;
    bool south = false;
    int ilat = 0, nlat = 0;  // row and rows per hemisphere (levels 5 and above)
    int ilng = 0, nlng = 0;  // column and columns in that row (level 4: half, of 2)
};

// Patches per row from the equator (row 0) to the pole for levels 5 to 8, and of any level
// from 9 on (rows of level 8 split in two, each patch in four).
int RowPatches(int level, int ilat);
int RowsPerHemisphere(int level);  // level 5 and above

// The patch of base tile 0 .. 500; false for other numbers.
bool BaseTilePatch(int tile, Patch& patch);

// The child in quarter q (0 UL, 1 UR, 2 LL, 3 LR) of a patch of level 8 or deeper: upper is
// poleward, left is lower longitude in the patch's own frame.
Patch ChildPatch(const Patch& parent, int quarter);

// Latitude and longitude (radians) of the texture coordinates (u, v) of an image of `res`
// texels that shows `patch`.
void TexelLatLng(const Patch& patch, double u, double v, int res, double& lat, double& lng);

}  // namespace planetgen
