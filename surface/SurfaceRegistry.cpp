// SurfaceRegistry.cpp: surface creation, the lists and their references, the deferred release,
// queries, colour keys and device contexts.
#include "surface/SurfaceRegistry.h"

#include "client/D3D11Helpers.h"
#include "surface/GdiBitmap.h"

#include <algorithm>
#include <limits>

namespace {

// The largest width or height CreateSurface accepts. A negative int from the host arrives as a
// huge unsigned value, so this limit refuses it too. CreateSurfaceFromBitmap does not check
// against it.
constexpr uint32_t kMaxSurfaceEdge = 4096;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Life
// ---------------------------------------------------------------------------------------------

SurfaceRegistry::SurfaceRegistry(Services& services)
    : services(services), device(services.Device())
{
}

// A surface must sit in only one of the four lists: one entered in two would be deleted twice
// here.
SurfaceRegistry::~SurfaceRegistry()
{
    for (D3D11Surface* s : deferred.TakeAll()) Destroy(s);
    for (D3D11Surface* s : surfaces.TakeAll()) Destroy(s);
    for (D3D11Surface* s : sharedTextures.TakeAll()) Destroy(s);
    for (D3D11Surface* s : notFound.TakeAll()) Destroy(s);
}

// Frees s without touching any list, so the caller takes it out of its list first. Null does
// nothing.
void SurfaceRegistry::Destroy(D3D11Surface* s)
{
    if (s == nullptr) return;
    s->ReleaseAll();
    delete s;
}

// ---------------------------------------------------------------------------------------------
// Creation
// ---------------------------------------------------------------------------------------------

std::unique_ptr<D3D11Surface> SurfaceRegistry::MakeGdiSurface(uint32_t w, uint32_t h,
                                                              const void* bgra)
{
    // Each early return gives none; once s exists, the unique_ptr frees the half-built surface.
    if (device == nullptr || w == 0 || h == 0) return nullptr;
    auto s = std::make_unique<D3D11Surface>(device);
    if (FAILED(CreateGdiTexture(device, w, h, bgra, s->texture))) return nullptr;
    // OpenDC calls GetDC on this interface, so a texture that does not offer it is refused here
    // rather than at the first drawing.
    if (FAILED(s->texture.As(&s->gdiSurface))) return nullptr;
    s->width = w;
    s->height = h;
    s->alphaFormat = true;
    return s;
}

D3D11Surface* SurfaceRegistry::CreateSurface(uint32_t w, uint32_t h)
{
    if (w == 0 || h == 0 || w > kMaxSurfaceEdge || h > kMaxSurfaceEdge) return nullptr;
    std::unique_ptr<D3D11Surface> s = MakeGdiSurface(w, h, nullptr);
    if (!s) return nullptr;
    // The list gets the pointer while the unique_ptr still owns it; ownership is let go only
    // afterwards, so an exception from Add would not leak the surface.
    surfaces.Add(s.get());
    return s.release();
}

D3D11Surface* SurfaceRegistry::CreateSurfaceFromBitmap(HBITMAP bitmap)
{
    GdiBitmapRead read;
    if (!ReadGdiBitmap(bitmap, read)) return nullptr;
    std::vector<uint8_t> pixels;
    const char* logLine = nullptr;
    if (!ConvertBitmap(read.bits, pixels, &logLine)) return nullptr;
    // Written before the surface is made, so the line reaches the log even when the creation then
    // fails.
    if (logLine != nullptr) services.WriteLog(logLine);
    std::unique_ptr<D3D11Surface> s =
        MakeGdiSurface(read.bits.width, read.bits.height, pixels.data());
    if (!s) return nullptr;
    surfaces.Add(s.get());
    return s.release();
}

// ---------------------------------------------------------------------------------------------
// References
// ---------------------------------------------------------------------------------------------

D3D11Surface* SurfaceRegistry::FindShared(const std::string& path) const
{
    // A linear search with an exact, case-sensitive comparison: two spellings of one path count as
    // two textures.
    for (D3D11Surface* s : sharedTextures.Entries()) {
        if (s->name == path) return s;
    }
    return nullptr;
}

void SurfaceRegistry::AddReference(D3D11Surface* s)
{
    // Only the surface list is counted; for shared textures and those not found the call does
    // nothing. Membership is tested before s is dereferenced.
    if (surfaces.Contains(s)) ++s->refCount;
}

bool SurfaceRegistry::ReleaseSurface(D3D11Surface* s)
{
    // The count is not looked at here: one release is enough for a texture that was not found.
    if (notFound.Remove(s)) {
        deferred.Add(s);
        return true;
    }
    if (!surfaces.Contains(s)) return false;
    // A count of 2 drops to 1 and the surface stays held; the next release finds 1 and goes on to
    // the removal below.
    if (s->refCount > 1) {
        --s->refCount;
        return true;
    }
    // From here IsSurface and IsHeld answer false for s, although its memory lives until a later
    // Sweep.
    surfaces.Remove(s);
    deferred.Add(s);
    return true;
}

bool SurfaceRegistry::DestroyAtOnce(D3D11Surface* s)
{
    // The list is asked before refCount is read, so an unlisted pointer is not dereferenced here.
    if (s == nullptr || !surfaces.Contains(s) || s->refCount > 1) return false;
    // A context still out would leave the key of a deleted surface in openDCs, and CloseDC would
    // then work on freed memory.
    if (std::find(openDCs.begin(), openDCs.end(), DCKey(s)) != openDCs.end()) return false;
    surfaces.Remove(s);
    Destroy(s);
    return true;
}

void SurfaceRegistry::Sweep()
{
    for (D3D11Surface* s : deferred.Sweep()) Destroy(s);
}

// ---------------------------------------------------------------------------------------------
// Queries
// ---------------------------------------------------------------------------------------------

bool SurfaceRegistry::IsSurface(const D3D11Surface* s) const
{
    return s == nullptr || surfaces.Contains(s);
}

bool SurfaceRegistry::IsSharedTexture(const D3D11Surface* s) const
{
    return sharedTextures.Contains(s);
}

bool SurfaceRegistry::IsHeld(const D3D11Surface* s) const
{
    return s == nullptr || surfaces.Contains(s) || sharedTextures.Contains(s);
}

bool SurfaceRegistry::GetSurfaceSize(const D3D11Surface* s, uint32_t* w, uint32_t* h)
{
    // Either output pointer may be null. The result is true even for an unlisted surface, so a
    // caller that needs to notice one must preset the outputs.
    if (s == nullptr) {
        const SurfaceLayer layer = services.Layer();
        if (w) *w = layer.width;
        if (h) *h = layer.height;
    } else if (surfaces.Contains(s)) {
        if (w) *w = s->width;
        if (h) *h = s->height;
    }
    return true;
}

bool SurfaceRegistry::SetColourKey(D3D11Surface* s, uint32_t colour)
{
    if (!surfaces.Contains(s)) return false;
    s->colourKey = ColourToFloats(colour);
    s->keyEnabled = true;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Device contexts
// ---------------------------------------------------------------------------------------------

bool SurfaceRegistry::DCOpen(const D3D11Surface* s) const
{
    return std::find(openDCs.begin(), openDCs.end(), DCKey(s)) != openDCs.end();
}

const void* SurfaceRegistry::DCKey(const D3D11Surface* s) const
{
    // The registry's own address cannot equal that of a live surface, so the layer's key never
    // collides with a surface's.
    return s == nullptr ? static_cast<const void*>(this) : s;
}

HDC SurfaceRegistry::OpenDC(D3D11Surface* s)
{
    IDXGISurface1* gdi = s == nullptr ? services.Layer().gdiSurface : s->gdiSurface.Get();
    HDC dc = nullptr;
    // FALSE asks GDI to keep the present content instead of discarding it.
    if (gdi == nullptr || FAILED(gdi->GetDC(FALSE, &dc)) || dc == nullptr) return nullptr;
    // A fill put off goes into GDI's memory before GDI draws; where that memory is not the
    // texture's rows, the device makes the fill and the DC is taken again.
    if (s != nullptr && !s->WritePendingFill(dc)) {
        // Direct3D may not draw to the texture while its context is out, so the context goes back
        // before the device makes the fill.
        gdi->ReleaseDC(nullptr);
        s->MakePendingFill();
        dc = nullptr;
        if (FAILED(gdi->GetDC(FALSE, &dc)) || dc == nullptr) return nullptr;
    }
    // Recorded only once a context is really in hand; the failed paths above leave openDCs
    // unchanged.
    openDCs.push_back(DCKey(s));
    // GDI may draw anywhere on the layer.
    constexpr float kEverywhere = std::numeric_limits<float>::infinity();
    if (s == nullptr) services.NoteLayerDrawn(-kEverywhere, -kEverywhere, kEverywhere, kEverywhere);
    return dc;
}

bool SurfaceRegistry::CloseDC(D3D11Surface* s)
{
    auto open = std::find(openDCs.begin(), openDCs.end(), DCKey(s));
    if (open == openDCs.end()) return false;
    // Removes one entry, so each successful OpenDC needs its own CloseDC. The entry goes even if
    // the layer no longer has a GDI surface to release.
    openDCs.erase(open);
    IDXGISurface1* gdi = s == nullptr ? services.Layer().gdiSurface : s->gdiSurface.Get();
    if (gdi != nullptr) gdi->ReleaseDC(nullptr);
    if (s != nullptr) s->gdiWroteLast = true;
    return true;
}
