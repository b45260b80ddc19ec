// The PadHost of the sketchpad tests: the tests' device and services (tests/support) with the
// pad and text effects, canvases (GDI-capable B8G8R8A8 textures) as the surfaces and the 2D
// layer, and a record of queue runs and conversions besides the services' own record. One
// host serves the whole binary, because the font cache keeps the services its renderers were
// made with.
#pragma once

#include "sketchpad/PadEffect.h"
#include "sketchpad/PadHost.h"
#include "sketchpad/TextEffect.h"
#include "tests/support/TestDevice.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

using corvane::test::Canvas;

inline PadTarget TargetOf(const Canvas& c)
{
    return {c.texture.Get(), c.view.Get(), c.width, c.height};
}

class TestPadHost final : public PadHost, public corvane::test::TestServices {
public:
    SURFHANDLE HudSurface() override { return hud; }
    bool IsSurface(SURFHANDLE s) override;
    bool IsFromFile(SURFHANDLE s) override;
    bool MakeRenderable(SURFHANDLE s) override;
    void RunQueuedOperations() override { ++queueRuns; }
    PadTarget SurfaceTarget(SURFHANDLE s) override;
    HDC AcquireDC(SURFHANDLE s) override;
    void ReleaseSurfaceDC(SURFHANDLE s) override;

    // --- test side --------------------------------------------------------------------------
    // Device, shared states, the pad and text effects, a 2D layer of w x h.
    HRESULT Create(uint32_t w, uint32_t h);
    // The pad effect made again, its buffers at their first size.
    HRESULT RemakePadEffect();
    // The effects go (before the device).
    void ReleaseEffects();
    PadTarget LayerTarget() const { return TargetOf(layer); }
    // A canvas for the surface handle s (any distinct non-none value).
    Canvas& AddSurface(SURFHANDLE s, uint32_t w, uint32_t h);
    void RemoveSurfaces() { surfaces.clear(); }
    void Clear(Canvas& canvas, uint32_t argb);
    void ResetRecords();

    std::map<SURFHANDLE, std::unique_ptr<Canvas>> surfaces;
    std::unique_ptr<PadEffect> padEffect;
    std::unique_ptr<TextEffect> textEffect;

    SURFHANDLE hud = nullptr;
    int queueRuns = 0;
    int madeRenderable = 0;
};

// The binary's one host, made on first use (device creation failures fail the caller).
TestPadHost& PadTestHost();

inline uint32_t Rgb(uint32_t argb) { return argb & 0xFFFFFFu; }
