// VandrelRecords.h: the plain types, handles, records and numbered parameters of the Vandrel
// plug-in interface, without any Windows header, so that code which only handles the host's
// data (scenario readers, mesh readers, the host's world model) can include it on its own.
// Records whose bytes a plug-in reads keep their field order and types; their layout is
// checked at compile time for the 64-bit build (see the end of this file).
#pragma once

#include <cstddef>
#include <cstdint>

// Functions and classes of the interface are exported by the host executable and imported by
// its plug-ins. Code built natively (tests of the host's logic off Windows) gets plain names.
#if !defined(_WIN32)
#define VDXAPI
#elif defined(VDX_BUILDING_HOST)
#define VDXAPI __declspec(dllexport)
#else
#define VDXAPI __declspec(dllimport)
#endif

// ---------------------------------------------------------------------------------------------
// Vectors and matrices (doubles; global frame: the star at the origin, left-handed, y towards
// ecliptic north)
// ---------------------------------------------------------------------------------------------

struct VECTOR3 {
    double x, y, z;
};

// A 3 x 3 matrix, row by row. Rotation matrices map object frame to global frame for column
// vectors: global = R * local, so the columns are the object's axes in global orientation.
struct MATRIX3 {
    double m11, m12, m13;
    double m21, m22, m23;
    double m31, m32, m33;
};

struct COLOUR4 {
    float r, g, b, a;
};

namespace vdx {
struct IVECTOR2 {
    int32_t x, y;
};
}  // namespace vdx

// ---------------------------------------------------------------------------------------------
// Handles: opaque to plug-ins
// ---------------------------------------------------------------------------------------------

struct VdxObject;       // body, vessel or surface base
struct VdxMesh;         // host mesh
struct VdxSurface;      // a surface made by the graphics client (the client's own object)
struct VdxFile;         // an open item file
struct VdxDeviceMesh;   // a graphics client's mesh (the client's own object)
struct VdxVisual;       // a graphics client's visual (the client's own object)

using OBJHANDLE = VdxObject*;
using MESHHANDLE = VdxMesh*;
using SURFHANDLE = VdxSurface*;  // none (nullptr) stands for the back buffer's 2D layer
using FILEHANDLE = VdxFile*;
using DEVMESHHANDLE = VdxDeviceMesh*;
using VISHANDLE = VdxVisual*;

// Object types (vdxGetObjectType)
enum : int {
    OBJTP_INVALID = 0,
    OBJTP_GENERIC = 1,
    OBJTP_CBODY = 2,
    OBJTP_STAR = 3,
    OBJTP_PLANET = 4,  // planets and moons
    OBJTP_VESSEL = 10,
    OBJTP_SURFBASE = 20,
};

// ---------------------------------------------------------------------------------------------
// Meshes
// ---------------------------------------------------------------------------------------------

// The host's mesh vertex: position, normal, texture coordinates (32 bytes).
struct NTVERTEX {
    float x, y, z;
    float nx, ny, nz;
    float tu, tv;
};

// A mesh group as the host keeps it. Index conventions: material -1 none, -2 "as the previous
// group"; texture indices are 0-based host texture numbers, -1 none, -2 "as the previous".
struct MESHGROUPEX {
    NTVERTEX* Vtx;
    uint16_t* Idx;
    uint32_t nVtx;
    uint32_t nIdx;
    int32_t MtrlIdx;
    int32_t TexIdx;
    uint32_t UsrFlag;   // 0x2 hidden, 0x4 unlit
    uint16_t zBias;     // host's
    uint16_t Flags;     // host's
    int32_t TexIdxEx;   // second texture, -1 none
    float TexMixEx;     // second texture weight
};
using MESHGROUP = MESHGROUPEX;  // the host hands out one record form for both queries

enum : uint32_t {
    GRPFLAG_HIDDEN = 0x2,
    GRPFLAG_UNLIT = 0x4,
};

// For 2D panel groups the texture index 0xFFFFFFF5 .. 0xFFFFFFFF (-11 .. -1) names MFD 0 .. 10.
constexpr uint32_t PANEL_MFD_TEXIDX_FIRST = 0xFFFFFFF5u;

struct MATERIAL {
    COLOUR4 diffuse;
    COLOUR4 ambient;
    COLOUR4 specular;
    COLOUR4 emissive;
    float power;
};

// Group edit record (ApplyMeshGroupEdit).
struct GROUPEDITSPEC {
    uint32_t flags;
    uint32_t UsrFlag;
    NTVERTEX* Vtx;
    uint32_t nVtx;
    uint16_t* vIdx;  // optional: the vertices to edit; none means 0 .. nVtx-1
};

enum : uint32_t {
    GRPEDIT_SETUSERFLAG = 0x1,
    GRPEDIT_ADDUSERFLAG = 0x2,
    GRPEDIT_DELUSERFLAG = 0x4,
    GRPEDIT_VTXCRDX = 0x8,
    GRPEDIT_VTXCRDY = 0x10,
    GRPEDIT_VTXCRDZ = 0x20,
    GRPEDIT_VTXNMLX = 0x40,
    GRPEDIT_VTXNMLY = 0x80,
    GRPEDIT_VTXNMLZ = 0x100,
    GRPEDIT_VTXTEXU = 0x200,
    GRPEDIT_VTXTEXV = 0x400,
};

// Mesh property numbers (ChangeMeshProperty)
enum : unsigned {
    MESHPROPERTY_MODULATEMATALPHA = 1,
};

// Texture request flags (RequestTexture)
enum : int {
    TEXREQ_SHARED = 8,
};

// ---------------------------------------------------------------------------------------------
// Animations (VESSEL::GetAnimPtr). The graphics client writes into the transform records of
// child components (reference points and axes move with their parents).
// ---------------------------------------------------------------------------------------------

struct MGROUP_TRANSFORM {
    enum TYPE { NULLTRANSFORM = 0, ROTATE = 1, TRANSLATE = 2, SCALE = 3 };

    MGROUP_TRANSFORM() = default;
    MGROUP_TRANSFORM(int32_t meshIndex, const uint32_t* groups, uint32_t groupCount)
        : mesh(meshIndex), grp(groups), ngrp(groupCount)
    {
    }
    virtual TYPE Type() const { return NULLTRANSFORM; }  // the first virtual: the kind
    virtual ~MGROUP_TRANSFORM() = default;

    int32_t mesh = -1;             // -1: no mesh (children still get the transform)
    const uint32_t* grp = nullptr; // groups; none means the whole mesh
    uint32_t ngrp = 0;
};

struct MGROUP_ROTATE : MGROUP_TRANSFORM {
    MGROUP_ROTATE(int32_t meshIndex, const uint32_t* groups, uint32_t groupCount,
                  const VECTOR3& refPoint, const VECTOR3& rotAxis, float rotAngle)
        : MGROUP_TRANSFORM(meshIndex, groups, groupCount), ref(refPoint), axis(rotAxis),
          angle(rotAngle)
    {
    }
    TYPE Type() const override { return ROTATE; }
    VECTOR3 ref;
    VECTOR3 axis;
    float angle;  // radians
};

struct MGROUP_TRANSLATE : MGROUP_TRANSFORM {
    MGROUP_TRANSLATE(int32_t meshIndex, const uint32_t* groups, uint32_t groupCount,
                     const VECTOR3& shiftBy)
        : MGROUP_TRANSFORM(meshIndex, groups, groupCount), shift(shiftBy)
    {
    }
    TYPE Type() const override { return TRANSLATE; }
    VECTOR3 shift;
};

struct MGROUP_SCALE : MGROUP_TRANSFORM {
    MGROUP_SCALE(int32_t meshIndex, const uint32_t* groups, uint32_t groupCount,
                 const VECTOR3& refPoint, const VECTOR3& scaleBy)
        : MGROUP_TRANSFORM(meshIndex, groups, groupCount), ref(refPoint), scale(scaleBy)
    {
    }
    TYPE Type() const override { return SCALE; }
    VECTOR3 ref;
    VECTOR3 scale;
};

struct ANIMATIONCOMP {
    double state0, state1;  // the component moves while the animation state runs s0 -> s1
    MGROUP_TRANSFORM* trans;
    ANIMATIONCOMP* parent;
    ANIMATIONCOMP** children;
    uint32_t nchildren;
};

struct ANIMATION {
    double defstate;  // default state
    double state;     // current state, written by the host's animation control
    uint32_t ncomp;
    ANIMATIONCOMP** comp;
};

// ---------------------------------------------------------------------------------------------
// Vessel records
// ---------------------------------------------------------------------------------------------

struct EXHAUSTSPEC {
    VECTOR3* lpos;    // position in the vessel frame
    VECTOR3* ldir;    // thrust direction (vessel frame): the flame extends opposite to it
    double* level;    // 0 .. 1; 0 draws nothing
    double lsize;     // length (m)
    double wsize;     // width (m)
    double lofs;      // offset along the direction (m)
    double modulate;  // level modulation amplitude
    SURFHANDLE tex;   // none: the client's default flame
    uint32_t flags;
    uint32_t id;
};

struct BEACONLIGHTSPEC {
    uint32_t shape;     // 0, 1, 2: three ball shapes
    VECTOR3* pos;       // vessel frame; may be none
    VECTOR3* col;       // RGB 0 .. 1
    double size;        // m
    double falloff;
    double period;      // s; 0 = always lit
    double duration;    // s lit within each period
    double tofs;        // time offset (s)
    bool active;
};

// ---------------------------------------------------------------------------------------------
// Particle streams
// ---------------------------------------------------------------------------------------------

struct PARTICLESTREAMSPEC {
    uint32_t flags;
    double srcsize;      // particle size at creation (m)
    double srcrate;      // particles per second
    double v0;           // emission velocity (m/s)
    double srcspread;    // velocity spread and size growth rate (1/s)
    double lifetime;     // s
    double growthrate;   // host's
    double atmslowdown;  // slowdown factor in atmosphere
    enum LTYPE : uint32_t { EMISSIVE = 0, DIFFUSE = 1 } ltype;
    enum LEVELMAP : uint32_t { LVL_FLAT = 0, LVL_LIN = 1, LVL_SQRT = 2, LVL_PLIN = 3,
                               LVL_PSQRT = 4 } levelmap;
    double lmin, lmax;
    enum ATMSMAP : uint32_t { ATM_FLAT = 0, ATM_PLIN = 1, ATM_PLOG = 2 } atmsmap;
    double amin, amax;
    SURFHANDLE tex;      // a surface of the client; none: the client's default texture
};

// ---------------------------------------------------------------------------------------------
// Atmospheres
// ---------------------------------------------------------------------------------------------

struct ATMCONST {
    double p0;          // sea-level pressure (Pa)
    double rho0;        // sea-level density (kg/m^3)
    double R;           // specific gas constant (J/(kg K))
    double gamma;       // ratio of specific heats
    double C;           // host's
    double O2pp;        // host's
    double altlimit;    // altitude above which the atmosphere is taken as vacuum (m)
    double radlimit;    // outer radius limit of the atmosphere, from the centre (m)
    double horizonalt;  // altitude the visible atmosphere reaches (m)
    VECTOR3 color0;     // atmosphere colour at the surface, which is also the sky colour (RGB 0..1)
};

struct ATMPARAM {
    double T;    // temperature (K)
    double p;    // pressure (Pa)
    double rho;  // density (kg/m^3)
};

// ---------------------------------------------------------------------------------------------
// Virtual cockpit displays, labels, bases, constellations
// ---------------------------------------------------------------------------------------------

// Which mesh group of the focus vessel shows a virtual-cockpit display: mesh index in the
// vessel's mesh list (-1: no display) and group index in that mesh.
struct VCDISPLAYSPEC {
    int32_t nmesh;
    int32_t ngroup;
};

struct SurftileSpec {
    float lng, lat;     // tile centre (radians), host's
    float width, height;// host's
    MESHHANDLE mesh;    // a mesh of exactly one group
    SURFHANDLE tex;     // the tile's texture, a client surface
};

// ---------------------------------------------------------------------------------------------
// Video settings of the launch dialog, held by the host and written by the client in place
// ---------------------------------------------------------------------------------------------

struct VideoSettings {
    uint8_t fullscreen;   // 1 fullscreen, 0 windowed
    uint8_t check1037;    // states of the host's check boxes 1037, 1188, 1026, 1027
    uint8_t check1188;
    uint8_t check1026;
    uint8_t check1027;
    uint8_t hostReserved[3];
    int32_t deviceIndex;  // into the client's (adapter, output) list
    int32_t modeIndex;    // into the output's display-mode list
    int32_t width;        // window size in pixels
    int32_t height;
};

// ---------------------------------------------------------------------------------------------
// Item files, config parameters, object parameters
// ---------------------------------------------------------------------------------------------

enum FileAccessMode : int { FILE_IN = 0, FILE_OUT = 1, FILE_APP = 2 };
enum PathRoot : int { ROOT = 0, CONFIG = 1, SCENARIOS = 2, TEXTURES = 3, MESHES = 4 };

// The longest value vdxReadItem_string writes, NUL included.
constexpr size_t VDX_ITEM_STRING_MAX = 256;

// Host configuration parameters (GraphicsClient::GetConfigParam): number -> pointer to value.
enum : int {
    CFGPRM_SURFACEMAXLEVEL = 1,   // int
    CFGPRM_SURFACEREFLECT = 2,    // bool
    CFGPRM_SURFACERIPPLE = 3,     // bool
    CFGPRM_SURFACELIGHTS = 4,     // bool
    CFGPRM_ATMHAZE = 7,           // bool
    CFGPRM_ATMFOG = 8,            // bool
    CFGPRM_CLOUDS = 9,            // bool
    CFGPRM_CLOUDSHADOWS = 10,     // bool
    CFGPRM_PLANETARIUMFLAG = 11,  // uint32_t display switches (PLN_*)
    CFGPRM_STARRENDERPRM = 12,    // StarRenderPrm
    CFGPRM_AMBIENTLEVEL = 14,     // uint32_t 0 .. 255
    CFGPRM_CSPHERETEXTURE = 19,   // char array (NUL-terminated); empty = no background
    CFGPRM_CSPHEREINTENS = 20,    // double
    CFGPRM_LOCALLIGHT = 21,       // bool (one byte)
};

struct StarRenderPrm {
    double mag_hi;   // brightest magnitude (brightness 1)
    double mag_lo;   // limit magnitude
    double brt_min;  // brightness at the limit
    bool map_log;    // exponential brightness mapping in magnitude
};

// Display switches (CFGPRM_PLANETARIUMFLAG)
enum : uint32_t {
    PLN_ENABLE = 0x001,
    PLN_EGRID = 0x002,
    PLN_ECLIPTIC = 0x004,
    PLN_ECL0 = 0x008,
    PLN_EQU0 = 0x010,
    PLN_CONST = 0x020,
    PLN_CMARK = 0x080,
    PLN_VMARK = 0x100,
    PLN_BMARK = 0x200,
    PLN_RMARK = 0x400,
    PLN_LMARK = 0x800,
};

// Planet object parameters (vdxGetObjectParam): number and value type.
enum : int {
    OBJPRM_PLANET_SURFACEMAXLEVEL = 1,  // int
    OBJPRM_PLANET_SURFACERIPPLE = 2,    // bool
    OBJPRM_PLANET_HAZEEXTENT = 3,       // double
    OBJPRM_PLANET_HAZEDENSITY = 4,      // double
    OBJPRM_PLANET_HAZESHIFT = 5,        // double
    OBJPRM_PLANET_HAZECOLOUR = 6,       // VECTOR3
    OBJPRM_PLANET_FOGPARAM = 7,         // double[6]: f0, f1, h0, R, G, B
    OBJPRM_PLANET_SHADOWCOLOUR = 8,     // double (not read by the client)
    OBJPRM_PLANET_HASCLOUDS = 9,        // bool
    OBJPRM_PLANET_CLOUDALT = 10,        // double (m)
    OBJPRM_PLANET_CLOUDROTATION = 11,   // double (radians)
    OBJPRM_PLANET_CLOUDSHADOWCOL = 12,  // float
    OBJPRM_PLANET_CLOUDMICROTEX = 13,   // bool
    OBJPRM_PLANET_CLOUDMICROALTMIN = 14,// double (m)
    OBJPRM_PLANET_CLOUDMICROALTMAX = 15,// double (m)
    OBJPRM_PLANET_HASRINGS = 16,        // bool
    OBJPRM_PLANET_RINGMINRAD = 17,      // double (planet radii)
    OBJPRM_PLANET_RINGMAXRAD = 18,      // double (planet radii)
};

// ---------------------------------------------------------------------------------------------
// Layout checks. The graphics client reads these records by field; their 64-bit layout follows
// from the field types. sdk/check/ builds this header with the 32-bit compiler too and checks
// the sizes that a 32-bit build gives.
// ---------------------------------------------------------------------------------------------

#if defined(_WIN64)
static_assert(sizeof(NTVERTEX) == 32);
static_assert(sizeof(MATERIAL) == 68);
static_assert(offsetof(MESHGROUPEX, nVtx) == 16 && offsetof(MESHGROUPEX, MtrlIdx) == 24);
static_assert(offsetof(MESHGROUPEX, UsrFlag) == 32 && offsetof(MESHGROUPEX, TexIdxEx) == 40);
static_assert(offsetof(MESHGROUPEX, TexMixEx) == 44 && sizeof(MESHGROUPEX) == 48);
static_assert(offsetof(PARTICLESTREAMSPEC, srcsize) == 8);
static_assert(offsetof(PARTICLESTREAMSPEC, lifetime) == 40);
static_assert(offsetof(PARTICLESTREAMSPEC, atmslowdown) == 56);
static_assert(offsetof(PARTICLESTREAMSPEC, ltype) == 64);
static_assert(offsetof(PARTICLESTREAMSPEC, levelmap) == 68);
static_assert(offsetof(PARTICLESTREAMSPEC, lmin) == 72);
static_assert(offsetof(PARTICLESTREAMSPEC, atmsmap) == 88);
static_assert(offsetof(PARTICLESTREAMSPEC, amax) == 104);
static_assert(offsetof(PARTICLESTREAMSPEC, tex) == 112);
static_assert(offsetof(ATMCONST, rho0) == 8 && offsetof(ATMCONST, horizonalt) == 64);
static_assert(offsetof(ATMCONST, color0) == 72 && sizeof(ATMCONST) == 96);
static_assert(offsetof(ATMPARAM, p) == 8);
static_assert(offsetof(BEACONLIGHTSPEC, size) == 24 && offsetof(BEACONLIGHTSPEC, active) == 64);
static_assert(sizeof(ANIMATION) == 32);
static_assert(offsetof(SurftileSpec, mesh) == 16 && offsetof(SurftileSpec, tex) == 24);
static_assert(sizeof(VCDISPLAYSPEC) == 8);
static_assert(offsetof(VideoSettings, deviceIndex) == 8 && offsetof(VideoSettings, height) == 20);
static_assert(sizeof(vdx::IVECTOR2) == 8);
#endif
