// PadCanvas.h: one render target that GPU sketchpads draw surfaces' pictures into, each
// picture in a place of its own, so that the pads of a frame's displays are drawn as one batch
// of the rasterizer instead of one batch each: on the software rasterizer a batch costs
// 0.2-0.3 ms on many cores however little it holds, and a change of render target ends one.
//
// A pad gets a place when the surface's contents are a whole fill put off (the host's usual
// fill-then-draw: the place starts as that fill) or already in the canvas (a pad opened again
// without a fill draws on over them); otherwise it draws into the surface's texture as before.
// The picture goes into the surface's texture at the texture's next use (every way to the
// texture passes through D3D11Surface::ResolveCanvas). A place is left when the surface takes
// its picture while no pad is open on it, when a whole fill replaces the picture, and when the
// surface is released. When the canvas has no room left, every picture of a surface without an
// open pad goes into its texture and the canvas starts again from its corner.
//
// Host thread, or wherever the surfaces' textures are used (the same rules as for them).
#pragma once

#include "surface/SurfaceRules.h"

#include <d3d11.h>
#include <wrl/client.h>

#include <cstdint>
#include <optional>
#include <vector>

using Microsoft::WRL::ComPtr;

class D3D11Surface;

// Where a surface's picture is in the canvas, in canvas pixels.
struct CanvasPlace {
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};

// Where a pad draws a surface's picture: a render target and the rectangle of it that is the
// surface (all of the surface's own texture, or a place in the canvas), and the fill that the
// pad first writes there as it is, when the place starts as a fill.
struct PictureTarget {
    ID3D11Texture2D* texture = nullptr;
    ID3D11RenderTargetView* view = nullptr;
    CanvasPlace place;
    std::optional<ColourFloats> startFill;
};

class PadCanvas {
public:
    // The canvas's edge, and the unused pixels between two places: a line's pixel just past a
    // place's edge (the rasterizer keeps lines to the viewport only as geometry) lands in none.
    static constexpr uint32_t kEdge = 2048;
    static constexpr uint32_t kGap = 2;

    explicit PadCanvas(ID3D11Device* device) : device(device) {}
    ~PadCanvas() { Release(); }
    PadCanvas(const PadCanvas&) = delete;
    PadCanvas& operator=(const PadCanvas&) = delete;

    // A place of width x height for s, which from now on holds it (s must not hold one); none
    // when the size is not one the canvas takes (B8G8R8A8 pictures up to kEdge), the canvas
    // cannot be made, or there is no room even after starting again.
    std::optional<CanvasPlace> Take(D3D11Surface& s, uint32_t width, uint32_t height);
    // s holds no place any more (the surface says so itself).
    void Forget(const D3D11Surface& s);
    // Every picture into its surface's texture, the places left and the target released.
    void Release();

    ID3D11Texture2D* Texture() const { return texture.Get(); }
    ID3D11RenderTargetView* Target() const { return target.Get(); }
    size_t Holders() const { return holders.size(); }

private:
    bool Create();
    std::optional<CanvasPlace> Allot(uint32_t width, uint32_t height);

    ID3D11Device* device;  // borrowed
    ComPtr<ID3D11Texture2D> texture;
    ComPtr<ID3D11RenderTargetView> target;
    bool failed = false;  // the target could not be made: no second try
    std::vector<D3D11Surface*> holders;
    // The places are allotted in rows from the top left: the next place's corner and the
    // height of the row being filled.
    uint32_t nextX = 0;
    uint32_t nextY = 0;
    uint32_t rowHeight = 0;
};
