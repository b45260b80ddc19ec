// SurfaceLists.cpp: held surfaces and the deferred-release list.
#include "surface/SurfaceLists.h"

#include <algorithm>

// ---------------------------------------------------------------------------------------------
// Held surfaces
// ---------------------------------------------------------------------------------------------

bool SurfaceList::Contains(const D3D11Surface* surface) const
{
    if (surface == nullptr) return false;
    return std::find(entries.begin(), entries.end(), surface) != entries.end();
}

bool SurfaceList::Remove(const D3D11Surface* surface)
{
    // Add makes no check for duplicates and only the first match is removed here, so a surface
    // added twice is still listed once afterwards.
    auto it = std::find(entries.begin(), entries.end(), surface);
    if (surface == nullptr || it == entries.end()) return false;
    *it = entries.back();
    entries.pop_back();
    return true;
}

std::vector<D3D11Surface*> SurfaceList::TakeAll()
{
    std::vector<D3D11Surface*> all;
    // The swap empties the member before the caller starts on the surfaces, so changes to the list
    // meanwhile cannot disturb the caller's loop.
    all.swap(entries);
    return all;
}

// ---------------------------------------------------------------------------------------------
// Deferred release
// ---------------------------------------------------------------------------------------------

bool DeferredReleaseList::Contains(const D3D11Surface* surface) const
{
    return std::any_of(entries.begin(), entries.end(),
                       [surface](const Entry& e) { return e.surface == surface; });
}

std::vector<D3D11Surface*> DeferredReleaseList::Sweep()
{
    std::vector<D3D11Surface*> expired;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // An entry starts at age 0 and stays for the sweeps that bring it to 1 through 5; the one
        // that makes it 6 hands it out.
        if (++entries[i].age <= kMaxAge) continue;
        expired.push_back(entries[i].surface);
        // With A, B, C and A expired, the list becomes C, B and the loop goes on with B, so C
        // lives one sweep longer.
        entries[i] = entries.back();
        entries.pop_back();
        // The entry moved into slot i is examined at the next sweep: the loop's ++i skips it.
    }
    return expired;
}

std::vector<D3D11Surface*> DeferredReleaseList::TakeAll()
{
    std::vector<D3D11Surface*> all;
    for (const Entry& e : entries) all.push_back(e.surface);
    entries.clear();
    return all;
}
