// D3D11Mesh.cpp: the GPU side of a mesh: its buffers, transforms and draw paths.
#include "mesh/D3D11Mesh.h"

#include "client/D3D11Helpers.h"
#include "mesh/MeshEffects.h"
#include "surface/TextureManager.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kNoSlot = 0xFFFFFFFFu;  // matches no texture slot
constexpr uint16_t kNoClass = 0xFFFF;      // matches no transparency class

// In the row-vector convention of these matrices the product applies a first and then b, so the
// order of the arguments is the order in which a vertex goes through them.
D3DXMATRIX Multiply(const D3DXMATRIX& a, const D3DXMATRIX& b)
{
    D3DXMATRIX out;
    D3DXMatrixMultiply(&out, &a, &b);
    return out;
}

// Null while there are no effects or no services. The draw paths test the result once at their
// start; the helpers they call afterwards (BindBuffers, DrawGroup, GroupVisible) rely on that test
// and do not repeat it.
ID3D11DeviceContext* ContextOf(const MeshEffects* e)
{
    return e && e->services ? e->services->Context() : nullptr;
}

ID3D11ShaderResourceView* ViewOf(D3D11Surface* s) { return s ? s->GetShaderView() : nullptr; }

// The longest of the matrix's three axes: how much it scales a radius. World matrices of
// vessels are rotations (1); a planet's maps its unit-sphere mesh onto the radius.
float ScaleOf(const D3DXMATRIX& m)
{
    // With row vectors, row i of the upper 3x3 part is where the object's axis i ends up, so its
    // length is the stretch along that axis. Rows (2,0,0), (0,3,0), (0,0,1) give 3. Taking the
    // longest keeps a scaled bounding sphere large enough under uneven scaling; the bottom row,
    // the position, is left out.
    float scale = 0;
    for (int row = 0; row < 3; ++row) {
        const D3DXVECTOR3 axis(m.m[row][0], m.m[row][1], m.m[row][2]);
        scale = std::max(scale, D3DXVec3Length(&axis));
    }
    return scale;
}

// The group buffer: the group's world and its material's specular power.
struct GroupConstants {
    D3DXMATRIX world;
    float power;
    float unused[3];
};
// 64 bytes of matrix, 4 of power and 12 of padding. Direct3D 11 wants constant buffer sizes in
// multiples of 16 bytes, so a new field has to take its room from the padding or add a whole
// 16-byte row.
static_assert(sizeof(GroupConstants) == 80);

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------------------------

D3D11Mesh::D3D11Mesh(TextureManager& textures, const HostMeshView& host, bool withShadow)
    : D3D11TPLMesh(textures, host)
{
    CreateBuffers(withShadow);
    UpdateBounds();
}

D3D11Mesh::D3D11Mesh(const D3D11TPLMesh& source) : D3D11TPLMesh(source)
{
    // Set after the base copy, so the copy starts without modulated alpha whatever the template
    // had. Render and RenderVC read this flag when they compose the material flags.
    modulateAlpha = false;
    CreateBuffers(true);
    UpdateBounds();
}

D3D11Mesh::D3D11Mesh(TextureManager& textures, const std::vector<const MESHGROUPEX*>& tiles,
                     const std::vector<SURFHANDLE>& surfaces)
    : D3D11TPLMesh(textures)
{
    const uint32_t n = uint32_t(tiles.size());
    // A failed build leaves an empty geometry: the loops below then do nothing, one unused slot
    // remains and no buffers are made, so the draw calls return early.
    if (!BuildGroups(tiles.data(), n, geometry)) geometry = MeshGeometry{};
    const uint32_t groups = uint32_t(geometry.groups.size());
    // One slot more than there are groups, because slot 0 stays empty and group i uses slot i + 1.
    // Three tiles give four slots, and the last tile (i = 2) reads slot 3.
    geometry.slotCount = groups + 1;
    slots.assign(groups + 1, MeshSlot{});
    for (uint32_t i = 0; i < groups; ++i) {
        MeshGroup& g = geometry.groups[i];
        // Raw host numbers, so that the fix-up gives group i the slot i + 1.
        g.material = -1;
        g.texture = i;
        g.texture2 = 0xFFFFFFFFu;
        g.texture2Weight = 0;
        // There may be fewer surfaces than tiles; the tiles past the end of the list get no
        // texture.
        D3D11Surface* s = i < surfaces.size() ? SurfaceOf(surfaces[i]) : nullptr;
        SurfaceRegistry& registry = textures.Registry();
        // The pointer is stored only when the registry knows it as a surface or as a shared
        // texture. For any other handle the slot keeps its null texture.
        if (s && (registry.IsSurface(s) || registry.IsSharedTexture(s))) slots[i + 1].texture = s;
    }
    FixIndices(geometry);
    FinishFromSlots();
    // Comes after FinishFromSlots so that opaque is the class that stands, whatever the textures
    // contain.
    for (MeshGroup& g : geometry.groups) g.transparencyClass = kClassOpaque;
    // The buffers are filled from the geometry as it is now, so this has to follow the index
    // fix-up and the other changes to the groups. Tiles get no shadow buffers, so RenderShadow
    // returns at once for them.
    CreateBuffers(false);
    UpdateBounds();
}

D3D11Mesh::~D3D11Mesh()
{
    shadowVertexBuffer.Reset();
    shadowIndexBuffer.Reset();
    vertexBuffer.Reset();
    indexBuffer.Reset();
}

void D3D11Mesh::CreateBuffers(bool withShadow)
{
    ID3D11Device* device = gMeshEffects && gMeshEffects->services
                               ? gMeshEffects->services->Device()
                               : nullptr;
    // Without a device the mesh still exists with its geometry in memory, but all its buffers stay
    // null and the draw paths return before they bind anything.
    if (device == nullptr) return;
    const UINT vertices = UINT(geometry.vertices.size());
    const UINT indices = UINT(geometry.indices16.size());
    // A mesh without vertices or indices gets no buffer of that kind (a size of 0 cannot be
    // made); its draws, edits and release skip what is absent.
    const UINT cpu = D3D11_CPU_ACCESS_WRITE;
    if (vertices > 0) {
        CreateBuffer(device, vertices * UINT(sizeof(MeshVertex)), D3D11_USAGE_DYNAMIC,
                     D3D11_BIND_VERTEX_BUFFER, cpu, geometry.vertices.data(), vertexBuffer);
    }
    if (indices > 0) {
        // Two bytes an index: these count from the start of their own group, and DrawGroup
        // supplies the group's vertex base.
        CreateBuffer(device, indices * 2, D3D11_USAGE_DYNAMIC, D3D11_BIND_INDEX_BUFFER, cpu,
                     geometry.indices16.data(), indexBuffer);
    }
    if (!withShadow) return;
    if (vertices > 0) {
        // Twelve bytes a vertex, three floats of position only. RenderShadow sets the same number
        // as its stride.
        CreateBuffer(device, vertices * 12, D3D11_USAGE_DYNAMIC, D3D11_BIND_VERTEX_BUFFER, cpu,
                     geometry.positions.data(), shadowVertexBuffer);
    }
    if (indices > 0) {
        // Four bytes an index, because shadow indices count from the start of the whole mesh and
        // may pass the 16-bit limit that holds within one group.
        CreateBuffer(device, indices * 4, D3D11_USAGE_DYNAMIC, D3D11_BIND_INDEX_BUFFER, cpu,
                     geometry.indices32.data(), shadowIndexBuffer);
    }
}

// ---------------------------------------------------------------------------------------------
// Edits and transforms
// ---------------------------------------------------------------------------------------------

uint32_t D3D11Mesh::EditGroup(uint32_t group, const GROUPEDITSPEC* edit)
{
    // An unknown group or a missing edit answers 1 and leaves the mesh, its buffers and its bounds
    // as they were.
    if (group >= geometry.groups.size() || edit == nullptr) return 1;
    // The bounds are only marked here; the next CommitTransforms recomputes them, so several edits
    // in one frame cost a single recomputation.
    boundsStale = true;
    const bool textured = SlotTextured(geometry.groups[group].texture);
    const EditResult result = ApplyGroupEdit(geometry, group, *edit, textured);
    // An edit that moved no vertices needs no upload. Otherwise the whole vertex arrays are
    // written, not only this group's part, and the shadow positions go with them so that the
    // shadow keeps the shape of the mesh.
    if (!result.verticesChanged) return result.answer;
    ID3D11DeviceContext* context = ContextOf(gMeshEffects);
    WriteDynamic(context, vertexBuffer.Get(), geometry.vertices.data(),
                 geometry.vertices.size() * sizeof(MeshVertex));
    WriteDynamic(context, shadowVertexBuffer.Get(), geometry.positions.data(),
                 geometry.positions.size() * sizeof(D3DXVECTOR3));
    return result.answer;
}

void D3D11Mesh::TransformGroup(uint32_t group, const D3DXMATRIX& m)
{
    // An unknown group is ignored without an answer to the caller.
    if (group >= geometry.groups.size()) return;
    ::TransformGroup(geometry.groups[group], m);
    boundsStale = true;
}

void D3D11Mesh::TransformMesh(const D3DXMATRIX& m)
{
    boundsStale = true;
    meshTransformed = true;
    // Transforms accumulate: the new one is applied after those already pending. The draws read
    // meshRender, so nothing moves on screen until CommitTransforms copies the pending matrix.
    meshPending = Multiply(meshPending, m);
}

void D3D11Mesh::ResetTransforms()
{
    meshTransformed = false;
    meshPending = meshRender = D3DXMATRIX::Identity();
    for (MeshGroup& g : geometry.groups) {
        g.transformed = false;
        g.pending = g.render = D3DXMATRIX::Identity();
    }
}

void D3D11Mesh::CommitTransforms()
{
    for (MeshGroup& g : geometry.groups) {
        // Groups that were not transformed are skipped; GroupWorld does not read their render
        // matrix either.
        if (!g.transformed) continue;
        g.render = g.pending;
        // The radius scale is taken over together with its matrix, so that GroupVisible tests a
        // sphere that fits the transform being drawn.
        g.radiusScale = g.pendingRadiusScale;
    }
    if (meshTransformed) meshRender = meshPending;
    // Has to come after the render matrices are set, because UpdateBounds works with meshRender
    // and not with the pending matrix.
    if (boundsStale) UpdateBounds();
}

void D3D11Mesh::SetTexMixture(uint32_t, float weight)
{
    // The weight goes to all groups of the mesh, but Render passes it on only for a group whose
    // flags include the second texture; for the others it sends 0.
    for (MeshGroup& g : geometry.groups) g.texture2Weight = weight;
}

void D3D11Mesh::UpdateBounds()
{
    // The mesh transform is already worked into these bounds. Callers therefore take the sphere
    // through their world matrix alone; applying meshRender again would move it twice.
    bounds = MeshBoundsOf(geometry, meshTransformed ? &meshRender : nullptr);
    boundsStale = false;
}

// ---------------------------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------------------------

D3DXMATRIX D3D11Mesh::GroupWorld(const MeshGroup& group, const D3DXMATRIX& w) const
{
    // The group's own transform comes first and then w, which in Render already holds the mesh
    // transform. An untransformed group saves the multiplication.
    return group.transformed ? Multiply(group.render, w) : w;
}

bool D3D11Mesh::GroupVisible(const MeshGroup& group, const D3DXMATRIX& g, bool scaled,
                             float worldScale) const
{
    // g takes the group to camera-relative world space and the view takes it on to camera space,
    // which is where the cull test expects the centre.
    const D3DXMATRIX toCamera = Multiply(g, gMeshEffects->frame.view);
    D3DXVECTOR3 centre;
    D3DXVec3TransformCoord(&centre, &group.sphereCentre, &toCamera);
    // The centre follows g by itself, but the radius has to be scaled by hand. A radius of 2 with
    // an animation scale of 1.5 and a world scale of 1 is tested as 3.
    const float radius = scaled ? group.sphereRadius * group.radiusScale : group.sphereRadius;
    return SphereVisible(gMeshEffects->cull, centre, radius * worldScale);
}

void D3D11Mesh::BindBuffers()
{
    ID3D11DeviceContext* context = ContextOf(gMeshEffects);
    const UINT stride = sizeof(MeshVertex), offset = 0;
    ID3D11Buffer* vb = vertexBuffer.Get();
    context->IASetVertexBuffers(0, 1, &vb, &stride, &offset);
    // The 16-bit format matches the two bytes an index that CreateBuffers reserves; the two have
    // to change together.
    context->IASetIndexBuffer(indexBuffer.Get(), DXGI_FORMAT_R16_UINT, 0);
}

void D3D11Mesh::DrawGroup(const MeshGroup& group)
{
    if (group.indexCount == 0) return;
    // The vertex base is added to each index by the draw. With a base of 300, index 5 fetches
    // vertex 305, which is what lets every group keep 16-bit indices in one shared vertex buffer.
    ContextOf(gMeshEffects)->DrawIndexed(group.indexCount, group.indexBase,
                                         INT(group.vertexBase));
}

void D3D11Mesh::Render(const D3DXMATRIX& world, bool cullMesh, bool cullGroups)
{
    MeshEffects* e = gMeshEffects;
    ID3D11DeviceContext* context = ContextOf(e);
    // A mesh without vertices or indices has no such buffer and ends here, as does one made while
    // there was no device.
    if (context == nullptr || !vertexBuffer || !indexBuffer) return;
    if (cullMesh) {
        const D3DXMATRIX toCamera = Multiply(world, e->frame.view);
        D3DXVECTOR3 centre;
        D3DXVec3TransformCoord(&centre, &bounds.sphereCentre, &toCamera);
        // The sphere goes through world and not through w, since the bounds already contain the
        // mesh transform.
        if (!SphereVisible(e->cull, centre, bounds.sphereRadius * ScaleOf(world))) return;
    }
    BindBuffers();
    const float worldScale = ScaleOf(world);
    // The order for a vertex is group transform, mesh transform, world; GroupWorld puts the
    // group's part in front of w.
    const D3DXMATRIX w = meshTransformed ? Multiply(meshRender, world) : world;
    const SharedStates* shared = e->services->Shared();
    const float factor[4] = {1, 1, 1, 1};

    uint32_t lastTexture = kNoSlot;
    uint16_t lastClass = kNoClass;
    for (const MeshGroup& group : geometry.groups) {
        if (group.userFlags & GRPFLAG_HIDDEN) continue;
        const D3DXMATRIX g = GroupWorld(group, w);
        if (cullGroups && !GroupVisible(group, g, true, worldScale)) continue;

        // The sign is tested before the cast, since a material of -1 (none) would otherwise turn
        // into a huge unsigned index. Groups without a valid material use the default one.
        const bool hasMaterial = group.material >= 0 &&
                                 uint32_t(group.material) < geometry.materials.size();
        // A copy, because the flags and the mix weight below belong to this draw only and must not
        // end up in the mesh's stored material.
        MeshMaterial material =
            hasMaterial ? geometry.materials[std::size_t(group.material)] : e->defaultMaterial;
        GroupConstants constants = {};
        constants.world = g;
        constants.power = hasMaterial ? material.power : 1.0f;
        WriteDynamic(context, e->groupBuffer.Get(), &constants, sizeof(constants));

        const MeshSlot* slot = SlotTextured(group.texture) ? &slots[group.texture] : nullptr;
        const MeshSlot* second =
            SlotTextured(group.texture2) ? &slots[group.texture2] : nullptr;
        DrawTextures present;
        present.texture = slot != nullptr;
        present.normalMap = slot && slot->normal;
        present.specularMap = slot && slot->specular;
        present.emissiveMap = slot && slot->emissive;
        present.secondTexture = second != nullptr;
        // The flags tell the shader which maps count for this group. They have to be written for
        // each group, since textures of an earlier group may still be bound.
        material.flags = MaterialFlags(group, present, modulateAlpha);
        material.texMix = (material.flags & kMatSecondTexture) ? group.texture2Weight : 0.0f;
        WritePixelBlock(*e, MeshPixelBlock::Material, &material, sizeof(material));

        // Consecutive groups with the same slot skip the rebinding. lastTexture follows every
        // drawn group, while hidden and culled groups leave it alone because they bound nothing.
        if (slot && group.texture != lastTexture) {
            ID3D11ShaderResourceView* view = ViewOf(slot->texture);
            context->PSSetShaderResources(0, 1, &view);
            // Maps missing here keep the earlier bindings: the flags say which are valid.
            if (slot->normal) {
                view = ViewOf(slot->normal);
                context->PSSetShaderResources(1, 1, &view);
            }
            if (slot->specular) {
                view = ViewOf(slot->specular);
                context->PSSetShaderResources(2, 1, &view);
            }
            if (slot->emissive) {
                view = ViewOf(slot->emissive);
                context->PSSetShaderResources(3, 1, &view);
            }
            if (second) {
                view = ViewOf(second->texture);
                context->PSSetShaderResources(4, 1, &view);
            }
        }
        // lastClass starts as a value no group has, so the first drawn group sets the blend state
        // and does not inherit the caller's. After that it changes only where the class does, and
        // the groups keep their order.
        if (group.transparencyClass != lastClass && shared) {
            ID3D11BlendState* blend = group.transparencyClass == kClassOpaque
                                          ? shared->blendOff.Get()
                                          : shared->blendAlphaRGB.Get();
            context->OMSetBlendState(blend, factor, 0xFFFFFFFF);
        }
        DrawGroup(group);
        lastTexture = group.texture;
        lastClass = group.transparencyClass;
    }
}

void D3D11Mesh::RenderVC(const D3DXMATRIX& world, int meshIndex, bool cullMesh,
                         bool cullGroups)
{
    MeshEffects* e = gMeshEffects;
    ID3D11DeviceContext* context = ContextOf(e);
    if (context == nullptr || !vertexBuffer || !indexBuffer) return;
    if (cullMesh) {
        const D3DXMATRIX toCamera = Multiply(world, e->frame.view);
        D3DXVECTOR3 centre;
        D3DXVec3TransformCoord(&centre, &bounds.sphereCentre, &toCamera);
        if (!SphereVisible(e->cull, centre, bounds.sphereRadius * ScaleOf(world))) return;
    }
    BindBuffers();
    const float worldScale = ScaleOf(world);
    const SharedStates* shared = e->services->Shared();
    const uint32_t groupCount = uint32_t(geometry.groups.size());
    // The host's display pairs name a group of this mesh; one that is not there is skipped.
    auto displayGroup = [&](const MeshDisplay& d) -> MeshGroup* {
        // A display pair may belong to another mesh of the vessel, hence the test against
        // meshIndex. The negative group is ruled out before the unsigned comparison.
        if (d.mesh != meshIndex || d.group < 0 || uint32_t(d.group) >= groupCount) return nullptr;
        return &geometry.groups[std::size_t(d.group)];
    };

    // Head-up display, over everything and without depth.
    context->PSSetShader(e->hudPS.Get(), nullptr, 0);
    // Without a head-up display surface the group is neither drawn here nor hidden, and the last
    // pass draws it as an ordinary part of the cockpit.
    if (MeshGroup* group = displayGroup(e->frame.hud); group && e->frame.hud.surface) {
        const D3DXMATRIX g = GroupWorld(*group, world);
        if (!cullGroups || GroupVisible(*group, g, true, worldScale)) {
            WriteDynamic(context, e->matrixBuffer.Get(), &g, sizeof(g));
            if (shared) context->OMSetDepthStencilState(shared->depthOff.Get(), 0);
            ID3D11SamplerState* clamp = e->clampSampler.Get();
            context->PSSetSamplers(0, 1, &clamp);
            MeshMaterial material = e->defaultMaterial;
            material.flags = 0;
            WritePixelBlock(*e, MeshPixelBlock::Material, &material, sizeof(material));
            if (e->noteHudSurface) e->noteHudSurface(HandleOf(e->frame.hud.surface));
            ID3D11ShaderResourceView* view = ViewOf(e->frame.hud.surface);
            context->PSSetShaderResources(0, 1, &view);
            DrawGroup(*group);
        }
        // Hidden for the other paths while the cockpit shows it.
        group->userFlags |= GRPFLAG_HIDDEN;
    }

    // Multifunction displays.
    context->PSSetShader(e->mfdPS.Get(), nullptr, 0);
    // Puts back the mesh sampler and the depth state, which the head-up display may have replaced;
    // the displays and the rest of the cockpit are both drawn with these.
    ID3D11SamplerState* sampler = e->meshSampler.Get();
    context->PSSetSamplers(0, 1, &sampler);
    context->OMSetDepthStencilState(e->depthState.Get(), 0);
    for (const MeshDisplay& display : e->frame.mfds) {
        MeshGroup* group = displayGroup(display);
        if (group == nullptr) continue;
        // Set before the visibility test, so that a display outside the view is also left out of
        // the last pass.
        group->userFlags |= GRPFLAG_HIDDEN;
        const D3DXMATRIX g = GroupWorld(*group, world);
        if (cullGroups && !GroupVisible(*group, g, true, worldScale)) continue;
        WriteDynamic(context, e->matrixBuffer.Get(), &g, sizeof(g));
        const bool hasMaterial = group->material >= 0 &&
                                 uint32_t(group->material) < geometry.materials.size();
        MeshMaterial material =
            hasMaterial ? geometry.materials[std::size_t(group->material)] : e->defaultMaterial;
        // A display without a surface is still drawn, with its material alone: flag 0 and no
        // texture bound for it.
        material.flags = display.surface ? 1u : 0u;
        WritePixelBlock(*e, MeshPixelBlock::Material, &material, sizeof(material));
        if (display.surface) {
            ID3D11ShaderResourceView* view = ViewOf(display.surface);
            context->PSSetShaderResources(0, 1, &view);
        }
        DrawGroup(*group);
    }

    // The rest of the cockpit.
    context->PSSetShader(e->vcPS.Get(), nullptr, 0);
    // Starts at no slot because the display passes have bound their own surfaces to texture
    // register 0. The first textured group therefore binds its texture in any case.
    uint32_t lastTexture = kNoSlot;
    for (const MeshGroup& group : geometry.groups) {
        if (group.userFlags & GRPFLAG_HIDDEN) continue;
        const D3DXMATRIX g = GroupWorld(group, world);
        if (cullGroups && !GroupVisible(group, g, true, worldScale)) continue;
        WriteDynamic(context, e->matrixBuffer.Get(), &g, sizeof(g));
        const bool hasMaterial = group.material >= 0 &&
                                 uint32_t(group.material) < geometry.materials.size();
        MeshMaterial material =
            hasMaterial ? geometry.materials[std::size_t(group.material)] : e->defaultMaterial;
        const bool textured = SlotTextured(group.texture);
        material.flags = (group.userFlags & GRPFLAG_UNLIT) ? kMatUnlit : 0u;
        // Alpha modulation is only asked for together with a texture; an untextured group keeps at
        // most the unlit flag.
        if (textured) material.flags |= kMatTextured | (modulateAlpha ? kMatModulateAlpha : 0u);
        WritePixelBlock(*e, MeshPixelBlock::Material, &material, sizeof(material));
        if (textured && group.texture != lastTexture) {
            ID3D11ShaderResourceView* view = ViewOf(slots[group.texture].texture);
            context->PSSetShaderResources(0, 1, &view);
            // Follows textured groups only, unlike in Render. Since an untextured group leaves the
            // binding alone, a sequence of slot 2, no texture, slot 2 binds once.
            lastTexture = group.texture;
        }
        DrawGroup(group);
    }
}

void D3D11Mesh::RenderBaseTile(const D3DXVECTOR4& sunDirection, const D3DXMATRIX& world)
{
    MeshEffects* e = gMeshEffects;
    ID3D11DeviceContext* context = ContextOf(e);
    if (context == nullptr || !vertexBuffer || !indexBuffer) return;
    BindBuffers();
    const float worldScale = ScaleOf(world);
    for (const MeshGroup& group : geometry.groups) {
        // Tiles are drawn with the plain world matrix, without group transforms, so the group's
        // animation scale is left out of the radius too.
        if (!GroupVisible(group, world, false, worldScale)) continue;
        // World and view-projection go in as two separate matrices, where the cockpit and shadow
        // paths write a single one.
        const D3DXMATRIX matrices[2] = {world, e->frame.viewProjection};
        WriteDynamic(context, e->twoMatrixBuffer.Get(), matrices, sizeof(matrices));
        WritePixelBlock(*e, MeshPixelBlock::Colour, &sunDirection, sizeof(sunDirection));
        if (SlotTextured(group.texture)) {
            ID3D11ShaderResourceView* view = ViewOf(slots[group.texture].texture);
            context->PSSetShaderResources(0, 1, &view);
        }
        DrawGroup(group);
    }
}

void D3D11Mesh::RenderShadow(const D3DXMATRIX& projection, float darkness)
{
    MeshEffects* e = gMeshEffects;
    ID3D11DeviceContext* context = ContextOf(e);
    if (context == nullptr || !shadowVertexBuffer || !shadowIndexBuffer) return;
    const UINT stride = 12, offset = 0;
    ID3D11Buffer* vb = shadowVertexBuffer.Get();
    context->IASetVertexBuffers(0, 1, &vb, &stride, &offset);
    // The 32-bit format goes with the four-byte indices of the shadow buffer.
    context->IASetIndexBuffer(shadowIndexBuffer.Get(), DXGI_FORMAT_R32_UINT, 0);
    const float colour[4] = {darkness, darkness, darkness, darkness};
    WritePixelBlock(*e, MeshPixelBlock::Colour, colour, sizeof(colour));

    const D3DXMATRIX flat = Multiply(projection, e->frame.viewProjection);
    // Read from the left, a vertex goes through the mesh transform, the flattening and then the
    // camera. The flattening has to follow the animation, or moved parts would leave the ground
    // plane.
    const D3DXMATRIX s = meshTransformed ? Multiply(meshRender, flat) : flat;
    for (const ShadowDraw& draw : ShadowDraws(geometry)) {
        // A negative group marks a range that needs no group transform and uses s as it is.
        // Otherwise the group's render matrix goes in front, so the shadow follows the animated
        // part.
        const D3DXMATRIX m =
            draw.group < 0 ? s : Multiply(geometry.groups[std::size_t(draw.group)].render, s);
        WriteDynamic(context, e->matrixBuffer.Get(), &m, sizeof(m));
        // The base vertex is 0 because shadow indices already count from the start of the mesh;
        // adding a group's base here would shift them twice.
        context->DrawIndexed(draw.count, draw.start, 0);
    }
}
