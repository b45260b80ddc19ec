// D3D11Surface.h: the object behind a host surface handle: a Direct3D 11 texture with its
// views, size, colour key and the attributes the rest of the client reads. The handle value
// the host sees is the object's address; the none handle is the back buffer's 2D layer.
//
// Created, tracked and destroyed only by the TextureManager, on the host's thread.
#pragma once

#include "surface/SurfaceRules.h"

#include <d3d11.h>
#include <dxgi.h>
#include <wrl/client.h>

#include <optional>
#include <string>

#include "sdk/VandrelRecords.h"

using Microsoft::WRL::ComPtr;

class D3D11Surface {
public:
    explicit D3D11Surface(ID3D11Device* device) : device(device) {}
    D3D11Surface(const D3D11Surface&) = delete;
    D3D11Surface& operator=(const D3D11Surface&) = delete;

    // Every way to the texture below makes a fill put off for GDI (see pendingFill) first, so
    // that whoever reaches the texture finds its contents current.

    // The view of the whole texture (made on first use unless made at load time); none when
    // the surface has no texture or the view cannot be made.
    ID3D11ShaderResourceView* GetShaderView();
    // The render target view of mip 0 (made on first use); none for file textures.
    ID3D11RenderTargetView* GetTargetView();
    // The view to sample for a draw that shows this surface among others (the panel's
    // displays). When the device drew into the texture last, a view of a copy of it, taken
    // now unless the contents cannot have changed since the last one: the rasterizer makes
    // the binding of a texture it still holds as a render target wait until everything queued
    // so far is drawn, so a panel binding its displays' own textures in turn would wait once
    // for each of them, for its own previous quad. Copies made in a row before the panel's
    // draws wait once. Otherwise, or when the copy cannot be made, GetShaderView().
    ID3D11ShaderResourceView* GetShownView(ID3D11DeviceContext* context);
    // These two and GetTargetView() hand out a way to write the texture: the shown copy is
    // taken anew at its next use.
    ID3D11Texture2D* Texture();
    IDXGISurface1* GdiSurface();
    SurfaceSize Size() const { return {width, height}; }
    bool FromFile() const { return fromFile; }
    bool AlphaFormat() const { return alphaFormat; }
    bool KeyEnabled() const { return keyEnabled; }
    const ColourFloats& ColourKey() const { return colourKey; }
    // The file path of a file texture (also when loading failed); empty otherwise.
    const std::string& Name() const { return name; }
    int RefCount() const { return refCount; }
    // Whether GDI wrote the contents last as far as the client knows (see gdiWroteLast).
    bool GdiWroteLast() const { return gdiWroteLast; }
    // Whether a whole fill waits for the next DC or the next use of the texture.
    bool FillPending() const { return pendingFill.has_value(); }

    // Exchanges everything but the device with `other` (MakeRenderable).
    void SwapContents(D3D11Surface& other);
    // Releases every interface (destruction, in the order shown copy, view, target, GDI
    // surface, texture).
    void ReleaseAll();

private:
    friend class SurfaceRegistry;
    friend class TextureLoader;
    friend class SurfaceOperations;

    // Writes the pending fill into the memory behind `dc`, a DC of this surface; false (the fill
    // still pending) when that memory is not the texture's 32-bit rows.
    bool WritePendingFill(HDC dc);
    // Makes the pending fill on the device.
    void MakePendingFill();
    // The whole texture cleared to the host's fill colour by the device (alpha 0).
    void FillOnDevice(uint32_t colour);

    ID3D11Device* device;  // borrowed
    ComPtr<IDXGISurface1> gdiSurface;  // GDI-capable surfaces only
    ComPtr<ID3D11Texture2D> texture;
    int refCount = 1;
    uint32_t width = 0;
    uint32_t height = 0;
    ColourFloats colourKey;
    bool fromFile = false;
    bool keyEnabled = false;
    bool hasView = false;
    bool hasTarget = false;
    // GDI wrote the contents last: a DC was given back and no Direct3D write followed that the
    // client knows of. A whole fill then waits for GDI's memory (pendingFill), which spares the
    // next GetDC a read-back of the texture. A wrong true only costs time: GetDC always sees
    // the contents.
    bool gdiWroteLast = false;
    // A whole fill of a surface that GDI wrote last, put off: the host's colour. The surface's
    // next DC gets it written into GDI's memory before GDI draws (WritePendingFill), so that
    // the host's usual fill-then-draw costs one GetDC, not two; any other use of the texture
    // makes the fill on the device first (MakePendingFill).
    std::optional<uint32_t> pendingFill;
    ComPtr<ID3D11ShaderResourceView> view;
    ComPtr<ID3D11RenderTargetView> target;
    // The copy behind GetShownView (made on first use, sampled only) and whether the texture
    // may have been written since it was taken.
    ComPtr<ID3D11Texture2D> shownCopy;
    ComPtr<ID3D11ShaderResourceView> shownView;
    bool shownCopyStale = true;
    std::string name;
    bool alphaFormat = true;
    DXGI_FORMAT viewFormat = DXGI_FORMAT_B8G8R8A8_UNORM;  // of the views made on first use
};

// The surface behind a host handle and back: the handle is the object's address.
inline D3D11Surface* SurfaceOf(SURFHANDLE handle)
{
    return reinterpret_cast<D3D11Surface*>(handle);
}
inline SURFHANDLE HandleOf(D3D11Surface* surface) { return reinterpret_cast<SURFHANDLE>(surface); }
