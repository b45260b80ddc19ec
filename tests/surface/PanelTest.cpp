// The panel renderer on Wine's device: panel groups with surfaces and MFDs drawn at the
// window pixels the panel transform gives, the groups that must be skipped, and the 2D layer
// composed over the frame only when it was used.
#include "surface/PanelRenderer.h"
#include "surface/TextureManager.h"
#include "tests/support/TestDevice.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using corvane::test::ReadPixels;
using corvane::test::TestServices;

constexpr uint32_t kW = 64, kH = 48;
constexpr uint32_t kBackground = 0xFF202020u;

// A rectangle of the panel as one group: vertices top-left, top-right, bottom-right,
// bottom-left in panel pixels (clockwise on screen), texture coordinates 0..1.
struct PanelQuad {
    NTVERTEX vertices[4];
    uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    MESHGROUP group = {};

    PanelQuad(float x0, float y0, float x1, float y1, int32_t texture)
        : vertices{{x0, y0, 0, 0, 0, 0, 0, 0}, {x1, y0, 0, 0, 0, 0, 1, 0},
                   {x1, y1, 0, 0, 0, 0, 1, 1}, {x0, y1, 0, 0, 0, 0, 0, 1}}
    {
        group.Vtx = vertices;
        group.Idx = indices;
        group.nVtx = 4;
        group.nIdx = 6;
        group.TexIdx = texture;
        group.TexIdxEx = -1;
    }
};

class Panels : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_HRESULT_SUCCEEDED(host.Create(kW, kH));
        manager = std::make_unique<TextureManager>(host);
        ASSERT_HRESULT_SUCCEEDED(manager->CreateBlitPipeline());
        panels = std::make_unique<PanelRenderer>(host, *manager);
        ASSERT_HRESULT_SUCCEEDED(panels->Create());
        const float background[4] = {0x20 / 255.0f, 0x20 / 255.0f, 0x20 / 255.0f, 1.0f};
        host.context->ClearRenderTargetView(host.main.view.Get(), background);
    }

    // A surface of one colour with alpha 255 (fills write alpha 0, so it comes from a bitmap).
    D3D11Surface* Opaque(uint32_t colour)
    {
        std::vector<uint32_t> bits(16 * 16, colour | 0xFF000000u);
        HBITMAP bitmap = CreateBitmap(16, 16, 1, 32, bits.data());
        D3D11Surface* s = manager->Registry().CreateSurfaceFromBitmap(bitmap);
        DeleteObject(bitmap);
        EXPECT_NE(s, nullptr);
        return s;
    }

    std::vector<uint32_t> Frame()
    {
        return ReadPixels(host.device.Get(), host.context.Get(), host.main.texture.Get());
    }

    TestServices host;
    std::unique_ptr<TextureManager> manager;
    std::unique_ptr<PanelRenderer> panels;
};

TEST_F(Panels, GroupsLandWhereTheTransformPutsThem)
{
    D3D11Surface* released = Opaque(0x00FFFFu);
    ASSERT_TRUE(manager->Registry().ReleaseSurface(released));  // still in memory, no longer held
    SURFHANDLE surfaces[4] = {HandleOf(Opaque(0xFF0000u)), nullptr, HandleOf(Opaque(0x0000FFu)),
                              HandleOf(released)};
    D3D11Surface* mfd = manager->Registry().CreateSurface(16, 16);
    ASSERT_TRUE(manager->Operations().FillSurface(
        mfd, 0xFF00FF00u));  // alpha 0: the MFD's own alpha is ignored
    host.mfds[0] = HandleOf(mfd);
    host.items.mfdTransparency = 100;

    // Panel pixel (x, y) -> window pixel (x + 8, y + 4).
    PanelQuad red(0, 0, 8, 8, 0);
    PanelQuad missingSurface(10, 0, 18, 8, 1);       // a none entry: skipped
    PanelQuad hidden(20, 0, 28, 8, 2);
    hidden.group.UsrFlag = GRPFLAG_HIDDEN;
    PanelQuad display(0, 20, 8, 28, int32_t(0xFFFFFFF5u));   // MFD 0
    PanelQuad closedDisplay(20, 20, 28, 28, int32_t(0xFFFFFFF6u));  // MFD 1 is not open
    PanelQuad dropped(40, 20, 48, 28, 3);            // a surface the host has released
    MESHGROUP* groups[] = {&red.group, &missingSurface.group, &hidden.group, &display.group,
                           &closedDisplay.group, &dropped.group};
    const MATRIX3 transform = {1, 0, 8, 0, 1, 4, 0, 0, 1};
    ASSERT_TRUE(panels->RenderPanelGroups(surfaces, groups, 6, transform));

    const std::vector<uint32_t> px = Frame();
    auto at = [&](uint32_t x, uint32_t y) { return px[y * kW + x] & 0x00FFFFFFu; };
    EXPECT_EQ(at(12, 8), 0xFF0000u);
    EXPECT_EQ(at(7, 8), 0x202020u) << "left of the panel group";
    EXPECT_EQ(at(22, 8), 0x202020u) << "a none surface";
    EXPECT_EQ(at(32, 8), 0x202020u) << "a hidden group";
    EXPECT_EQ(at(12, 28), 0x00FF00u) << "MFD 0, fully opaque";
    EXPECT_EQ(at(32, 28), 0x202020u) << "a display that is not open";
    EXPECT_EQ(at(52, 28), 0x202020u) << "a surface that is no longer held";
    // The MFD quad's far texture coordinates are pushed just past its edge.
    EXPECT_FLOAT_EQ(display.vertices[1].tu, 1.002f);
    EXPECT_FLOAT_EQ(display.vertices[2].tv, 1.002f);
    EXPECT_FLOAT_EQ(display.vertices[3].tu, 1.002f);
    EXPECT_FLOAT_EQ(display.vertices[3].tv, 1.002f);
    EXPECT_FLOAT_EQ(red.vertices[1].tu, 1.0f) << "panel surfaces are left alone";
}

TEST_F(Panels, MfdTransparencyAndSmallGroups)
{
    D3D11Surface* mfd = manager->Registry().CreateSurface(16, 16);
    ASSERT_TRUE(manager->Operations().FillSurface(mfd, 0xFFFFFFFFu));
    host.mfds[0] = HandleOf(mfd);
    host.items.mfdTransparency = 50;

    // A three-vertex MFD group: drawn, but its vertices are not patched.
    PanelQuad triangle(0, 0, 16, 16, int32_t(0xFFFFFFF5u));
    triangle.group.nVtx = 3;
    triangle.group.nIdx = 3;
    MESHGROUP* groups[] = {&triangle.group};
    const MATRIX3 identity = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    ASSERT_TRUE(panels->RenderPanelGroups(nullptr, groups, 1, identity));
    EXPECT_FLOAT_EQ(triangle.vertices[1].tu, 1.0f);
    EXPECT_FLOAT_EQ(triangle.vertices[2].tv, 1.0f);

    const std::vector<uint32_t> px = Frame();
    const uint32_t red = (px[2 * kW + 12] >> 16) & 0xFF;  // inside the top-right triangle
    EXPECT_NEAR(int(red), (0x20 + 0xFF) / 2, 2) << "half white over the background";
    EXPECT_EQ(px[12 * kW + 2] & 0x00FFFFFFu, 0x202020u) << "below the triangle's diagonal";
}

// A display the device drew last is shown from a copy, taken anew when its contents may have
// changed: each way of writing it shows on the next frame, and one that GDI wrote last is
// shown from its own texture.
TEST_F(Panels, DisplaysShowTheirLatestContents)
{
    D3D11Surface* mfd = manager->Registry().CreateSurface(16, 16);
    ASSERT_NE(mfd, nullptr);
    D3D11Surface* blue = Opaque(0x0000FFu);
    host.mfds[0] = HandleOf(mfd);
    host.items.mfdTransparency = 100;
    const auto clearTarget = [&](float r, float g, float b) {
        const float rgba[4] = {r, g, b, 1.0f};
        ID3D11RenderTargetView* target = mfd->GetTargetView();
        ASSERT_NE(target, nullptr);
        host.context->ClearRenderTargetView(target, rgba);
    };
    const auto gdiFill = [&](COLORREF colour) {
        HDC dc = manager->AcquireDC(mfd);
        ASSERT_NE(dc, nullptr);
        const RECT all = {0, 0, 16, 16};
        HBRUSH brush = CreateSolidBrush(colour);
        FillRect(dc, &all, brush);
        DeleteObject(brush);
        manager->ReleaseSurfaceDC(mfd);
    };
    struct Case {
        const char* name;
        std::function<void()> write;
        uint32_t shown;
        bool fromCopy;
    };
    const Case cases[] = {
        {"a fill on the device", [&] { manager->Operations().FillSurface(mfd, 0xFF00FF00u); },
         0x00FF00u, true},
        {"nothing written since", [] {}, 0x00FF00u, true},
        {"a clear of its render target, as the GPU pad draws", [&] { clearTarget(1, 0, 0); },
         0xFF0000u, true},
        {"nothing written since the clear", [] {}, 0xFF0000u, true},
        {"a copy from another surface", [&] { manager->Operations().Blit(mfd, 0, 0, blue, 0); },
         0x0000FFu, true},
        {"GDI", [&] { gdiFill(RGB(255, 255, 255)); }, 0xFFFFFFu, false},
        {"a fill put off for GDI, made on the device when shown",
         [&] { manager->Operations().FillSurface(mfd, 0xFFFFFF00u); }, 0xFFFF00u, true},
        {"GDI over the copy's contents", [&] { gdiFill(RGB(255, 0, 255)); }, 0xFF00FFu, false},
        {"the device again", [&] { clearTarget(0, 1, 1); }, 0x00FFFFu, true},
    };
    PanelQuad display(0, 0, 16, 16, int32_t(0xFFFFFFF5u));
    MESHGROUP* groups[] = {&display.group};
    const MATRIX3 identity = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.write();
        ASSERT_TRUE(panels->RenderPanelGroups(nullptr, groups, 1, identity));
        EXPECT_EQ(Frame()[8 * kW + 8] & 0x00FFFFFFu, c.shown);
        EXPECT_EQ(mfd->GetShownView(host.context.Get()) != mfd->GetShaderView(), c.fromCopy);
    }
}

// The index buffer is written only when a batch's indices differ from what it holds: frames
// whose groups keep their counts but change their indices, or outgrow the buffer, draw the
// triangles of that frame.
TEST_F(Panels, EachFrameDrawsItsOwnIndices)
{
    SURFHANDLE surfaces[1] = {HandleOf(Opaque(0xFF0000u))};
    const MATRIX3 identity = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const std::vector<uint16_t> both = {0, 1, 2, 0, 2, 3};
    const std::vector<uint16_t> upper = {0, 1, 2, 0, 1, 2};  // the upper right triangle twice
    const std::vector<uint16_t> lower = {0, 2, 3, 0, 2, 3};
    std::vector<uint16_t> many;  // past the first capacity of 1024 indices
    for (int i = 0; i < 200; ++i) many.insert(many.end(), both.begin(), both.end());
    struct Case {
        const char* name;
        const std::vector<uint16_t>* indices;
        bool upperDrawn, lowerDrawn;
    };
    const Case cases[] = {
        {"both triangles", &both, true, true},
        {"the same indices again", &both, true, true},
        {"upper only", &upper, true, false},
        {"lower only", &lower, false, true},
        {"a batch that grows the buffer", &many, true, true},
        {"upper only after it", &upper, true, false},
    };
    const float background[4] = {0x20 / 255.0f, 0x20 / 255.0f, 0x20 / 255.0f, 1.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.context->ClearRenderTargetView(host.main.view.Get(), background);
        PanelQuad quad(0, 0, 16, 16, 0);
        std::vector<uint16_t> indices = *c.indices;
        quad.group.Idx = indices.data();
        quad.group.nIdx = uint32_t(indices.size());
        MESHGROUP* groups[] = {&quad.group};
        ASSERT_TRUE(panels->RenderPanelGroups(surfaces, groups, 1, identity));
        const std::vector<uint32_t> px = Frame();
        EXPECT_EQ(px[2 * kW + 12] & 0x00FFFFFFu, c.upperDrawn ? 0xFF0000u : 0x202020u);
        EXPECT_EQ(px[12 * kW + 2] & 0x00FFFFFFu, c.lowerDrawn ? 0xFF0000u : 0x202020u);
    }
}

TEST_F(Panels, LayerIsComposedOnlyWhenUsed)
{
    const float black[4] = {0, 0, 0, 1};
    host.context->ClearRenderTargetView(host.layer.view.Get(), black);
    D3D11Surface* white = Opaque(0xFFFFFFu);
    ASSERT_TRUE(manager->Operations().Blit(nullptr, 10, 10, white, 0));

    // The first composition draws the whole layer, whatever boxes it is given.
    panels->ComposeLayer(0, LayerBoxes{});
    EXPECT_EQ(Frame(), std::vector<uint32_t>(kW * kH, kBackground)) << "nothing drawn";
    std::vector<uint32_t> layer =
        ReadPixels(host.device.Get(), host.context.Get(), host.layer.texture.Get());
    EXPECT_EQ(layer[12 * kW + 12], 0xFFFFFFFFu) << "and the layer keeps its picture";

    panels->ComposeLayer(1, LayerBoxes{});
    const std::vector<uint32_t> px = Frame();
    EXPECT_EQ(px[12 * kW + 12] & 0x00FFFFFFu, 0xFFFFFFu);
    EXPECT_EQ(px[25 * kW + 25] & 0x00FFFFFFu, 0xFFFFFFu);
    EXPECT_EQ(px[5 * kW + 5] & 0x00FFFFFFu, 0x202020u) << "black in the layer leaves the frame";
    EXPECT_EQ(px[30 * kW + 30] & 0x00FFFFFFu, 0x202020u);
    layer = ReadPixels(host.device.Get(), host.context.Get(), host.layer.texture.Get());
    EXPECT_EQ(layer, std::vector<uint32_t>(kW * kH, 0xFF000000u)) << "cleared for the next frame";
}

// After the first composition only the boxes drawn since the last one are composed; with none,
// nothing is drawn and the layer is not cleared.
TEST_F(Panels, LayerIsComposedWithinItsDrawnBoxes)
{
    const float black[4] = {0, 0, 0, 1};
    host.context->ClearRenderTargetView(host.layer.view.Get(), black);
    panels->ComposeLayer(1, LayerBoxes{});  // the whole layer, then cleared
    D3D11Surface* white = Opaque(0xFFFFFFu);
    ASSERT_TRUE(manager->Operations().Blit(nullptr, 2, 2, white, 0));    // 2 .. 17
    ASSERT_TRUE(manager->Operations().Blit(nullptr, 24, 24, white, 0));  // 24 .. 39
    panels->ComposeLayer(1, LayerBoxes{});
    std::vector<uint32_t> px = Frame();
    EXPECT_EQ(px[8 * kW + 8] & 0x00FFFFFFu, 0x202020u) << "no box, nothing composed";
    std::vector<uint32_t> layer =
        ReadPixels(host.device.Get(), host.context.Get(), host.layer.texture.Get());
    EXPECT_EQ(layer[8 * kW + 8], 0xFFFFFFFFu) << "and nothing cleared";

    LayerBoxes boxes;
    AddLayerBox(boxes, 0, 0, 9.5f, 12, kW, kH);  // pixels 0 .. 9 by 0 .. 12
    panels->ComposeLayer(1, boxes);
    px = Frame();
    EXPECT_EQ(px[8 * kW + 8] & 0x00FFFFFFu, 0xFFFFFFu) << "inside the box";
    EXPECT_EQ(px[12 * kW + 9] & 0x00FFFFFFu, 0xFFFFFFu) << "its last pixel";
    EXPECT_EQ(px[12 * kW + 10] & 0x00FFFFFFu, 0x202020u) << "past its right edge";
    EXPECT_EQ(px[13 * kW + 8] & 0x00FFFFFFu, 0x202020u) << "past its bottom edge";
    EXPECT_EQ(px[30 * kW + 30] & 0x00FFFFFFu, 0x202020u) << "the other square";
    layer = ReadPixels(host.device.Get(), host.context.Get(), host.layer.texture.Get());
    EXPECT_EQ(layer, std::vector<uint32_t>(kW * kH, 0xFF000000u)) << "cleared whole";
}

}  // namespace
