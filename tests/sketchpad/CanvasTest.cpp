// GPU pads on the client's own surfaces, which draw into places of one shared canvas: the
// pictures are those drawn straight into a surface, pixel for pixel, with nothing of one place
// in another, pads open at the same time included; every way to a surface's texture finds its
// picture; a fill replaces it, a pad opened again draws on over it or over what was written
// to the texture since; and the canvas starting again, and surfaces going, keep every picture.
#include "PadFixture.h"

#include "sketchpad/D3D11Pad.h"
#include "sketchpad/DrawingTools.h"
#include "sketchpad/SketchpadFactory.h"
#include "surface/TextureManager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

using corvane::test::ReadPixels;

constexpr uint32_t kSide = 64;
SURFHANDLE const kReference = reinterpret_cast<SURFHANDLE>(0x5000);

// A fill's colour as the host gives it, and the texel it makes (alpha 0).
constexpr uint32_t Texel(uint32_t colour) { return colour & 0x00FFFFFFu; }

class CanvasTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.ResetRecords();
        host.RemoveSurfaces();
        manager = std::make_unique<TextureManager>(host);
        ASSERT_HRESULT_SUCCEEDED(manager->CreateBlitPipeline());
        host.manager = manager.get();
        font = MakeFont(&host, 12, false, "Courier New", 0, 0);
        pen = MakePen(1, 3, 0x0000FF00u);
        brush = MakeBrush(0x00204080u);
        ASSERT_NE(font, nullptr);
    }
    void TearDown() override
    {
        DropFont(font);
        DropPen(pen);
        DropBrush(brush);
        host.manager = nullptr;
        manager.reset();
        host.RemoveSurfaces();
    }

    D3D11Surface* Surface(uint32_t side = kSide)
    {
        D3D11Surface* s = manager->Registry().CreateSurface(side, side);
        EXPECT_NE(s, nullptr);
        return s;
    }
    std::vector<uint32_t> Pixels(D3D11Surface* s)
    {
        return ReadPixels(host.device.Get(), host.context.Get(), s->Texture());
    }
    // What `draw` makes on a surface filled with `colour`, drawn straight into a texture.
    std::vector<uint32_t> Reference(uint32_t colour,
                                    const std::function<void(vdx::Sketchpad&)>& draw,
                                    uint32_t side = kSide)
    {
        Canvas& c = host.AddSurface(kReference, side, side);
        host.Clear(c, Texel(colour));
        vdx::Sketchpad* pad = OpenSketchpad(host, kReference);
        EXPECT_TRUE(pad != nullptr && dynamic_cast<D3D11Pad*>(pad) != nullptr);
        if (pad) draw(*pad);
        CloseSketchpad(host, pad);
        std::vector<uint32_t> pixels = host.Read(c);
        host.surfaces.erase(kReference);
        return pixels;
    }
    void Draw(D3D11Surface* s, const std::function<void(vdx::Sketchpad&)>& draw)
    {
        vdx::Sketchpad* pad = OpenSketchpad(host, HandleOf(s));
        ASSERT_TRUE(pad != nullptr && dynamic_cast<D3D11Pad*>(pad) != nullptr);
        draw(*pad);
        CloseSketchpad(host, pad);
    }

    // Text, a wide line that runs far past the surface's edges, a box and an ellipse that
    // reach past them, a polygon and a pixel: everything a place must keep to itself.
    std::function<void(vdx::Sketchpad&)> Page(int variant)
    {
        return [this, variant](vdx::Sketchpad& pad) {
            pad.SelectFont(font);
            pad.SetTextColour(0x0000FFFFu);
            char text[16];
            std::snprintf(text, sizeof(text), "PAGE %d", variant);
            pad.PrintText(2, 2, text, int(std::strlen(text)));
            pad.SelectPen(pen);
            pad.DrawLine(-50, -40 + variant * 7, 120, 90);
            pad.SelectBrush(brush);
            pad.DrawRectangle(40, 30 + variant, 90, 80);
            pad.DrawEllipse(-10, 40, 30, 75 - variant);
            const vdx::IVECTOR2 points[4] = {{10, 20}, {30, 22}, {24, 36 + variant}, {12, 30}};
            pad.DrawPolygon(points, 4);
            pad.DrawPixel(5 + variant, 60, 0xFFFFFFFFu);
            pad.SelectBrush(nullptr);
            pad.SelectPen(nullptr);
            pad.SelectFont(nullptr);
        };
    }

    TestPadHost& host = PadTestHost();
    std::unique_ptr<TextureManager> manager;
    vdx::Font* font = nullptr;
    vdx::Pen* pen = nullptr;
    vdx::Brush* brush = nullptr;
};

TEST_F(CanvasTest, PicturesAreThoseDrawnStraightIntoASurface)
{
    D3D11Surface* a = Surface();
    D3D11Surface* b = Surface();
    const uint32_t tintA = 0x00203040u, tintB = 0x00402010u;

    // The first pads: the places start as the textures (filled on the device).
    ASSERT_TRUE(manager->Operations().FillSurface(a, tintA));
    ASSERT_TRUE(manager->Operations().FillSurface(b, tintB));
    EXPECT_FALSE(a->FillPending()) << "a surface without a place is filled at once";
    Draw(a, Page(1));
    Draw(b, Page(2));
    EXPECT_TRUE(a->InCanvas());
    EXPECT_TRUE(b->InCanvas());
    EXPECT_EQ(manager->Operations().Canvas().Holders(), 2u);
    EXPECT_EQ(Pixels(a), Reference(tintA, Page(1)));
    EXPECT_EQ(Pixels(b), Reference(tintB, Page(2)));
    EXPECT_FALSE(a->InCanvas()) << "the texture took the picture";

    // The host's frames after: a fill waits for the pad, which writes it into the place.
    for (int frame = 3; frame < 5; ++frame) {
        SCOPED_TRACE(frame);
        ASSERT_TRUE(manager->Operations().FillSurface(a, tintB));
        ASSERT_TRUE(manager->Operations().FillSurface(b, tintA));
        EXPECT_TRUE(a->FillPending());
        Draw(a, Page(frame));
        Draw(b, Page(frame + 1));
        EXPECT_FALSE(a->FillPending());
        EXPECT_EQ(Pixels(a), Reference(tintB, Page(frame)));
        EXPECT_EQ(Pixels(b), Reference(tintA, Page(frame + 1)));
    }

    // Both pads open at once, drawing in turn.
    ASSERT_TRUE(manager->Operations().FillSurface(a, tintA));
    ASSERT_TRUE(manager->Operations().FillSurface(b, tintB));
    vdx::Sketchpad* padA = OpenSketchpad(host, HandleOf(a));
    vdx::Sketchpad* padB = OpenSketchpad(host, HandleOf(b));
    ASSERT_TRUE(padA != nullptr && padB != nullptr);
    padA->SelectFont(font);
    padB->SelectFont(font);
    padA->SetTextColour(0x0000FFFFu);
    padB->SetTextColour(0x0000FFFFu);
    padA->PrintText(2, 2, "PAGE 5", 6);
    padB->PrintText(2, 2, "PAGE 6", 6);
    padA->SelectPen(pen);
    padA->DrawLine(-50, -5, 120, 90);
    padB->SelectPen(pen);
    padB->DrawLine(-50, 2, 120, 90);
    padA->SelectPen(nullptr);
    padB->SelectPen(nullptr);
    padA->SelectFont(nullptr);
    padB->SelectFont(nullptr);
    CloseSketchpad(host, padB);
    CloseSketchpad(host, padA);
    const auto nested = [&](int variant) {
        return [&, variant](vdx::Sketchpad& pad) {
            pad.SelectFont(font);
            pad.SetTextColour(0x0000FFFFu);
            pad.PrintText(2, 2, variant == 5 ? "PAGE 5" : "PAGE 6", 6);
            pad.SelectPen(pen);
            pad.DrawLine(-50, variant == 5 ? -5 : 2, 120, 90);
            pad.SelectPen(nullptr);
            pad.SelectFont(nullptr);
        };
    };
    EXPECT_EQ(Pixels(a), Reference(tintA, nested(5)));
    EXPECT_EQ(Pixels(b), Reference(tintB, nested(6)));
}

// After a pad drew a box on a filled surface in the canvas, each way to the texture finds the
// picture, and what comes after it builds on what it found.
TEST_F(CanvasTest, EveryWayToTheTextureFindsThePicture)
{
    const uint32_t tint = 0x00102030u;
    D3D11Surface* s = Surface();
    D3D11Surface* other = Surface();
    vdx::Brush* red = MakeBrush(0x000000FFu);  // sketchpad colours are 0xAABBGGRR
    const auto boxes = [&](std::vector<int> at) {
        return [&, at](vdx::Sketchpad& pad) {
            pad.SelectBrush(red);
            for (int x : at) pad.DrawRectangle(x, 8, x + 16, 24);
            pad.SelectBrush(nullptr);
        };
    };
    const std::vector<uint32_t> one = Reference(tint, boxes({8}));
    const std::vector<uint32_t> two = Reference(tint, boxes({8, 40}));
    const std::vector<uint32_t> none(size_t(kSide) * kSide, Texel(tint));
    // GDI gives no alpha.
    const auto rgb = [](std::vector<uint32_t> px) {
        for (uint32_t& p : px) p &= 0x00FFFFFFu;
        return px;
    };
    struct Case {
        const char* name;
        std::function<std::vector<uint32_t>()> read;
        std::vector<uint32_t> seen;
    };
    const Case cases[] = {
        {"a read of the texture", [&] { return Pixels(s); }, one},
        {"GDI",
         [&] {
             std::vector<uint32_t> px(size_t(kSide) * kSide, 0);
             HDC dc = manager->AcquireDC(s);
             if (!dc) return px;
             for (uint32_t y = 0; y < kSide; ++y)
                 for (uint32_t x = 0; x < kSide; ++x) {
                     const COLORREF c = GetPixel(dc, int(x), int(y));
                     px[y * kSide + x] = (uint32_t(GetRValue(c)) << 16) |
                                         (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
                 }
             manager->ReleaseSurfaceDC(s);
             return px;
         },
         rgb(one)},
        {"a copy onto another surface",
         [&] {
             manager->Operations().Blit(other, 0, 0, s, 0);
             return Pixels(other);
         },
         one},
        {"a fill replaces it",
         [&] {
             manager->Operations().FillSurface(s, tint);
             return Pixels(s);
         },
         none},
        {"a pad opened again draws on over it",
         [&] {
             Draw(s, boxes({40}));
             return Pixels(s);
         },
         two},
        {"a pad after a copy onto the texture draws on over the copy",
         [&] {
             Pixels(s);  // the texture takes the picture
             manager->Operations().FillSurface(other, tint);
             Draw(other, boxes({8}));
             manager->Operations().Blit(s, 0, 0, other, 0);
             Draw(s, boxes({40}));
             return Pixels(s);
         },
         two},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The texture holds something else than the picture the case reads.
        ASSERT_TRUE(manager->Operations().FillSurface(s, 0x00FFFFFFu));
        ASSERT_EQ(Pixels(s), std::vector<uint32_t>(size_t(kSide) * kSide, 0x00FFFFFFu));
        ASSERT_TRUE(manager->Operations().FillSurface(s, tint));
        Draw(s, boxes({8}));
        ASSERT_TRUE(s->InCanvas());
        EXPECT_EQ(c.read(), c.seen);
    }
    DropBrush(red);
}

// More pictures than the canvas has places: it starts again, each picture going into its
// texture first; and surfaces that go leave their places.
TEST_F(CanvasTest, StartingAgainAndSurfacesGoingKeepEveryPicture)
{
    constexpr uint32_t kLarge = SurfaceOperations::kMostCanvasEdge;
    const uint32_t tint = 0x00101010u;
    std::vector<D3D11Surface*> all;
    std::vector<vdx::Brush*> brushes;
    for (uint32_t i = 0; i < 12; ++i) {
        all.push_back(Surface(kLarge));
        ASSERT_NE(all.back(), nullptr);
        brushes.push_back(MakeBrush((0x10u * (i + 1)) << 16));
    }
    const auto box = [&](size_t i, int frame) {
        return [&, i, frame](vdx::Sketchpad& pad) {
            pad.SelectBrush(brushes[i]);
            pad.DrawRectangle(int(i) * 8 + frame, 4, int(i) * 8 + frame + 8, 12);
            pad.SelectBrush(nullptr);
        };
    };
    size_t mostHolders = 0;
    for (int frame = 0; frame < 2; ++frame) {
        for (size_t i = 0; i < all.size(); ++i) {
            ASSERT_TRUE(manager->Operations().FillSurface(all[i], tint));
            Draw(all[i], box(i, frame));
            mostHolders = std::max(mostHolders, manager->Operations().Canvas().Holders());
        }
    }
    EXPECT_LT(mostHolders, all.size()) << "the canvas never started again";
    for (size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Pixels(all[i]), Reference(tint, box(i, 1), kLarge));
    }
    for (D3D11Surface* s : all) EXPECT_TRUE(manager->Registry().ReleaseSurface(s));
    // Released surfaces go a few frames later, one slot's worth of ageing at a time.
    for (int sweep = 0; sweep < 20; ++sweep) manager->SweepReleased();
    EXPECT_EQ(manager->Operations().Canvas().Holders(), 0u);
    for (vdx::Brush* b : brushes) DropBrush(b);
}

}  // namespace
