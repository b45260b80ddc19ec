// TileLod.cpp: the frame's view of a planet layer and the walk over its patches.
#include "planet/TileLod.h"

#include "planet/PlanetFiles.h"

#include <algorithm>
#include <cmath>

namespace {

// Turns the host's per-frame data into the camera's view of a planet, then walks the patches to
// choose which are drawn, at what depth and with which images. PrepareRenderParams puts the camera
// and the Sun into the planet's frame and sets the target level. Walk starts from the base tiles
// of both hemispheres, and RenderTile recurses from there, culling, drawing or splitting.
// RenderTile works through params_, so Walk or UseParams has to set that first. Drawing, node
// allocation and image requests go out through the TilePatchSink.
constexpr double kPi = 3.14159265358979323846;
// The angle of the finest rotation step: 2^-14 x 5.12 rad.
constexpr double kFinestTurn = 0.0003125;
// Angular radius of a tile of a row of nlat rows: (pi / (2 sqrt 2)) / nlat.
constexpr double kTileRadius = 1.1107207345;

double Dot(const Double3& a, const Double3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// A zero-length, infinite or NaN vector gives the x axis, so callers can treat dot products of the
// results as cosines.
Double3 Normalised(const Double3& v)
{
    const double length = std::sqrt(Dot(v, v));
    if (!(length > 0) || !std::isfinite(length)) return {1, 0, 0};
    return {v.x / length, v.y / length, v.z / length};
}

// The camera in the planet's frame: the translation of the world matrix's inverse, in double
// precision (the block is rotation x radius x scale).
Double3 CameraInPlanetFrame(const D3DXMATRIX& w)
{
    // Widened to double before inverting: the cofactors are differences of products and would lose
    // digits in float.
    double a[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) a[r][c] = w.m[r][c];
    const double t[3] = {w.m[3][0], w.m[3][1], w.m[3][2]};
    const double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                       a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                       a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    // A singular or non-finite matrix has no inverse; the fallback direction is the same x axis as
    // in Normalised.
    if (!(std::fabs(det) > 0) || !std::isfinite(det)) return {1, 0, 0};
    // Adjugate over determinant: entry [r][c] is the cofactor of a[c][r], hence the swapped
    // indices.
    double inv[3][3];
    inv[0][0] = (a[1][1] * a[2][2] - a[1][2] * a[2][1]) / det;
    inv[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) / det;
    inv[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) / det;
    inv[1][0] = (a[1][2] * a[2][0] - a[1][0] * a[2][2]) / det;
    inv[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) / det;
    inv[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) / det;
    inv[2][0] = (a[1][0] * a[2][1] - a[1][1] * a[2][0]) / det;
    inv[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) / det;
    inv[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) / det;
    // Row vector: p_local = -t x inverse.
    Double3 p;
    p.x = -(t[0] * inv[0][0] + t[1] * inv[1][0] + t[2] * inv[2][0]);
    p.y = -(t[0] * inv[0][1] + t[1] * inv[1][1] + t[2] * inv[2][1]);
    p.z = -(t[0] * inv[0][2] + t[1] * inv[1][2] + t[2] * inv[2][2]);
    // Only the direction is kept; the distance comes separately, from
    // RenderInputs::cameraDistance.
    return Normalised(p);
}

// Rotation about y by lng into a patch's place: m11 = m33 = cos, m13 = sin, m31 = -sin.
D3DXMATRIX PatchRotation(double lng)
{
    // With row vectors the x axis goes to (cos, 0, sin), which agrees with LocalToEqu, where
    // longitude is atan2(z, x).
    const float c = float(std::cos(lng)), s = float(std::sin(lng));
    D3DXMATRIX r = D3DXMATRIX::Identity();
    r._11 = c;
    r._13 = s;
    r._31 = -s;
    r._33 = c;
    return r;
}

// Distance of x outside [lo, hi]; 0 inside.
double Outside(double x, double lo, double hi)
{
    if (x < lo) return lo - x;
    if (x > hi) return x - hi;
    return 0;
}

// i picks the half in v and j the half in u: the full range with i = 1, j = 0 gives u 0 to 0.5 and
// v 0.5 to 1. Both halves compute the shared edge by the same expression, so they meet exactly.
TileRange SubRange(const TileRange& r, int i, int j)
{
    const float hu = (r.umax - r.umin) / 2, hv = (r.vmax - r.vmin) / 2;
    TileRange s;
    s.umin = r.umin + float(j) * hu;
    s.umax = r.umin + float(j + 1) * hu;
    s.vmin = r.vmin + float(i) * hv;
    s.vmax = r.vmin + float(i + 1) * hv;
    return s;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Robust trigonometry
// ---------------------------------------------------------------------------------------------

double SafeAcos(double cosine)
{
    // std::clamp would pass a NaN through, so it is caught first and read as no angle.
    if (std::isnan(cosine)) return 0;
    return std::acos(std::clamp(cosine, -1.0, 1.0));
}

double SafeSqrt(double value)
{
    // The negated test sends NaN to 0 along with the negative values.
    if (!(value > 0)) return 0;
    return std::sqrt(value);
}

void LocalToEqu(const Double3& d, double& lng, double& lat)
{
    const double r = std::sqrt(Dot(d, d));
    if (!(r > 0)) {
        lng = lat = 0;
        return;
    }
    lng = std::atan2(d.z, d.x);
    // atan2 gives -pi when z is -0.0 and x is negative; folding it onto pi keeps the interval open
    // at the lower end.
    if (lng <= -kPi) lng += 2 * kPi;
    lat = std::asin(std::clamp(d.y / r, -1.0, 1.0));
}

// ---------------------------------------------------------------------------------------------
// The frame's view
// ---------------------------------------------------------------------------------------------

int RotationCapLevel(double angle)
{
    // Example: 0.001 rad exceeds 0.0003125 and 0.000625 but not 0.00125, so the level drops twice,
    // from 14 to 12.
    int n = kMaxTileLevel;
    double q = kFinestTurn;
    while (angle > q && n > kPatchLevelStart) {
        --n;
        q *= 2;
    }
    return n;
}

void PrepareRenderParams(const RenderInputs& in, const Double3& previous, RenderParams& p)
{
    const int level = std::min(in.level, in.maxLevel);
    p.world = in.world;
    p.world0 = in.world;
    p.cdir = CameraInPlanetFrame(in.world);
    p.cpos = {in.planetRelative.x * in.scale, in.planetRelative.y * in.scale,
              in.planetRelative.z * in.scale};
    p.fog = in.fog;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) p.grot[r][c] = in.rotation[r][c] * in.scale;
    p.cockpit = in.cockpit;
    p.objsize = in.radius;
    p.scale = in.scale;
    p.cdist = in.radius > 0 ? in.cameraDistance / in.radius : 1.0;
    // At 2 radii the cap is acos(1/2), about 1.047 rad. The max holds a camera below the surface
    // at a ratio of 1, which makes the cap 0.
    p.viewap = in.viewap != 0 ? in.viewap : SafeAcos(1.0 / std::max(1.0, p.cdist));
    // The Sun lies at the global origin: its direction in the planet's frame is R^T (-P).
    const Double3 toSun = {-in.planetGlobal.x, -in.planetGlobal.y, -in.planetGlobal.z};
    // The rotation takes planet to global with column vectors, so the transpose, read down the
    // columns, brings the Sun's direction back.
    const double(&R)[3][3] = in.rotation;
    p.sdir = Normalised({R[0][0] * toSun.x + R[1][0] * toSun.y + R[2][0] * toSun.z,
                         R[0][1] * toSun.x + R[1][1] * toSun.y + R[2][1] * toSun.z,
                         R[0][2] * toSun.x + R[1][2] * toSun.y + R[2][2] * toSun.z});
    // Length of the tangent from the camera to the sphere: at 1.25 radii it is 0.75 of the radius.
    // Inside the planet SafeSqrt makes it 0.
    p.horzdist = SafeSqrt(p.cdist * p.cdist - 1.0) * p.objsize;
    // A camera sweeping fast over the planet gets a coarser level, which limits the splits and the
    // image requests they cause. The cap alone cannot push the layer below the patch levels.
    const double turned = SafeAcos(Dot(p.cdir, previous));
    p.tgtlvl = std::max(0, std::min(level, RotationCapLevel(turned)));
    LocalToEqu(p.cdir, p.clng, p.clat);
    p.crad = p.cdist * p.objsize;
}

// ---------------------------------------------------------------------------------------------
// The southern hemisphere
// ---------------------------------------------------------------------------------------------

D3DXMATRIX SouthernRotation()
{
    D3DXMATRIX r;
    // Half a turn about x negates y and z. Being a rotation and not a reflection, it carries the
    // northern templates south without reversing their triangle winding.
    D3DXMatrixRotationX(&r, 3.14159265358979f);
    return r;
}

RenderParams SouthernParams(const RenderParams& north)
{
    RenderParams south = north;
    const D3DXMATRIX rotation = SouthernRotation();
    D3DXMatrixMultiply(&south.world, &rotation, &north.world);
    south.world0 = south.world;
    for (int r = 0; r < 3; ++r) {
        // The same half turn as in world, here for column vectors, so it negates columns. The two
        // must change together, since shifted patches take their place from grot and their
        // orientation from world0. cdir stays unrotated, which is why RenderTile mirrors the
        // tile's coordinates instead.
        south.grot[r][1] = -north.grot[r][1];
        south.grot[r][2] = -north.grot[r][2];
    }
    return south;
}

// ---------------------------------------------------------------------------------------------
// The walk
// ---------------------------------------------------------------------------------------------

TileWalk::TileWalk(const std::vector<TemplateSphere>& spheres, TilePatchSink& sink)
    : spheres_(spheres), sink_(sink)
{
}

void TileWalk::Walk(const RenderParams& params, TileNode* baseTiles, int baseTileCount)
{
    counts_ = Counts();
    // Deeper targets are reached by splitting: tgtlvl 11 starts at level 8 and recurses three
    // levels.
    const int lvl = std::min(params.tgtlvl, kMaxBaseLevel);
    if (lvl < kPatchLevelStart || !baseTiles) return;
    const int first = LevelStart[lvl - 1];
    // The index runs on through both hemispheres without a reset, so the base tiles must be stored
    // north first, each hemisphere from its polar row down to the row at the equator.
    int index = first;
    const int nlat = RowsPerHemisphere(lvl);
    for (int h = 0; h < 2; ++h) {
        // A copy per hemisphere: the patch translations and the camera's wrapped longitude are
        // scratch, and the caller's params stay as they were (a second walk in the same frame
        // draws the same matrices).
        RenderParams local = h == 1 ? SouthernParams(params) : params;
        params_ = &local;
        for (int ilat = nlat - 1; ilat >= 0; --ilat) {
            const int nlng = PatchesInRow(lvl, ilat);
            for (int ilng = 0; ilng < nlng; ++ilng, ++index) {
                if (index >= baseTileCount) continue;
                TileNode* tile = &baseTiles[index];
                TileImages own;
                own.surface = tile->surface;
                own.mask = tile->mask;
                own.flags = tile->flags;
                own.range = kFullRange;
                // A base tile has no parent to fall back on, so its own images are also its
                // backup.
                RenderTile(h, lvl, ilat, nlat, ilng, nlng, tile, own, own);
            }
        }
    }
    params_ = nullptr;
}

// ilat counts rows from the equator within the hemisphere. own holds the images for a patch drawn
// here, backup the coarser ones for a patch that looks small. tile may be null; the subtree is
// then drawn from inherited images.
void TileWalk::RenderTile(int hemisphere, int level, int ilat, int nlat, int ilng, int nlng,
                          TileNode* tile, const TileImages& own, const TileImages& backup)
{
    RenderParams& p = *params_;
    ++counts_.visited;
    const bool south = hemisphere == 1;

    // Horizon: the tile's angular distance from the camera direction, less its radius.
    const double clat0 = (ilat + 0.5) * (kPi / 2) / nlat;
    // Longitude starts at pi, so the same offset appears here, in the patch rotation and in the
    // nearness bounds.
    const double clng0 = (ilng + 0.5) * 2 * kPi / nlng + kPi;
    Double3 centre = {std::cos(clat0) * std::cos(clng0), std::sin(clat0),
                      std::cos(clat0) * std::sin(clng0)};
    if (south) {
        centre.y = -centre.y;
        centre.z = -centre.z;
    }
    // Half the diagonal of a square tile: 64 rows give about 0.0174 rad. Subtracting it makes
    // adist negative when the camera direction falls within that radius.
    const double tr = kTileRadius / nlat;
    const double adist = SafeAcos(Dot(p.cdir, centre)) - tr;
    if (adist >= p.viewap) {
        ++counts_.horizonCulled;
        return;
    }

    // The patch's world matrix.
    const double lng = ilng * 2 * kPi / nlng + kPi;
    const D3DXMATRIX turn = PatchRotation(lng);
    PatchPlace place;
    place.hemisphere = hemisphere;
    place.level = level;
    place.ilat = ilat;
    place.nlat = nlat;
    place.ilng = ilng;
    place.nlng = nlng;
    if (level < kShiftedLevelStart) {
        D3DXMatrixMultiply(&place.world, &turn, &p.world);
    } else {
        // The patch corner relative to the camera in double precision, so that the corner-
        // relative vertices stay exact near a large planet.
        const double minlat = ilat * (kPi / 2) / nlat;
        const double R = p.objsize;
        const double c[3] = {R * std::cos(minlat) * std::cos(lng), R * std::sin(minlat),
                             R * std::cos(minlat) * std::sin(lng)};
        double t[3];
        for (int r = 0; r < 3; ++r)
            t[r] = p.grot[r][0] * c[0] + p.grot[r][1] * c[1] + p.grot[r][2] * c[2];
        // Near the ground two large vectors almost cancel here, so they are summed in double and
        // only the small difference is narrowed to float. grot and cpos both carry the scale
        // already.
        p.world0._41 = float(t[0] + p.cpos.x);
        p.world0._42 = float(t[1] + p.cpos.y);
        p.world0._43 = float(t[2] + p.cpos.z);
        D3DXMatrixMultiply(&place.world, &turn, &p.world0);
    }

    // The view.
    const int templateIndex = TemplateIndex(level, ilat);
    // Without a template sphere the view test is skipped and the patch counts as visible.
    if (templateIndex >= 0 && size_t(templateIndex) < spheres_.size()) {
        const TemplateSphere& s = spheres_[size_t(templateIndex)];
        const float r = s.radius * MaxAxisScale(place.world);
        D3DXVECTOR3 c;
        D3DXVec3TransformCoord(&c, &s.centre, &place.world);
        // The camera is at the origin, so the length less the radius is the sphere's nearest
        // distance.
        if (D3DXVec3Length(&c) - r > p.horzdist || !sink_.SphereInView(c, r)) {
            ++counts_.viewCulled;
            if (tile) sink_.PruneChildren(tile);
            return;
        }
    }

    if (level >= p.tgtlvl) {
        ++counts_.drawn;
        sink_.DrawPatch(place, own);
        return;
    }

    if (adist > 0) {
        // How far the camera is from the tile, in angle, and how large the tile looks.
        double minlat = ilat * (kPi / 2) / nlat, maxlat = minlat + (kPi / 2) / nlat;
        double minlng = ilng * 2 * kPi / nlng + kPi, maxlng = minlng + 2 * kPi / nlng;
        if (south) {
            // The half turn negates both coordinates, so the bounds also trade places: latitudes 0
            // to 0.1 become -0.1 to 0.
            const double lo = -maxlat, hi = -minlat;
            minlat = lo;
            maxlat = hi;
            const double l0 = -maxlng, l1 = -minlng;
            minlng = l0;
            maxlng = l1;
            if (minlng < 0) {
                minlng += 2 * kPi;
                maxlng += 2 * kPi;
            }
        }
        // Computed afresh for each tile, because the wrap below overwrites p.clng and would
        // otherwise carry over from the tile before.
        LocalToEqu(p.cdir, p.clng, p.clat);
        if (p.clng < minlng - kPi) p.clng += 2 * kPi;
        else if (p.clng > maxlng + kPi) p.clng -= 2 * kPi;
        const double dlng = Outside(p.clng, minlng, maxlng);
        const double dlat = Outside(p.clat, minlat, maxlat);
        const double a = std::max(dlng, dlat);
        const double h = p.cdist - std::cos(a);
        const double sa = std::sin(a);
        const double t = h * std::cos(a) / SafeSqrt(h * h + (2 * h + 1) * sa * sa);
        // Both limits are in tile radii and grow with t. With t = 0.5 they are 1.3 and 2.4: a tile
        // 1 radius away goes on to the split, one at 2 is drawn with its own images, one at 3 with
        // the backup.
        if (a > (2 * t + 0.3) * tr) {
            ++counts_.drawn;
            sink_.DrawPatch(place, a > (4.2 * t + 0.3) * tr ? backup : own);
            return;
        }
    }

    // Split into the four children.
    ++counts_.split;
    // While the parent's images are outstanding its children are not requested, so loading
    // proceeds from coarse to fine.
    const bool tilePending = tile && (tile->flags & TILE_PENDING) != 0;
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 2; ++j) {
            const int slot = 2 * i + j;
            TileImages inherited = own;
            inherited.range = SubRange(own.range, i, j);
            TileNode* child = nullptr;
            if (tile) {
                child = tile->children[slot];
                if (!child) {
                    // A new node is not queued in this pass; a later walk that finds it still
                    // pending asks for it. If none can be had, the slot stays null and is tried
                    // again next time.
                    child = sink_.AllocNode();
                    tile->children[slot] = child;
                } else if (child->flags & TILE_PENDING) {
                    if (!tilePending) sink_.Enqueue(child);
                }
            }
            // i = 0 is the half farther from the equator: row 3 splits into row 7 for i = 0 and
            // row 6 for i = 1, matching the v halves of SubRange.
            const int cilat = 2 * ilat + 1 - i, cilng = 2 * ilng + j;
            // Only a loaded child with a surface uses its own images, with its quarter of the
            // parent's as backup. Otherwise that quarter serves as both, so the ground stays
            // covered while images load.
            if (child && !(child->flags & TILE_PENDING) && child->surface) {
                TileImages childOwn;
                childOwn.surface = child->surface;
                childOwn.mask = child->mask;
                childOwn.flags = child->flags;
                childOwn.range = kFullRange;
                RenderTile(hemisphere, level + 1, cilat, 2 * nlat, cilng, 2 * nlng, child,
                           childOwn, inherited);
            } else {
                RenderTile(hemisphere, level + 1, cilat, 2 * nlat, cilng, 2 * nlng, child,
                           inherited, inherited);
            }
        }
    }
}
