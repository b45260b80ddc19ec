// TileLod.h: the level-of-detail decisions of a tiled planet layer: the per-frame view of the
// planet (RenderParams) with its rotation cap, and the walk over the patches that culls those
// behind the horizon and outside the view, splits those near the camera down to the frame's
// level, hands on image ranges from parents to children, asks for missing images and prunes
// what left the view. Pure code: no windows.h, no Direct3D header. The owner draws, allocates,
// prunes and queues through TilePatchSink.
//
// Frames: world matrices are row-vector and map the unit sphere of the planet's mesh frame to
// camera-relative global space, times the distance scale. cdir and sdir are unit vectors in the
// planet's frame; cpos and the rotation grot are global.
#pragma once

#include "client/MathHelpers.h"
#include "planet/TileGeometry.h"
#include "planet/TileLoadQueue.h"
#include "platform/math/D3DXMath.h"

#include <cstdint>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Robust trigonometry
// ---------------------------------------------------------------------------------------------

// acos of a dot product of unit vectors that rounding may have pushed past +-1.
double SafeAcos(double cosine);
// sqrt of a value that rounding may have pushed below 0.
double SafeSqrt(double value);

// Longitude (-pi, pi] and latitude of a planet-frame direction, as the host's frame gives them.
void LocalToEqu(const Double3& direction, double& lng, double& lat);

// ---------------------------------------------------------------------------------------------
// The frame's view of the planet
// ---------------------------------------------------------------------------------------------

struct RenderParams {
    D3DXMATRIX world;   // the planet's world matrix (unit sphere to camera-relative, scaled)
    D3DXMATRIX world0;  // world, whose translation is replaced per patch above level 8
    double grot[3][3] = {};      // the host's rotation times the scale (column-vector use)
    Double3 cdir = {1, 0, 0};    // planet centre to camera, planet frame, unit
    Double3 sdir = {1, 0, 0};    // planet centre to the Sun, planet frame, unit
    Double3 cpos = {0, 0, 0};    // planet centre relative to the camera, global, times scale
    double viewap = 0;           // angular radius of the visible cap, seen from the centre
    double objsize = 0;          // radius (m)
    double cdist = 0;            // camera distance from the centre (planet radii)
    double horzdist = 0;         // camera to horizon (m)
    int tgtlvl = 0;              // the deepest level drawn this frame
    bool fog = false;
    bool cockpit = false;
    double scale = 1;
    double clng = 0, clat = 0, crad = 0;  // the camera over the planet
};

// What the owner knows of the planet this frame.
struct RenderInputs {
    D3DXMATRIX world;
    double scale = 1;
    int level = 0;       // the planet's resolution level
    double viewap = 0;   // 0: computed from the camera distance
    bool fog = false;
    int maxLevel = 0;    // the layer's maximum level (0 .. 14)
    double rotation[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};  // host's, planet to global
    Double3 planetGlobal = {0, 0, 0};    // m, the Sun at the origin
    Double3 planetRelative = {0, 0, 0};  // planet minus camera, m
    double cameraDistance = 0;           // m
    double radius = 0;                   // m
    bool cockpit = false;
};

// The deepest level a camera direction that turned by `angle` (radians) since the last frame
// may ask for: 14 up to 0.0003125 rad, one level less for each doubling, 5 at the least.
int RotationCapLevel(double angle);

// Fills params for this frame; `previous` is the camera direction of the last frame.
void PrepareRenderParams(const RenderInputs& in, const Double3& previous, RenderParams& params);

// ---------------------------------------------------------------------------------------------
// The walk
// ---------------------------------------------------------------------------------------------

// The part of an image that goes onto a patch: u from umin to umax, v from vmin to vmax.
struct TileRange {
    float umin = 0, umax = 1, vmin = 0, vmax = 1;
};
constexpr TileRange kFullRange = {0, 1, 0, 1};

// The images a patch is drawn with: its own or an ancestor's (then with a range).
struct TileImages {
    ID3D11ShaderResourceView* surface = nullptr;
    ID3D11ShaderResourceView* mask = nullptr;
    uint32_t flags = 0;
    TileRange range;
};

struct PatchPlace {
    int hemisphere = 0;  // 0 north, 1 south
    int level = 0;
    int ilat = 0, nlat = 0, ilng = 0, nlng = 0;
    D3DXMATRIX world;    // the patch world matrix
};

// What the walk asks of its owner. All calls come with TileLock held.
class TilePatchSink {
public:
    virtual ~TilePatchSink() = default;
    // The scene's view test of a camera-relative sphere.
    virtual bool SphereInView(const D3DXVECTOR3& centre, float radius) = 0;
    virtual void DrawPatch(const PatchPlace& place, const TileImages& images) = 0;
    // A new node for an empty child slot; null when none can be had (the child is then drawn
    // from its parent's images without a node).
    virtual TileNode* AllocNode() = 0;
    // Frees the children of an out-of-view tile that hold nothing worth keeping.
    virtual void PruneChildren(TileNode* tile) = 0;
    // Asks the loader for a pending node's images.
    virtual void Enqueue(TileNode* node) = 0;
};

// Walks one frame's patches of levels 5 and above. `spheres` are the templates' bounding
// spheres (AllTemplateSpheres); `baseTiles` are the manager's base tiles (LevelStart order).
class TileWalk {
public:
    TileWalk(const std::vector<TemplateSphere>& spheres, TilePatchSink& sink);

    // Both hemispheres at level min(tgtlvl, 8), split down to tgtlvl. The params are read,
    // never changed: each hemisphere works on a copy, the southern one rotated.
    void Walk(const RenderParams& params, TileNode* baseTiles, int baseTileCount);

    // Sets the params a direct RenderTile call works on (tests); Walk sets its own.
    void UseParams(RenderParams* params) { params_ = params; }

    // One tile and what lies below it (exposed for tests).
    void RenderTile(int hemisphere, int level, int ilat, int nlat, int ilng, int nlng,
                    TileNode* tile, const TileImages& own, const TileImages& backup);

    // Counters of the last Walk.
    struct Counts {
        int visited = 0, horizonCulled = 0, viewCulled = 0, drawn = 0, split = 0;
    };
    const Counts& LastCounts() const { return counts_; }

private:
    const std::vector<TemplateSphere>& spheres_;
    TilePatchSink& sink_;
    RenderParams* params_ = nullptr;  // the hemisphere's copy in use
    Counts counts_;
};

// The southern hemisphere's rotation: pi about the x axis, in single precision.
D3DXMATRIX SouthernRotation();

// The params of the southern hemisphere: world = rotation x world, world0 = world, grot with
// its second and third columns negated. `north` is not changed.
RenderParams SouthernParams(const RenderParams& north);
