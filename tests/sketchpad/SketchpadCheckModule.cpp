// SketchpadCheckModule.cpp: CorvaneSketchpadCheck.dll, the real Corvane client with MFD 10
// standing in for the virtual cockpit's head-up display. After frame 3 it reads back MFD 0,
// MFD 10 and the back buffer's 2D layer and logs how many pixels the host's drawing made green,
// and how many pads of each kind that frame opened.
#include "client/Corvane.h"
#include "tests/support/CheckModule.h"
#include "client/CorvaneServices.h"
#include "scene/Scene.h"
#include "sketchpad/D3D11Pad.h"
#include "sketchpad/GDIPad.h"
#include "surface/D3D11Surface.h"

#include <cstdio>
#include <new>

namespace {

// Pixels of the host's green pen and text (read back as B, G, R, A bytes).
int GreenPixels(ID3D11Texture2D* texture)
{
    if (!texture || !gDevice || !gContext) return -1;
    D3D11_TEXTURE2D_DESC desc = {};
    texture->GetDesc(&desc);
    desc.Usage = D3D11_USAGE_STAGING;
    desc.BindFlags = 0;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    desc.MiscFlags = 0;
    ComPtr<ID3D11Texture2D> staging;
    if (FAILED(gDevice->CreateTexture2D(&desc, nullptr, &staging))) return -1;
    gContext->CopyResource(staging.Get(), texture);
    D3D11_MAPPED_SUBRESOURCE mapped = {};
    if (FAILED(gContext->Map(staging.Get(), 0, D3D11_MAP_READ, 0, &mapped))) return -1;
    int green = 0;
    for (UINT y = 0; y < desc.Height; ++y) {
        const auto* row = static_cast<const uint8_t*>(mapped.pData) + size_t(y) * mapped.RowPitch;
        for (UINT x = 0; x < desc.Width; ++x) {
            const uint8_t* p = row + 4 * x;
            green += p[1] >= 0xC0 && p[0] <= 0x40 && p[2] <= 0x40;
        }
    }
    gContext->Unmap(staging.Get(), 0);
    return green;
}

class SketchpadCheckClient : public Corvane {
public:
    using Corvane::Corvane;

    void RenderFrame() override
    {
        gpuPads = gdiPads = 0;
        GetServices().NoteHudSurface(GetMFDSurface(10));
        Corvane::RenderFrame();
        if (++frames != 3) return;
        const SURFHANDLE first = GetMFDSurface(0);
        const SURFHANDLE hud = GetMFDSurface(10);
        char line[200];
        std::snprintf(line, sizeof(line),
                      "sketchpad check: frame 3: GPU pads %d, GDI pads %d, MFD 0 green %d, "
                      "MFD 10 green %d, layer green %d",
                      gpuPads, gdiPads, first ? GreenPixels(SurfaceOf(first)->Texture()) : -1,
                      hud ? GreenPixels(SurfaceOf(hud)->Texture()) : -1,
                      gScene ? GreenPixels(gScene->Targets().layerTexture.Get()) : -1);
        vdxWriteLog(line);
    }

    vdx::Sketchpad* OpenSketchpad(SURFHANDLE surface) override
    {
        vdx::Sketchpad* pad = Corvane::OpenSketchpad(surface);
        gpuPads += dynamic_cast<D3D11Pad*>(pad) != nullptr;
        gdiPads += dynamic_cast<GDIPad*>(pad) != nullptr;
        return pad;
    }

private:
    int frames = 0;
    int gpuPads = 0;
    int gdiPads = 0;
};

}  // namespace

CORVANE_CHECK_MODULE(SketchpadCheckClient)
