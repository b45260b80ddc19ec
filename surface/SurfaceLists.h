// SurfaceLists.h: the bookkeeping records of the texture manager that need no device: the
// list of held surfaces, the deferred-release list with its ages, and the surface operation
// record of the queue. Pure code: no windows.h, no Direct3D header.
//
// Host thread only (the sweep runs inside the render callback while the host thread waits).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class D3D11Surface;

// ---------------------------------------------------------------------------------------------
// Held surfaces
// ---------------------------------------------------------------------------------------------

// An unordered set of surfaces in a growable array; removal moves the last entry into the
// freed slot.
class SurfaceList {
public:
    explicit SurfaceList(std::size_t firstCapacity) { entries.reserve(firstCapacity); }

    bool Contains(const D3D11Surface* surface) const;
    void Add(D3D11Surface* surface) { entries.push_back(surface); }
    bool Remove(const D3D11Surface* surface);
    // Gives every entry to the caller and empties the list.
    std::vector<D3D11Surface*> TakeAll();
    std::size_t Count() const { return entries.size(); }
    const std::vector<D3D11Surface*>& Entries() const { return entries; }

private:
    std::vector<D3D11Surface*> entries;
};

// ---------------------------------------------------------------------------------------------
// Deferred release
// ---------------------------------------------------------------------------------------------

// Surfaces released by the host (and temporaries of queued operations) wait here before they
// are destroyed, so that queued operations and the render thread may still use them. The list
// grows as needed: destroying early would bring back the use after free the delay prevents.
class DeferredReleaseList {
public:
    // Destruction happens at the sweep that takes an entry's age above this.
    static constexpr uint32_t kMaxAge = 5;

    void Add(D3D11Surface* surface) { entries.push_back({surface, 0}); }
    bool Contains(const D3D11Surface* surface) const;
    std::size_t Count() const { return entries.size(); }

    // One frame: every entry ages by one, in order; an entry whose age exceeds kMaxAge is
    // handed to `destroy` and its slot takes the last entry, which is not aged again before
    // the next sweep. The surfaces handed out are no longer in the list.
    std::vector<D3D11Surface*> Sweep();

    // Every entry, whatever its age (the manager's destruction).
    std::vector<D3D11Surface*> TakeAll();

private:
    struct Entry {
        D3D11Surface* surface;
        uint32_t age;
    };
    std::vector<Entry> entries;
};

// ---------------------------------------------------------------------------------------------
// Operation queue
// ---------------------------------------------------------------------------------------------

enum class SurfaceOperationKind : uint32_t {
    CopyWhole = 0,   // CopyBitmap: the whole source texture into the target
    FillWhole = 1,   // target, colour
    FillRect = 2,    // target, x, y, w, h, colour
    Blit = 3,        // the whole source at (x, y): target, source, x, y, flags
    BlitRect = 4,    // source rectangle (sx, sy, w, h) at (x, y)
    ScaledBlit = 5,  // source rectangle (sx, sy, sw, sh) into target rectangle (x, y, w, h)
    Convert = 6,     // the conversion draw of a file texture into its GDI-capable replacement
};

// One fill, blit, copy or conversion, with its rectangles already clipped. A none target or
// source is the back buffer's 2D layer.
struct SurfaceOperation {
    SurfaceOperationKind kind = SurfaceOperationKind::FillWhole;
    D3D11Surface* target = nullptr;
    D3D11Surface* source = nullptr;
    uint32_t x = 0, y = 0, w = 0, h = 0;
    uint32_t sx = 0, sy = 0, sw = 0, sh = 0;
    uint32_t flagsOrColour = 0;
};
