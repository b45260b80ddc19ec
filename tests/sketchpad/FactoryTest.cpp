// The sketchpad factory: which pad each mode gives for the back buffer, a surface, a file
// texture, an unknown handle and the head-up display's surface, what it locks and what it
// runs, and what closing gives back; then both pads drawing on the 2D layer and on a surface.
#include "PadCompare.h"

#include "sketchpad/D3D11Pad.h"
#include "sketchpad/DrawingTools.h"
#include "sketchpad/GDIPad.h"
#include "sketchpad/SketchpadFactory.h"

namespace {

// The handles are distinct made-up values used as keys into the host's surfaces. kUnknown is never
// added there, so opening a pad on it has to yield null.
SURFHANDLE const kSurface = reinterpret_cast<SURFHANDLE>(0x1000);
SURFHANDLE const kFileTexture = reinterpret_cast<SURFHANDLE>(0x2000);
SURFHANDLE const kHud = reinterpret_cast<SURFHANDLE>(0x3000);
SURFHANDLE const kUnknown = reinterpret_cast<SURFHANDLE>(0x4000);

enum class Kind { None, Gpu, Gdi };

// Tells the pads apart by their dynamic type. A null pad gives None, which is what the rows with
// an unknown handle expect.
Kind KindOf(vdx::Sketchpad* pad)
{
    if (!pad) return Kind::None;
    if (dynamic_cast<D3D11Pad*>(pad)) return Kind::Gpu;
    if (dynamic_cast<GDIPad*>(pad)) return Kind::Gdi;
    return Kind::None;
}

class FactoryTest : public ::testing::Test {
protected:
    // Runs before each test and again by hand for each row of the mode table. The host is shared,
    // so counters and surfaces left by an earlier user have to go before the three surfaces are
    // added afresh.
    void SetUp() override
    {
        host.ResetRecords();
        host.RemoveSurfaces();
        host.AddSurface(kSurface, 32, 32);
        host.AddSurface(kFileTexture, 32, 32).fromFile = true;
        host.AddSurface(kHud, 32, 32);
    }
    void TearDown() override { host.RemoveSurfaces(); }
    TestPadHost& host = PadTestHost();
};

TEST_F(FactoryTest, ModesGiveThePadsTheyName)
{
    // Mode 0 gives GDI pads once the HUD is bound, except on the HUD's own surface. Mode 1 gives
    // GDI only on other surfaces, and mode 2 gives GPU pads throughout. In the last row kHud is
    // not bound, so it counts as an ordinary surface and runs the queue once.
    const struct {
        int mode;
        bool hudDrawn;  // the virtual cockpit has bound kHud as its head-up display
        SURFHANDLE surface;
        Kind kind;
        // Counts expected while the pad is still open. A refused handle leaves all four at 0, so a
        // null pad holds no lock.
        int locks, queueRuns, madeRenderable, layerAccesses;
    } cases[] = {
        // Until the head-up display is drawn, the back buffer meets the HUD rule.
        {0, false, nullptr, Kind::Gpu, 1, 0, 0, 1},
        {0, true, nullptr, Kind::Gdi, 1, 0, 0, 1},
        {0, true, kSurface, Kind::Gdi, 1, 0, 0, 0},
        {0, true, kHud, Kind::Gpu, 1, 0, 0, 0},
        {0, true, kUnknown, Kind::None, 0, 0, 0, 0},
        {1, true, nullptr, Kind::Gpu, 1, 0, 0, 1},
        {1, true, kSurface, Kind::Gdi, 1, 0, 0, 0},
        {1, true, kHud, Kind::Gpu, 1, 0, 0, 0},
        {2, true, nullptr, Kind::Gpu, 1, 0, 0, 1},
        {2, true, kSurface, Kind::Gpu, 1, 1, 0, 0},
        {2, true, kFileTexture, Kind::Gpu, 1, 1, 1, 0},
        {2, true, kUnknown, Kind::None, 0, 0, 0, 0},
        {2, false, kHud, Kind::Gpu, 1, 1, 0, 0},
    };
    for (const auto& c : cases) {
        SetUp();
        // Set after the reset, because the lock and queue counts in the table hold for two threads
        // only.
        host.twoThreaded = true;
        host.items.sketchpadMode = c.mode;
        host.hud = c.hudDrawn ? kHud : nullptr;
        vdx::Sketchpad* pad = OpenSketchpad(host, c.surface);
        const std::string name = "mode " + std::to_string(c.mode) + " surface " +
                                 std::to_string(reinterpret_cast<uintptr_t>(c.surface)) +
                                 (c.hudDrawn ? " hud" : "");
        EXPECT_EQ(KindOf(pad), c.kind) << name;
        EXPECT_EQ(host.lockEntries, c.locks) << name;
        // Depth equal to entries means that the lock taken on opening is still held while the pad
        // lives.
        EXPECT_EQ(host.lockDepth, c.locks) << name;
        EXPECT_EQ(host.queueRuns, c.queueRuns) << name;
        EXPECT_EQ(host.madeRenderable, c.madeRenderable) << name;
        EXPECT_EQ(host.layerAccesses, c.layerAccesses) << name;
        if (pad) {
            EXPECT_EQ(pad->GetSurface(), c.surface) << name;
        }
        CloseSketchpad(host, pad);
        EXPECT_EQ(host.lockDepth, 0) << name << ": closing leaves the lock";
        EXPECT_EQ(host.layer.dcOut, 0) << name << ": closing gives the DC back";
        for (const auto& [handle, canvas] : host.surfaces) EXPECT_EQ(canvas->dcOut, 0) << name;
    }
}

TEST_F(FactoryTest, SingleThreadedPadsTakeNoLock)
{
    // The same mode and surface cost one lock and one queue run in the two-threaded table.
    host.items.sketchpadMode = 2;
    vdx::Sketchpad* pad = OpenSketchpad(host, kSurface);
    EXPECT_EQ(KindOf(pad), Kind::Gpu);
    EXPECT_EQ(host.lockEntries, 0);
    EXPECT_EQ(host.queueRuns, 0);
    CloseSketchpad(host, pad);
    // Closing a null pad must not release a lock that was never taken.
    CloseSketchpad(host, nullptr);
    EXPECT_EQ(host.lockDepth, 0);
}

TEST_F(FactoryTest, TheClientsOwnPadsAreGpuPadsInEveryMode)
{
    // With these settings OpenSketchpad would give GDI pads for the back buffer and kSurface.
    host.items.sketchpadMode = 0;
    host.hud = kHud;
    for (SURFHANDLE s : {SURFHANDLE(nullptr), kSurface, kFileTexture}) {
        vdx::Sketchpad* pad = OpenGpuSketchpad(host, s);
        EXPECT_EQ(KindOf(pad), Kind::Gpu);
        CloseSketchpad(host, pad);
    }
    // The total over all three pads: only the file texture had to be made renderable.
    EXPECT_EQ(host.madeRenderable, 1);
    EXPECT_EQ(OpenGpuSketchpad(host, kUnknown), nullptr);
}

TEST_F(FactoryTest, BothPadsDrawOnTheLayerAndOnSurfaces)
{
    vdx::Pen* pen = MakePen(1, 1, 0x0000FFu);
    const struct {
        int mode;
        SURFHANDLE surface;
        Kind kind;
        uint32_t row;  // 6 plus the pad's first origin: (1, 1) on the GPU, (0, 0) in GDI
    } cases[] = {{1, nullptr, Kind::Gpu, 7}, {0, nullptr, Kind::Gdi, 6},
                 {2, kSurface, Kind::Gpu, 7}, {1, kSurface, Kind::Gdi, 6}};
    for (const auto& c : cases) {
        host.items.sketchpadMode = c.mode;
        // Mode 0 gives a GDI pad on the layer only while a HUD is bound.
        host.hud = kHud;
        Canvas& canvas = c.surface ? *host.surfaces[c.surface] : host.layer;
        host.Clear(canvas, 0xFF000000u);
        vdx::Sketchpad* pad = OpenSketchpad(host, c.surface);
        ASSERT_EQ(KindOf(pad), c.kind) << c.mode;
        pad->SelectPen(pen);
        pad->DrawLine(2, 6, 20, 6);
        pad->SelectPen(nullptr);
        // Closed before the read-back, so that drawing the pad still holds back reaches the
        // canvas.
        CloseSketchpad(host, pad);
        const std::vector<uint32_t> pixels = host.Read(canvas);
        // The line's end point is left out, so x from 2 to 20 gives 18 pixels: columns 3 to 20 on
        // the GPU, 2 to 19 in GDI. The whole row is counted, so a stray red pixel would show too.
        int red = 0;
        for (uint32_t x = 0; x < canvas.width; ++x)
            red += (pixels[c.row * canvas.width + x] & 0xFFFFFFu) == 0xFF0000u;
        EXPECT_EQ(red, 18) << "mode " << c.mode << (c.surface ? " surface" : " layer");
    }
    DropPen(pen);
}

}  // namespace
