// MeshModel.h: the client's copy of a host mesh as plain records, and every rule that makes
// and changes it: group building from the host's group records, the index fix-up, material
// conversion, tangents, transparency classes, bounds, group edits, template refresh and the
// animation transforms. Pure code: no windows.h, no Direct3D header, so that it is tested by
// tables and built natively for the sanitizers and the fuzzer.
//
// Frames: positions are in the mesh frame (the host's left-handed frame, metres); matrices
// are row-vector (a point p is transformed as p x M).
//
// Host records are read through their counts and pointers only; a null array reads as empty,
// an index at or above its group's vertex count is skipped by every CPU pass.
#pragma once

#include "platform/math/D3DXMath.h"
#include "sdk/VandrelRecords.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// ---------------------------------------------------------------------------------------------
// GPU records
// ---------------------------------------------------------------------------------------------

// The vertex the mesh shaders read (stride 44).
struct MeshVertex {
    float x, y, z;
    float nx, ny, nz;
    float tx, ty, tz;
    float u, v;
};
static_assert(sizeof(MeshVertex) == 44);

// The material as the mesh shaders read it (64 bytes). flags and texMix are scratch values
// written before each draw.
struct MeshMaterial {
    float ambient[3];
    float alpha;  // min(diffuse alpha, ambient alpha)
    float diffuse[3];
    uint32_t flags;
    float specular[3];
    float power;
    float emissive[3];
    float texMix;  // second-texture weight
};
static_assert(sizeof(MeshMaterial) == 64);
static_assert(offsetof(MeshMaterial, flags) == 28 && offsetof(MeshMaterial, texMix) == 60);

// Material flag bits of the draw.
enum : uint32_t {
    kMatTextured = 0x01,
    kMatModulateAlpha = 0x02,
    kMatNormalMap = 0x04,
    kMatSpecularMap = 0x08,
    kMatEmissiveMap = 0x10,
    kMatSecondTexture = 0x20,
    kMatUnlit = 0x40,
};

MeshMaterial DefaultMeshMaterial();
MeshMaterial ConvertMaterial(const MATERIAL& host);

// ---------------------------------------------------------------------------------------------
// The mesh
// ---------------------------------------------------------------------------------------------

// Transparency classes.
enum : uint16_t {
    kClassInvisible = 0,
    kClassTranslucent = 1,
    kClassOpaque = 2,
};

struct MeshGroup {
    uint32_t vertexBase = 0;
    uint32_t vertexCount = 0;
    uint32_t indexBase = 0;
    uint32_t indexCount = 0;
    uint32_t triangleCount = 0;
    int32_t material = -1;   // into the materials; -1 none
    uint32_t texture = 0;    // texture slot; 0 none
    uint32_t userFlags = 0;  // GRPFLAG_HIDDEN, GRPFLAG_UNLIT
    bool transformed = false;
    uint16_t transparencyClass = kClassInvisible;
    D3DXMATRIX render = D3DXMATRIX::Identity();
    D3DXMATRIX pending = D3DXMATRIX::Identity();
    D3DXVECTOR3 sphereCentre = {0, 0, 0};
    float sphereRadius = 0;
    float radiusScale = 1;
    float pendingRadiusScale = 1;
    D3DXVECTOR3 boxMin = {0, 0, 0};
    D3DXVECTOR3 boxMax = {0, 0, 0};
    uint32_t texture2 = 0;  // second-texture slot; 0 none
    float texture2Weight = 0;
};

// The texture side of a slot as the rules see it: whether a surface is there and whether it
// has an alpha channel.
struct SlotTexture {
    bool present = false;
    bool alphaFormat = false;
};

struct MeshGeometry {
    std::vector<MeshGroup> groups;
    std::vector<MeshMaterial> materials;
    std::vector<MeshVertex> vertices;
    std::vector<D3DXVECTOR3> positions;  // the vertices' positions (shadow buffer)
    std::vector<uint16_t> indices16;     // relative to the group's vertex base
    std::vector<uint32_t> indices32;     // mesh-absolute
    uint32_t slotCount = 1;              // host texture count + 1; slot 0 is "no texture"
};

// The most vertices or indices a mesh may hold in total: its buffers' byte widths (44 bytes a
// vertex) must fit Direct3D's 32-bit sizes.
constexpr uint64_t kMaxMeshVertices = 0xFFFFFFFFull / sizeof(MeshVertex);
constexpr uint64_t kMaxMeshIndices = 0xFFFFFFFFull / 4;

// Groups, vertices and indices from n host group records (a null record is an empty group);
// then the group fields copied from the records, not yet fixed up. False, with `mesh` left
// without groups, when the totals exceed the limits above.
bool BuildGroups(const MESHGROUPEX* const* records, uint32_t n, MeshGeometry& mesh);

// The host's raw texture and material numbers, resolved to slots and materials (run once
// after BuildGroups): -2 "as the previous group", -1 none, textures counted from 0 by the host
// and from 1 by the slots; anything out of range becomes no material or slot 0. The raw
// values are the records' as BuildGroups copied them.
void FixIndices(MeshGeometry& mesh);

// The group's tangents: (1, 0, 0) for an untextured group, else the per-vertex sums of the
// triangles' u directions, made orthogonal to the normal. Sets the triangle count.
void ComputeTangents(MeshGeometry& mesh, uint32_t group, bool textured);

// The transparency class of a group by its texture and material.
uint16_t TransparencyClass(const MeshGeometry& mesh, const MeshGroup& group,
                           const SlotTexture& texture);

// The group's box (grown from the mesh origin by its vertices) and the sphere around it.
void ComputeGroupBounds(MeshGeometry& mesh, uint32_t group);

// Everything after the fix-up for every group: tangents, transparency and bounds, with the
// slots' textures as the caller knows them (indexed by slot; missing entries are empty).
void FinishGroups(MeshGeometry& mesh, const std::vector<SlotTexture>& slots);

// ---------------------------------------------------------------------------------------------
// Changes
// ---------------------------------------------------------------------------------------------

// The answer of EditGroup and what it touched.
struct EditResult {
    uint32_t answer = 0;        // 1 for a group out of range, else 0
    bool verticesChanged = false;  // a vertex field was asked for: the buffers need rewriting
};

// A host group edit of group g (user flags, then the vertex fields), with the tangents and
// bounds recomputed when vertices change. Entries whose vertex is outside the group are
// skipped.
EditResult ApplyGroupEdit(MeshGeometry& mesh, uint32_t g, const GROUPEDITSPEC& edit,
                          bool textured);

// Template refresh of group g from the host's group record: positions only, up to the smaller
// vertex count, then tangents and bounds.
void RefreshGroupPositions(MeshGeometry& mesh, uint32_t g, const MESHGROUPEX& record,
                           bool textured);

// The flags word of a draw (table of kMat* bits).
struct DrawTextures {
    bool texture = false;
    bool normalMap = false;
    bool specularMap = false;
    bool emissiveMap = false;
    bool secondTexture = false;  // the group's second slot holds a surface
};
uint32_t MaterialFlags(const MeshGroup& group, const DrawTextures& textures, bool modulateAlpha);

// ---------------------------------------------------------------------------------------------
// Transforms and bounds
// ---------------------------------------------------------------------------------------------

struct MeshBounds {
    D3DXVECTOR3 sphereCentre = {0, 0, 0};
    float sphereRadius = 0;
    D3DXVECTOR3 boxMin = {0, 0, 0};
    D3DXVECTOR3 boxMax = {0, 0, 0};
};

// The mesh box over every group's sphere (hidden groups too), through the mesh transform when
// given and each group's render transform.
MeshBounds MeshBoundsOf(const MeshGeometry& mesh, const D3DXMATRIX* meshTransform);

// pending(g) = pending(g) x M; the pending radius scale is the longest of its first three rows.
void TransformGroup(MeshGroup& group, const D3DXMATRIX& m);

// ---------------------------------------------------------------------------------------------
// Drawing rules
// ---------------------------------------------------------------------------------------------

// The view-frustum and size test of a sphere in camera space, with the constants of a frame.
struct CullConstants {
    float t = 0;        // tan(aperture)
    float minSize = 0;  // t x 0.0015
    float h = 1;        // 1 / cos(aperture)
    float ht = 0;       // aspect x t
    float hh = 0;       // aspect x h
};
CullConstants CullConstantsOf(float aperture, float aspect);
bool SphereVisible(const CullConstants& c, const D3DXVECTOR3& centre, float radius);

// One shadow draw: a run of mesh-absolute indices and the group whose transform it takes
// (none for the mesh's own).
struct ShadowDraw {
    uint32_t start = 0;
    uint32_t count = 0;
    int32_t group = -1;
};
// Consecutive untransformed visible groups merge into one draw; transformed ones draw alone;
// hidden ones end a run.
std::vector<ShadowDraw> ShadowDraws(const MeshGeometry& mesh);

// ---------------------------------------------------------------------------------------------
// Fuzzing
// ---------------------------------------------------------------------------------------------

// Builds a mesh from bytes read as group records, materials and an edit, and runs every rule
// over it. Always answers 0; faults show as sanitizer reports.
int FuzzMeshRecords(const uint8_t* data, std::size_t size);
