// TileGeometry.cpp: sphere and patch templates, their table and their bounding spheres.
#include "planet/TileGeometry.h"

#include "planet/PlanetFiles.h"

#include <algorithm>
#include <cmath>

namespace {

// Single precision where the templates are built in single precision: the angle steps.
constexpr float kPiF = 3.14159265358979f;
constexpr double kPi = 3.14159265358979323846;

// Patches per row from the equator, levels 5 to 8.
constexpr int kRows5[] = {4};
// Each table needs one entry for every row that RowsPerHemisphere gives its level, since
// PatchesInRow checks ilat against that count alone before it indexes.
constexpr int kRows6[] = {8, 4};
constexpr int kRows7[] = {16, 16, 12, 6};
constexpr int kRows8[] = {32, 32, 30, 28, 24, 18, 12, 6};

// Base segments of the level-8 row groups, used by every level from 9 on.
constexpr int kGroupSegments[] = {15, 15, 16, 12, 12, 12, 12, 12};

void SetVertex(PlanetVertex& v, float px, float py, float pz, float nx, float ny, float nz,
               float u0, float v0, float u1, float v1)
{
    v.position[0] = px;
    v.position[1] = py;
    v.position[2] = pz;
    v.normal[0] = nx;
    v.normal[1] = ny;
    v.normal[2] = nz;
    v.tc0[0] = u0;
    v.tc0[1] = v0;
    v.tc1[0] = u1;
    v.tc1[1] = v1;
}

// Leaves a zero sphere at the origin for an empty mesh. Otherwise the positions are read in place,
// with sizeof(PlanetVertex) as the stride, so position must stay three consecutive floats.
void Bound(PatchGeometry& g)
{
    g.centre = D3DXVECTOR3(0, 0, 0);
    g.radius = 0;
    if (g.vertices.empty()) return;
    D3DXComputeBoundingSphere(reinterpret_cast<const D3DXVECTOR3*>(g.vertices[0].position),
                              uint32_t(g.vertices.size()), sizeof(PlanetVertex), &g.centre,
                              &g.radius);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Rows
// ---------------------------------------------------------------------------------------------

int RowsPerHemisphere(int level)
{
    if (level <= 5) return 1;
    if (level == 6) return 2;
    if (level == 7) return 4;
    return 8 << (level - 8);
}

// A row outside the hemisphere has 0 patches; the check also keeps the table lookups below in
// range.
int PatchesInRow(int level, int ilat)
{
    if (ilat < 0 || ilat >= RowsPerHemisphere(level)) return 0;
    switch (level) {
    case 5: return kRows5[ilat];
    case 6: return kRows6[ilat];
    case 7: return kRows7[ilat];
    // From level 9 on, each level-8 row splits into 2^(level - 8) rows with as many times the
    // patches. Level 10, row 9: 9 >> 2 is group 2, and 30 << 2 gives 120 patches.
    default: return kRows8[ilat >> (level - 8)] << (level - 8);
    }
}

// Segment counts are chosen together with the patch counts so that neighbouring rows can share
// edge vertices. At level 7, row 1 has 16 x 12 = 192 segments round the planet and row 2 starts
// with 12 x 16 = 192; row 2 loses ten on its way up and ends with 12 x 6 = 72, which is what the 6
// x 12 of row 3 need. Changing one number here can open cracks between rows.
RowGrid RowGridOf(int level, int ilat)
{
    RowGrid s;
    switch (level) {
    case 5: s = {18, -1, true}; break;
    case 6: s = ilat == 0 ? RowGrid{10, 16, true} : RowGrid{12, -1, true}; break;
    case 7:
        if (ilat <= 1) s = {12, 12, false};
        else if (ilat == 2) s = {10, 16, true};
        else s = {12, -1, true};
        break;
    case 8:
        if (ilat <= 1) s = {12, 15, false};
        else if (ilat == 2) s = {12, 16, false};
        else if (ilat <= 5) s = {12, 12, false};
        else if (ilat == 6) s = {10, 16, true};
        else s = {12, -1, true};
        break;
    default: s = {12, kGroupSegments[std::clamp(ilat >> (level - 8), 0, 7)], false}; break;
    }
    return s;
}

// ---------------------------------------------------------------------------------------------
// Templates
// ---------------------------------------------------------------------------------------------

PatchGeometry SphereTemplate(int rings, bool half, int which, int res)
{
    PatchGeometry g;
    const int n = rings;
    // A step is pi / n in both directions, so n segments span a half sphere and 2n a whole one.
    const int segments = half ? n : 2 * n;
    const float d = kPiF / float(n);
    const float du = 0.5f / float(res);
    // Only u is inset: it runs from du to 1 - du, while v is the plain angle from the north pole
    // divided by pi.
    const float ustep = (1.0f - 2.0f * du) / float(segments);
    const float lngOffset = half && which == 1 ? kPiF : 0.0f;
    // Each ring has segments + 1 vertices because its first and last share a place but need
    // different u; the 2 are the poles. Six rings of a whole sphere take 6 x 13 + 2 = 80.
    g.vertices.resize(size_t(n) * size_t(segments + 1) + 2);
    size_t k = 0;
    for (int i = 0; i < n; ++i) {
        const float a = float(i + 1) * d;
        const float sa = std::sin(a), ca = std::cos(a);
        for (int j = 0; j <= segments; ++j) {
            const float lng = float(j) * d - kPiF + lngOffset;
            const float x = sa * std::cos(lng), y = ca, z = sa * std::sin(lng);
            const float u = du + float(j) * ustep, v = a / kPiF;
            SetVertex(g.vertices[k++], x, y, z, x, y, z, u, v, u, v);
        }
    }
    const uint16_t north = uint16_t(k);
    SetVertex(g.vertices[k++], 0, 1, 0, 0, 1, 0, 0.5f, 0, 0.5f, 0);
    const uint16_t south = uint16_t(k);
    SetVertex(g.vertices[k++], 0, -1, 0, 0, -1, 0, 0.5f, 1, 0.5f, 1);

    // Exact count: n - 1 bands of two triangles per segment and two fans of one make 6 x n x
    // segments indices, with segments equal to n or 2n.
    g.indices.reserve(size_t(half ? 6 : 12) * size_t(n) * size_t(n));
    for (int b = 0; b + 1 < n; ++b) {
        for (int q = 0; q < segments; ++q) {
            // kk is the upper right corner of the quad, kk - 1 the upper left; adding segments + 1
            // to either gives the vertex below it. With 12 segments the first quad is 0, 1, 13,
            // 14.
            const int kk = 1 + b * (segments + 1) + q;
            for (int idx : {kk - 1, kk, kk + segments, kk, kk + segments + 1, kk + segments})
                g.indices.push_back(uint16_t(idx));
        }
    }
    const int last = (n - 1) * (segments + 1);
    for (int q = 0; q < segments; ++q) {
        for (int idx : {int(south), last + q + 1, last + q}) g.indices.push_back(uint16_t(idx));
    }
    for (int q = 0; q < segments; ++q) {
        for (int idx : {int(north), q + 1, q}) g.indices.push_back(uint16_t(idx));
    }
    Bound(g);
    return g;
}

// Builds the grid from the equatorward edge towards the pole, in double precision until the
// vertices are stored. Row i of the grid has one segment fewer than row i - 1 when reduce is set,
// and the index loop has to follow the same counts.
PatchGeometry PatchTemplate(int ilat, int nlat, int nlng, int res, int baseSegments,
                            bool reduce, bool shifted)
{
    PatchGeometry g;
    const double minlat = ilat * (kPi / 2) / nlat;
    const double maxlat = (ilat + 1) * (kPi / 2) / nlat;
    const double span = 2 * kPi / nlng;
    int bseg = baseSegments;
    // In the row at the pole nlat - ilat is 1, so the edge gets res segments whatever was passed
    // in. With reduce, the last grid row then has 0 segments and is a single vertex at the pole.
    if (bseg < 0 || ilat == nlat - 1) bseg = (nlat - ilat) * res;
    // The corner is subtracted while still in double, so a small patch keeps digits that would be
    // lost in floats near 1. Normals stay unshifted, and the bounding sphere is relative to the
    // corner like the positions.
    const double cx = shifted ? std::cos(minlat) : 0.0, cy = shifted ? std::sin(minlat) : 0.0;

    for (int i = 0; i <= res; ++i) {
        const double lat = minlat + i * (maxlat - minlat) / res;
        const int nseg = reduce ? bseg - i : bseg;
        for (int j = 0; j <= nseg; ++j) {
            // The tests for nseg > 0 keep the lone pole vertex from dividing by zero; it takes the
            // middle of the image's width instead.
            const double lng = nseg > 0 ? j * span / nseg : 0.0;
            const double nx = std::cos(lat) * std::cos(lng), ny = std::sin(lat),
                         nz = std::cos(lat) * std::sin(lng);
            const float u = nseg > 0 ? float(j) / float(nseg) : 0.5f;
            // v is 1 on the equatorward edge and 0 on the poleward one. The second coordinate set
            // runs from 0 to 4 across the patch.
            const float v = float(res - i) / float(res);
            PlanetVertex vertex;
            SetVertex(vertex, float(nx - cx), float(ny - cy), float(nz), float(nx), float(ny),
                      float(nz), u, v, nseg > 0 ? 4 * u : 0.5f, 4 * v);
            g.vertices.push_back(vertex);
        }
    }
    // o0 and o1 are the first vertices of the lower and the upper grid row.
    int o0 = 0;
    for (int i = 0; i < res; ++i) {
        const int n = reduce ? bseg - i : bseg;
        const int o1 = o0 + n + 1;
        for (int j = 0; j < n; ++j) {
            for (int idx : {o0 + j, o1 + j, o0 + j + 1}) g.indices.push_back(uint16_t(idx));
            // An upper row that is one segment shorter leaves no room for the last quad's second
            // triangle, so n segments give 2n - 1 triangles. Level 5 starts with n = 18 and ends
            // with n = 1, 324 triangles in all.
            if (!(reduce && j == n - 1)) {
                for (int idx : {o0 + j + 1, o1 + j, o1 + j + 1})
                    g.indices.push_back(uint16_t(idx));
            }
        }
        o0 = o1;
    }
    Bound(g);
    return g;
}

// ---------------------------------------------------------------------------------------------
// The table
// ---------------------------------------------------------------------------------------------

int LevelTemplateCount(int level)
{
    if (level < kMinTileLevel || level > kMaxTileLevel) return 0;
    if (level <= 3) return 1;
    if (level == 4) return 2;
    return RowsPerHemisphere(level);
}

// Sums the counts of the levels below: level 5 starts at 3 + 2 = 5, level 8 at 5 + 1 + 2 + 4 = 12.
// Stopping at kMaxTileLevel lets the level after the last one yield the total.
int LevelTemplateStart(int level)
{
    int start = 0;
    for (int l = kMinTileLevel; l < level && l <= kMaxTileLevel; ++l)
        start += LevelTemplateCount(l);
    return start;
}

int TemplateIndex(int level, int ilat)
{
    if (ilat < 0 || ilat >= LevelTemplateCount(level)) return -1;
    return LevelTemplateStart(level) + ilat;
}

int TotalTemplateCount() { return LevelTemplateStart(kMaxTileLevel + 1); }

// ilat has to be below LevelTemplateCount(level): for a row out of range PatchesInRow gives 0, and
// PatchTemplate divides by it.
PatchGeometry BuildTemplate(int level, int ilat)
{
    static const int kRings[] = {0, 6, 8, 12, 16};
    static const int kRes[] = {0, 64, 128, 256, 256};
    if (level >= 1 && level <= 3) return SphereTemplate(kRings[level], false, 0, kRes[level]);
    if (level == 4) return SphereTemplate(kRings[4], true, ilat, kRes[4]);
    const RowGrid s = RowGridOf(level, ilat);
    const int nlat = RowsPerHemisphere(level);
    return PatchTemplate(ilat, nlat, PatchesInRow(level, ilat), s.resolution, s.baseSegments,
                         s.reduce, level >= kShiftedLevelStart);
}

// Builds every mesh just to keep its sphere, so the result is worth storing. The order is that of
// TemplateIndex, which can therefore index the returned array.
std::vector<TemplateSphere> AllTemplateSpheres()
{
    std::vector<TemplateSphere> spheres;
    spheres.reserve(size_t(TotalTemplateCount()));
    for (int level = kMinTileLevel; level <= kMaxTileLevel; ++level) {
        for (int i = 0; i < LevelTemplateCount(level); ++i) {
            const PatchGeometry g = BuildTemplate(level, i);
            spheres.push_back({g.centre, g.radius});
        }
    }
    return spheres;
}
