// Markers and labels without a device: where a marked point lands, the shapes, the choices of
// surface lists and bases, the colour index, and the reader of the host's label lists.
#include "scene/MarkerRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// A camera at the origin looking along +z with a 90 degree vertical field of view on a
// 320 x 240 target: the view-projection of the row-vector convention (x right, y up).
MarkerCamera Camera()
{
    MarkerCamera c;
    c.position = {0, 0, 0};
    c.forward = D3DXVECTOR3(0, 0, 1);
    D3DXMATRIX m = D3DXMATRIX::Identity();
    const float aspect = 320.0f / 240.0f;
    m.m[0][0] = 1.0f / aspect;
    m.m[1][1] = 1.0f;
    m.m[2][2] = 1.0f;
    m.m[2][3] = 1.0f;  // w = z
    m.m[3][2] = -1.0f;
    m.m[3][3] = 0.0f;
    c.viewProjection = m;
    c.width = 320;
    c.height = 240;
    return c;
}

}  // namespace

TEST(Markers, WhereAPointLands)
{
    const MarkerCamera camera = Camera();
    // Straight ahead: exactly the centre.
    MarkerPlacement m = PlaceMarker(camera, {0, 0, 1000}, 0, 3);
    ASSERT_TRUE(m.visible);
    EXPECT_EQ(m.x, 160);
    EXPECT_EQ(m.y, 120);
    // Up and to the right at 45 degrees vertically: the top edge, x by the aspect.
    m = PlaceMarker(camera, {100, 50, 100}, 0, 3);
    ASSERT_TRUE(m.visible);
    EXPECT_EQ(m.x, int(320 * 0.5 * (1 + 0.75)));
    EXPECT_EQ(m.y, int((1 - 0.5) * 0.5 * 240));
    // Behind the camera, off the screen, and at the camera itself: nothing.
    EXPECT_FALSE(PlaceMarker(camera, {0, 0, -1000}, 0, 3).visible);
    EXPECT_FALSE(PlaceMarker(camera, {0, 300, 100}, 0, 3).visible);
    EXPECT_FALSE(PlaceMarker(camera, {0, 0, 0}, 0, 3).visible);
    MarkerCamera far = camera;
    far.position = {1e30, 0, 0};
    EXPECT_FALSE(PlaceMarker(far, {1e30, 0, 0}, 0, 3).visible);
}

TEST(Markers, ShapesAndTexts)
{
    const MarkerCamera camera = Camera();
    struct Case {
        int shape;
        int count;
        MarkerPrimitive first;
    };
    const int a = 8, x = 160, y = 120, w = int(8 * 1.1547);
    const Case cases[] = {
        {0, 1, {MarkerPrimitive::Rectangle, x - a, y - a, x + a + 1, y + a + 1}},
        {1, 1, {MarkerPrimitive::Ellipse, x - a, y - a, x + a + 1, y + a + 1}},
        {2, 4, {MarkerPrimitive::Line, x, y - a, x + a, y}},
        {3, 3, {MarkerPrimitive::Line, x, y - a, x + w, y + a}},
        {4, 3, {MarkerPrimitive::Line, x, y + a, x + w, y - a}},
        {5, 4, {MarkerPrimitive::Line, x, y - a, x, y - a / 4}},
        {6, 4, {MarkerPrimitive::Line, x - a, y - a, x - a / 4, y - a / 4}},
        {7, 0, {}},  // no marker, but the texts
        {-1, 0, {}},
    };
    for (const Case& c : cases) {
        const MarkerPlacement m = PlaceMarker(camera, {0, 0, 500}, c.shape, a);
        ASSERT_TRUE(m.visible);
        EXPECT_EQ(m.count, c.count) << "shape " << c.shape;
        if (c.count > 0) {
            const MarkerPrimitive& p = m.primitives[0];
            EXPECT_EQ(p.kind, c.first.kind) << "shape " << c.shape;
            EXPECT_EQ(p.x0, c.first.x0);
            EXPECT_EQ(p.y0, c.first.y0);
            EXPECT_EQ(p.x1, c.first.x1);
            EXPECT_EQ(p.y1, c.first.y1);
        }
        EXPECT_EQ(m.text1X, x);
        EXPECT_EQ(m.text1Y, y - a);
        EXPECT_EQ(m.text2Y, y + a + 15);
    }
}

TEST(Markers, ColoursSizesAndChoices)
{
    EXPECT_EQ(MarkerColourIndex(3), 3);
    EXPECT_EQ(MarkerColourIndex(9), 0);
    EXPECT_EQ(MarkerColourIndex(-1), 0);
    EXPECT_EQ(MarkerSize(720), 9);
    EXPECT_EQ(ListMarkerSize(720, 1.5f), 14);  // 13.5 + 0.5
    EXPECT_EQ(ListMarkerSize(720, std::nanf("")), 9);
    // The distance factor x scale must exceed 0.6; exactly 0.6 is not drawn.
    EXPECT_FALSE(SurfaceListShown(0.6f, 1000, 1, 1000));
    EXPECT_TRUE(SurfaceListShown(0.61f, 1000, 1, 1000));
    EXPECT_FALSE(SurfaceListShown(1.0f, 1000, 1, 0));  // an infinite scale is not a size
    // The camera above a label's horizon, or below it.
    EXPECT_TRUE(AboveHorizon({0, 1000, 0}, {0, 1100, 0}));
    EXPECT_FALSE(AboveHorizon({0, 1000, 0}, {0, -1100, 0}));
    // Bases: above the horizon and within 8e6 / (0.6 tan(aperture)) m.
    const double aperture = 0.5;
    const double reach = 8e6 / (0.6 * std::tan(aperture));
    EXPECT_TRUE(BaseLabelShown({0, 1000, 0}, {0, 1000 + reach * 0.99, 0}, aperture));
    EXPECT_FALSE(BaseLabelShown({0, 1000, 0}, {0, 1000 + reach * 1.01, 0}, aperture));
    EXPECT_FALSE(BaseLabelShown({0, 1000, 0}, {0, -2000, 0}, aperture));
}

TEST(Markers, HostLabelListsAreReadWithinWhatTheyGive)
{
    const std::string longText(600, 'x');
    HostLabelRecord labels[3] = {
        {{1, 2, 3}, {"Harbour", nullptr}},
        {{NAN, 0, 0}, {"lost", "lost"}},  // not a point: skipped
        {{4, 5, 6}, {nullptr, longText.c_str()}},
    };
    HostLabelListRecord lists[4] = {};
    lists[0] = {"ok", labels, 3, 9, 2, 1.5f, 1.0f, 0, true};  // colour 9 is colour 0
    lists[1] = {"negative", labels, -5, 2, 0, 1, 1, 0, true};
    lists[2] = {"none", nullptr, 100, 4, 0, 1, 1, 0, false};
    lists[3] = {"beyond", labels, 1, 5, 0, NAN, NAN, 0, true};
    const std::vector<SurfaceLabelList> read = ReadLabelLists(lists, 4);
    ASSERT_EQ(read.size(), 4u);
    EXPECT_EQ(read[0].colour, 0);
    EXPECT_EQ(read[0].shape, 2);
    ASSERT_EQ(read[0].labels.size(), 2u);
    EXPECT_EQ(read[0].labels[0].text[0], "Harbour");
    EXPECT_FALSE(read[0].labels[0].has[1]);
    EXPECT_FALSE(read[0].labels[1].has[0]);
    EXPECT_EQ(read[0].labels[1].text[1].size(), kMaxLabelText);
    EXPECT_TRUE(read[1].labels.empty());
    EXPECT_TRUE(read[2].labels.empty());
    EXPECT_EQ(read[2].colour, 4);
    EXPECT_EQ(read[3].colour, 5);
    EXPECT_EQ(read[3].size, 1.0f);
    EXPECT_EQ(read[3].distanceFactor, 0.0f);
    EXPECT_TRUE(ReadLabelLists(nullptr, 5).empty());
    // The fuzzing entry on short and hostile bytes.
    const uint8_t none[1] = {0};
    EXPECT_EQ(FuzzLabelLists(none, 0), 0);
    const uint8_t hostile[] = {7, 0xFF, 0xFF, 0xFF, 0x7F, 9, 0, 0, 0, 0, 0, 0xC0, 0x7F,
                               0, 0, 0x80, 0x7F, 1, 31, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(FuzzLabelLists(hostile, sizeof hostile), 0);
}
