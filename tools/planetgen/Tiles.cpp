// Tiles.cpp: the patch geometry of the planet tiles.
#include "tools/planetgen/Tiles.h"

#include "planet/PlanetFiles.h"

#include <cmath>

namespace planetgen {

namespace {

// Turns a base tile number or a step down the tile tree into a patch on the sphere, and a point of
// that patch's image into latitude and longitude. The row tables give the grid of each level;
// BaseTilePatch searches it, while ChildPatch splits a patch it is given. TexelLatLng takes the
// result of either.
constexpr double kPi = 3.14159265358979323846;

// Patches per row from the equator, levels 5 to 8.
constexpr int kRows5[] = {4};
constexpr int kRows6[] = {8, 4};
constexpr int kRows7[] = {16, 16, 12, 6};
constexpr int kRows8[] = {32, 32, 30, 28, 24, 18, 12, 6};

}  // namespace

int RowsPerHemisphere(int level)
{
    if (level <= 5) return 1;
    if (level == 6) return 2;
    if (level == 7) return 4;
    return 8 << (level - 8);
}

int RowPatches(int level, int ilat)
{
    switch (level) {
    case 5: return kRows5[ilat];
    case 6: return kRows6[ilat];
    case 7: return kRows7[ilat];
    // Deeper levels scale level 8: level 10, row 5 reads kRows8[1] = 32 and gives 32 << 2 = 128
    // columns.
    default: return kRows8[ilat >> (level - 8)] << (level - 8);
    }
}

bool BaseTilePatch(int tile, Patch& patch)
{
    patch = Patch();
    if (tile < 0 || tile >= kBaseTileCount) return false;
    int level = 1;
    while (tile >= LevelStart[level]) ++level;
    patch.level = level;
    const int index = tile - LevelStart[level - 1];
    if (level <= 3) return true;
    if (level == 4) {
        patch.ilng = index;
        patch.nlng = 2;
        return true;
    }
    // Northern images come first. Level 7 has 50 per hemisphere, so index 56 is south with rest 6,
    // which passes the polar row of 6 and lands in row 2, column 0.
    const int perHemisphere = (LevelStart[level] - LevelStart[level - 1]) / 2;
    patch.south = index >= perHemisphere;
    int rest = index % perHemisphere;
    patch.nlat = RowsPerHemisphere(level);
    // From the polar row down to the equatorial one.
    for (int ilat = patch.nlat - 1; ilat >= 0; --ilat) {
        const int n = RowPatches(level, ilat);
        if (rest < n) {
            patch.ilat = ilat;
            patch.ilng = rest;
            patch.nlng = n;
            return true;
        }
        rest -= n;
    }
    return false;
}

Patch ChildPatch(const Patch& parent, int quarter)
{
    Patch child = parent;
    child.level = parent.level + 1;
    child.nlat = parent.nlat * 2;
    // Rows count toward the pole, so the upper quarters 0 and 1 take the odd row.
    child.ilat = 2 * parent.ilat + 1 - quarter / 2;
    child.ilng = 2 * parent.ilng + quarter % 2;
    child.nlng = RowPatches(child.level, child.ilat);
    return child;
}

void TexelLatLng(const Patch& patch, double u, double v, int res, double& lat, double& lng)
{
    const double du = 0.5 / res;
    if (patch.level <= 3) {
        // The first and last texel centres land exactly on -pi and pi, so both edge columns show
        // the same meridian.
        lng = -kPi + (u - du) / (1.0 - 2.0 * du) * 2.0 * kPi;
        lat = kPi / 2 - v * kPi;
        return;
    }
    if (patch.level == 4) {
        lng = -kPi + patch.ilng * kPi + (u - du) / (1.0 - 2.0 * du) * kPi;
        lat = kPi / 2 - v * kPi;
        return;
    }
    const double minlat = patch.ilat * (kPi / 2) / patch.nlat;
    const double maxlat = minlat + (kPi / 2) / patch.nlat;
    lat = maxlat - v * (maxlat - minlat);
    lng = patch.ilng * 2.0 * kPi / patch.nlng + kPi + u * 2.0 * kPi / patch.nlng;
    // Negating both angles turns the northern patch half a turn about the x axis, which keeps v =
    // 0 on the poleward edge.
    if (patch.south) {
        lat = -lat;
        lng = -lng;
    }
    lng = std::remainder(lng, 2.0 * kPi);
}

}  // namespace planetgen
