// MeshModel.cpp: the rules of the client's mesh copy over plain records.
#include "mesh/MeshModel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// BuildGroups casts the host's signed texture numbers to unsigned, which turns -1 and -2 into
// these two values. Materials stay signed, so FixIndices compares them with -1 and -2 directly.
constexpr uint32_t kRawNone = 0xFFFFFFFFu;      // -1 as the host writes it
constexpr uint32_t kRawPrevious = 0xFFFFFFFEu;  // -2

D3DXVECTOR3 Vec(double x, double y, double z)
{
    return D3DXVECTOR3(float(x), float(y), float(z));
}

// A raw host texture number as a slot: -1 none, -2 the previous group's slot, k slot k + 1.
// Unsigned, so that 0x7FFFFFFF + 1 is defined and simply out of range.
uint32_t SlotOfRaw(uint32_t raw, uint32_t previous)
{
    // Slot 0 stands for no texture, hence the shift by one: raw 3 becomes slot 4. Other negative
    // numbers become huge slots (-3 gives 0xFFFFFFFE), which the range check in FixIndices turns
    // to 0.
    if (raw == kRawNone) return 0;
    if (raw == kRawPrevious) return previous;
    return raw + 1u;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Materials
// ---------------------------------------------------------------------------------------------

MeshMaterial DefaultMeshMaterial()
{
    MeshMaterial m = {};
    m.ambient[0] = m.ambient[1] = m.ambient[2] = 1.0f;
    m.alpha = 1.0f;
    m.diffuse[0] = m.diffuse[1] = m.diffuse[2] = 1.0f;
    m.power = 10.0f;
    return m;
}

MeshMaterial ConvertMaterial(const MATERIAL& host)
{
    MeshMaterial m = {};
    m.ambient[0] = host.ambient.r;
    m.ambient[1] = host.ambient.g;
    m.ambient[2] = host.ambient.b;
    // The copy keeps one alpha, the lower of the two: diffuse 1.0 with ambient 0.4 gives 0.4,
    // which TransparencyClass then calls translucent for an untextured group.
    m.alpha = std::min(host.diffuse.a, host.ambient.a);
    m.diffuse[0] = host.diffuse.r;
    m.diffuse[1] = host.diffuse.g;
    m.diffuse[2] = host.diffuse.b;
    m.flags = 0;
    m.specular[0] = host.specular.r;
    m.specular[1] = host.specular.g;
    m.specular[2] = host.specular.b;
    m.power = host.power;
    m.emissive[0] = host.emissive.r;
    m.emissive[1] = host.emissive.g;
    m.emissive[2] = host.emissive.b;
    m.texMix = 0;
    return m;
}

// ---------------------------------------------------------------------------------------------
// Building
// ---------------------------------------------------------------------------------------------

bool BuildGroups(const MESHGROUPEX* const* records, uint32_t n, MeshGeometry& mesh)
{
    // Emptied before any check, so a refused build leaves no groups and no stale arrays. The
    // materials and slotCount are not touched here; the caller sets them before FixIndices.
    mesh.groups.clear();
    mesh.vertices.clear();
    mesh.positions.clear();
    mesh.indices16.clear();
    mesh.indices32.clear();
    if (records == nullptr) n = 0;

    // A record whose array is missing holds nothing of that array.
    auto vertexCountOf = [](const MESHGROUPEX* r) { return r && r->Vtx ? r->nVtx : 0u; };
    auto indexCountOf = [](const MESHGROUPEX* r) { return r && r->Idx ? r->nIdx : 0u; };
    // Summed in 64 bits, because 32-bit totals of large host counts could wrap and pass the limit
    // test below.
    uint64_t totalVertices = 0, totalIndices = 0;
    for (uint32_t i = 0; i < n; ++i) {
        totalVertices += vertexCountOf(records[i]);
        totalIndices += indexCountOf(records[i]);
    }
    // Tested before anything is allocated. The 32-bit bases that accumulate below rely on it.
    if (totalVertices > kMaxMeshVertices || totalIndices > kMaxMeshIndices) return false;

    mesh.groups.resize(n);
    mesh.vertices.resize(std::size_t(totalVertices));
    mesh.positions.resize(std::size_t(totalVertices));
    mesh.indices16.resize(std::size_t(totalIndices));
    mesh.indices32.resize(std::size_t(totalIndices));

    // The groups lie back to back in host order. Groups of 4 and 3 vertices get bases 0 and 4, so
    // index 2 of the second group stays 2 in indices16 and becomes 6 in indices32.
    uint32_t vertexBase = 0, indexBase = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const MESHGROUPEX* r = records[i];
        MeshGroup& g = mesh.groups[i];
        g.vertexBase = vertexBase;
        // A null record still makes a group, with zero counts, so that group numbers keep matching
        // the host's.
        g.vertexCount = vertexCountOf(r);
        g.indexBase = indexBase;
        g.indexCount = indexCountOf(r);
        for (uint32_t v = 0; v < g.vertexCount; ++v) {
            const NTVERTEX& h = r->Vtx[v];
            MeshVertex& out = mesh.vertices[vertexBase + v];
            // The tangent (1, 0, 0) is a placeholder until ComputeTangents runs.
            out = MeshVertex{h.x, h.y, h.z, h.nx, h.ny, h.nz, 1, 0, 0, h.tu, h.tv};
            // A second copy of the coordinates, which ComputeGroupBounds reads. Whatever moves a
            // vertex must write both arrays, as ApplyGroupEdit and RefreshGroupPositions do.
            mesh.positions[vertexBase + v] = D3DXVECTOR3(h.x, h.y, h.z);
        }
        for (uint32_t k = 0; k < g.indexCount; ++k) {
            mesh.indices16[indexBase + k] = r->Idx[k];
            // Counted from the start of the mesh, so one index range can run across several groups
            // without a base vertex for each.
            mesh.indices32[indexBase + k] = uint32_t(r->Idx[k]) + vertexBase;
        }
        // The raw host numbers; FixIndices resolves them.
        g.material = r ? r->MtrlIdx : -1;
        g.texture = r ? uint32_t(r->TexIdx) : kRawNone;
        g.texture2 = r ? uint32_t(r->TexIdxEx) : kRawNone;
        g.texture2Weight = r ? r->TexMixEx : 0.0f;
        g.userFlags = r ? r->UsrFlag : 0;
        vertexBase += g.vertexCount;
        indexBase += g.indexCount;
    }
    return true;
}

// Run this once after BuildGroups, with the materials and slotCount already set. It overwrites raw
// numbers with slots, so a second run would take the slots for raw numbers and shift them again.
// With slotCount 3, raw textures 0, -2, -1, -2 become slots 1, 1, 0, 0.
void FixIndices(MeshGeometry& mesh)
{
    if (mesh.groups.empty()) return;
    MeshGroup& first = mesh.groups[0];
    // The first group has no predecessor to inherit from, so "previous" means "none" here.
    if (first.material == -2) first.material = -1;
    if (first.texture == kRawPrevious) first.texture = kRawNone;
    if (first.texture2 == kRawPrevious) first.texture2 = kRawNone;

    const uint32_t materialCount = uint32_t(mesh.materials.size());
    int32_t previousMaterial = -1;
    uint32_t previousTexture = 0, previousTexture2 = 0;
    for (MeshGroup& g : mesh.groups) {
        if (g.material == -2) g.material = previousMaterial;
        g.texture = SlotOfRaw(g.texture, previousTexture);
        g.texture2 = SlotOfRaw(g.texture2, previousTexture2);
        // The cast makes negative numbers other than -1 huge, so this one comparison rejects them
        // along with numbers past the end.
        if (g.material != -1 && uint32_t(g.material) >= materialCount) g.material = -1;
        if (g.texture >= mesh.slotCount) g.texture = 0;
        if (g.texture2 >= mesh.slotCount) g.texture2 = 0;
        // Groups inherit the checked value, not the raw one: with two materials, a group asking
        // for material 5 gets -1, and so does a following group that says -2.
        previousMaterial = g.material;
        previousTexture = g.texture;
        previousTexture2 = g.texture2;
    }
}

// Each triangle adds its direction of increasing u to its three corners; each vertex sum is then
// made perpendicular to the normal and normalised. It needs group-relative indices and current
// positions, normals and texture coordinates, so it runs again after a change to any of them.
void ComputeTangents(MeshGeometry& mesh, uint32_t group, bool textured)
{
    if (group >= mesh.groups.size()) return;
    MeshGroup& g = mesh.groups[group];
    // Set before the untextured exit, so it holds for such groups too. Leftover indices are
    // dropped: 8 indices make 2 triangles.
    g.triangleCount = g.indexCount / 3;
    MeshVertex* vertices = mesh.vertices.data() + g.vertexBase;
    if (!textured) {
        for (uint32_t v = 0; v < g.vertexCount; ++v) {
            vertices[v].tx = 1;
            vertices[v].ty = 0;
            vertices[v].tz = 0;
        }
        return;
    }
    // Reused between calls: a group edit recomputes a whole group's tangents each time.
    thread_local std::vector<double> sums;
    // The assignment also zeroes what the previous call on this thread left behind; without that,
    // old sums would leak into this group.
    sums.assign(std::size_t(g.vertexCount) * 3, 0.0);
    const uint16_t* indices = mesh.indices16.data() + g.indexBase;
    for (uint32_t t = 0; t < g.triangleCount; ++t) {
        const uint32_t a = indices[3 * t], b = indices[3 * t + 1], c = indices[3 * t + 2];
        // An index past the group's vertices would read and write outside the arrays.
        if (a >= g.vertexCount || b >= g.vertexCount || c >= g.vertexCount) continue;
        const MeshVertex& A = vertices[a];
        const MeshVertex& B = vertices[b];
        const MeshVertex& C = vertices[c];
        const double du1 = double(B.u) - A.u, dv1 = double(B.v) - A.v;
        const double du2 = double(C.u) - A.u, dv2 = double(C.v) - A.v;
        // Solves e1 = du1 T + dv1 B and e2 = du2 T + dv2 B for T, with d as the determinant. For
        // texture edges (2, 0) and (0, 1) and position edges (4, 0, 0) and (0, 1, 0), d is 2 and T
        // is (2, 0, 0): two units of x for one unit of u.
        const double d = du1 * dv2 - du2 * dv1;
        // A zero determinant means the triangle covers no texture area. The factor 1 avoids the
        // division, and if all three corners share one texture coordinate the triangle adds
        // nothing.
        const double f = d == 0.0 ? 1.0 : 1.0 / d;
        const double e1[3] = {double(B.x) - A.x, double(B.y) - A.y, double(B.z) - A.z};
        const double e2[3] = {double(C.x) - A.x, double(C.y) - A.y, double(C.z) - A.z};
        for (int k = 0; k < 3; ++k) {
            const double tk = (e1[k] * dv2 - e2[k] * dv1) * f;
            // Added without normalising, so a triangle whose texture is stretched further over
            // space weighs more at a shared vertex.
            sums[3 * a + k] += tk;
            sums[3 * b + k] += tk;
            sums[3 * c + k] += tk;
        }
    }
    for (uint32_t v = 0; v < g.vertexCount; ++v) {
        MeshVertex& out = vertices[v];
        // Normalised in a local copy; the vertex keeps its normal as stored. A zero normal stays
        // zero, and the projection below then removes nothing.
        double n[3] = {out.nx, out.ny, out.nz};
        const double nl = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (nl > 0) {
            for (double& c : n) c /= nl;
        }
        const double* s = &sums[3 * std::size_t(v)];
        const double dot = n[0] * s[0] + n[1] * s[1] + n[2] * s[2];
        // Takes away the part of the sum along the normal: with normal (0, 0, 1) and sum (3, 0,
        // 4), dot is 4 and what remains is (3, 0, 0), stored as (1, 0, 0).
        double t[3] = {s[0] - n[0] * dot, s[1] - n[1] * dot, s[2] - n[2] * dot};
        const double tl = std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
        // NaN fails the first test and infinity the second, so neither reaches the vertex tangent.
        if (tl > 0 && std::isfinite(tl)) {
            out.tx = float(t[0] / tl);
            out.ty = float(t[1] / tl);
            out.tz = float(t[2] / tl);
        } else {
            // No u direction (a degenerate or isolated vertex): any unit tangent will do.
            out.tx = 1;
            out.ty = 0;
            out.tz = 0;
        }
    }
}

uint16_t TransparencyClass(const MeshGeometry& mesh, const MeshGroup& group,
                           const SlotTexture& texture)
{
    // A texture that is present decides alone, by its format; the material's alpha counts only for
    // groups without one.
    if (texture.present) return texture.alphaFormat ? kClassTranslucent : kClassOpaque;
    if (group.material < 0 || uint32_t(group.material) >= mesh.materials.size()) {
        return kClassOpaque;
    }
    const double a = mesh.materials[std::size_t(group.material)].alpha;
    if (a < double(0.05f)) return kClassInvisible;
    // The limits are float values widened to double, so that an alpha stored as 0.95f equals its
    // limit and is opaque. Against the double 0.95 it would be slightly smaller, and translucent.
    // An alpha of exactly 0.05f is translucent, not invisible.
    if (a < double(0.95f)) return kClassTranslucent;
    return kClassOpaque;
}

void ComputeGroupBounds(MeshGeometry& mesh, uint32_t group)
{
    if (group >= mesh.groups.size()) return;
    MeshGroup& g = mesh.groups[group];
    // The box grows from the origin and so always contains it: vertices with x from 5 to 7 give an
    // x range of 0 to 7. A group without vertices gets a point at the origin with radius 0.
    D3DXVECTOR3 lo(0, 0, 0), hi(0, 0, 0);
    for (uint32_t v = 0; v < g.vertexCount; ++v) {
        const D3DXVECTOR3& p = mesh.positions[g.vertexBase + v];
        lo.x = std::min(lo.x, p.x);
        lo.y = std::min(lo.y, p.y);
        lo.z = std::min(lo.z, p.z);
        hi.x = std::max(hi.x, p.x);
        hi.y = std::max(hi.y, p.y);
        hi.z = std::max(hi.z, p.z);
    }
    g.boxMin = lo;
    g.boxMax = hi;
    g.sphereCentre = Vec((double(lo.x) + hi.x) / 2, (double(lo.y) + hi.y) / 2,
                         (double(lo.z) + hi.z) / 2);
    const double dx = double(hi.x) - lo.x, dy = double(hi.y) - lo.y, dz = double(hi.z) - lo.z;
    // Half the diagonal, so the sphere encloses the whole box: a box from (0, 0, 0) to (2, 4, 4)
    // has diagonal 6, centre (1, 2, 2) and radius 3.
    g.sphereRadius = float(std::sqrt(dx * dx + dy * dy + dz * dz) / 2);
}

// Comes after FixIndices, because it reads g.texture as a slot and g.material as a checked index.
void FinishGroups(MeshGeometry& mesh, const std::vector<SlotTexture>& slots)
{
    for (uint32_t i = 0; i < mesh.groups.size(); ++i) {
        MeshGroup& g = mesh.groups[i];
        // Slot 0 and slots past the end of the list take a default record; slots[0] is never read.
        const SlotTexture texture =
            g.texture != 0 && g.texture < slots.size() ? slots[g.texture] : SlotTexture{};
        ComputeTangents(mesh, i, texture.present);
        g.transparencyClass = TransparencyClass(mesh, g, texture);
        ComputeGroupBounds(mesh, i);
    }
}

// ---------------------------------------------------------------------------------------------
// Changes
// ---------------------------------------------------------------------------------------------

EditResult ApplyGroupEdit(MeshGeometry& mesh, uint32_t index, const GROUPEDITSPEC& edit,
                          bool textured)
{
    EditResult result;
    if (index >= mesh.groups.size()) {
        result.answer = 1;
        return result;
    }
    MeshGroup& g = mesh.groups[index];
    // At most one of the three applies, with set before add and add before delete when several
    // bits are given.
    if (edit.flags & GRPEDIT_SETUSERFLAG) {
        g.userFlags = edit.UsrFlag;
    } else if (edit.flags & GRPEDIT_ADDUSERFLAG) {
        g.userFlags |= edit.UsrFlag;
    } else if (edit.flags & GRPEDIT_DELUSERFLAG) {
        g.userFlags &= ~edit.UsrFlag;
    }
    // Bits 3 to 10, eight bits for the eight component tests in the loop. An edit with none of
    // them leaves the tangents and bounds as they are.
    constexpr uint32_t kVertexBits = 0x7F8;
    if ((edit.flags & kVertexBits) == 0) return result;
    // Reported from the flags alone: an edit whose vertex array is null, or whose indices are all
    // out of range, still counts as a vertex change.
    result.verticesChanged = true;
    const uint32_t count = edit.Vtx ? edit.nVtx : 0;
    for (uint32_t j = 0; j < count; ++j) {
        // The index list names only the destination; the source is read in sequence. With vIdx {5,
        // 2}, Vtx[0] goes to vertex 5 and Vtx[1] to vertex 2. Without a list, vertex j goes to j.
        const uint32_t v = edit.vIdx ? edit.vIdx[j] : j;
        if (v >= g.vertexCount) continue;
        const NTVERTEX& h = edit.Vtx[j];
        MeshVertex& out = mesh.vertices[g.vertexBase + v];
        D3DXVECTOR3& p = mesh.positions[g.vertexBase + v];
        if (edit.flags & GRPEDIT_VTXCRDX) out.x = p.x = h.x;
        if (edit.flags & GRPEDIT_VTXCRDY) out.y = p.y = h.y;
        if (edit.flags & GRPEDIT_VTXCRDZ) out.z = p.z = h.z;
        if (edit.flags & GRPEDIT_VTXNMLX) out.nx = h.nx;
        if (edit.flags & GRPEDIT_VTXNMLY) out.ny = h.ny;
        if (edit.flags & GRPEDIT_VTXNMLZ) out.nz = h.nz;
        if (edit.flags & GRPEDIT_VTXTEXU) out.u = h.tu;
        if (edit.flags & GRPEDIT_VTXTEXV) out.v = h.tv;
    }
    // The whole group is recomputed, since one changed vertex alters the tangent sums of every
    // vertex it shares a triangle with.
    ComputeTangents(mesh, index, textured);
    ComputeGroupBounds(mesh, index);
    return result;
}

// Takes only coordinates from the host's record; normals, texture coordinates, indices and user
// flags keep their values in the copy.
void RefreshGroupPositions(MeshGeometry& mesh, uint32_t index, const MESHGROUPEX& record,
                           bool textured)
{
    if (index >= mesh.groups.size()) return;
    MeshGroup& g = mesh.groups[index];
    // The group's size is fixed, because later groups' bases follow from it. Extra vertices in the
    // record are ignored, and vertices beyond a shorter record keep their old positions.
    const uint32_t count = record.Vtx ? std::min(g.vertexCount, record.nVtx) : 0;
    for (uint32_t v = 0; v < count; ++v) {
        const NTVERTEX& h = record.Vtx[v];
        MeshVertex& out = mesh.vertices[g.vertexBase + v];
        out.x = h.x;
        out.y = h.y;
        out.z = h.z;
        mesh.positions[g.vertexBase + v] = D3DXVECTOR3(h.x, h.y, h.z);
    }
    ComputeTangents(mesh, index, textured);
    ComputeGroupBounds(mesh, index);
}

uint32_t MaterialFlags(const MeshGroup& group, const DrawTextures& textures, bool modulateAlpha)
{
    uint32_t flags = 0;
    // The map and second-texture flags depend on a base texture; without one, only the unlit flag
    // can be set.
    if (textures.texture) {
        flags |= kMatTextured;
        if (modulateAlpha) flags |= kMatModulateAlpha;
        if (textures.normalMap) flags |= kMatNormalMap;
        if (textures.specularMap) flags |= kMatSpecularMap;
        if (textures.emissiveMap) flags |= kMatEmissiveMap;
        // The weight acts as a switch: exactly 0.5 leaves the second texture off.
        if (group.texture2 != 0 && group.texture2Weight > 0.5f && textures.secondTexture) {
            flags |= kMatSecondTexture;
        }
    }
    if (group.userFlags & GRPFLAG_UNLIT) flags |= kMatUnlit;
    return flags;
}

// ---------------------------------------------------------------------------------------------
// Transforms and bounds
// ---------------------------------------------------------------------------------------------

MeshBounds MeshBoundsOf(const MeshGeometry& mesh, const D3DXMATRIX* meshTransform)
{
    constexpr float kFar = 1e12f;
    // Starts inside out so that the first group sets both corners. A mesh without groups keeps
    // this box, which gives centre 0 and a radius of about 1.7e12.
    D3DXVECTOR3 lo(kFar, kFar, kFar), hi(-kFar, -kFar, -kFar);
    for (const MeshGroup& g : mesh.groups) {
        D3DXVECTOR3 c = g.sphereCentre;
        // The mesh transform comes first, then the group's render matrix. Both act on a copy of
        // the centre, so the stored bounds stay in mesh coordinates.
        if (meshTransform) D3DXVec3TransformCoord(&c, &c, meshTransform);
        D3DXVec3TransformCoord(&c, &c, &g.render);
        const float r = g.sphereRadius * g.radiusScale;
        lo.x = std::min(lo.x, c.x - r);
        lo.y = std::min(lo.y, c.y - r);
        lo.z = std::min(lo.z, c.z - r);
        hi.x = std::max(hi.x, c.x + r);
        hi.y = std::max(hi.y, c.y + r);
        hi.z = std::max(hi.z, c.z + r);
    }
    MeshBounds b;
    b.boxMin = lo;
    b.boxMax = hi;
    b.sphereCentre = Vec((double(lo.x) + hi.x) / 2, (double(lo.y) + hi.y) / 2,
                         (double(lo.z) + hi.z) / 2);
    const double dx = double(hi.x) - lo.x, dy = double(hi.y) - lo.y, dz = double(hi.z) - lo.z;
    // Encloses the box around the groups' spheres, so it is looser than they are: a single sphere
    // of radius 1 gives a radius of about 1.73.
    b.sphereRadius = float(std::sqrt(dx * dx + dy * dy + dz * dz) / 2);
    return b;
}

void TransformGroup(MeshGroup& group, const D3DXMATRIX& m)
{
    D3DXMATRIX product;
    // Row vectors, so the new matrix goes on the right and acts after the transforms already
    // pending. Only the pending values change here; render and radiusScale, which MeshBoundsOf
    // reads, stay as they were.
    D3DXMatrixMultiply(&product, &group.pending, &m);
    group.pending = product;
    group.transformed = true;
    float scale = 0;
    for (int row = 0; row < 3; ++row) {
        // Row i is where axis i ends up, so its length is the scale along that axis; a scaling by
        // (1, 3, 2) gives 3. Measured on the whole product rather than multiplied up, so doubling
        // and then halving returns to 1.
        const D3DXVECTOR3 axis(product.m[row][0], product.m[row][1], product.m[row][2]);
        scale = std::max(scale, D3DXVec3Length(&axis));
    }
    group.pendingRadiusScale = scale;
}

// ---------------------------------------------------------------------------------------------
// Drawing rules
// ---------------------------------------------------------------------------------------------

CullConstants CullConstantsOf(float aperture, float aspect)
{
    CullConstants c;
    c.t = std::tan(aperture);
    const float cosine = std::cos(aperture);
    // SphereVisible compares radius over depth with this, so the limit is 0.15% of half the view's
    // height at that depth. At an aperture of 0.35 it is about 0.00055, which drops a sphere of
    // radius 1 beyond a depth of about 1830.
    c.minSize = c.t * 0.0015f;
    // A sphere touches the slanted top plane when its centre is radius / cos(aperture) above it,
    // measured along y; this factor turns the radius into that distance.
    c.h = 1.0f / cosine;
    c.ht = aspect * c.t;
    c.hh = aspect * c.h;
    return c;
}

bool SphereVisible(const CullConstants& c, const D3DXVECTOR3& p, float radius)
{
    // Expects a centre in camera space, looking along +z. A negative radius counts by its size.
    const float r = std::fabs(radius);
    const float z = std::fabs(p.z);
    // Only spheres wholly behind the camera plane go here. One that straddles it goes on with the
    // absolute depth, as if its centre were in front.
    if (p.z < -r) return false;
    // On the camera plane the size ratio is unbounded: visible.
    if (z > 0 && r / z < c.minSize) return false;
    // With aperture 0.35, y = 5 and z = 10, the view reaches up to about 3.65. Radius 1 leaves 5 -
    // 1.06 = 3.94, outside; radius 2 leaves 2.87, visible.
    if (std::fabs(p.y) - r * c.h > z * c.t) return false;
    if (std::fabs(p.x) - r * c.hh > z * c.ht) return false;
    return true;
}

// Joins neighbouring untransformed groups into one draw, tagged -1; a transformed group gets its
// own draw with its number. For index counts 6, 3, 9, 3 with group 1 transformed and group 2
// hidden, the draws are (0, 6, -1), (6, 3, 1) and (18, 3, -1).
std::vector<ShadowDraw> ShadowDraws(const MeshGeometry& mesh)
{
    std::vector<ShadowDraw> draws;
    uint32_t run = 0, start = 0;
    for (uint32_t i = 0; i < mesh.groups.size(); ++i) {
        const MeshGroup& g = mesh.groups[i];
        const bool hidden = (g.userFlags & GRPFLAG_HIDDEN) != 0;
        if (!g.transformed && !hidden) {
            run += g.indexCount;
            continue;
        }
        if (run > 0) draws.push_back(ShadowDraw{start, run, -1});
        if (!hidden) draws.push_back(ShadowDraw{g.indexBase, g.indexCount, int32_t(i)});
        // Steps over the run and this group, hidden or not, so start equals the next group's
        // indexBase. This relies on the index ranges lying back to back, as BuildGroups lays them.
        start += run + g.indexCount;
        run = 0;
    }
    // A run that reaches the last group has no later group to end it.
    if (run > 0) draws.push_back(ShadowDraw{start, run, -1});
    return draws;
}

// ---------------------------------------------------------------------------------------------
// Fuzzing
// ---------------------------------------------------------------------------------------------

namespace {

// Reads little pieces off the front of the fuzzer's bytes; zeros once they run out.
struct ByteReader {
    const uint8_t* data;
    std::size_t size;
    std::size_t at = 0;

    template <typename T> T Take()
    {
        T value{};
        if (at + sizeof(T) <= size) std::memcpy(&value, data + at, sizeof(T));
        // A value that does not fit uses up the remaining bytes: with 3 left, a 4-byte read gives
        // zero, and so does every read after it.
        at = std::min(size, at + sizeof(T));
        return value;
    }
};

}  // namespace

// Runs the rules in their normal order over arbitrary records. The results are discarded and the
// answer is always 0, so a problem shows only as a crash or a sanitizer report.
int FuzzMeshRecords(const uint8_t* data, std::size_t size)
{
    ByteReader in{data, size};
    const uint32_t groupCount = in.Take<uint8_t>() % 8;
    const uint32_t materialCount = in.Take<uint8_t>() % 4;
    const uint32_t textureCount = in.Take<uint8_t>() % 4;

    std::vector<std::vector<NTVERTEX>> vertices(groupCount);
    std::vector<std::vector<uint16_t>> indices(groupCount);
    std::vector<MESHGROUPEX> records(groupCount);
    std::vector<const MESHGROUPEX*> pointers(groupCount);
    for (uint32_t i = 0; i < groupCount; ++i) {
        vertices[i].resize(in.Take<uint8_t>() % 32);
        for (NTVERTEX& v : vertices[i]) v = in.Take<NTVERTEX>();
        indices[i].resize(in.Take<uint8_t>() % 48);
        // Full 16-bit values against at most 31 vertices, so that indices past the group's end are
        // common.
        for (uint16_t& k : indices[i]) k = in.Take<uint16_t>();
        MESHGROUPEX& r = records[i];
        r = MESHGROUPEX{};
        r.Vtx = vertices[i].data();
        r.nVtx = uint32_t(vertices[i].size());
        r.Idx = indices[i].data();
        r.nIdx = uint32_t(indices[i].size());
        r.MtrlIdx = in.Take<int32_t>();
        r.TexIdx = in.Take<int32_t>();
        r.UsrFlag = in.Take<uint32_t>();
        r.TexIdxEx = in.Take<int32_t>();
        r.TexMixEx = in.Take<float>();
        // One byte value in 256 makes the record null, to reach the empty-group path.
        pointers[i] = in.Take<uint8_t>() == 0xFF ? nullptr : &r;
    }

    MeshGeometry mesh;
    // One more than the textures, for slot 0. It must be set before FixIndices, which checks slots
    // against it.
    mesh.slotCount = textureCount + 1;
    if (!BuildGroups(pointers.data(), groupCount, mesh)) return 0;
    for (uint32_t m = 0; m < materialCount; ++m) {
        mesh.materials.push_back(ConvertMaterial(in.Take<MATERIAL>()));
    }
    FixIndices(mesh);
    std::vector<SlotTexture> slots(mesh.slotCount);
    for (SlotTexture& s : slots) {
        const uint8_t bits = in.Take<uint8_t>();
        s.present = bits & 1;
        s.alphaFormat = bits & 2;
    }
    slots[0] = SlotTexture{};
    FinishGroups(mesh, slots);

    std::vector<NTVERTEX> editVertices(in.Take<uint8_t>() % 16);
    for (NTVERTEX& v : editVertices) v = in.Take<NTVERTEX>();
    std::vector<uint16_t> editIndices(editVertices.size());
    for (uint16_t& k : editIndices) k = in.Take<uint16_t>();
    GROUPEDITSPEC edit = {};
    edit.flags = in.Take<uint32_t>();
    edit.UsrFlag = in.Take<uint32_t>();
    edit.Vtx = editVertices.data();
    edit.nVtx = uint32_t(editVertices.size());
    edit.vIdx = in.Take<uint8_t>() & 1 ? editIndices.data() : nullptr;
    // Can land one or two past the last group, so the out-of-range answer is exercised, even for a
    // mesh without groups.
    const uint32_t target = in.Take<uint8_t>() % (groupCount + 2);
    ApplyGroupEdit(mesh, target, edit, in.Take<uint8_t>() & 1);
    if (target < groupCount && pointers[target]) {
        RefreshGroupPositions(mesh, target, *pointers[target], true);
    }

    D3DXMATRIX scale;
    D3DXMatrixScaling(&scale, 2, 2, 2);
    if (!mesh.groups.empty()) TransformGroup(mesh.groups[0], scale);
    MeshBoundsOf(mesh, &scale);
    ShadowDraws(mesh);
    for (const MeshGroup& g : mesh.groups) MaterialFlags(g, DrawTextures{true, true}, true);
    return 0;
}
