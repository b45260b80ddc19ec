// vVessel.cpp: a vessel's meshes, events, animations, lighting, flames, beacons and draws.
#include "mesh/vVessel.h"

#include "mesh/D3D11Mesh.h"
#include "mesh/MeshTemplateStore.h"
#include "mesh/VesselAnimation.h"
#include "mesh/VesselEffects.h"
#include "mesh/VesselLighting.h"
#include "sdk/VandrelAPI.h"
#include "surface/TextureManager.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

// What the host may list: a count beyond these is read up to them (a host that never answers
// "no more beacons" ends there too).
constexpr uint32_t kMaxExhausts = 1024;
constexpr uint32_t kMaxBeacons = 1024;

// Raised at the start of the constructor and lowered at the end of the destructor's body;
// LiveCount reads it.
unsigned gLiveVessels = 0;

// Row-vector form, with the offset in the fourth row: for v = (0, 2, 0) the point (1, 0, 0) goes
// to (1, 2, 0).
D3DXMATRIX Translation(const VECTOR3& v)
{
    D3DXMATRIX m = D3DXMATRIX::Identity();
    m.m[3][0] = float(v.x);
    m.m[3][1] = float(v.y);
    m.m[3][2] = float(v.z);
    return m;
}

// The negated comparison also catches a NaN length, so zero, NaN and infinite vectors give the
// fallback instead of a division that spoils the result.
Double3 Unit(const Double3& v, const Double3& fallback)
{
    const double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (!(length > 0.0) || !std::isfinite(length)) return fallback;
    return {v.x / length, v.y / length, v.z / length};
}

Double3 Of(const VECTOR3& v) { return {v.x, v.y, v.z}; }

// Non-null only if gVesselEffects is set, so the draws that test this pointer may dereference
// gVesselEffects without a test of their own.
ID3D11DeviceContext* Context() { return gVesselEffects && gVesselEffects->services
                                            ? gVesselEffects->services->Context()
                                            : nullptr; }

}  // namespace

// The vessel's mesh list as the animations see it.
class vVessel::Target final : public AnimationTarget {
public:
    // Keeps a reference to the vessel's own list. Update builds one on the stack for a single
    // animation pass, during which the list must not be resized.
    explicit Target(std::vector<MeshEntry>& meshes) : meshes(meshes) {}
    uint32_t MeshCount() const override { return uint32_t(meshes.size()); }
    // The index is not checked: m must be below MeshCount. The group and transform calls below
    // also dereference the mesh, so they need HasMesh(m) to be true first.
    bool HasMesh(uint32_t m) const override { return meshes[m].mesh != nullptr; }
    uint32_t GroupCount(uint32_t m) const override { return meshes[m].mesh->GroupCount(); }
    void TransformGroup(uint32_t m, uint32_t g, const D3DXMATRIX& t) override
    {
        meshes[m].mesh->TransformGroup(g, t);
    }
    void TransformMesh(uint32_t m, const D3DXMATRIX& t) override
    {
        meshes[m].mesh->TransformMesh(t);
    }

private:
    std::vector<MeshEntry>& meshes;
};

// ---------------------------------------------------------------------------------------------
// Construction and destruction
// ---------------------------------------------------------------------------------------------

vVessel::vVessel(OBJHANDLE object, Services& services, TextureManager* textures,
                 MeshTemplateStore* templates)
    : VesselVisual(object, services), textures(textures), templates(templates)
{
    ++gLiveVessels;
    if (gMeshEffects) lighting = gMeshEffects->defaultLighting;
    vessel = vdxGetVesselInterface(object);
    lastUpdateTime = vdxGetSimTime();
    beacons.reserve(16);
    // Without the host's interface the visual stays empty: HandleEvent and Update test the pointer
    // again and do nothing vessel-specific.
    if (vessel == nullptr) return;
    const char* className = vessel->GetClassNameA();
    // Just the first four characters are compared. A match silences the loading messages here and
    // makes MakeMesh refresh a template before looking it up.
    classPrefixMatch = className && std::strncmp(className, "TRUV", 4) == 0;

    const uint32_t count = std::min<uint32_t>(vessel->GetMeshCount(), kMaxVesselMeshes);
    meshes.resize(count);
    for (uint32_t j = 0; j < count; ++j) {
        meshes[j].mesh = MakeMesh(j, !classPrefixMatch);
        // An entry whose mesh could not be made keeps its place, so list positions go on matching
        // the host's mesh indices.
        if (meshes[j].mesh) ReadEntry(j);
    }
    animationCount = vessel->GetAnimPtr(&animations);
    // Pointer and count are cleared together, so a null list never goes with a non-zero count or
    // the other way round.
    if (animationCount == 0 || animations == nullptr) {
        animations = nullptr;
        animationCount = 0;
    }
    animationStates = DefaultAnimationStates(animations, animationCount);
    boundsStale = true;
}

vVessel::~vVessel()
{
    // The meshes go before the count drops: once LiveCount has fallen for this vessel, its meshes
    // are gone.
    meshes.clear();
    --gLiveVessels;
}

unsigned vVessel::LiveCount() { return gLiveVessels; }

// Tries the template store first and builds the mesh from the stored template; failing that, it
// has the host copy the mesh, reads the copy and deletes it. Null means that neither way gave a
// mesh. Needs vessel to be non-null.
std::unique_ptr<D3D11Mesh> vVessel::MakeMesh(uint32_t j, bool announce)
{
    if (announce) {
        // The host's name may be of any length; the line is cut, never overrun.
        const char* name = vessel->GetMeshName(j);
        char line[256];
        std::snprintf(line, sizeof(line), "Loading mesh: %s", name ? name : "");
        services.SplashMessage(line, 0);
    }
    MESHHANDLE handle = vessel->GetMeshTemplate(j);
    if (templates && handle) {
        // The refresh has to precede Find, or the new mesh would be built from the template as it
        // was before.
        if (classPrefixMatch) templates->Refresh(handle);
        if (const D3D11TPLMesh* t = templates->Find(handle)) return std::make_unique<D3D11Mesh>(*t);
    }
    MESHHANDLE copy = vessel->CopyMeshFromTemplate(j);
    if (copy == nullptr) return nullptr;
    std::unique_ptr<D3D11Mesh> mesh;
    if (textures) mesh = std::make_unique<D3D11Mesh>(*textures, ReadHostMesh(copy), true);
    // Deleted even when there is no texture manager and nothing was read, since the copy was made
    // for this call.
    vdxDeleteMesh(copy);
    return mesh;
}

// Callers make sure that j is inside the list. The offset is set to identity first, so a host that
// reports none leaves no earlier offset behind.
void vVessel::ReadEntry(uint32_t j)
{
    MeshEntry& e = meshes[j];
    e.visibility = vessel->GetMeshVisibilityMode(j);
    e.offset = D3DXMATRIX::Identity();
    VECTOR3 offset = {0, 0, 0};
    if (vessel->GetMeshOffset(j, offset)) e.offset = Translation(offset);
}

// ---------------------------------------------------------------------------------------------
// Events and meshes
// ---------------------------------------------------------------------------------------------

int vVessel::HandleEvent(int event, int context)
{
    if (vessel == nullptr) return 0;
    // -1 turns into 4294967295 and fails the tests against the list's size, so the deletion of
    // every mesh has to look at the signed context instead.
    const uint32_t a = MeshIndexOf(context);
    switch (event) {
    case kVesselMeshAdded: {
        std::size_t length = 0;
        if (!MeshListLengthFor(a, meshes.size(), length)) return 0;
        try {
            if (a < meshes.size()) {
                // Dropping the whole entry releases the old mesh and its visibility and offset, so
                // nothing of them survives if the new mesh cannot be made.
                meshes[a] = MeshEntry{};
            } else {
                // Index 5 on a list of 3 gives length 6; entries 3 and 4 stay without a mesh, and
                // the loops over the list skip them.
                meshes.resize(length);
            }
        } catch (const std::bad_alloc&) {
            // Running out of memory while growing counts as a refused event and is not thrown into
            // the host's call.
            return 0;
        }
        meshes[a].mesh = MakeMesh(a, false);
        if (meshes[a].mesh) ReadEntry(a);
        boundsStale = true;
        // Answers 1 even if no mesh could be made: the entry itself was accepted.
        return 1;
    }
    case kVesselMeshDeleted:
        if (context == -1) {
            // The entries stay and lose just their meshes, so the list keeps its length and a
            // later add at the same index fills the place again.
            for (MeshEntry& e : meshes) e.mesh.reset();
            boundsStale = true;
            return 1;
        }
        if (a >= meshes.size() || !meshes[a].mesh) return 0;
        meshes[a].mesh.reset();
        boundsStale = true;
        return 1;
    case kVesselMeshVisibility:
        if (a >= meshes.size()) return 0;
        // The bounds are not marked stale, because BoundingRadius takes in meshes whatever their
        // visibility.
        meshes[a].visibility = vessel->GetMeshVisibilityMode(a);
        return 1;
    case kVesselAnimationsReset:
    case kVesselAnimationsReset5:
    case kVesselAnimationsReset6: ResetAnimations(); return 1;
    case kVesselAnimationsCleared:
        animationStates.clear();
        animations = nullptr;
        animationCount = 0;
        return 1;
    case kVesselMeshOffset: {
        if (a >= meshes.size()) return 0;
        VECTOR3 offset = {0, 0, 0};
        // Identity first, as in ReadEntry. The bounds stay valid too: they are built from the
        // meshes' boxes without the entry's offset.
        meshes[a].offset = D3DXMATRIX::Identity();
        if (vessel->GetMeshOffset(a, offset)) meshes[a].offset = Translation(offset);
        return 1;
    }
    default: return 0;
    }
}

DEVMESHHANDLE vVessel::GetMesh(int index)
{
    const uint32_t a = MeshIndexOf(index);
    if (a >= meshes.size() || !meshes[a].mesh) return nullptr;
    // The pointer is converted to D3D11TPLMesh before the cast to a handle, so whoever casts it
    // back must use that same type. The vessel keeps ownership: deleting or replacing the mesh
    // leaves the handle dangling.
    D3D11TPLMesh* mesh = meshes[a].mesh.get();
    return reinterpret_cast<DEVMESHHANDLE>(mesh);
}

// Reads the host's animation list afresh and rebuilds the states from it, then puts the meshes
// back to their untransformed shape. Both halves belong together: default states over meshes that
// are still moved would make the next animation pass start from the wrong pose.
void vVessel::ResetAnimations()
{
    animationStates.clear();
    animations = nullptr;
    animationCount = vessel->GetAnimPtr(&animations);
    if (animationCount == 0 || animations == nullptr) {
        animations = nullptr;
        animationCount = 0;
    }
    animationStates = DefaultAnimationStates(animations, animationCount);
    for (MeshEntry& e : meshes) {
        if (!e.mesh) continue;
        e.mesh->ResetTransforms();
        // Taken after the reset, so that the box fits the restored shape and not the animated one.
        e.mesh->UpdateBounds();
    }
    boundsStale = true;
}

// Computed on demand: events, animations and commits just set boundsStale, and the next call here
// rebuilds the box once, however many changes came before.
float vVessel::BoundingRadius()
{
    if (boundsStale) {
        std::vector<MeshBox> boxes;
        boxes.reserve(meshes.size());
        for (const MeshEntry& e : meshes) {
            // A missing mesh adds no box; an empty one at the origin would stretch the bounds
            // towards it.
            if (!e.mesh) continue;
            // The mesh's box is already in its moved frame (the mesh transform is in it).
            boxes.push_back(MeshBox{e.mesh->Bounds().boxMin, e.mesh->Bounds().boxMax});
        }
        bounds = VesselBoundsOf(boxes);
        boundsStale = false;
    }
    return bounds.radius;
}

// ---------------------------------------------------------------------------------------------
// Per frame (host thread)
// ---------------------------------------------------------------------------------------------

void vVessel::Update()
{
    // The base goes first: the active flag and the update-side position and rotation read below
    // come from it.
    vObject::Update();
    if (!active || vessel == nullptr) return;
    Target target(meshes);
    // An animation pass that reports a change has moved groups or meshes, so the vessel's box must
    // be taken again.
    if (UpdateAnimations(animations, animationCount, animationStates, target)) boundsStale = true;
    // Also the clock of the draws: beacon blinking and the reentry quads use this time, not the
    // time at which they are drawn.
    lastUpdateTime = vdxGetSimTime();
    UpdateLighting();
    // The vessel from the camera in its own axes: the rotation's transpose.
    const MATRIX3& r = rotationUpdate;
    const Double3& p = relativeUpdate;
    cameraInVessel = {r.m11 * p.x + r.m21 * p.y + r.m31 * p.z,
                      r.m12 * p.x + r.m22 * p.y + r.m32 * p.z,
                      r.m13 * p.x + r.m23 * p.y + r.m33 * p.z};
    UpdateExhausts();
    // Density and airspeed are kept for RenderReentry, which derives the strength of the glow from
    // them, so drawing does not have to ask the host.
    density = vessel->GetAtmDensity();
    airspeed = vessel->GetAirspeed();
    reentrySize = vessel->GetSize() * 1.7;
    VECTOR3 ship = {0, 0, 0}, global = {0, 0, 0};
    vessel->GetShipAirspeedVector(ship);
    vessel->GlobalRot(ship, global);
    // The airspeed is turned from the vessel's axes into global ones before it is normalised. A
    // vessel at rest has no direction of flow and gets +z.
    airflow = Unit(Of(global), {0, 0, 1});
    UpdateBeacons();
}

void vVessel::UpdateLighting()
{
    // Starts from the defaults in each update. The ambient level read below as the host's is
    // therefore the default one, not the last update's result, which would otherwise feed back
    // into itself.
    lighting = gMeshEffects ? gMeshEffects->defaultLighting : MeshLighting{};
    // Without a reference body the default colours and ambient level stand, and just the light's
    // direction is set at the end.
    if (OBJHANDLE body = vessel->GetSurfaceRef()) {
        VesselLightInput in;
        in.vessel = positionUpdate;
        VECTOR3 p = {0, 0, 0}, q = {0, 0, 0};
        vdxGetGlobalPos(body, p);
        OBJHANDLE sun = vdxGetGbodyByIndex(0);
        // Without body 0 the Sun stays at the origin with radius 0, which VesselLightOf takes as a
        // disc that is either fully visible or hidden.
        if (sun) vdxGetGlobalPos(sun, q);
        in.body = Of(p);
        in.sun = Of(q);
        in.bodyRadius = vdxGetSize(body);
        in.bodyMass = vdxGetMass(body);
        in.sunRadius = sun ? vdxGetSize(sun) : 0.0;
        if (vdxGetObjectType(body) == OBJTP_PLANET) {
            // Both conditions are needed: a planet without constants is lit as an airless body.
            if (const ATMCONST* a = vdxGetPlanetAtmConstants(body)) {
                in.atmosphere = true;
                in.p0 = a->p0;
                in.rho0 = a->rho0;
            }
        }
        in.hostAmbient = lighting.ambient[0];
        const VesselLight light = VesselLightOf(in);
        lighting.ambient[0] = lighting.ambient[1] = lighting.ambient[2] = light.ambient;
        for (int c = 0; c < 3; ++c) {
            lighting.sunColour[c] = light.sunColour[c];
            // Highlights take the same dimmed and reddened colour as the sunlight.
            lighting.specularColour[c] = light.sunColour[c];
        }
    }
    // The way the sunlight travels: from the star at the origin through the vessel.
    const Double3 s = Unit(positionUpdate, {0, -1, 0});
    lighting.sunDirection[0] = float(s.x);
    lighting.sunDirection[1] = float(s.y);
    lighting.sunDirection[2] = float(s.z);
    lighting.sunDirection[3] = 1.0f;
}

void vVessel::UpdateExhausts()
{
    const uint32_t n = std::min(vessel->GetExhaustCount(), kMaxExhausts);
    // The array is rebuilt when the count changes and otherwise reused, which saves an allocation
    // per update.
    if (n != exhausts.size()) exhausts.assign(n, ExhaustRecord{});
    for (uint32_t i = 0; i < n; ++i) {
        EXHAUSTSPEC spec = {};
        ExhaustRecord& e = exhausts[i];
        // Cleared before the host is asked, so an exhaust skipped below does not go on burning
        // with its last values.
        e = ExhaustRecord{};
        if (!vessel->GetExhaustSpec(i, &spec)) continue;
        // An exhaust without its position, direction or level draws nothing.
        if (!spec.lpos || !spec.ldir || !spec.level) continue;
        // The values behind the host's pointers are copied now, so the draw does not follow those
        // pointers later. The texture stays a handle, which RenderExhaust checks before use.
        e.direction = Of(*spec.ldir);
        e.position = Of(*spec.lpos);
        e.level = *spec.level;
        e.modulate = spec.modulate;
        e.width = spec.wsize;
        e.length = spec.lsize;
        e.offset = spec.lofs;
        e.texture = spec.tex;
    }
}

void vVessel::UpdateBeacons()
{
    beacons.clear();
    for (uint32_t k = 0; k < kMaxBeacons; ++k) {
        const BEACONLIGHTSPEC* b = vessel->GetBeacon(k);
        // Null ends the list, while an inactive beacon is just passed over and the ones after it
        // are still read.
        if (b == nullptr) break;
        if (!b->active) continue;
        BeaconRecord r;
        // The copied spec still holds the host's pointers; position and colour are copied by value
        // beside it, and the drawing reads those copies.
        r.spec = *b;
        r.hasPosition = b->pos != nullptr;
        if (b->pos) r.position = Of(*b->pos);
        if (b->col) r.colour = Of(*b->col);
        beacons.push_back(r);
    }
}

void vVessel::CommitFrame()
{
    if (!active) return;
    vObject::CommitFrame();
    for (MeshEntry& e : meshes) {
        if (!e.mesh) continue;
        // The mesh recomputes its bounds here, so the vessel's box is taken again from them.
        if (e.mesh->BoundsStale()) boundsStale = true;
        e.mesh->CommitTransforms();
    }
}

// ---------------------------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------------------------

D3DXMATRIX vVessel::MeshWorld(const MeshEntry& entry) const { return entry.offset * worldRender; }

// Fills the constants that the external and cockpit draws share. It dereferences both effect
// globals, so callers test them first.
void vVessel::WriteObject(unsigned lightCount)
{
    WriteObjectConstants(*gMeshEffects, lighting, lightCount);
    BeaconLightEntry entries[kBeaconLightEntries];
    // The beacons also light the vessel's own meshes: they are turned into a fixed number of
    // entries for the time of the last update.
    FillBeaconLights(beacons.data(), uint32_t(beacons.size()), lastUpdateTime, entries);
    WriteVesselConstants(*gVesselEffects, entries, worldRender);
}

void vVessel::Render()
{
    if (!gMeshEffects || !gVesselEffects) return;
    WriteObject(gMeshEffects->frame.lightCount);
    for (const MeshEntry& e : meshes) {
        if (e.mesh && (e.visibility & MESHVIS_EXTERNAL)) e.mesh->Render(MeshWorld(e), true, true);
    }
}

void vVessel::RenderCockpit()
{
    if (!gMeshEffects || !gVesselEffects) return;
    // No local lights in this pass, in contrast to Render, which passes the frame's count.
    WriteObject(0);
    const uint16_t first = MESHVIS_COCKPIT | MESHVIS_EXTPASS;
    for (const MeshEntry& e : meshes) {
        // Compared with the whole mask, as a plain non-zero test would also let through meshes
        // that carry just one of the two bits.
        if (e.mesh && (e.visibility & first) == first) e.mesh->Render(MeshWorld(e), true, true);
    }
    for (const MeshEntry& e : meshes) {
        if (e.mesh && (e.visibility & MESHVIS_COCKPIT)) e.mesh->Render(MeshWorld(e), true, true);
    }
}

void vVessel::RenderVirtualCockpit()
{
    // gVesselEffects is not needed here, because this path writes the lighting alone and no vessel
    // constants.
    if (!gMeshEffects) return;
    SetupCockpitPipeline(*gMeshEffects);
    WriteObjectLighting(*gMeshEffects, lighting);
    for (std::size_t i = 0; i < meshes.size(); ++i) {
        const MeshEntry& e = meshes[i];
        if (e.mesh && (e.visibility & MESHVIS_EXTPASS)) {
            // The position in the list is passed along with empty entries counted, so it equals
            // the host's mesh index.
            e.mesh->RenderVC(MeshWorld(e), int(i), true, true);
        }
    }
    for (std::size_t i = 0; i < meshes.size(); ++i) {
        const MeshEntry& e = meshes[i];
        // Here either bit is enough. These meshes come after the external-pass ones above, and the
        // order of the two loops is the drawing order.
        if (e.mesh && (e.visibility & (MESHVIS_COCKPIT | MESHVIS_VC))) {
            e.mesh->RenderVC(MeshWorld(e), int(i), true, true);
        }
    }
}

void vVessel::RenderBoundingBoxes()
{
    if (!gVesselEffects) return;
    for (const MeshEntry& e : meshes) {
        if (e.mesh && (e.visibility & MESHVIS_EXTERNAL)) {
            DrawMeshBox(*gVesselEffects, *e.mesh, MeshWorld(e));
        }
    }
}

void vVessel::RenderExhaust()
{
    ID3D11DeviceContext* context = Context();
    if (!active || !context || !gMeshEffects || exhausts.empty()) return;
    VesselEffects& effects = *gVesselEffects;
    // Flame vertices are built in the vessel's axes, from the exhaust's position and
    // cameraInVessel, so the vessel's world matrix has to come before the view projection.
    const D3DXMATRIX transform = worldRender * gMeshEffects->frame.viewProjection;
    const float white[4] = {1, 1, 1, 1};
    for (const ExhaustRecord& e : exhausts) {
        FlameVertex vertices[8];
        // False means that this exhaust has nothing to draw; the others still get their turn.
        if (!ExhaustVertices(e, cameraInVessel, vertices)) continue;
        // The vessel's own flame texture when the host gave one the client knows.
        D3D11Surface* texture = effects.exhaustTexture;
        D3D11Surface* own = SurfaceOf(e.texture);
        // The handle comes from the host, so it is looked up in the registry before it is used.
        // One that is in neither set leaves the default flame texture in place.
        if (own && textures &&
            (textures->Registry().IsSurface(own) || textures->Registry().IsSharedTexture(own))) {
            texture = own;
        }
        if (!texture || !texture->Texture()) continue;
        WriteFlameVertices(effects, vertices, 8);
        WriteBillBoardConstants(effects, transform, white);
        ID3D11ShaderResourceView* view = texture->GetShaderView();
        context->PSSetShaderResources(0, 1, &view);
        // Eight vertices form two quads, and two triangles for each make the 12 indices.
        context->DrawIndexed(12, 0, 0);
    }
}

void vVessel::RenderReentry()
{
    ID3D11DeviceContext* context = Context();
    if (!context || !gMeshEffects) return;
    VesselEffects& effects = *gVesselEffects;
    D3D11Surface* texture = effects.reentryTexture;
    if (!texture || !texture->Texture()) return;
    const ReentryQuads q = ReentryQuadsOf(ReentryLevel(density, airspeed), relativeRender,
                                          airflow, reentrySize, lastUpdateTime);
    // The level from density and airspeed decides whether there is anything to show; without it no
    // constants are written.
    if (!q.draw) return;
    // One texture serves both quads. Glow and trail differ in vertices, frame and alpha, so each
    // is written and then drawn before the next is written.
    ID3D11ShaderResourceView* view = texture->GetShaderView();
    context->PSSetShaderResources(0, 1, &view);
    const D3DXMATRIX& vp = gMeshEffects->frame.viewProjection;
    const float glow[4] = {1, 1, 1, q.glowAlpha};
    WriteFlameVertices(effects, q.glow, 4);
    WriteBillBoardConstants(effects, q.glowFrame * vp, glow);
    context->DrawIndexed(6, 0, 0);
    const float trail[4] = {1, 1, 1, q.trailAlpha};
    WriteFlameVertices(effects, q.trail, 4);
    WriteBillBoardConstants(effects, q.trailFrame * vp, trail);
    context->DrawIndexed(6, 0, 0);
}

void vVessel::RenderBeacons()
{
    ID3D11DeviceContext* context = Context();
    if (!active || !context || !gMeshEffects) return;
    VesselEffects& effects = *gVesselEffects;
    const MATRIX3& r = rotationRender;
    for (const BeaconRecord& b : beacons) {
        // Lit or dark is decided at the time of the last update, so a beacon does not change
        // between two draws of the same update.
        if (!BeaconLit(b.spec.period, b.spec.duration, b.spec.tofs, lastUpdateTime)) continue;
        D3D11Surface* texture = effects.beaconTextures[BeaconShapeTexture(b.spec.shape)];
        if (!texture || !texture->Texture()) continue;
        const double size = BeaconSize(b.spec.size, b.spec.falloff, cameraDistanceRender);
        // Relative to the camera. A beacon without a position of its own sits at the vessel's
        // centre.
        Double3 at = relativeRender;
        if (b.hasPosition) {
            // The host's rotation maps the vessel's frame into the global one.
            const Double3& p = b.position;
            at.x += r.m11 * p.x + r.m12 * p.y + r.m13 * p.z;
            at.y += r.m21 * p.x + r.m22 * p.y + r.m23 * p.z;
            at.z += r.m31 * p.x + r.m32 * p.y + r.m33 * p.z;
        }
        // The line from the camera to the beacon orients the quad. A beacon exactly at the camera
        // has no such line and takes +z.
        const Double3 u = Unit(at, {0, 0, 1});
        const D3DXMATRIX frame = FacingFrame(ToFloat3(u), float(size), ToFloat3(at));
        const float colour[4] = {float(b.colour.x), float(b.colour.y), float(b.colour.z), 1.0f};
        WriteBillBoardConstants(effects, frame * gMeshEffects->frame.viewProjection, colour);
        ID3D11ShaderResourceView* view = texture->GetShaderView();
        context->PSSetShaderResources(0, 1, &view);
        // No vertices are written for a beacon: the frame matrix places, turns and sizes the quad,
        // which is drawn from four vertices without indices.
        context->Draw(4, 0);
    }
}

void vVessel::RenderShadows(const vObject& planet)
{
    if (!active) return;
    ShadowInput in;
    in.vessel = positionRender;
    in.planet = planet.RenderPosition();
    in.planetRadius = planet.Size();
    // The size bounds the height at which a shadow is cast: a vessel of size 20 casts none from
    // more than 2000 m above the planet's radius.
    in.vesselSize = size;
    in.rotation = rotationRender;
    const ShadowProjection shadow = ShadowProjectionOf(in);
    if (!shadow.cast) return;
    // The flattening works in the vessel's own axes, so it comes before the world matrix. The
    // entry's offset is multiplied in front of both below, because a mesh must stand in its place
    // on the vessel before it is pressed onto the ground.
    const D3DXMATRIX flat = shadow.flatten * worldRender;
    for (const MeshEntry& e : meshes) {
        if (e.mesh && (e.visibility & MESHVIS_EXTERNAL)) {
            e.mesh->RenderShadow(e.offset * flat, shadow.darkness);
        }
    }
}
