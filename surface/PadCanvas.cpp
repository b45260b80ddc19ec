// PadCanvas.cpp: the canvas's target, its places and starting again.
#include "surface/PadCanvas.h"

#include "platform/d3dx/LiveObjects.h"
#include "surface/D3D11Surface.h"

#include <algorithm>

// Packs surfaces' pictures into one square render target, row by row, and starts over when it is
// full. Take() makes the target on first need, asks Allot() for a place and lists the surface in
// holders; Forget() takes it off the list, and when the last one leaves, allotting goes back to
// the corner. Release() has each holder take its picture before the target goes, so the listed
// surfaces must still be alive then.
bool PadCanvas::Create()
{
    if (texture) return true;
    if (failed || device == nullptr) return false;
    D3D11_TEXTURE2D_DESC desc = {};
    desc.Width = kEdge;
    desc.Height = kEdge;
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
    desc.SampleDesc.Count = 1;
    desc.Usage = D3D11_USAGE_DEFAULT;
    desc.BindFlags = D3D11_BIND_RENDER_TARGET;
    if (FAILED(device->CreateTexture2D(&desc, nullptr, &texture)) ||
        FAILED(device->CreateRenderTargetView(texture.Get(), nullptr, &target))) {
        // A texture left without its view would pass the first test of the next call as a finished
        // canvas.
        texture.Reset();
        target.Reset();
        failed = true;
        return false;
    }
    TrackLiveObject(texture.Get());
    TrackLiveObject(target.Get());
    return true;
}

// With the gaps, 512 x 512 places land at x 0, 514 and 1028; a fourth would end at 1542 + 512 =
// 2054, past 2048, so it opens a row at y 514.
std::optional<CanvasPlace> PadCanvas::Allot(uint32_t width, uint32_t height)
{
    if (nextX + width > kEdge) {
        nextX = 0;
        nextY += rowHeight + kGap;
        rowHeight = 0;
    }
    if (nextY + height > kEdge) return std::nullopt;
    CanvasPlace place{nextX, nextY, width, height};
    nextX += width + kGap;
    rowHeight = std::max(rowHeight, height);
    return place;
}

std::optional<CanvasPlace> PadCanvas::Take(D3D11Surface& s, uint32_t width, uint32_t height)
{
    if (width == 0 || height == 0 || width > kEdge || height > kEdge) return std::nullopt;
    if (!Create()) return std::nullopt;
    std::optional<CanvasPlace> place = Allot(width, height);
    if (!place) {
        // Start again, unless a pad still draws into a place: the pictures of the others go
        // into their textures (a copy each; their textures are then current).
        const bool padOpen = std::any_of(holders.begin(), holders.end(),
                                         [](const D3D11Surface* h) { return h->CanvasPadOpen(); });
        if (padOpen) return std::nullopt;
        // Walked as a copy, as Forget() would erase from the list under the loop.
        const std::vector<D3D11Surface*> all = holders;
        for (D3D11Surface* h : all) h->TakeFromCanvas(true);
        nextX = nextY = rowHeight = 0;
        place = Allot(width, height);
        if (!place) return std::nullopt;
    }
    holders.push_back(&s);
    return place;
}

void PadCanvas::Forget(const D3D11Surface& s)
{
    holders.erase(std::remove(holders.begin(), holders.end(), &s), holders.end());
    if (holders.empty()) nextX = nextY = rowHeight = 0;
}

void PadCanvas::Release()
{
    const std::vector<D3D11Surface*> all = holders;
    for (D3D11Surface* h : all) h->TakeFromCanvas(true);
    holders.clear();
    nextX = nextY = rowHeight = 0;
    target.Reset();
    texture.Reset();
}
