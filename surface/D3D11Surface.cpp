// D3D11Surface.cpp: views made on first use, fills put off for GDI, content exchange and
// release.
#include "surface/D3D11Surface.h"
#include "platform/d3dx/LiveObjects.h"

#include <algorithm>
#include <utility>

// ---------------------------------------------------------------------------------------------
// Views
// ---------------------------------------------------------------------------------------------

namespace {

// A view of level 0 of a 2D texture in `format`.
D3D11_SHADER_RESOURCE_VIEW_DESC MipZeroView(DXGI_FORMAT format)
{
    D3D11_SHADER_RESOURCE_VIEW_DESC desc = {};
    desc.Format = format;
    desc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
    desc.Texture2D.MostDetailedMip = 0;
    desc.Texture2D.MipLevels = 1;
    return desc;
}

}  // namespace

// hasView, not the pointer, decides whether a view exists, so code that stores a view must set the
// flag too, or a new view replaces it here. A failed creation leaves the flag false, and the next
// call tries again.
ID3D11ShaderResourceView* D3D11Surface::GetShaderView()
{
    MakePendingFill();
    if (hasView) return view.Get();
    if (!texture || device == nullptr) return nullptr;
    const D3D11_SHADER_RESOURCE_VIEW_DESC desc = MipZeroView(viewFormat);
    if (FAILED(device->CreateShaderResourceView(texture.Get(), &desc, &view))) return nullptr;
    TrackLiveObject(view.Get());
    hasView = true;
    return view.Get();
}

// The two marks change on every call, even one that ends in nullptr or finds the view already
// made: the caller is taken to be about to draw. It must therefore ask again before each round of
// drawing instead of keeping the pointer, or GetShownView() would go on showing the old copy.
ID3D11RenderTargetView* D3D11Surface::GetTargetView()
{
    MakePendingFill();
    gdiWroteLast = false;  // the view is asked for to draw into the texture
    shownCopyStale = true;
    if (hasTarget) return target.Get();
    if (fromFile || !texture || device == nullptr) return nullptr;
    D3D11_RENDER_TARGET_VIEW_DESC desc = {};
    desc.Format = viewFormat;
    desc.ViewDimension = D3D11_RTV_DIMENSION_TEXTURE2D;
    desc.Texture2D.MipSlice = 0;
    if (FAILED(device->CreateRenderTargetView(texture.Get(), &desc, &target))) return nullptr;
    TrackLiveObject(target.Get());
    hasTarget = true;
    return target.Get();
}

ID3D11ShaderResourceView* D3D11Surface::GetShownView(ID3D11DeviceContext* context)
{
    // Comes before the tests: a fill made here goes through GetTargetView(), which clears
    // gdiWroteLast and marks the copy stale, so the tests judge the state after the fill.
    MakePendingFill();
    // GDI's writes reach the texture as uploads, which the rasterizer does not wait for.
    if (!hasTarget || gdiWroteLast || context == nullptr || !texture || device == nullptr)
        return GetShaderView();
    if (!shownCopy) {
        D3D11_TEXTURE2D_DESC desc = {};
        // The copy keeps the texture's size, format and sample count, cut down to one level that
        // can only be sampled. That leaves subresource 0, the one copied below.
        texture->GetDesc(&desc);
        desc.MipLevels = 1;
        desc.ArraySize = 1;
        desc.Usage = D3D11_USAGE_DEFAULT;
        desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
        desc.CPUAccessFlags = 0;
        desc.MiscFlags = 0;
        const D3D11_SHADER_RESOURCE_VIEW_DESC viewDesc = MipZeroView(viewFormat);
        // Held in locals until both exist: if the view fails, the texture is released with them
        // and shownCopy stays empty, so a later call starts over instead of finding a copy without
        // a view.
        ComPtr<ID3D11Texture2D> copy;
        ComPtr<ID3D11ShaderResourceView> copyView;
        if (FAILED(device->CreateTexture2D(&desc, nullptr, &copy)) ||
            FAILED(device->CreateShaderResourceView(copy.Get(), &viewDesc, &copyView)))
            return GetShaderView();
        TrackLiveObject(copy.Get());
        TrackLiveObject(copyView.Get());
        shownCopy = std::move(copy);
        shownView = std::move(copyView);
        shownCopyStale = true;
    }
    if (shownCopyStale) {
        context->CopySubresourceRegion(shownCopy.Get(), 0, 0, 0, 0, texture.Get(), 0, nullptr);
        shownCopyStale = false;
    }
    return shownView.Get();
}

ID3D11Texture2D* D3D11Surface::Texture()
{
    MakePendingFill();
    shownCopyStale = true;
    return texture.Get();
}

IDXGISurface1* D3D11Surface::GdiSurface()
{
    MakePendingFill();
    shownCopyStale = true;
    return gdiSurface.Get();
}

// ---------------------------------------------------------------------------------------------
// Contents
// ---------------------------------------------------------------------------------------------

bool D3D11Surface::WritePendingFill(HDC dc)
{
    if (!pendingFill) return true;
    DIBSECTION dib = {};
    const HGDIOBJ bitmap = GetCurrentObject(dc, OBJ_BITMAP);
    // GetObject fills a whole DIBSECTION only for a DIB section; for a device bitmap it returns
    // the smaller BITMAP size and the test fails. A row may be longer than its pixels (100 pixels
    // need at least 400 bytes), so the loop steps by bmWidthBytes.
    const bool bits = bitmap != nullptr &&
                      GetObjectA(bitmap, sizeof(dib), &dib) == int(sizeof(dib)) &&
                      dib.dsBm.bmBits != nullptr && dib.dsBm.bmBitsPixel == 32 &&
                      dib.dsBm.bmWidth == LONG(width) && dib.dsBm.bmHeight == LONG(height) &&
                      dib.dsBm.bmWidthBytes >= LONG(width) * 4;
    if (!bits) return false;
    // Every row gets the same texels, whichever way up the rows are stored.
    const uint32_t texel = FillTexel(*pendingFill);
    auto* row = static_cast<unsigned char*>(dib.dsBm.bmBits);
    for (uint32_t y = 0; y < height; ++y, row += dib.dsBm.bmWidthBytes)
        std::fill_n(reinterpret_cast<uint32_t*>(row), width, texel);
    // Dropped only now that the rows hold it; the false return above leaves it for
    // MakePendingFill().
    pendingFill.reset();
    return true;
}

void D3D11Surface::MakePendingFill()
{
    if (!pendingFill) return;
    const uint32_t colour = *pendingFill;
    // Taken off before the device call: FillOnDevice() asks GetTargetView(), which calls back
    // here, and with the fill still set the two would call each other without end.
    pendingFill.reset();
    FillOnDevice(colour);
}

void D3D11Surface::FillOnDevice(uint32_t colour)
{
    ID3D11RenderTargetView* view = GetTargetView();  // makes a pending fill first
    if (view == nullptr || device == nullptr) return;
    ComPtr<ID3D11DeviceContext> context;
    device->GetImmediateContext(&context);
    const ColourFloats c = FillColour(colour);
    const float rgba[4] = {c.r, c.g, c.b, c.a};
    context->ClearRenderTargetView(view, rgba);
}

// Each flag must travel with the interface it describes: hasView without its view would make
// GetShaderView() hand out null. The objects keep their addresses, so each host handle now leads
// to the other's picture, name and reference count.
void D3D11Surface::SwapContents(D3D11Surface& other)
{
    std::swap(gdiSurface, other.gdiSurface);
    std::swap(texture, other.texture);
    std::swap(refCount, other.refCount);
    std::swap(width, other.width);
    std::swap(height, other.height);
    std::swap(colourKey, other.colourKey);
    std::swap(fromFile, other.fromFile);
    std::swap(keyEnabled, other.keyEnabled);
    std::swap(hasView, other.hasView);
    std::swap(hasTarget, other.hasTarget);
    std::swap(gdiWroteLast, other.gdiWroteLast);
    std::swap(pendingFill, other.pendingFill);
    std::swap(view, other.view);
    std::swap(target, other.target);
    std::swap(shownCopy, other.shownCopy);
    std::swap(shownView, other.shownView);
    std::swap(shownCopyStale, other.shownCopyStale);
    std::swap(name, other.name);
    std::swap(alphaFormat, other.alphaFormat);
    std::swap(viewFormat, other.viewFormat);
}

// A waiting fill is dropped, not made, as its texture goes too. hasView and hasTarget must fall
// with the views: left true, they would make the getters return the emptied pointers even after a
// new texture was set.
void D3D11Surface::ReleaseAll()
{
    pendingFill.reset();
    shownView.Reset();
    shownCopy.Reset();
    shownCopyStale = true;
    view.Reset();
    target.Reset();
    gdiSurface.Reset();
    texture.Reset();
    hasView = false;
    hasTarget = false;
}
