// Surface rules without a device: host colours, the clipping of fills, blits and bitmap
// rectangles (with sizes that would wrap in 32-bit sums), the blit quad, the panel matrix, the
// scratch edges and the settings the surfaces take from the stored items.
#include "surface/SurfaceRules.h"
#include "surface/SurfaceSettings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>
#include <ostream>

namespace {

// ---------------------------------------------------------------------------------------------
// Colours
// ---------------------------------------------------------------------------------------------

TEST(SurfaceColours, MakeColourTakesTheLowBytes)
{
    EXPECT_EQ(MakeColour(1, 2, 3), 0xFF010203u);
    // Each channel is masked before it is shifted into place. Unmasked, the green 0x100 would
    // carry into the lowest bit of red; here it becomes 0 and the red 0x1FF becomes 0xFF.
    EXPECT_EQ(MakeColour(0x1FF, 0x100, 0xAB), 0xFFFF00ABu);
}

TEST(SurfaceColours, KeyAndFillFloats)
{
    const ColourFloats key = ColourToFloats(0x00FF8000u);
    EXPECT_FLOAT_EQ(key.r, 1.0f);
    // Channels are divided by 255, not 256: 0x80 is 128 / 255 = 0.50196.
    EXPECT_NEAR(key.g, 0.50196f, 1e-5f);
    EXPECT_FLOAT_EQ(key.b, 0.0f);
    EXPECT_FLOAT_EQ(key.a, 0.0f);
    const ColourFloats fill = FillColour(0xFF336699u);
    EXPECT_NEAR(fill.r, 0x33 / 255.0f, 1e-6f);
    EXPECT_NEAR(fill.g, 0x66 / 255.0f, 1e-6f);
    EXPECT_NEAR(fill.b, 0x99 / 255.0f, 1e-6f);
    EXPECT_FLOAT_EQ(fill.a, 0.0f);  // fills write alpha 0 whatever the top byte says
}

// ---------------------------------------------------------------------------------------------
// Fills
// ---------------------------------------------------------------------------------------------

struct FillCase {
    const char* what;
    uint32_t x, y, w, h;
    bool accepted;
    // Compared only for accepted cases, so the refused ones leave it empty.
    Rect rect;
};

// GoogleTest prints a parameter through this operator, so a failing case shows its description
// instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const FillCase& c) { return os << c.what; }

class ClipFillTable : public ::testing::TestWithParam<FillCase> {};

TEST_P(ClipFillTable, OnA128By64Surface)
{
    const FillCase& c = GetParam();
    const std::optional<Rect> r = ClipFill({128, 64}, c.x, c.y, c.w, c.h);
    ASSERT_EQ(r.has_value(), c.accepted);
    // A refused fill has no rectangle, and reading the empty optional would be undefined.
    if (!r) return;
    EXPECT_EQ(r->x, c.rect.x);
    EXPECT_EQ(r->y, c.rect.y);
    EXPECT_EQ(r->w, c.rect.w);
    EXPECT_EQ(r->h, c.rect.h);
}

// A size of 0 means up to the edge: 128 - 10 = 118 and 64 - 10 = 54. At y 60 a height of
// 0xFFFFFFFF would make a 32-bit sum of 59, which looks inside the surface; the answer has to be
// the room left, 64 - 60 = 4. A start exactly on the edge is accepted with an empty rectangle, one
// pixel further is refused. A negative start arrives as a huge unsigned value and is refused, not
// cut to 0.
INSTANTIATE_TEST_SUITE_P(Cases, ClipFillTable, ::testing::Values(
    FillCase{"inside", 4, 5, 10, 20, true, {4, 5, 10, 20}},
    FillCase{"zero sizes reach the edges", 10, 10, 0, 0, true, {10, 10, 118, 54}},
    FillCase{"a width that wraps a 32-bit sum", 10, 10, 0xFFFFFFF0u, 5, true, {10, 10, 118, 5}},
    FillCase{"a height that wraps", 0, 60, 3, 0xFFFFFFFFu, true, {0, 60, 3, 4}},
    FillCase{"at the right edge: nothing left", 128, 0, 5, 5, true, {128, 0, 0, 5}},
    FillCase{"x past the edge", 129, 0, 5, 5, false, {}},
    FillCase{"a negative y from the host", 0, 0xFFFFFFFEu, 5, 5, false, {}}));

// ---------------------------------------------------------------------------------------------
// Blits
// ---------------------------------------------------------------------------------------------

TEST(BlitClipping, WholeSourceIsCutAtTheTargetEdges)
{
    const std::optional<CopyRects> c = ClipBlit({128, 128}, 100, 100, {64, 64});
    ASSERT_TRUE(c);
    // The room from 100 to 128 is 28 on both axes. The source shrinks by the same amount and keeps
    // its origin, so the pixels that remain are not scaled.
    EXPECT_EQ(c->target.w, 28u);
    EXPECT_EQ(c->target.h, 28u);
    EXPECT_EQ(c->source.x, 0u);
    EXPECT_EQ(c->source.w, 28u);
    EXPECT_FALSE(ClipBlit({128, 128}, 129, 0, {64, 64}));
    // As a signed number this y is -256; read as unsigned it lies far past the bottom edge.
    EXPECT_FALSE(ClipBlit({128, 128}, 0, 0xFFFFFF00u, {64, 64}));
}

TEST(BlitClipping, RectangleIsCutByTargetThenSource)
{
    // Target room 28 x 28, source room from (50, 60) 14 x 4: the smaller wins on each axis.
    std::optional<CopyRects> c = ClipBlitRect({128, 128}, 100, 100, {64, 64}, 50, 60, 40, 40);
    ASSERT_TRUE(c);
    // The width is the smallest of 40 asked, 28 in the target and 64 - 50 = 14 in the source; the
    // height is the smallest of 40, 28 and 64 - 60 = 4.
    EXPECT_EQ(c->target.w, 14u);
    EXPECT_EQ(c->target.h, 4u);
    EXPECT_EQ(c->source.x, 50u);
    EXPECT_EQ(c->source.y, 60u);
    c = ClipBlitRect({128, 128}, 0, 0, {64, 64}, 0, 0, 0xFFFFFFFFu, 0xFFFFFFFFu);
    ASSERT_TRUE(c);
    // The target has room for 128, so the source is what bounds a request of the largest size.
    EXPECT_EQ(c->source.w, 64u);
    EXPECT_EQ(c->source.h, 64u);
    EXPECT_FALSE(ClipBlitRect({128, 128}, 0, 0, {64, 64}, 65, 0, 1, 1));
    EXPECT_FALSE(ClipBlitRect({128, 128}, 0, 129, {64, 64}, 0, 0, 1, 1));
}

TEST(BlitClipping, ScaledSidesAreCutIndependently)
{
    // The source height would wrap: 60 + 0xFFFFFFF0 is 44 in 32 bits, which would seem to fit in
    // 64. It has to come out as the 4 rows left below 60. The target keeps 100 - 80 = 20 of its 40
    // columns.
    const std::optional<CopyRects> c =
        ClipScaledBlit({100, 100}, {80, 0, 40, 50}, {64, 64}, {0, 60, 64, 0xFFFFFFF0u});
    ASSERT_TRUE(c);
    EXPECT_EQ(c->target.w, 20u);  // target side cut, source width kept: the scale changes
    EXPECT_EQ(c->target.h, 50u);
    EXPECT_EQ(c->source.w, 64u);
    EXPECT_EQ(c->source.h, 4u);
    EXPECT_FALSE(ClipScaledBlit({100, 100}, {0, 0, 1, 1}, {64, 64}, {65, 0, 1, 1}));
}

TEST(BlitClipping, BitmapRectangle)
{
    std::optional<Rect> r = ClipBitmapRect({10, 9}, 0, 0, 0, 0);  // 0 means 4096: all of it
    ASSERT_TRUE(r);
    EXPECT_EQ(r->w, 10u);
    EXPECT_EQ(r->h, 9u);
    // Here 2 + 0xFFFFFFFF would wrap to 1; the width is cut to 10 - 2 = 8. The height fits, as 3 +
    // 4 is below 9, and stays.
    r = ClipBitmapRect({10, 9}, 2, 3, 0xFFFFFFFFu, 4);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->w, 8u);
    EXPECT_EQ(r->h, 4u);
    EXPECT_FALSE(ClipBitmapRect({10, 9}, 11, 0, 1, 1));
    // Unlike a fill, which accepts a start on the edge with an empty rectangle, a bitmap rectangle
    // that begins there is refused.
    EXPECT_FALSE(ClipBitmapRect({10, 9}, 10, 0, 1, 1));  // nothing left to convert
}

// ---------------------------------------------------------------------------------------------
// Quad and matrices
// ---------------------------------------------------------------------------------------------

TEST(BlitQuad, CornersInTargetAndSourceUnits)
{
    // Positions are fractions of the target and texture coordinates are fractions of the source.
    // The target spans 50 / 200 to 150 / 200 and 25 / 100 to 75 / 100, the source 16 / 64 to 48 /
    // 64 and 8 / 32 to 24 / 32, so every edge falls on 0.25 or 0.75.
    const std::array<BlitVertex, 4> q = BlitQuad({200, 100}, {50, 25, 100, 50}, {64, 32},
                                                 {16, 8, 32, 16});
    // top-left, bottom-left, bottom-right, top-right
    EXPECT_FLOAT_EQ(q[0].x, 0.25f);
    EXPECT_FLOAT_EQ(q[0].y, 0.25f);
    EXPECT_FLOAT_EQ(q[0].u, 0.25f);
    EXPECT_FLOAT_EQ(q[0].v, 0.25f);
    EXPECT_FLOAT_EQ(q[1].y, 0.75f);
    EXPECT_FLOAT_EQ(q[1].v, 0.75f);
    EXPECT_FLOAT_EQ(q[2].x, 0.75f);
    EXPECT_FLOAT_EQ(q[2].u, 0.75f);
    EXPECT_FLOAT_EQ(q[3].x, 0.75f);
    EXPECT_FLOAT_EQ(q[3].y, 0.25f);
}

TEST(BlitMatrices, BlitMatrixMapsTheUnitSquareToClipSpace)
{
    // Clip space has y pointing up while the unit square has it pointing down, so y is flipped: x
    // becomes 2x - 1 and y becomes 1 - 2y. The input z of 0 comes out as 0.5, between the near and
    // far planes of Direct3D's 0 to 1 depth range.
    const std::array<float, 4> tl = TransformBlitConvention(BlitMatrix(), 0, 0, 0);
    const std::array<float, 4> br = TransformBlitConvention(BlitMatrix(), 1, 1, 0);
    EXPECT_FLOAT_EQ(tl[0], -1.0f);
    EXPECT_FLOAT_EQ(tl[1], 1.0f);
    EXPECT_FLOAT_EQ(tl[2], 0.5f);
    EXPECT_FLOAT_EQ(tl[3], 1.0f);
    EXPECT_FLOAT_EQ(br[0], 1.0f);
    EXPECT_FLOAT_EQ(br[1], -1.0f);
}

TEST(BlitMatrices, PanelPointLandsOnItsWindowPixel)
{
    // sx 2, tx 30, sy 0.5, ty -10 on a 400 x 300 window: panel (50, 100) -> pixel (130, 40).
    const std::array<float, 16> m = PanelMatrix(2.0, 30.0, 0.5, -10.0, 400.0, 300.0);
    // The scale comes before the offset: 2 * 50 + 30 = 130 and 0.5 * 100 - 10 = 40. In clip space
    // that is x = -0.35 and y = 0.7333.
    const std::array<float, 4> p = TransformBlitConvention(m, 50, 100, 0);
    EXPECT_NEAR(p[0] / p[3], 130.0f / 400.0f * 2.0f - 1.0f, 1e-5f);
    EXPECT_NEAR(p[1] / p[3], 1.0f - 40.0f / 300.0f * 2.0f, 1e-5f);
    EXPECT_FLOAT_EQ(p[3], 1.0f);
}

// ---------------------------------------------------------------------------------------------
// Scratch edges
// ---------------------------------------------------------------------------------------------

TEST(ScratchEdges, SmallestPowerOfTwoFrom32To8192)
{
    struct Case { uint32_t w, h, edge; };
    // The larger side decides: 5 x 600 needs 1024. Small and zero sizes get the minimum of 32.
    // Beyond 8192 the result is 0, meaning no edge fits; the largest 32-bit value is included
    // because rounding it up to a power of two would overflow.
    const Case cases[] = {{0, 0, 32}, {1, 1, 32}, {32, 5, 32}, {33, 1, 64}, {5, 600, 1024},
                          {8192, 8192, 8192}, {8193, 1, 0}, {10000, 4, 0}, {0xFFFFFFFFu, 1, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(ScratchEdgeFor(c.w, c.h), c.edge) << c.w << " x " << c.h;
}

// ---------------------------------------------------------------------------------------------
// Settings of the stored items
// ---------------------------------------------------------------------------------------------

TEST(SurfaceSettingsOfItems, MipLevelsMapsAndMfds)
{
    struct Case { int mipItem, levels; };
    // In Direct3D a level count of 0 asks for the full mip chain, so item 2 gives the most levels
    // and item 0 just the base image.
    for (const Case& c : {Case{0, 1}, Case{1, 4}, Case{2, 0}}) {
        ConfigItems items;
        items.meshMipMaps = c.mipItem;
        EXPECT_EQ(SurfaceSettingsOf(items).meshMipLevels, c.levels) << c.mipItem;
    }
    // The file's defaults: the full chain, normal maps only, linear MFDs at 90 %, and the one
    // bump slope no item sets.
    const SurfaceSettings defaults = SurfaceSettingsOf(ConfigItems{});
    EXPECT_EQ(defaults.meshMipLevels, 0);
    EXPECT_TRUE(defaults.normalMaps);
    EXPECT_FALSE(defaults.bumpMaps || defaults.specularMaps || defaults.emissiveMaps);
    EXPECT_EQ(defaults.mfdFilter, 1);
    EXPECT_FLOAT_EQ(defaults.mfdTransparency, 0.9f);
    EXPECT_FLOAT_EQ(defaults.bumpAmplitude, 4.0f);
}

// ---------------------------------------------------------------------------------------------
// The layer's drawn boxes
// ---------------------------------------------------------------------------------------------

// Draws become whole-pixel boxes cut to the layer; boxes that meet merge, past four the nearest
// grows, and a box that is not finite takes the whole layer.
TEST(LayerBoxesOfDraws, BoxesAreCutMergedAndBounded)
{
    constexpr float kInf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    using Box = LayerBoxes::Box;
    struct Draw {
        float x0, y0, x1, y1;
    };
    struct Case {
        const char* name;
        std::vector<Draw> draws;
        // Boxes are half open, with x1 and y1 one past the last pixel, while the draws name their
        // last pixel.
        std::vector<Box> boxes;  // in any order
    };
    // Low edges are rounded down and high edges go to the next whole pixel, so 2.5 .. 10 becomes 2
    // .. 11. Boxes that share an edge count as meeting: 0 .. 10 and 10 .. 20 become one. A merged
    // box is tested again, which lets 5 .. 35 join both of its neighbours into 0 .. 40. With four
    // boxes held, the fifth at y 20 .. 30 stretches the one above it to 0 .. 30.
    const Case cases[] = {
        {"one draw, edges included", {{2.5f, 3, 10, 4.9f}}, {{2, 3, 11, 5}}},
        {"cut to the layer", {{-5, -5, 2000, 30}}, {{0, 0, 1280, 31}}},
        {"off the layer", {{-9, -9, -1.5f, 4}, {1290, 0, 1300, 5}}, {}},
        {"apart", {{0, 0, 9, 9}, {100, 100, 109, 109}}, {{0, 0, 10, 10}, {100, 100, 110, 110}}},
        {"touching merge", {{0, 0, 9, 9}, {10, 0, 19, 9}}, {{0, 0, 20, 10}}},
        {"a union that meets a third",
         {{0, 0, 9, 9}, {30, 0, 39, 9}, {5, 0, 34, 3}},
         {{0, 0, 40, 10}}},
        {"not finite", {{0, 0, 9, 9}, {-kInf, -kInf, kInf, kInf}}, {{0, 0, 1280, 720}}},
        {"NaN", {{nan, 0, 4, 4}}, {{0, 0, 1280, 720}}},
        {"a fifth grows the nearest",
         {{0, 0, 9, 9}, {100, 0, 109, 9}, {200, 0, 209, 9}, {300, 0, 309, 9},
          {100, 20, 109, 29}},
         {{0, 0, 10, 10}, {100, 0, 110, 30}, {200, 0, 210, 10}, {300, 0, 310, 10}}},
    };
    for (const Case& c : cases) {
        LayerBoxes boxes;
        for (const Draw& d : c.draws) AddLayerBox(boxes, d.x0, d.y0, d.x1, d.y1, 1280, 720);
        // The equal count makes the search below an exact match: since the wanted boxes differ
        // from each other, finding each of them leaves no room for an extra one.
        ASSERT_EQ(boxes.count, int(c.boxes.size())) << c.name;
        for (const Box& want : c.boxes) {
            bool found = false;
            for (int i = 0; i < boxes.count; ++i) {
                const Box& b = boxes.boxes[i];
                found = found || (b.x0 == want.x0 && b.y0 == want.y0 && b.x1 == want.x1 &&
                                  b.y1 == want.y1);
            }
            EXPECT_TRUE(found) << c.name << ": " << want.x0 << "," << want.y0 << " .. "
                               << want.x1 << "," << want.y1;
        }
    }
}

// Items stored as read: the settings take them within their meaning, the items stay as read.
TEST(SurfaceSettingsOfItems, AsReadItemsAreClampedWhereTheyAreUsed)
{
    struct Case {
        int transparency, filter, bumpSwitch;
        float alpha;
        int sampler;
        bool bumps;
    };
    // Transparency is a percentage held to 0 .. 100 and then divided by 100, so 250 gives 1.0 and
    // -7 gives 0.0. The filter is held to 0 .. 1, so 77 becomes 1 and -3 becomes 0. The bump
    // switch is on for any value but 0, negative ones included.
    const Case cases[] = {
        {INT32_MIN, 77, -1, 0.0f, 1, true},  {-7, -3, 2, 0.0f, 0, true},
        {0, 0, 0, 0.0f, 0, false},           {100, 1, 1, 1.0f, 1, true},
        {250, INT32_MAX, INT32_MIN, 1.0f, 1, true}, {45, 1, 0, 0.45f, 1, false},
    };
    for (const Case& c : cases) {
        ConfigItems items;
        items.mfdTransparency = c.transparency;
        items.mfdFilter = c.filter;
        items.meshBumpMaps = c.bumpSwitch;
        const SurfaceSettings s = SurfaceSettingsOf(items);
        EXPECT_FLOAT_EQ(s.mfdTransparency, c.alpha) << c.transparency;
        EXPECT_EQ(s.mfdFilter, c.sampler) << c.filter;
        EXPECT_EQ(s.bumpMaps, c.bumps) << c.bumpSwitch;
        // The clamped values exist only in the returned settings, so the items can still be stored
        // again just as they were read.
        EXPECT_EQ(items.mfdTransparency, c.transparency);
        EXPECT_EQ(items.mfdFilter, c.filter);
    }
}

}  // namespace
