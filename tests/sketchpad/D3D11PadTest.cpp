// The GPU sketchpad on canvases of its own: every shape against the GDI pad's drawing of the
// same scene, and the GPU pad's own rules read back exactly (end points, blending, pixels,
// pens, buffers).
#include "PadCompare.h"

#include "sketchpad/D3D11Pad.h"
#include "sketchpad/DrawingTools.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

using vdx::IVECTOR2;

constexpr uint32_t kRed = 0x0000FFu;    // sketchpad colour words (0xAABBGGRR)
constexpr uint32_t kGreen = 0x00FF00u;
constexpr uint32_t kRedRgb = 0xFF0000u; // read-back pixels (0x..RRGGBB)
constexpr uint32_t kGreenRgb = 0x00FF00u;

// Tools made for one test and dropped after it.
struct Tools {
    std::unique_ptr<vdx::Pen, void (*)(vdx::Pen*)> pen{MakePen(1, 1, kRed), DropPen};
    std::unique_ptr<vdx::Pen, void (*)(vdx::Pen*)> widePen{MakePen(1, 3, kRed), DropPen};
    std::unique_ptr<vdx::Pen, void (*)(vdx::Pen*)> dottedPen{MakePen(2, 1, kRed), DropPen};
    std::unique_ptr<vdx::Pen, void (*)(vdx::Pen*)> invisiblePen{MakePen(0, 1, kRed), DropPen};
    std::unique_ptr<vdx::Pen, void (*)(vdx::Pen*)> invisibleWidePen{MakePen(0, 3, kRed), DropPen};
    std::unique_ptr<vdx::Brush, void (*)(vdx::Brush*)> brush{MakeBrush(kGreen), DropBrush};
};

std::vector<IVECTOR2> Circle(int count, double cx, double cy, double r)
{
    std::vector<IVECTOR2> p;
    for (int i = 0; i < count; ++i) {
        const double a = i * 2 * std::numbers::pi / count;
        p.push_back({static_cast<int>(std::lround(cx + r * std::cos(a))),
                     static_cast<int>(std::lround(cy + r * std::sin(a)))});
    }
    return p;
}

class D3D11PadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PadTestHost().ResetRecords();
        ASSERT_TRUE(D3D11Pad::EffectComplete()) << "D3D11Pad.fx did not build";
    }
    Tools tools;
};

// ---------------------------------------------------------------------------------------------
// The same drawing as GDI
// ---------------------------------------------------------------------------------------------

// Thin pens land on GDI's pixels exactly; wide pens and ellipses may differ by a pixel.
TEST_F(D3D11PadTest, EveryShapeAgreesWithGdi)
{
    vdx::Pen* pen = tools.pen.get();
    vdx::Pen* wide = tools.widePen.get();
    vdx::Brush* brush = tools.brush.get();
    const IVECTOR2 arrow[] = {{20, 2}, {40, 30}, {20, 18}, {0, 30}};
    const IVECTOR2 zigzag[] = {{2, 40}, {12, 30}, {22, 40}, {32, 30}, {42, 40}};
    const struct {
        const char* name;
        int reach;  // pixels a drawn pixel may lie from the other pad's nearest one
        Scene scene;
    } cases[] = {
        {"lines", 0, [&](vdx::Sketchpad& p) { p.SelectPen(pen); p.DrawLine(0, 0, 10, 0); p.DrawLine(2, 3, 2, 9); p.DrawLine(5, 5, 30, 20); }},
        {"line to", 0, [&](vdx::Sketchpad& p) { p.SelectPen(pen); p.MoveCursor(4, 4); p.DrawLineTo(30, 4); p.DrawLineTo(30, 30); p.DrawLineTo(4, 4); }},
        {"outlined rectangle", 0, [&](vdx::Sketchpad& p) { p.SelectPen(pen); p.DrawRectangle(10, 10, 20, 20); }},
        {"filled rectangle", 0, [&](vdx::Sketchpad& p) { p.SelectPen(pen); p.SelectBrush(brush); p.DrawRectangle(10, 10, 40, 20); }},
        {"wide rectangle", 1, [&](vdx::Sketchpad& p) { p.SelectPen(wide); p.SelectBrush(brush); p.DrawRectangle(10, 10, 30, 30); }},
        {"small ellipse", 1, [&](vdx::Sketchpad& p) { p.SelectPen(pen); p.SelectBrush(brush); p.DrawEllipse(5, 5, 35, 35); }},
        {"large ellipse", 1, [&](vdx::Sketchpad& p) { p.SelectPen(pen); p.SelectBrush(brush); p.DrawEllipse(4, 4, 44, 24); }},
        {"concave polygon", 0, [&](vdx::Sketchpad& p) { p.SelectPen(pen); p.SelectBrush(brush); p.DrawPolygon(arrow, 4); }},
        {"polyline", 0, [&](vdx::Sketchpad& p) { p.SelectPen(pen); p.DrawPolyline(zigzag, 5); }},
        {"moved origin", 0, [&](vdx::Sketchpad& p) { p.SelectPen(pen); p.SetDrawingOrigin(20, 10); p.DrawLine(0, 0, 15, 0); p.DrawRectangle(0, 5, 10, 15); }},
    };
    for (const auto& c : cases) {
        const Picture gpu = DrawWithD3D11Pad(c.scene);
        // The GDI pad starts at origin (0, 0), the GPU pad at (1, 1): the same scene has both.
        const Picture gdi = DrawWithGDIPad([&](vdx::Sketchpad& p) {
            p.SetDrawingOrigin(1, 1);
            c.scene(p);
        });
        EXPECT_GT(gpu.DrawnCount(), 0) << c.name;
        EXPECT_EQ(Unmatched(gpu, gdi, c.reach), 0) << c.name << "\nGPU:" << gpu.Art() << "GDI:" << gdi.Art();
        // The fills are as large as GDI's, to a pixel around their edge.
        const int gpuFill = gpu.CountColour(kGreenRgb), gdiFill = gdi.CountColour(kGreenRgb);
        EXPECT_NEAR(gpuFill, gdiFill, 0.25 * gdiFill + 4) << c.name;
    }
}

// ---------------------------------------------------------------------------------------------
// The GPU pad's own rules
// ---------------------------------------------------------------------------------------------

TEST_F(D3D11PadTest, LineEndPointsColourAndOrigin)
{
    vdx::Pen* pen = tools.pen.get();
    // Origin (1, 1): the segment from (1, 1) to (11, 1) covers row 1, columns 1 .. 10.
    const Picture first = DrawWithD3D11Pad([&](vdx::Sketchpad& p) { p.SelectPen(pen); p.DrawLine(0, 0, 10, 0); });
    // Origin (0, 0): from (0, 5) to (10, 5), row 5, columns 0 .. 9.
    const Picture moved = DrawWithD3D11Pad([&](vdx::Sketchpad& p) {
        p.SetDrawingOrigin(0, 0);
        p.SelectPen(pen);
        p.DrawLine(0, 5, 10, 5);
    });
    const struct {
        const Picture* picture;
        int row, x0, x1;
    } cases[] = {{&first, 1, 1, 10}, {&moved, 5, 0, 9}};
    for (const auto& c : cases) {
        int x0, y0, x1, y1;
        ASSERT_TRUE(c.picture->Bounds(x0, y0, x1, y1)) << c.picture->Art();
        EXPECT_EQ(y0, c.row);
        EXPECT_EQ(y1, c.row);
        EXPECT_EQ(x0, c.x0);
        EXPECT_EQ(x1, c.x1);
        EXPECT_EQ(c.picture->CountColour(kRedRgb), c.x1 - c.x0 + 1) << c.picture->Art();
    }
}

TEST_F(D3D11PadTest, ShapesBlendColourOnlyAndKeepTheTargetsAlpha)
{
    TestPadHost& host = PadTestHost();
    Canvas canvas;
    ASSERT_HRESULT_SUCCEEDED(corvane::test::MakeCanvas(host.device.Get(), 32, 32, true, canvas));
    host.Clear(canvas, 0x40000000u);  // alpha 0x40 that no draw may change
    {
        D3D11Pad pad(&host, nullptr, TargetOf(canvas));
        pad.SelectBrush(tools.brush.get());
        pad.DrawRectangle(0, 0, 32, 32);
        vdx::Pen* halfRed = MakePen(1, 1, 0x800000FFu);  // red at alpha 0x80 over green
        pad.SelectPen(halfRed);
        pad.DrawLine(0, 10, 31, 10);  // row 11: the origin is (1, 1)
        DropPen(halfRed);
    }
    const std::vector<uint32_t> pixels = host.Read(canvas);
    for (uint32_t v : pixels) EXPECT_EQ(v >> 24, 0x40u);
    const uint32_t blended = pixels[11 * 32 + 5] & 0xFFFFFFu;
    EXPECT_NEAR(int(blended >> 16), 0x80, 2);
    EXPECT_NEAR(int((blended >> 8) & 0xFF), 0x7F, 2);
    EXPECT_EQ(pixels[20 * 32 + 5] & 0xFFFFFFu, kGreenRgb);
}

TEST_F(D3D11PadTest, RectanglesThinWideAndWithInvisiblePens)
{
    vdx::Brush* brush = tools.brush.get();
    const auto rectangle = [&](vdx::Pen* pen, bool fill) {
        return DrawWithD3D11Pad([=](vdx::Sketchpad& p) {
            p.SelectPen(pen);
            if (fill) p.SelectBrush(brush);
            p.DrawRectangle(10, 10, 20, 20);
        });
    };
    int x0, y0, x1, y1;
    // A 1-pixel pen outlines the corners (10, 10) and (19, 19) plus the origin (1, 1).
    const Picture thin = rectangle(tools.pen.get(), false);
    ASSERT_TRUE(thin.Bounds(x0, y0, x1, y1));
    EXPECT_EQ(x0, 11);
    EXPECT_EQ(y0, 11);
    EXPECT_EQ(x1, 20);
    EXPECT_EQ(y1, 20);
    EXPECT_TRUE(thin.Drawn(20, 20));
    EXPECT_FALSE(thin.Drawn(15, 15)) << "no brush, no fill";
    // A 3-pixel pen draws a band of triangles about the outline, with the fill inside it.
    const Picture wide = rectangle(tools.widePen.get(), true);
    int band = 0;
    for (int x = 0; x < 64; ++x) band += wide.At(x, 15) == (0xFF000000u | kRedRgb);
    EXPECT_GE(band, 4) << wide.Art();
    EXPECT_TRUE(wide.Drawn(10, 10)) << "the band reaches past the thin outline";
    // An invisible pen draws no outline; a wide invisible pen still shrinks the fill to the
    // band's inner edge.
    const Picture thinFill = rectangle(tools.invisiblePen.get(), true);
    const Picture wideFill = rectangle(tools.invisibleWidePen.get(), true);
    EXPECT_EQ(thinFill.CountColour(kRedRgb) + wideFill.CountColour(kRedRgb), 0);
    EXPECT_GT(wideFill.CountColour(kGreenRgb), 0);
    EXPECT_LT(wideFill.CountColour(kGreenRgb), thinFill.CountColour(kGreenRgb));
}

TEST_F(D3D11PadTest, EllipsesFillTheirRectangle)
{
    const struct {
        int l, t, r, b;
    } cases[] = {{4, 4, 34, 34}, {2, 10, 42, 30}};  // the 16- and the 64-segment ring
    for (const auto& c : cases) {
        const Picture p = DrawWithD3D11Pad([&](vdx::Sketchpad& pad) {
            pad.SelectPen(tools.pen.get());
            pad.SelectBrush(tools.brush.get());
            pad.DrawEllipse(c.l, c.t, c.r, c.b);
        });
        int x0, y0, x1, y1;
        ASSERT_TRUE(p.Bounds(x0, y0, x1, y1));
        EXPECT_NEAR(x0, c.l, 1);
        EXPECT_NEAR(y0, c.t, 1);
        EXPECT_NEAR(x1, c.r - 1, 1);
        EXPECT_NEAR(y1, c.b - 1, 1);
        EXPECT_EQ(p.At((c.l + c.r) / 2, (c.t + c.b) / 2) & 0xFFFFFFu, kGreenRgb);
        EXPECT_FALSE(p.Drawn(c.l + 1, c.t + 1)) << "corners stay outside" << p.Art();
    }
}

TEST_F(D3D11PadTest, ConcavePolygonAndFortyPointsGrowTheVertexBuffer)
{
    TestPadHost& host = PadTestHost();
    ASSERT_HRESULT_SUCCEEDED(host.RemakePadEffect());  // buffers at their first size
    EXPECT_EQ(D3D11Pad::VertexCapacity(), 256u);

    const IVECTOR2 arrow[] = {{20, 2}, {40, 30}, {20, 18}, {0, 30}};
    const Picture head = DrawWithD3D11Pad([&](vdx::Sketchpad& p) {
        p.SelectBrush(tools.brush.get());
        p.DrawPolygon(arrow, 4);
    });
    EXPECT_EQ(head.At(21, 12) & 0xFFFFFFu, kGreenRgb);
    EXPECT_FALSE(head.Drawn(21, 26)) << "the notch is filled" << head.Art();

    const std::vector<IVECTOR2> round = Circle(40, 30, 22, 18);
    const Picture forty = DrawWithD3D11Pad([&](vdx::Sketchpad& p) {
        p.SelectPen(tools.pen.get());
        p.SelectBrush(tools.brush.get());
        p.DrawPolygon(round.data(), 40);
    });
    // The outline's 40 segments share a batch with nothing; the 38 triangles of the fill are
    // the larger batch: 114 vertices. Then a circle of 200 points: 200 segments, 400 vertices.
    EXPECT_EQ(D3D11Pad::VertexCapacity(), 256u);
    const std::vector<IVECTOR2> finer = Circle(200, 30, 22, 18);
    DrawWithD3D11Pad([&](vdx::Sketchpad& p) {
        p.SelectPen(tools.pen.get());
        p.DrawPolygon(finer.data(), 200);
    });
    EXPECT_EQ(D3D11Pad::VertexCapacity(), 400u);
    EXPECT_EQ(forty.At(31, 23) & 0xFFFFFFu, kGreenRgb);
    EXPECT_GT(forty.CountColour(kRedRgb), 80);
}

// Consecutive shapes with the same colour and dash are one draw; a change of colour, pass or
// dash starts another, and every shape still lands where it would alone.
TEST_F(D3D11PadTest, ShapesOfOneColourAreBatchedIntoOneDraw)
{
    TestPadHost& host = PadTestHost();
    Canvas canvas;
    ASSERT_HRESULT_SUCCEEDED(corvane::test::MakeCanvas(host.device.Get(), 64, 48, true, canvas));
    host.Clear(canvas, 0xFF000000u);
    uint32_t draws = 0;
    {
        D3D11Pad pad(&host, nullptr, TargetOf(canvas));
        const uint32_t before = D3D11Pad::DrawCount();
        pad.SelectPen(tools.pen.get());
        for (int y = 0; y < 40; y += 2) pad.DrawLine(2, y, 30, y);  // 20 lines
        pad.DrawRectangle(34, 2, 60, 20);
        pad.DrawEllipse(34, 24, 60, 46);
        const uint32_t lines = D3D11Pad::DrawCount();
        pad.SelectBrush(tools.brush.get());
        pad.DrawRectangle(2, 42, 20, 47);  // fill, then outline: two more
        for (int x = 40; x < 48; ++x) pad.DrawPixel(x, 22, 0xFFFF0000u);  // one more
        pad.Flush();
        draws = D3D11Pad::DrawCount() - before;
        EXPECT_EQ(lines - before, 0u) << "nothing is drawn while the colour stays";
    }
    EXPECT_EQ(draws, 4u);
    const std::vector<uint32_t> pixels = host.Read(canvas);
    const auto at = [&](int x, int y) { return pixels[size_t(y) * 64 + size_t(x)] & 0xFFFFFFu; };
    EXPECT_EQ(at(3, 1), kRedRgb) << "row 0 plus the origin";
    EXPECT_EQ(at(3, 2), 0u);
    EXPECT_EQ(at(35, 3), kRedRgb) << "the rectangle's corner";
    EXPECT_EQ(at(10, 44), kGreenRgb);
    EXPECT_EQ(at(40, 22), 0x0000FFu);
    EXPECT_EQ(at(48, 22), 0u);
}

// A primitive joins an earlier run of its colour only past runs whose pixels it does not touch:
// disjoint boxes share their draws, an overlapping fill still covers the outline under it.
TEST_F(D3D11PadTest, DisjointShapesShareRunsAndOverlapsKeepTheirOrder)
{
    TestPadHost& host = PadTestHost();
    Canvas canvas;
    ASSERT_HRESULT_SUCCEEDED(corvane::test::MakeCanvas(host.device.Get(), 64, 48, true, canvas));
    host.Clear(canvas, 0xFF000000u);
    uint32_t draws = 0;
    {
        D3D11Pad pad(&host, nullptr, TargetOf(canvas));
        const uint32_t before = D3D11Pad::DrawCount();
        pad.SelectPen(tools.pen.get());
        pad.SelectBrush(tools.brush.get());
        pad.DrawRectangle(2, 2, 20, 20);    // fill, then its outline
        pad.DrawRectangle(40, 2, 60, 20);   // far from both: joins the two runs
        pad.SelectPen(nullptr);
        pad.DrawRectangle(10, 10, 30, 30);  // over the first outline: a run of its own
        pad.Flush();
        draws = D3D11Pad::DrawCount() - before;
    }
    EXPECT_EQ(draws, 3u);
    const std::vector<uint32_t> pixels = host.Read(canvas);
    const auto at = [&](int x, int y) { return pixels[size_t(y) * 64 + size_t(x)] & 0xFFFFFFu; };
    EXPECT_EQ(at(3, 10), kRedRgb) << "the first outline";
    EXPECT_EQ(at(20, 15), kGreenRgb) << "the later fill covers the outline it overlaps";
    EXPECT_EQ(at(41, 10), kRedRgb) << "the far rectangle's outline";
    EXPECT_EQ(at(50, 10), kGreenRgb) << "and its fill under it";
}

TEST_F(D3D11PadTest, CountsOutOfRangeDrawNothingOrTheOutlineOnly)
{
    const IVECTOR2 points[] = {{2, 2}, {30, 2}, {30, 30}};
    const Picture nothing = DrawWithD3D11Pad([&](vdx::Sketchpad& p) {
        p.SelectPen(tools.pen.get());
        p.SelectBrush(tools.brush.get());
        p.DrawPolyline(points, -1);
        p.DrawPolyline(points, 1);
        p.DrawPolyline(nullptr, 3);
        p.DrawPolygon(points, 2);
        p.DrawPolygon(points, -7);
    });
    EXPECT_EQ(nothing.DrawnCount(), 0);

    // 70 000 points cannot be named by 16-bit indices: the outline alone is drawn.
    const std::vector<IVECTOR2> many = Circle(70000, 30, 22, 18);
    const Picture outline = DrawWithD3D11Pad([&](vdx::Sketchpad& p) {
        p.SelectPen(tools.pen.get());
        p.SelectBrush(tools.brush.get());
        p.DrawPolygon(many.data(), static_cast<int>(many.size()));
    });
    EXPECT_EQ(outline.CountColour(kGreenRgb), 0);
    EXPECT_GT(outline.CountColour(kRedRgb), 80);
}

TEST_F(D3D11PadTest, DottedPensLeaveGaps)
{
    const auto draw = [&](vdx::Pen* pen) {
        return DrawWithD3D11Pad([=](vdx::Sketchpad& p) {
            p.SelectPen(pen);
            p.DrawLine(0, 4, 48, 4);  // row 5, from column 1
            p.DrawEllipse(4, 10, 44, 46);
        });
    };
    const Picture solid = draw(tools.pen.get());
    const Picture dotted = draw(tools.dottedPen.get());
    int solidRow = 0, dottedRow = 0, gaps = 0;
    for (int x = 1; x < 48; ++x) {
        solidRow += solid.Drawn(x, 5);
        dottedRow += dotted.Drawn(x, 5);
        gaps += dotted.Drawn(x - 1, 5) && !dotted.Drawn(x, 5);
    }
    EXPECT_EQ(solidRow, 47);
    EXPECT_NEAR(dottedRow, 24, 3);
    EXPECT_GE(gaps, 6);
    // The ellipse's dots follow its ring (radians scaled to pixels).
    const int solidRing = solid.DrawnCount() - solidRow - 1;
    const int dottedRing = dotted.DrawnCount() - dottedRow;
    EXPECT_GT(dottedRing, solidRing / 4);
    EXPECT_LT(dottedRing, solidRing * 3 / 4);
}

TEST_F(D3D11PadTest, InvisiblePenDrawsNoLineAndLeavesTheCursor)
{
    const Picture p = DrawWithD3D11Pad([&](vdx::Sketchpad& pad) {
        pad.MoveCursor(0, 0);
        pad.SelectPen(tools.invisiblePen.get());
        pad.DrawLineTo(30, 30);
        pad.DrawLine(0, 20, 40, 20);
        pad.SelectPen(nullptr);
        pad.DrawLineTo(30, 40);
        pad.SelectPen(tools.pen.get());
        pad.DrawLineTo(30, 0);  // from the cursor, still (1, 1): along row 1
    });
    int x0, y0, x1, y1;
    ASSERT_TRUE(p.Bounds(x0, y0, x1, y1)) << p.Art();
    EXPECT_EQ(y0, 1);
    EXPECT_EQ(y1, 1);
    EXPECT_EQ(x0, 1);
    EXPECT_EQ(x1, 30);
}

TEST_F(D3D11PadTest, PixelsAreWrittenRawInsideTheTargetOnly)
{
    TestPadHost& host = PadTestHost();
    Canvas canvas;
    ASSERT_HRESULT_SUCCEEDED(corvane::test::MakeCanvas(host.device.Get(), 16, 8, true, canvas));
    host.Clear(canvas, 0xFF101010u);
    {
        D3D11Pad pad(&host, nullptr, TargetOf(canvas));
        pad.SetDrawingOrigin(5, 5);              // not applied to pixels
        pad.DrawPixel(0, 0, 0x000000FFu);        // red, alpha 0 written as 0
        pad.DrawPixel(3, 4, 0x80FF0000u);        // blue at alpha 0x80
        pad.DrawPixel(-1, 5, 0xFFFFFFFFu);
        pad.DrawPixel(16, 5, 0xFFFFFFFFu);
        pad.DrawPixel(5, 8, 0xFFFFFFFFu);
        pad.DrawPixel(5, -3, 0xFFFFFFFFu);
    }
    const std::vector<uint32_t> pixels = host.Read(canvas);
    EXPECT_EQ(pixels[0], 0x00FF0000u);
    EXPECT_EQ(pixels[4 * 16 + 3], 0x800000FFu);
    for (size_t i = 0; i < pixels.size(); ++i) {
        if (i == 0 || i == 4 * 16 + 3) continue;
        EXPECT_EQ(pixels[i], 0xFF101010u) << "pixel " << i % 16 << "," << i / 16;
    }
}

TEST_F(D3D11PadTest, NewPadStateAndColourReturns)
{
    TestPadHost& host = PadTestHost();
    D3D11Pad pad(&host, nullptr, host.LayerTarget());
    EXPECT_FALSE(pad.PrintText(0, 0, "text", 4)) << "no font selected";
    EXPECT_EQ(pad.GetCharacterSize(), 0u);
    EXPECT_EQ(pad.GetTextWidth("text", 4), 0u);
    EXPECT_EQ(pad.GetGdiContext(), nullptr);
    EXPECT_EQ(pad.SetTextColour(0x000000FFu), 0xFF00FF00u);  // green at first
    EXPECT_EQ(pad.SetTextColour(0x12345678u), 0xFF0000FFu);  // alpha 0 came back opaque
    EXPECT_EQ(pad.SetTextColour(0), 0x12345678u);
    EXPECT_EQ(pad.SetBackgroundColour(0x00FF0000u), 0xFF000000u);  // black at first
    EXPECT_EQ(pad.SetBackgroundColour(0), 0xFFFF0000u);
    vdx::Pen* pen = tools.pen.get();
    vdx::Brush* brush = tools.brush.get();
    EXPECT_EQ(pad.SelectPen(pen), nullptr);
    EXPECT_EQ(pad.SelectPen(nullptr), pen);
    EXPECT_EQ(pad.SelectBrush(brush), nullptr);
    EXPECT_EQ(pad.SelectBrush(nullptr), brush);
}

}  // namespace
