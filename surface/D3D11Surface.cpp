// D3D11Surface.cpp: views made on first use, content exchange and release.
#include "surface/D3D11Surface.h"
#include "platform/d3dx/LiveObjects.h"

#include <utility>

// ---------------------------------------------------------------------------------------------
// Views
// ---------------------------------------------------------------------------------------------

ID3D11ShaderResourceView* D3D11Surface::GetShaderView()
{
    if (hasView) return view.Get();
    if (!texture || device == nullptr) return nullptr;
    D3D11_SHADER_RESOURCE_VIEW_DESC desc = {};
    desc.Format = viewFormat;
    desc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
    desc.Texture2D.MostDetailedMip = 0;
    desc.Texture2D.MipLevels = 1;
    if (FAILED(device->CreateShaderResourceView(texture.Get(), &desc, &view))) return nullptr;
    TrackLiveObject(view.Get());
    hasView = true;
    return view.Get();
}

ID3D11RenderTargetView* D3D11Surface::GetTargetView()
{
    gdiWroteLast = false;  // the view is asked for to draw into the texture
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

// ---------------------------------------------------------------------------------------------
// Contents
// ---------------------------------------------------------------------------------------------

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
    std::swap(view, other.view);
    std::swap(target, other.target);
    std::swap(name, other.name);
    std::swap(alphaFormat, other.alphaFormat);
    std::swap(viewFormat, other.viewFormat);
}

void D3D11Surface::ReleaseAll()
{
    view.Reset();
    target.Reset();
    gdiSurface.Reset();
    texture.Reset();
    hasView = false;
    hasTarget = false;
}
