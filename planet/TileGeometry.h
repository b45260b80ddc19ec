// TileGeometry.h: the shapes a planet layer is drawn with. Levels 1 to 3 are whole spheres,
// level 4 two half spheres; from level 5 on the sphere is cut into latitude rows of patches,
// and every patch of one row is drawn with the row's template and a world matrix of its own.
// Pure code: no windows.h, no Direct3D header.
//
// Mesh frame: a point at latitude lat and longitude lng is (cos lat cos lng, sin lat,
// cos lat sin lng) on the unit sphere; y is the rotation axis. A patch template spans the
// longitudes 0 .. 2 pi / nlng of its own frame; the patch world matrix turns it into place.
#pragma once

#include "planet/PlanetConstants.h"
#include "platform/math/D3DXMath.h"

#include <cstdint>
#include <vector>

constexpr int kMinTileLevel = 1;
constexpr int kPatchLevelStart = 5;    // the first level drawn as patches
constexpr int kShiftedLevelStart = 9;  // templates relative to the patch corner from here on

// Rows per hemisphere at a level of 5 or more (1, 2, 4, 8, then doubling).
int RowsPerHemisphere(int level);
// Patches in row ilat (0 at the equator) at a level of 5 or more.
int PatchesInRow(int level, int ilat);

// How the patches of one row are gridded.
struct RowGrid {
    int resolution = 0;    // grid rows per patch
    int baseSegments = 0;  // segments of the equatorward edge; -1 for (nlat - ilat) x res
    bool reduce = false;   // rows lose one segment each towards the pole
};
RowGrid RowGridOf(int level, int ilat);

struct PatchGeometry {
    std::vector<PlanetVertex> vertices;
    std::vector<uint16_t> indices;  // triangle list
    D3DXVECTOR3 centre;             // bounding sphere of the positions
    float radius = 0;
};

// A whole sphere (half = false) or the half `which` (0: longitudes -180 .. 0, 1: 0 .. 180)
// of `rings` rings, with texture coordinates inset by half a texel of a res-wide image.
PatchGeometry SphereTemplate(int rings, bool half, int which, int res);

// The template of row ilat of nlat; `shifted` puts the positions relative to the patch's
// corner (latitude minlat, longitude 0).
PatchGeometry PatchTemplate(int ilat, int nlat, int nlng, int res, int baseSegments,
                            bool reduce, bool shifted);

// Every template of levels 1 to 14, in the order the renderer finds them: templates of level
// L start at LevelTemplateStart(L); level 1 to 3 have one, level 4 two, a patch level one per
// row.
int LevelTemplateStart(int level);
int LevelTemplateCount(int level);
int TemplateIndex(int level, int ilat);  // ilat is the half (0, 1) at level 4, else the row
int TotalTemplateCount();
PatchGeometry BuildTemplate(int level, int ilat);

// The bounding spheres of every template, for culling without the geometry.
struct TemplateSphere {
    D3DXVECTOR3 centre;
    float radius = 0;
};
std::vector<TemplateSphere> AllTemplateSpheres();
