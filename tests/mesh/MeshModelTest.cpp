// The mesh copy's rules over plain records: group building and the index fix-up by tables of
// host numbers, material conversion and transparency classes, tangents (including the
// degenerate and out-of-range triangles), bounds, group edits bit by bit, transforms, the
// culling test and the merging of shadow draws.
#include "mesh/MeshModel.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <cmath>
#include <vector>

namespace {

// A host group made in the test: vertices, indices and the record over them.
struct HostGroup {
    std::vector<NTVERTEX> vertices;
    std::vector<uint16_t> indices;
    // Holds raw pointers into the two vectors above, so neither vector may be resized once the
    // constructor has run.
    MESHGROUPEX record = {};

    // The defaults give a group with no material, no texture and no second texture: -1 means none
    // for each of the three.
    HostGroup(std::vector<NTVERTEX> v, std::vector<uint16_t> i, int32_t material = -1,
              int32_t texture = -1, int32_t texture2 = -1, float weight = 0)
        : vertices(std::move(v)), indices(std::move(i))
    {
        record.Vtx = vertices.data();
        record.nVtx = uint32_t(vertices.size());
        record.Idx = indices.data();
        record.nIdx = uint32_t(indices.size());
        record.MtrlIdx = material;
        record.TexIdx = texture;
        record.TexIdxEx = texture2;
        record.TexMixEx = weight;
    }
    // A copied record would still point into the source's vectors and dangle once the source is
    // gone. Tests therefore pass groups to Build by address.
    HostGroup(const HostGroup&) = delete;
};

// One triangle in the z = 0 plane facing -z, with u along x and v along y.
std::vector<NTVERTEX> Triangle(float x0 = 0)
{
    // Each row is x, y, z, the normal, then u and v. Only x moves with x0, so every triangle made
    // here has the tangent +x wherever it stands.
    return {{x0, 0, 0, 0, 0, -1, 0, 0}, {x0 + 1, 0, 0, 0, 0, -1, 1, 0},
            {x0, 1, 0, 0, 0, -1, 0, 1}};
}

// The colour channels all differ, so a conversion that swapped two colours or two components would
// show. Only the diffuse and ambient alphas vary between callers.
MATERIAL Material(float diffuseAlpha, float ambientAlpha = 1)
{
    MATERIAL m = {};
    m.diffuse = {0.1f, 0.2f, 0.3f, diffuseAlpha};
    m.ambient = {0.4f, 0.5f, 0.6f, ambientAlpha};
    m.specular = {0.7f, 0.8f, 0.9f, 1};
    m.emissive = {0.01f, 0.02f, 0.03f, 1};
    m.power = 20;
    return m;
}

// Builds and fixes up a mesh of the given groups with `materials` materials and `textures`
// host textures.
MeshGeometry Build(const std::vector<const HostGroup*>& groups, uint32_t materials,
                   uint32_t textures)
{
    std::vector<const MESHGROUPEX*> records;
    // A null group is passed on as a null record, which lets a test put a gap in the host's list.
    for (const HostGroup* g : groups) records.push_back(g ? &g->record : nullptr);
    MeshGeometry mesh;
    for (uint32_t m = 0; m < materials; ++m) mesh.materials.push_back(ConvertMaterial(Material(1)));
    // Slot 0 stands for no texture, so three host textures make four slots. This count and the
    // materials have to be in place before FixIndices, which judges the host's numbers against
    // them.
    mesh.slotCount = textures + 1;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions that
    // return void.
    EXPECT_TRUE(BuildGroups(records.data(), uint32_t(records.size()), mesh));
    FixIndices(mesh);
    return mesh;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Building and the fix-up
// ---------------------------------------------------------------------------------------------

TEST(MeshBuild, GroupsShareOneVertexArrayWithRelativeAndAbsoluteIndices)
{
    HostGroup a(Triangle(), {0, 1, 2});
    HostGroup b(Triangle(5), {2, 1, 0, 0, 1, 2});
    MeshGeometry mesh = Build({&a, nullptr, &b}, 0, 0);
    // The null record keeps its place in the list, so host group numbers stay valid: b is still
    // group 2. It adds no vertices or indices, which is why both of b's bases are 3.
    ASSERT_EQ(mesh.groups.size(), 3u);
    EXPECT_EQ(mesh.vertices.size(), 6u);
    EXPECT_EQ(mesh.groups[1].vertexCount, 0u) << "a null record is an empty group";
    EXPECT_EQ(mesh.groups[2].vertexBase, 3u);
    EXPECT_EQ(mesh.groups[2].indexBase, 3u);
    // Entry 3 is b's first index, 2. The 16-bit array keeps it relative to the group; the 32-bit
    // one adds the vertex base, 2 + 3 = 5.
    EXPECT_EQ(mesh.indices16[3], 2);
    EXPECT_EQ(mesh.indices32[3], 5u);
    EXPECT_EQ(mesh.positions[3].x, 5.0f);
    EXPECT_EQ(mesh.vertices[4].u, 1.0f);

    // A record that says it has vertices but has no array holds none.
    HostGroup broken(Triangle(), {0, 1, 2});
    // The counts in the record stay at 3; only the pointers go. A copy that trusted the counts
    // would read through null.
    broken.record.Vtx = nullptr;
    broken.record.Idx = nullptr;
    MeshGeometry empty = Build({&broken}, 0, 0);
    EXPECT_EQ(empty.groups[0].vertexCount, 0u);
    EXPECT_EQ(empty.groups[0].indexCount, 0u);
    EXPECT_TRUE(empty.vertices.empty());
}

TEST(MeshBuild, IndexFixUpByTable)
{
    struct Case {
        const char* what;
        int32_t material, texture, texture2;  // of the group under test
        // -3 is this table's own mark, not a host value; prevTexture is then ignored, since the
        // earlier group is left out of the mesh.
        int32_t prevMaterial, prevTexture;    // of the group before it (-3: none before)
        int32_t wantMaterial;
        // Slots rather than host numbers, with 0 for none. A second texture of -2 gives 0 even
        // after a textured group: unlike the material and the first texture, it does not inherit.
        uint32_t wantTexture, wantTexture2;
    };
    // Two materials, three host textures (slots 1 .. 3).
    const Case cases[] = {
        {"none", -1, -1, -1, -3, 0, -1, 0, 0},
        {"first group: -2 is none", -2, -2, -2, -3, 0, -1, 0, 0},
        {"later -2 inherits the fixed values", -2, -2, -2, 1, 2, 1, 3, 0},
        {"host texture k is slot k + 1", 0, 0, 1, -3, 0, 0, 1, 2},
        {"texture index = texture count", 0, 3, 3, -3, 0, 0, 0, 0},
        {"other negative texture", 0, -7, -7, -3, 0, 0, 0, 0},
        {"INT_MAX wraps unsigned to slot 0", 0, INT_MAX, INT_MAX, -3, 0, 0, 0, 0},
        {"material out of range", 2, 0, -1, -3, 0, -1, 1, 0},
        {"negative material", -9, 0, -1, -3, 0, -1, 1, 0},
        {"-2 after an out-of-range material", -2, -1, -1, 7, 0, -1, 0, 0},
    };
    // Inheritance takes the previous group's result, not its raw number. After host texture 2, a
    // -2 yields slot 3; after material 7 of two, already turned into -1, it yields -1. With four
    // slots, host texture 3 would be slot 4, one past the end, and becomes 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HostGroup before(Triangle(), {0, 1, 2}, c.prevMaterial, c.prevTexture);
        HostGroup group(Triangle(), {0, 1, 2}, c.material, c.texture, c.texture2, 0.7f);
        MeshGeometry mesh =
            c.prevMaterial == -3 ? Build({&group}, 2, 3) : Build({&before, &group}, 2, 3);
        // The group under test is last whether or not another was built before it.
        const MeshGroup& g = mesh.groups.back();
        EXPECT_EQ(g.material, c.wantMaterial);
        EXPECT_EQ(g.texture, c.wantTexture);
        EXPECT_EQ(g.texture2, c.wantTexture2);
    }
}

TEST(MeshBuild, MaterialConversionAndTransparencyClasses)
{
    const MeshMaterial m = ConvertMaterial(Material(0.3f, 0.6f));
    EXPECT_FLOAT_EQ(m.ambient[0], 0.4f);
    EXPECT_FLOAT_EQ(m.alpha, 0.3f) << "the smaller of the two alphas";
    EXPECT_FLOAT_EQ(m.diffuse[2], 0.3f);
    EXPECT_EQ(m.flags, 0u);
    EXPECT_FLOAT_EQ(m.specular[1], 0.8f);
    EXPECT_FLOAT_EQ(m.power, 20);
    EXPECT_FLOAT_EQ(m.emissive[2], 0.03f);
    EXPECT_EQ(m.texMix, 0);
    // The alphas the other way round from the case above: here the ambient one is smaller and
    // wins, so neither can simply be preferred.
    EXPECT_FLOAT_EQ(ConvertMaterial(Material(1, 0.2f)).alpha, 0.2f);

    const MeshMaterial d = DefaultMeshMaterial();
    EXPECT_EQ(d.alpha, 1);
    EXPECT_EQ(d.power, 10);
    EXPECT_EQ(d.specular[0], 0);

    struct Case {
        float alpha;
        bool textured, alphaFormat, material;
        uint16_t want;
    };
    // Both limits belong to the class above them: 0.05 is already translucent and 0.95 already
    // opaque. A texture takes the decision away from the material: alpha 0.02 is opaque under a
    // texture without an alpha format, and alpha 1 is translucent under one with it.
    const Case cases[] = {
        {0.02f, false, false, true, kClassInvisible}, {0.0499f, false, false, true, 0},
        {0.05f, false, false, true, kClassTranslucent}, {0.5f, false, false, true, 1},
        {0.9499f, false, false, true, 1},             {0.95f, false, false, true, kClassOpaque},
        {1.0f, false, false, true, 2},                {0.02f, false, false, false, kClassOpaque},
        {0.02f, true, false, true, kClassOpaque},     {1.0f, true, true, true, kClassTranslucent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alpha);
        MeshGeometry mesh;
        mesh.materials.push_back(ConvertMaterial(Material(c.alpha)));
        MeshGroup g;
        // The material stays in the mesh when the group has none, so the row with alpha 0.02 and
        // no material shows that an unreferenced alpha is not used.
        g.material = c.material ? 0 : -1;
        EXPECT_EQ(TransparencyClass(mesh, g, SlotTexture{c.textured, c.alphaFormat}), c.want);
    }
}

// ---------------------------------------------------------------------------------------------
// Tangents and bounds
// ---------------------------------------------------------------------------------------------

TEST(MeshTangents, FollowTheTextureUDirection)
{
    // u runs along +y on this triangle: the tangent is +y, orthogonal to the normal.
    HostGroup g({{0, 0, 0, 0, 0, -1, 0, 0}, {0, 2, 0, 0, 0, -1, 1, 0}, {1, 0, 0, 0, 0, -1, 0, 1}},
                {0, 1, 2}, -1, 0);
    // The edge along u is 2 long: T = (PB - PA) x 1 - (PC - PA) x 0 = (0, 2, 0). The expected
    // length of 1 thus also shows that the result is normalised.
    MeshGeometry mesh = Build({&g}, 0, 1);
    ComputeTangents(mesh, 0, true);
    for (const MeshVertex& v : mesh.vertices) {
        EXPECT_NEAR(v.tx, 0, 1e-6);
        EXPECT_NEAR(v.ty, 1, 1e-6);
        EXPECT_NEAR(v.tz, 0, 1e-6);
    }
    EXPECT_EQ(mesh.groups[0].triangleCount, 1u);

    // Untextured: (1, 0, 0) whatever the coordinates say.
    ComputeTangents(mesh, 0, false);
    // This vertex held (0, 1, 0) after the first pass, so a repeated call replaces the earlier
    // tangents and does not add to them.
    EXPECT_EQ(mesh.vertices[1].tx, 1);
    EXPECT_EQ(mesh.vertices[1].ty, 0);
}

TEST(MeshTangents, DegenerateCoordinatesAndIndicesPastTheGroup)
{
    // d = 0 (every u, v the same): f = 1, T = (PB - PA)(VC - VA) - (PC - PA)(VB - VA) = 0,
    // so the tangent falls back to a unit vector instead of NaN.
    HostGroup flat({{0, 0, 0, 0, 0, -1, 0.5f, 0.5f}, {1, 0, 0, 0, 0, -1, 0.5f, 0.5f},
                    {0, 1, 0, 0, 0, -1, 0.5f, 0.5f}},
                   {0, 1, 2}, -1, 0);
    MeshGeometry mesh = Build({&flat}, 0, 1);
    ComputeTangents(mesh, 0, true);
    for (const MeshVertex& v : mesh.vertices) {
        EXPECT_FALSE(std::isnan(v.tx));
        // Only the length is tested; the direction of the fallback is left open.
        EXPECT_NEAR(std::sqrt(v.tx * v.tx + v.ty * v.ty + v.tz * v.tz), 1.0f, 1e-6);
    }

    // Indices 3 and 65535 in a group of 3 vertices: those triangles are skipped. Index 3 is
    // the next group's first vertex; counted, it would tilt the tangents of vertices 1 and 2
    // towards +y (its triangle's u runs along y) and write past the group's sums.
    HostGroup bad(Triangle(), {0, 1, 2, 3, 1, 2, 0, 1, 65535}, -1, 0);
    // Vertex 3 of the mesh lies at the origin with v = 1. Triangle 3, 1, 2 would give T = (1, 0,
    // 0) x 0 - (0, 1, 0) x (0 - 1) = (0, 1, 0), the tilt described above. The vertex exists in the
    // shared array, so reading it would go unnoticed without this check.
    HostGroup next(
        {{0, 0, 0, 0, 0, -1, 0, 1}, {5, 0, 0, 0, 0, -1, 1, 0}, {0, 5, 0, 0, 0, -1, 0, 1}},
        {0, 1, 2});
    MeshGeometry two = Build({&bad, &next}, 0, 1);
    // A copy by value, taken before the pass, so that every byte of the vertex can be compared
    // afterwards.
    const MeshVertex untouched = two.vertices[3];
    ComputeTangents(two, 0, true);
    for (int v = 0; v < 3; ++v) EXPECT_NEAR(two.vertices[v].tx, 1, 1e-6) << v;
    EXPECT_EQ(std::memcmp(&two.vertices[3], &untouched, sizeof(MeshVertex)), 0)
        << "the next group's vertices are not written";
    // The same group through the bounds pass.
    ComputeGroupBounds(two, 0);
    // The group's own reach along x; its neighbour's goes to 5.
    EXPECT_EQ(two.groups[0].boxMax.x, 1);
}

TEST(MeshBounds, GroupBoxesContainTheOriginAndMeshBoxesTheirSpheres)
{
    HostGroup far({{100, 0, 0, 0, 1, 0, 0, 0}, {110, 1, 0, 0, 1, 0, 1, 0},
                   {105, 0, 1, 0, 1, 0, 0, 1}},
                  {0, 1, 2});
    MeshGeometry mesh = Build({&far}, 0, 0);
    ComputeGroupBounds(mesh, 0);
    const MeshGroup& g = mesh.groups[0];
    // The vertices start at x = 100, but the box is stretched to the origin. The sphere's centre
    // is therefore at 110 / 2 = 55 and not at 105.
    EXPECT_EQ(g.boxMin.x, 0);
    EXPECT_EQ(g.boxMax.x, 110);
    EXPECT_FLOAT_EQ(g.sphereCentre.x, 55);
    // The sphere encloses the box's corners, and the box is also 1 deep in y and z, so the radius
    // comes out slightly above 55.
    EXPECT_GE(g.sphereRadius, 55.0f);

    // The mesh box: the sphere of each group, through its render transform.
    const MeshBounds plain = MeshBoundsOf(mesh, nullptr);
    EXPECT_NEAR(plain.boxMax.x, 55 + g.sphereRadius, 1e-3);
    D3DXMATRIX shift;
    D3DXMatrixTranslation(&shift, 0, 100, 0);
    mesh.groups[0].render = shift;
    // The group's box runs from 0 to 1 in y, so its centre is at 0.5 before the render transform
    // lifts it by 100.
    EXPECT_NEAR(MeshBoundsOf(mesh, nullptr).sphereCentre.y, 100.5f, 1e-3);
    // The matrix passed in comes on top of the group's own: 0.5 + 100 + 100.
    EXPECT_NEAR(MeshBoundsOf(mesh, &shift).sphereCentre.y, 200.5f, 1e-3);

    // Scaling a group by 2 through its pending transform scales its culling radius by 2.
    D3DXMATRIX scale;
    D3DXMatrixScaling(&scale, 2, 2, 2);
    TransformGroup(mesh.groups[0], scale);
    EXPECT_TRUE(mesh.groups[0].transformed);
    EXPECT_FLOAT_EQ(mesh.groups[0].pendingRadiusScale, 2);
    // TransformGroup leaves the value in use alone, so code reading radiusScale before the commit
    // still sees the old size.
    EXPECT_EQ(mesh.groups[0].radiusScale, 1) << "until committed";
}

// ---------------------------------------------------------------------------------------------
// Group edits
// ---------------------------------------------------------------------------------------------

TEST(MeshEdit, EveryBitChangesItsFieldOnly)
{
    struct Case {
        uint32_t flags;
        int field;  // 0..7: x, y, z, nx, ny, nz, u, v
    };
    const Case cases[] = {{GRPEDIT_VTXCRDX, 0}, {GRPEDIT_VTXCRDY, 1}, {GRPEDIT_VTXCRDZ, 2},
                          {GRPEDIT_VTXNMLX, 3}, {GRPEDIT_VTXNMLY, 4}, {GRPEDIT_VTXNMLZ, 5},
                          {GRPEDIT_VTXTEXU, 6}, {GRPEDIT_VTXTEXV, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // A fresh mesh for each bit, so that no change left by an earlier case can hide a missing
        // or surplus write.
        HostGroup g(Triangle(), {0, 1, 2});
        MeshGeometry mesh = Build({&g}, 0, 0);
        // Field f holds 50 + f, so a value copied from the wrong field is told apart from the
        // right one.
        NTVERTEX changed = {50, 51, 52, 53, 54, 55, 56, 57};
        GROUPEDITSPEC edit = {};
        edit.flags = c.flags;
        edit.Vtx = &changed;
        edit.nVtx = 1;
        // The list maps entries to vertices: entry 0 of the edit goes to vertex 2 of the group,
        // not to vertex 0.
        uint16_t which = 2;
        edit.vIdx = &which;
        const EditResult r = ApplyGroupEdit(mesh, 0, edit, false);
        EXPECT_EQ(r.answer, 0u);
        EXPECT_TRUE(r.verticesChanged);
        const MeshVertex& v = mesh.vertices[2];
        const float got[8] = {v.x, v.y, v.z, v.nx, v.ny, v.nz, v.u, v.v};
        // Vertex 2 as Triangle makes it, in the order of the field numbers.
        const float was[8] = {0, 1, 0, 0, 0, -1, 0, 1};
        for (int f = 0; f < 8; ++f) EXPECT_EQ(got[f], f == c.field ? 50 + f : was[f]) << f;
        if (c.field < 3) {
            EXPECT_EQ((&mesh.positions[2].x)[c.field], 50 + c.field) << "the shadow copy too";
        }
        EXPECT_EQ(mesh.vertices[0].x, 0) << "other vertices stay";
    }
}

TEST(MeshEdit, UserFlagsRangesAndSkippedEntries)
{
    HostGroup g(Triangle(), {0, 1, 2});
    MeshGeometry mesh = Build({&g}, 0, 0);
    // A bit no step mentions. The first step expects 0x2 and not 0x12, which shows that setting
    // replaces the whole word.
    mesh.groups[0].userFlags = 0x10;
    GROUPEDITSPEC edit = {};
    struct Step {
        uint32_t flags, value, want;
    };
    // The steps run on one group, each starting from the last result: 0x2, then 0x2 | 0x4 = 0x6,
    // then 0x6 without 0x2 = 0x4. In the last, adding alone would give 0x5; the wanted 0x1 shows
    // the set.
    const Step steps[] = {
        {GRPEDIT_SETUSERFLAG, 0x2, 0x2},
        {GRPEDIT_ADDUSERFLAG, 0x4, 0x6},
        {GRPEDIT_DELUSERFLAG, 0x2, 0x4},
        {GRPEDIT_SETUSERFLAG | GRPEDIT_ADDUSERFLAG, 0x1, 0x1},  // set wins
    };
    for (const Step& s : steps) {
        edit.flags = s.flags;
        edit.UsrFlag = s.value;
        const EditResult r = ApplyGroupEdit(mesh, 0, edit, false);
        EXPECT_EQ(mesh.groups[0].userFlags, s.want);
        EXPECT_FALSE(r.verticesChanged) << "flags alone leave the buffers";
    }
    EXPECT_EQ(ApplyGroupEdit(mesh, 1, edit, false).answer, 1u) << "no such group";

    // Entries naming vertex 3 and 65535 of a 3-vertex group are skipped; the good one lands.
    NTVERTEX moved[3] = {
        {9, 9, 9, 0, 0, 0, 0, 0}, {8, 8, 8, 0, 0, 0, 0, 0}, {7, 7, 7, 0, 0, 0, 0, 0}};
    // Entry i of this list is the target of moved[i], so only the third entry, with x = 7, has a
    // vertex to go to.
    uint16_t which[3] = {3, 65535, 1};
    edit.flags = GRPEDIT_VTXCRDX;
    edit.Vtx = moved;
    edit.nVtx = 3;
    edit.vIdx = which;
    ApplyGroupEdit(mesh, 0, edit, false);
    EXPECT_EQ(mesh.vertices[1].x, 7);
    // No call to ComputeGroupBounds is needed here: the edit itself widens the box from 1 to 7.
    EXPECT_EQ(mesh.groups[0].boxMax.x, 7) << "bounds follow the edit";
}

TEST(MeshEdit, FlagsWordOfADraw)
{
    MeshGroup g;
    g.texture2 = 2;
    struct Case {
        DrawTextures textures;
        bool modulate;
        float weight;
        uint32_t userFlags, want;
    };
    // Without a first texture neither modulation nor the other maps set a bit; the unlit bit does
    // not depend on it. 0x3D is 0x1 + 0x4 + 0x8 + 0x10 + 0x20, five bits for five textures
    // present. The second texture also needs enough weight: 0.7 counts and 0.3 does not.
    const Case cases[] = {
        {{true}, true, 0, 0, kMatTextured | kMatModulateAlpha},
        {{false}, true, 0, 0, 0},
        {{false, true, true, true, true}, false, 0.9f, GRPFLAG_UNLIT, kMatUnlit},
        {{true, true, true, true, true}, false, 0.7f, 0, 0x3D},
        {{true, false, false, false, true}, false, 0.3f, 0, kMatTextured},
        {{true, false, false, false, false}, false, 0.7f, 0, kMatTextured},
    };
    for (const Case& c : cases) {
        g.texture2Weight = c.weight;
        g.userFlags = c.userFlags;
        EXPECT_EQ(MaterialFlags(g, c.textures, c.modulate), c.want) << c.want;
    }
}

// ---------------------------------------------------------------------------------------------
// Culling and shadows
// ---------------------------------------------------------------------------------------------

TEST(MeshCulling, SpheresByTable)
{
    // The second argument widens the frustum in x: at depth 10 it reaches 5.46 up and 5.46 x 1.5 =
    // 8.19 sideways.
    const CullConstants c = CullConstantsOf(0.5f, 1.5f);  // tan 0.5 = 0.546
    struct Case {
        D3DXVECTOR3 centre;
        float radius;
        bool visible;
        const char* what;
    };
    // At y = 5.8 the centre is 0.34 above the edge, less than the radius of 1, so the sphere is
    // still seen; at y = 10 it is far outside. The sphere at z = -5 with radius 6 reaches 1 in
    // front of the camera. On the camera plane the size test does not reject even a radius of 0.
    const Case cases[] = {
        {{0, 0, 10}, 1, true, "ahead"},
        {{0, 0, -10}, 1, false, "behind"},
        {{0, 0, -5}, 6, true, "straddling the camera plane"},
        {{0, 0, 10000}, 0.001f, false, "smaller than 0.15 % of the view"},
        {{0, 0, 0}, 0.0f, true, "on the camera plane"},
        {{0, 10, 10}, 1, false, "above the frustum"},
        {{0, 5.8f, 10}, 1, true, "reaching into it from above"},
        {{12, 0, 10}, 1, false, "right of it"},
        {{-8, 0, 10}, 1, true, "inside the wide side"},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(SphereVisible(c, k.centre, k.radius), k.visible) << k.what;
    }
}

TEST(MeshShadows, RunsMergeAndBreakAtTransformedAndHiddenGroups)
{
    // The groups have 3, 6, 3 and 3 indices, so they start at 0, 3, 9 and 12 in the shared array
    // and end at 15.
    HostGroup a(Triangle(), {0, 1, 2}), b(Triangle(), {0, 1, 2, 0, 1, 2}), c(Triangle(), {0, 1, 2});
    HostGroup d(Triangle(), {0, 1, 2});
    MeshGeometry mesh = Build({&a, &b, &c, &d}, 0, 0);
    std::vector<ShadowDraw> draws = ShadowDraws(mesh);
    ASSERT_EQ(draws.size(), 1u) << "one draw for a mesh without transformed or hidden groups";
    EXPECT_EQ(draws[0].count, 15u);

    mesh.groups[1].transformed = true;
    mesh.groups[2].userFlags = GRPFLAG_HIDDEN;
    draws = ShadowDraws(mesh);
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0].start, 0u);
    EXPECT_EQ(draws[0].count, 3u);
    // The transformed group gets a draw of its own that names it; it cannot share one with
    // neighbours that lack its transform.
    EXPECT_EQ(draws[1].group, 1);
    EXPECT_EQ(draws[1].start, 3u);
    EXPECT_EQ(draws[1].count, 6u);
    // A draw is one unbroken range of indices, so d cannot join an earlier run across the hidden
    // group's 9 to 11 and starts a new one.
    EXPECT_EQ(draws[2].start, 12u) << "the hidden group's indices are stepped over";
    EXPECT_EQ(draws[2].count, 3u);
}

TEST(MeshFuzz, EntryTakesShortAndHostileBytes)
{
    std::vector<uint8_t> bytes(4096);
    // A fixed pattern, so a failure repeats on every run. As 131 is odd, each stretch of 256 bytes
    // holds every byte value once.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 131 + 7);
    // Each size takes a prefix of the same bytes, from nothing at all to the whole buffer, so
    // input can end in the middle of a record.
    for (std::size_t size : {0, 1, 3, 17, 200, 4096}) {
        EXPECT_EQ(FuzzMeshRecords(bytes.data(), size), 0);
    }
}
