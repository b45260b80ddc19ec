// vBase.cpp: a surface base's meshes, lighting, night switch and its four passes.
#include "planet/vBase.h"

#include "mesh/D3D11Mesh.h"
#include "mesh/MeshEffects.h"
#include "planet/vPlanet.h"
#include "sdk/VandrelAPI.h"
#include "surface/TextureManager.h"

#include <cstdio>

namespace {

// The time between two lighting updates of one base (simulation seconds).
constexpr double kLightingInterval = 0.5;
// How much the shadows darken the ground under them.
constexpr float kShadowDarkness = 0.5f;

// Copies the base's own block into the type the mesh effects take. The tile and structure passes
// convert it each time they draw, so they use whatever block UpdateLighting stored last.
MeshLighting MeshLightingOf(const BaseLighting& block)
{
    MeshLighting lighting;
    for (int i = 0; i < 4; ++i) {
        lighting.sunDirection[i] = block.sunDirection[i];
        lighting.ambient[i] = block.ambient[i];
        lighting.sunColour[i] = block.sunColour[i];
        lighting.specularColour[i] = block.specularColour[i];
    }
    return lighting;
}

// The reverse copy, needed for the constructor's starting block. The call in UpdateLighting passes
// a BaseLightInputs instead and so picks a different overload, which derives the block from
// positions and atmosphere.
BaseLighting BaseLightingOf(const MeshLighting& lighting)
{
    BaseLighting block;
    for (int i = 0; i < 4; ++i) {
        block.sunDirection[i] = lighting.sunDirection[i];
        block.ambient[i] = lighting.ambient[i];
        block.sunColour[i] = lighting.sunColour[i];
        block.specularColour[i] = lighting.specularColour[i];
    }
    return block;
}

// For a rotation applied as m * v, column i is the local axis i seen in the outer frame: 0 is x, 1
// is y, and any other value gives z.
Double3 ColumnOf(const MATRIX3& m, int column)
{
    switch (column) {
    case 0: return {m.m11, m.m21, m.m31};
    case 1: return {m.m12, m.m22, m.m32};
    default: return {m.m13, m.m23, m.m33};
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------------------------

vBase::vBase(vPlanet& planetVisual, OBJHANDLE planet, OBJHANDLE base, Services& services)
    : vObject(base, services), planetVisual(planetVisual), planet(planet)
{
    // A missing setting counts as 0. Dividing by 256 turns level 64 into 0.25 and level 255 into
    // just under 1.
    const auto* level = static_cast<const uint32_t*>(services.ConfigParam(CFGPRM_AMBIENTLEVEL));
    ambientLevel = float(level ? *level : 0) / 256.0f;
    // Until the first update the block is every object's starting block.
    if (gMeshEffects) {
        lighting = BaseLightingOf(gMeshEffects->defaultLighting);
    } else {
        // Without the mesh effects there is no default block to copy, so just the first three
        // ambient components are set here.
        for (int i = 0; i < 3; ++i) lighting.ambient[i] = ambientLevel;
    }
    BuildTiles();
    BuildStructures();
    char line[160];
    // Missing tiles or structures are logged but not fatal: the base still exists, and its passes
    // return early for whatever is absent.
    if (!tiles) {
        std::snprintf(line, sizeof(line), "Corvane: base %s: no ground tiles to draw", name);
        services.WriteLog(line);
    }
    if (before.empty() && after.empty()) {
        std::snprintf(line, sizeof(line), "Corvane: base %s: no structures to draw", name);
        services.WriteLog(line);
    }
}

// Defined here because the header only forward-declares D3D11Mesh, and unique_ptr needs the
// complete type to delete it.
vBase::~vBase()
{
    after.clear();
    before.clear();
    tiles.reset();
}

void vBase::BuildTiles()
{
    const SurftileSpec* records = nullptr;
    const unsigned count = services.BaseTiles(object, &records);
    if (count > 0 && records == nullptr) {
        services.WriteLog("Corvane: base tiles announced without a list: no ground tiles");
        return;
    }
    // These two lists run in parallel, one entry per accepted tile. A tile that is left out must
    // be skipped in both, or later tiles would get the wrong surface.
    std::vector<const MESHGROUPEX*> groups;
    std::vector<SURFHANDLE> surfaces;
    for (unsigned i = 0; i < count; ++i) {
        const SurftileSpec& record = records[i];
        if (record.mesh == nullptr) {
            char line[160];
            std::snprintf(line, sizeof(line), "Corvane: base %s: tile %u has no mesh: left out",
                          name, i);
            services.WriteLog(line);
            continue;
        }
        // A tile must be a mesh of exactly one group, because each tile becomes one group of the
        // combined mesh. A mesh with 0 or 2 groups is logged and skipped, and the loop goes on.
        const MESHGROUPEX* group =
            vdxMeshGroupCount(record.mesh) == 1 ? vdxMeshGroupEx(record.mesh, 0) : nullptr;
        if (group == nullptr) {
            services.WriteLog("Incorrect number of base tile groups");
            continue;
        }
        groups.push_back(group);
        surfaces.push_back(record.tex);
    }
    // With nothing usable, tiles stays null, which RenderTiles and HasTiles take to mean no
    // ground.
    if (groups.empty() || gTextureManager == nullptr) return;
    tiles = std::make_unique<D3D11Mesh>(*gTextureManager, groups, surfaces);
}

void vBase::BuildStructures()
{
    MESHHANDLE* lists[2] = {nullptr, nullptr};
    unsigned counts[2] = {0, 0};
    // Index 0 is the list drawn before the shadows and index 1 the list drawn after; lists,
    // counts, targets and names must all keep that order.
    services.BaseStructures(object, &lists[0], &counts[0], &lists[1], &counts[1]);
    std::vector<std::unique_ptr<D3D11Mesh>>* targets[2] = {&before, &after};
    const char* names[2] = {"before", "after"};
    for (int l = 0; l < 2; ++l) {
        if (counts[l] > 0 && lists[l] == nullptr) {
            char line[160];
            std::snprintf(line, sizeof(line),
                          "Corvane: base %s: %u structures %s shadows announced without a list",
                          name, counts[l], names[l]);
            services.WriteLog(line);
            continue;
        }
        for (unsigned i = 0; i < counts[l]; ++i) {
            if (lists[l][i] == nullptr || gTextureManager == nullptr) {
                char line[160];
                std::snprintf(line, sizeof(line),
                              "Corvane: base %s: structure %u %s shadows has no mesh: left out",
                              name, i, names[l]);
                services.WriteLog(line);
                continue;
            }
            // Skipped entries leave no gap, so a position in before or after can differ from the
            // host's index, which is the one the log lines print.
            targets[l]->push_back(
                std::make_unique<D3D11Mesh>(*gTextureManager, ReadHostMesh(lists[l][i]), true));
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Per frame (host thread)
// ---------------------------------------------------------------------------------------------

void vBase::CommitFrame()
{
    // Update comes first because the active test below relies on its result; an inactive base
    // keeps its old lighting and night state.
    Update();
    if (!active) return;
    vObject::CommitFrame();
    const double now = vdxGetSimTime();
    // The comparison is strict: after an update at 100.0 the next one needs a time above 100.5.
    // While simulation time stands still, nothing below runs again.
    if (!(now > nextLightingTime)) return;
    UpdateLighting();
    nextLightingTime = now + kLightingInterval;

    // Column 1 is the base's local y axis, passed as its upward direction. This runs on the
    // lighting timer, so the switch can lag nightfall by up to one interval.
    const bool dark = BaseIsNight(positionRender, ColumnOf(rotationRender, 1));
    // The meshes are touched only when the state flips, not on every lighting update.
    if (dark == night) return;
    night = dark;
    for (auto& mesh : before) mesh->SetTexMixture(1, night ? 1.0f : 0.0f);
    for (auto& mesh : after) mesh->SetTexMixture(1, night ? 1.0f : 0.0f);
}

void vBase::UpdateLighting()
{
    BaseLightInputs in;
    in.base = positionRender;
    in.planet = planetVisual.RenderPosition();
    in.star = gStarState.position;
    in.starRadius = gStarState.radius;
    in.ambient = ambientLevel;
    if (const ATMCONST* atmosphere = planetVisual.Atmosphere()) {
        in.atmosphere = true;
        in.rho0 = atmosphere->rho0;
    }
    // Reads the planet's current sun direction, so the planet must run its own UpdateLighting
    // before it commits its bases, as vPlanet::CommitFrame does.
    for (int i = 0; i < 3; ++i) in.planetSunDirection[i] = planetVisual.Lighting().sunDirection[i];
    lighting = BaseLightingOf(in);
}

// ---------------------------------------------------------------------------------------------
// Drawing (render thread)
// ---------------------------------------------------------------------------------------------

void vBase::RenderTiles()
{
    if (!active || !tiles || gMeshEffects == nullptr) return;
    WriteObjectLighting(*gMeshEffects, MeshLightingOf(lighting));
    tiles->RenderBaseTile(sunDirectionRender, worldRender);
}

void vBase::RenderStructuresBefore() { RenderStructures(before); }

void vBase::RenderStructuresAfter() { RenderStructures(after); }

void vBase::RenderStructures(std::vector<std::unique_ptr<D3D11Mesh>>& list)
{
    if (!active || list.empty() || gMeshEffects == nullptr) return;
    // Written once ahead of the loop, since all structures of a base share one lighting block.
    WriteObjectConstants(*gMeshEffects, MeshLightingOf(lighting), 0);
    for (auto& mesh : list) mesh->Render(worldRender, true, true);
}

void vBase::RenderShadows()
{
    // Only the structures in after cast shadows; those in before never reach this pass.
    if (!active || after.empty()) return;
    const BaseAxes axes = {ColumnOf(rotationRender, 0), ColumnOf(rotationRender, 1),
                           ColumnOf(rotationRender, 2)};
    D3DXMATRIX projection;
    // When no projection can be formed for the current Sun and planet positions, the base simply
    // draws no shadows this frame.
    if (!BaseShadowProjection(positionRender, planetVisual.RenderPosition(),
                              planetVisual.Radius(), axes, projection)) {
        return;
    }
    D3DXMATRIX shadow;
    // D3DX matrices act on row vectors, so the left factor applies first: vertices are flattened
    // in the base's own axes, then placed by the world matrix. Swapping the factors would flatten
    // in the wrong frame.
    D3DXMatrixMultiply(&shadow, &projection, &worldRender);
    for (auto& mesh : after) mesh->RenderShadow(shadow, kShadowDarkness);
}
