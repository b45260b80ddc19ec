// TextureManager.cpp: surface creation, reference counts and the deferred release, queries,
// colour keys, GDI access and the conversion of file textures into render surfaces.
#include "surface/TextureManager.h"

#include "surface/GdiBitmap.h"

#include <algorithm>

TextureManager* gTextureManager = nullptr;

namespace {

constexpr uint32_t kMaxSurfaceEdge = 4096;
constexpr uint32_t kFirstScratchEdges[] = {32, 64, 128, 256, 512};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Life
// ---------------------------------------------------------------------------------------------

TextureManager::TextureManager(SurfaceHost* host)
    : host(host), device(host->Device()), context(host->Context())
{
}

TextureManager::~TextureManager()
{
    queue.clear();
    blit.Release();
    for (D3D11Surface* s : deferred.TakeAll()) Destroy(s);
    for (Scratch& entry : scratch) entry.surface->ReleaseAll();
    scratch.clear();
    for (D3D11Surface* s : surfaces.TakeAll()) Destroy(s);
    for (D3D11Surface* s : sharedTextures.TakeAll()) Destroy(s);
    for (D3D11Surface* s : notFound.TakeAll()) Destroy(s);
}

HRESULT TextureManager::CreateBlitPipeline()
{
    for (uint32_t edge : kFirstScratchEdges) {
        std::unique_ptr<D3D11Surface> s = MakeGdiSurface(edge, edge, nullptr);
        if (s) scratch.push_back({std::move(s), edge});
    }
    return blit.Create(*host);
}

void TextureManager::Destroy(D3D11Surface* s)
{
    if (s == nullptr) return;
    s->ReleaseAll();
    delete s;
}

// ---------------------------------------------------------------------------------------------
// Creation
// ---------------------------------------------------------------------------------------------

std::unique_ptr<D3D11Surface> TextureManager::MakeGdiSurface(uint32_t w, uint32_t h,
                                                             const void* bgra)
{
    if (device == nullptr || w == 0 || h == 0) return nullptr;
    D3D11_TEXTURE2D_DESC desc = {};
    desc.Width = w;
    desc.Height = h;
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
    desc.SampleDesc.Count = 1;
    desc.SampleDesc.Quality = 0;
    desc.Usage = D3D11_USAGE_DEFAULT;
    desc.BindFlags = D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET;
    desc.CPUAccessFlags = 0;
    desc.MiscFlags = D3D11_RESOURCE_MISC_GDI_COMPATIBLE;
    D3D11_SUBRESOURCE_DATA init = {};
    init.pSysMem = bgra;
    init.SysMemPitch = w * 4;

    auto s = std::make_unique<D3D11Surface>(device);
    if (FAILED(device->CreateTexture2D(&desc, bgra ? &init : nullptr, &s->texture))) return nullptr;
    if (FAILED(s->texture.As(&s->gdiSurface))) return nullptr;
    s->width = w;
    s->height = h;
    s->alphaFormat = true;
    return s;
}

D3D11Surface* TextureManager::CreateSurface(uint32_t w, uint32_t h)
{
    if (w == 0 || h == 0 || w > kMaxSurfaceEdge || h > kMaxSurfaceEdge) return nullptr;
    std::unique_ptr<D3D11Surface> s = MakeGdiSurface(w, h, nullptr);
    if (!s) return nullptr;
    surfaces.Add(s.get());
    return s.release();
}


D3D11Surface* TextureManager::CreateSurfaceFromBitmap(HBITMAP bitmap)
{
    GdiBitmapRead read;
    if (!ReadGdiBitmap(bitmap, read)) return nullptr;
    std::vector<uint8_t> pixels;
    const char* logLine = nullptr;
    if (!ConvertBitmap(read.bits, pixels, &logLine)) return nullptr;
    if (logLine != nullptr) host->WriteLog(logLine);
    std::unique_ptr<D3D11Surface> s = MakeGdiSurface(read.bits.width, read.bits.height, pixels.data());
    if (!s) return nullptr;
    surfaces.Add(s.get());
    return s.release();
}

// ---------------------------------------------------------------------------------------------
// References and queries
// ---------------------------------------------------------------------------------------------

void TextureManager::AddReference(D3D11Surface* s)
{
    if (surfaces.Contains(s)) ++s->refCount;
}

bool TextureManager::ReleaseSurface(D3D11Surface* s)
{
    if (notFound.Remove(s)) {
        deferred.Add(s);
        return true;
    }
    if (!surfaces.Contains(s)) return false;
    if (s->refCount > 1) {
        --s->refCount;
        return true;
    }
    surfaces.Remove(s);
    deferred.Add(s);
    return true;
}

void TextureManager::SweepReleased()
{
    // Queued records may name surfaces that are about to expire: they run first.
    RunQueuedOperations();
    for (D3D11Surface* s : deferred.Sweep()) Destroy(s);
}

bool TextureManager::IsSurface(const D3D11Surface* s) const
{
    return s == nullptr || surfaces.Contains(s);
}

bool TextureManager::IsSharedTexture(const D3D11Surface* s) const
{
    return sharedTextures.Contains(s);
}

bool TextureManager::IsHeld(const D3D11Surface* s) const
{
    return s == nullptr || surfaces.Contains(s) || sharedTextures.Contains(s);
}

bool TextureManager::GetSurfaceSize(const D3D11Surface* s, uint32_t* w, uint32_t* h)
{
    if (s == nullptr) {
        const SurfaceLayer layer = host->Layer();
        if (w) *w = layer.width;
        if (h) *h = layer.height;
    } else if (surfaces.Contains(s)) {
        if (w) *w = s->width;
        if (h) *h = s->height;
    }
    return true;
}

bool TextureManager::SetColourKey(D3D11Surface* s, uint32_t colour)
{
    if (!surfaces.Contains(s)) return false;
    s->colourKey = ColourToFloats(colour);
    s->keyEnabled = true;
    return true;
}

// ---------------------------------------------------------------------------------------------
// GDI access
// ---------------------------------------------------------------------------------------------

HDC TextureManager::AcquireDC(D3D11Surface* s)
{
    const bool threaded = host->Settings().twoThreaded;
    IDXGISurface1* gdi = nullptr;
    if (s == nullptr) {
        host->NoteLayerAccess();
        if (threaded) host->EnterSceneLock();
        gdi = host->Layer().gdiSurface;
    } else {
        if (!surfaces.Contains(s) && !sharedTextures.Contains(s)) return nullptr;
        if (threaded) host->EnterSceneLock();
        // Inside the lock: the exchange must not race with the render thread's reads of s.
        if (s->fromFile && !MakeRenderable(s)) {
            if (threaded) host->LeaveSceneLock();
            return nullptr;
        }
        if (threaded) RunQueuedOperations();
        gdi = s->gdiSurface.Get();
    }

    HDC dc = nullptr;
    if (gdi == nullptr || FAILED(gdi->GetDC(FALSE, &dc)) || dc == nullptr) {
        host->WriteLog("GetDC() failed");
        // The host gives back no DC it did not get, so the lock is left here.
        if (threaded) host->LeaveSceneLock();
        return nullptr;
    }
    openDCs.push_back(s == nullptr ? static_cast<const void*>(this) : s);
    return dc;
}

void TextureManager::ReleaseSurfaceDC(D3D11Surface* s)
{
    const void* key = s == nullptr ? static_cast<const void*>(this) : s;
    auto open = std::find(openDCs.begin(), openDCs.end(), key);
    if (open == openDCs.end()) return;  // no DC of ours is out on this surface
    openDCs.erase(open);
    IDXGISurface1* gdi = s == nullptr ? host->Layer().gdiSurface : s->gdiSurface.Get();
    if (gdi != nullptr) gdi->ReleaseDC(nullptr);
    if (host->Settings().twoThreaded) host->LeaveSceneLock();
}

bool TextureManager::MakeRenderable(D3D11Surface* s)
{
    if (s == nullptr) return true;
    if (!IsHeld(s)) return false;
    if (!s->fromFile) return true;
    std::vector<uint32_t> white;
    try {
        white.assign(size_t(s->width) * s->height, 0x00FFFFFFu);
    } catch (...) {
        return false;
    }
    std::unique_ptr<D3D11Surface> q = MakeGdiSurface(s->width, s->height, white.data());
    if (!q) return false;

    s->SwapContents(*q);
    s->refCount = q->refCount;
    s->colourKey = q->colourKey;
    s->keyEnabled = q->keyEnabled;
    s->alphaFormat = q->alphaFormat;
    s->name = q->name;

    D3D11Surface* old = q.release();
    deferred.Add(old);
    SurfaceOperation op;
    op.kind = SurfaceOperationKind::Convert;
    op.target = s;
    op.source = old;
    return Submit(op);
}
