// Both pads on canvases of their own.
#include "PadCompare.h"

#include "sketchpad/D3D11Pad.h"
#include "sketchpad/GDIPad.h"

#include <algorithm>

namespace {

// Draws a scene with either sketchpad on a fresh black canvas, reads the pixels back and measures
// or compares them. A scene sees only the Sketchpad interface, so the same function runs on both
// pads. Each pad is closed before its canvas is read, and the GDI path also returns its DC first.
// The handle given to the pads is just a number; no surface is registered under it.
SURFHANDLE const kCanvasHandle = reinterpret_cast<SURFHANDLE>(0x5000);

Picture ReadPicture(TestPadHost& host, const Canvas& c)
{
    Picture p;
    p.width = c.width;
    p.height = c.height;
    p.pixels = host.Read(c);
    return p;
}

}  // namespace

int Picture::DrawnCount() const
{
    int n = 0;
    for (uint32_t v : pixels) n += (v & 0xFFFFFFu) != 0;
    return n;
}

bool Picture::Bounds(int& x0, int& y0, int& x1, int& y1) const
{
    // An inside-out box that the first drawn pixel replaces; x1 still at -1 at the end means that
    // nothing was drawn.
    x0 = y0 = 1 << 30;
    x1 = y1 = -1;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            if (!Drawn(int(x), int(y))) continue;
            x0 = std::min(x0, int(x));
            y0 = std::min(y0, int(y));
            x1 = std::max(x1, int(x));
            y1 = std::max(y1, int(y));
        }
    }
    return x1 >= 0;
}

int Picture::CountColour(uint32_t rgb) const
{
    int n = 0;
    // The alpha byte is masked off, so rgb must have its top byte 0 or nothing matches.
    for (uint32_t v : pixels) n += (v & 0xFFFFFFu) == rgb;
    return n;
}

std::string Picture::Art() const
{
    std::string s = "\n";
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t v = At(int(x), int(y)) & 0xFFFFFFu;
            s += v == 0 ? '.' : v == 0xFF0000u ? 'R' : v == 0x00FF00u ? 'G' : v == 0x0000FFu ? 'B'
                                                                                             : '#';
        }
        s += '\n';
    }
    return s;
}

Picture DrawWithD3D11Pad(const Scene& scene, uint32_t w, uint32_t h)
{
    TestPadHost& host = PadTestHost();
    Canvas canvas;
    EXPECT_HRESULT_SUCCEEDED(corvane::test::MakeCanvas(host.device.Get(), w, h, true, canvas));
    host.Clear(canvas, 0xFF000000u);
    {
        // The inner block closes the pad before the pixels are read, so work it leaves to its
        // destructor is in the picture.
        D3D11Pad pad(&host, kCanvasHandle, TargetOf(canvas));
        scene(pad);
    }
    return ReadPicture(host, canvas);
}

Picture DrawWithGDIPad(const Scene& scene, uint32_t w, uint32_t h)
{
    TestPadHost& host = PadTestHost();
    Canvas canvas;
    EXPECT_HRESULT_SUCCEEDED(corvane::test::MakeCanvas(host.device.Get(), w, h, true, canvas));
    host.Clear(canvas, 0xFF000000u);
    ID3D11RenderTargetView* none = nullptr;
    host.context->OMSetRenderTargets(1, &none, nullptr);
    HDC dc = nullptr;
    EXPECT_HRESULT_SUCCEEDED(canvas.gdi->GetDC(FALSE, &dc));
    // Without a DC the scene is skipped and the picture stays black, after the failure noted
    // above.
    if (dc) {
        {
            GDIPad pad(kCanvasHandle, dc);
            scene(pad);
        }
        canvas.gdi->ReleaseDC(nullptr);
    }
    return ReadPicture(host, canvas);
}

// Both pictures must have the same size, as the loops run over a's and index b with the same
// coordinates. With reach 1, a pixel at (5, 5) is matched by one at (6, 6) but not by one at (7,
// 5).
int Unmatched(const Picture& a, const Picture& b, int reach)
{
    const auto hasNeighbour = [reach](const Picture& p, int x, int y) {
        for (int dy = -reach; dy <= reach; ++dy) {
            for (int dx = -reach; dx <= reach; ++dx) {
                const int u = x + dx, v = y + dy;
                // The range checks come first because Drawn indexes the pixels without any.
                if (u >= 0 && v >= 0 && u < int(p.width) && v < int(p.height) && p.Drawn(u, v)) return true;
            }
        }
        return false;
    };
    int count = 0;
    for (uint32_t y = 0; y < a.height; ++y) {
        for (uint32_t x = 0; x < a.width; ++x) {
            if (a.Drawn(int(x), int(y)) && !hasNeighbour(b, int(x), int(y))) ++count;
            if (b.Drawn(int(x), int(y)) && !hasNeighbour(a, int(x), int(y))) ++count;
        }
    }
    return count;
}
