// The sketchpad tests' PadHost: effects, canvases as surfaces, the records.
#include "PadFixture.h"

#include "sketchpad/D3D11Pad.h"
#include "sketchpad/D3D11Text.h"
#include "sketchpad/DrawingTools.h"

#include <cstring>

// ---------------------------------------------------------------------------------------------
// Canvases
// ---------------------------------------------------------------------------------------------

Canvas& TestPadHost::AddSurface(SURFHANDLE s, uint32_t w, uint32_t h)
{
    auto canvas = std::make_unique<Canvas>();
    EXPECT_HRESULT_SUCCEEDED(corvane::test::MakeCanvas(device.Get(), w, h, true, *canvas));
    Canvas& c = *canvas;
    // The map owns the canvas through a pointer, so the returned reference survives later
    // additions. Adding the same handle again destroys the earlier canvas and ends references to
    // it.
    surfaces[s] = std::move(canvas);
    return c;
}

void TestPadHost::Clear(Canvas& canvas, uint32_t argb)
{
    // Reorders the packed ARGB value into the red, green, blue, alpha floats Direct3D expects:
    // 0xFF000000 becomes 0, 0, 0, 1.
    const float colour[4] = {((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f,
                             (argb & 0xFF) / 255.0f, (argb >> 24) / 255.0f};
    context->ClearRenderTargetView(canvas.view.Get(), colour);
}

// ---------------------------------------------------------------------------------------------
// Device and effects
// ---------------------------------------------------------------------------------------------

HRESULT TestPadHost::Create(uint32_t w, uint32_t h)
{
    items.sketchpadMode = 2;
    HRESULT hr = TestServices::Create(w, h);
    // The effects are made on the device, so there is no point in going on without one.
    if (FAILED(hr)) return hr;
    if (FAILED(hr = RemakePadEffect())) return hr;
    textEffect = std::make_unique<TextEffect>();
    hr = CreateTextEffect(*this, *textEffect);
    D3D11Text::GlobalInit(textEffect.get());
    return hr;
}

HRESULT TestPadHost::RemakePadEffect()
{
    // The pad class lets go of the old effect before it is released and replaced, so it is not
    // left with a pointer to a deleted object.
    D3D11Pad::GlobalExit();
    if (padEffect) ReleasePadEffect(*padEffect);
    padEffect = std::make_unique<PadEffect>();
    const HRESULT hr = CreatePadEffect(*this, *padEffect);
    // Runs even when the creation failed; callers learn of that only through the returned result.
    D3D11Pad::GlobalInit(padEffect.get());
    return hr;
}

void TestPadHost::ReleaseEffects()
{
    // As in RemakePadEffect, each class gives up its pointer before the effect behind it goes.
    D3D11Text::GlobalExit();
    textEffect.reset();
    D3D11Pad::GlobalExit();
    if (padEffect) ReleasePadEffect(*padEffect);
    padEffect.reset();
}

namespace {

TestPadHost* gHost = nullptr;

// Everything made on the device goes before the program ends: D3D11 objects released from
// static destructors would outlive the runtime.
class PadEnvironment : public ::testing::Environment {
public:
    void TearDown() override
    {
        // Fonts go first, then the effects, and the host last, because it holds the device they
        // were made on.
        ReleaseFontCache();
        if (gHost) gHost->ReleaseEffects();
        delete gHost;
        gHost = nullptr;
    }
};

::testing::Environment* const gEnvironment =
    ::testing::AddGlobalTestEnvironment(new PadEnvironment);

}  // namespace

TestPadHost& PadTestHost()
{
    if (!gHost) {
        gHost = new TestPadHost;
        // EXPECT and not ASSERT, since an ASSERT returns without a value and this function must
        // return a reference. The host is kept after a failure, so later calls do not try again.
        EXPECT_HRESULT_SUCCEEDED(gHost->Create(128, 96)) << "the test's device and effects";
    }
    return *gHost;
}

// ---------------------------------------------------------------------------------------------
// Surfaces
// ---------------------------------------------------------------------------------------------

bool TestPadHost::IsSurface(SURFHANDLE s) { return !s || surfaces.count(s) != 0; }

bool TestPadHost::IsFromFile(SURFHANDLE s)
{
    const auto found = surfaces.find(s);
    return found != surfaces.end() && found->second->fromFile;
}

bool TestPadHost::MakeRenderable(SURFHANDLE s)
{
    const auto found = surfaces.find(s);
    if (found == surfaces.end()) return false;
    // From here on SurfaceTarget returns a target for this surface; while fromFile is set it
    // returns an empty one.
    found->second->fromFile = false;
    ++madeRenderable;
    return true;
}

PadTarget TestPadHost::SurfaceTarget(SURFHANDLE s)
{
    const auto found = surfaces.find(s);
    if (found == surfaces.end() || found->second->fromFile) return {};
    return TargetOf(*found->second);
}

HDC TestPadHost::AcquireDC(SURFHANDLE s)
{
    // A null handle means the layer, here and in ReleaseSurfaceDC.
    Canvas* c = &layer;
    if (s) {
        const auto found = surfaces.find(s);
        if (found == surfaces.end()) return nullptr;
        c = found->second.get();
    }
    // The device must have finished with the texture before GDI reads it.
    ID3D11RenderTargetView* none = nullptr;
    context->OMSetRenderTargets(1, &none, nullptr);
    HDC dc = nullptr;
    if (!c->gdi || FAILED(c->gdi->GetDC(FALSE, &dc))) return nullptr;
    ++c->dcOut;
    // Taken only once the DC is really out, so a failed call leaves no lock behind and needs no
    // release.
    if (twoThreaded) EnterSceneLock();
    return dc;
}

void TestPadHost::ReleaseSurfaceDC(SURFHANDLE s)
{
    Canvas* c = &layer;
    if (s) {
        const auto found = surfaces.find(s);
        if (found == surfaces.end()) return;
        c = found->second.get();
    }
    // A release with no DC out stops here, before it could leave a lock that was never entered.
    if (c->dcOut == 0) return;
    c->gdi->ReleaseDC(nullptr);
    --c->dcOut;
    // twoThreaded must not change while a DC is out, or entering and leaving the lock no longer
    // pair up.
    if (twoThreaded) LeaveSceneLock();
}

void TestPadHost::ResetRecords()
{
    log.clear();
    // Only records and switches are reset: surfaces stay registered, and a canvas's dcOut keeps
    // its count.
    lockDepth = lockEntries = layerAccesses = queueRuns = madeRenderable = 0;
    items.sketchpadMode = 2;
    twoThreaded = false;
    hud = nullptr;
}
