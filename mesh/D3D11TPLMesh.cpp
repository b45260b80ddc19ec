// D3D11TPLMesh.cpp: the system-memory copy of a host mesh and its surfaces.
#include "mesh/D3D11TPLMesh.h"

#include "surface/TextureManager.h"

#include <unordered_set>

namespace {

// Every mesh alive, so that a device-mesh handle from the host is checked before use.
std::unordered_set<const void*>& LiveMeshes()
{
    // Built on the first call, so it exists before any mesh registers, whatever the order of
    // static initialisation.
    static std::unordered_set<const void*> live;
    return live;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------------------------

D3D11TPLMesh::D3D11TPLMesh(TextureManager& textures) : textures(textures) { Register(); }

// Slots come before groups because FinishFromSlots reads each texture's alpha format, and bounds
// come last because they need the finished vertices. Slot 0 stands for "no texture", so three host
// textures give a slotCount of 4 and host texture 0 lands in slot 1.
D3D11TPLMesh::D3D11TPLMesh(TextureManager& textures, const HostMeshView& host)
    : textures(textures)
{
    Register();
    for (const MATERIAL& m : host.materials) geometry.materials.push_back(ConvertMaterial(m));

    SurfaceRegistry& registry = textures.Registry();
    const std::size_t slotCount = host.textures.size() + 1;
    slots.assign(slotCount, MeshSlot{});
    for (std::size_t k = 1; k < slotCount; ++k) {
        D3D11Surface* s = SurfaceOf(host.textures[k - 1]);
        // No reference is taken here, so `referenced` stays false and the destructor leaves the
        // surface alone.
        if (s && (registry.IsSurface(s) || registry.IsSharedTexture(s))) slots[k].texture = s;
    }
    geometry.slotCount = uint32_t(slotCount);

    // A failed build leaves a mesh without groups or materials rather than half of one. The reset
    // also clears slotCount, which must be set again to match `slots`.
    if (!BuildGroups(host.groups.data(), uint32_t(host.groups.size()), geometry)) {
        geometry = MeshGeometry{};
        geometry.slotCount = uint32_t(slotCount);
    }
    FixIndices(geometry);
    LoadExtendedMaps();
    FinishFromSlots();
    bounds = MeshBoundsOf(geometry, nullptr);
}

// boundsStale and modulateAlpha are not copied: a copy starts with the class defaults, true and
// false.
D3D11TPLMesh::D3D11TPLMesh(const D3D11TPLMesh& other)
    : textures(other.textures), geometry(other.geometry), slots(other.slots),
      bounds(other.bounds)
{
    Register();
    // The template's references stay the template's.
    for (MeshSlot& slot : slots) slot.referenced = false;
}

D3D11TPLMesh::~D3D11TPLMesh()
{
    for (MeshSlot& slot : slots) {
        if (slot.referenced && slot.texture) textures.Registry().ReleaseSurface(slot.texture);
        slot.referenced = false;
    }
    LiveMeshes().erase(this);
}

// Every constructor calls this, and the destructor's erase is its counterpart.
void D3D11TPLMesh::Register() { LiveMeshes().insert(this); }

D3D11TPLMesh* D3D11TPLMesh::FromHandle(const void* handle)
{
    // The handle is only compared by value, so an unknown or dead address is never dereferenced.
    if (handle == nullptr || LiveMeshes().count(handle) == 0) return nullptr;
    // The set holds D3D11TPLMesh addresses, so a handle must be made from a pointer of this type
    // for the cast to hold.
    return static_cast<D3D11TPLMesh*>(const_cast<void*>(handle));
}

unsigned D3D11TPLMesh::LiveCount() { return unsigned(LiveMeshes().size()); }

void D3D11TPLMesh::LoadExtendedMaps()
{
    for (std::size_t k = 1; k < slots.size(); ++k) {
        if (slots[k].texture == nullptr) continue;
        const ExtendedMaps maps = textures.Loader().LoadExtendedMaps(slots[k].texture);
        slots[k].normal = maps.normal;
        slots[k].specular = maps.specular;
        slots[k].emissive = maps.emissive;
    }
}

void D3D11TPLMesh::FinishFromSlots()
{
    // Entries left at their default mean "no texture"; slot 0 always stays so.
    std::vector<SlotTexture> known(slots.size());
    for (std::size_t k = 1; k < slots.size(); ++k) {
        if (slots[k].texture) known[k] = SlotTexture{true, slots[k].texture->AlphaFormat()};
    }
    FinishGroups(geometry, known);
}

bool D3D11TPLMesh::SlotTextured(uint32_t slot) const
{
    return slot != 0 && slot < slots.size() && slots[slot].texture != nullptr;
}

// ---------------------------------------------------------------------------------------------
// Changes
// ---------------------------------------------------------------------------------------------

uint32_t D3D11TPLMesh::EditGroup(uint32_t group, const GROUPEDITSPEC* edit)
{
    // A null edit is refused with 1 as well. Past this test the bounds count as stale whatever the
    // edit changes, and `textured` describes the group's texture from before the edit.
    if (group >= geometry.groups.size() || edit == nullptr) return 1;
    boundsStale = true;
    const bool textured = SlotTextured(geometry.groups[group].texture);
    return ApplyGroupEdit(geometry, group, *edit, textured).answer;
}

bool D3D11TPLMesh::SetTexture(uint32_t slot, SURFHANDLE handle)
{
    D3D11Surface* surface = SurfaceOf(handle);
    if (surface == nullptr || slot >= slots.size()) return false;
    SurfaceRegistry& registry = textures.Registry();
    // Every refusal comes before the slot is touched, so false means it still holds what it held.
    if (!registry.IsHeldSurface(surface)) return false;
    MeshSlot& s = slots[slot];
    // Only a reference this mesh took is given back: the one in the slot may be the host's
    // or the template's.
    if (s.referenced && s.texture) registry.ReleaseSurface(s.texture);
    s.texture = surface;
    registry.AddReference(surface);
    s.referenced = true;
    return true;
}

uint32_t D3D11TPLMesh::SetMaterial(uint32_t index, const MATERIAL* material)
{
    if (index >= geometry.materials.size() || material == nullptr) return 4;
    geometry.materials[index] = ConvertMaterial(*material);
    return 0;
}

bool D3D11TPLMesh::SetProperty(uint32_t property, uint32_t value)
{
    if (property != MESHPROPERTY_MODULATEMATALPHA) return false;
    modulateAlpha = value != 0;
    return true;
}

void D3D11TPLMesh::Refresh(const HostMeshView& host)
{
    // The shorter list ends the loop: with five groups here and three from the host, groups 3 and
    // 4 keep their positions, as does a group whose record is null.
    for (uint32_t j = 0; j < geometry.groups.size() && j < host.groups.size(); ++j) {
        if (host.groups[j] == nullptr) continue;
        RefreshGroupPositions(geometry, j, *host.groups[j],
                              SlotTextured(geometry.groups[j].texture));
    }
    // The number of materials stays fixed; surplus host materials are ignored.
    for (std::size_t j = 0; j < host.materials.size() && j < geometry.materials.size(); ++j) {
        geometry.materials[j] = ConvertMaterial(host.materials[j]);
    }
    boundsStale = true;
    bounds = MeshBoundsOf(geometry, nullptr);
}
