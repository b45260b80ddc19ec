// The 2D side of Corvane.dll under the reference host: the host's panel with its MFDs, fills
// and blits between MFD surfaces, textures requested shared, not shared and missing and
// blitted onto the panel, the back buffer's 2D layer through a device context, and the
// answers of the surface callbacks. Pixels are read from the host's screenshots.
#include "tests/visuals/VisualsSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace corvane::test;

namespace {

// The window and the host's own panel at scale 1 in its bottom left corner (panel pixels:
// MFD i is the square 100 x 100 at (12 + 112 i, 40); the textures are blitted at y 160).
constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kPanelTop = kHeight - 256;
constexpr int kMfdSize = 64;  // texels: each MFD square magnifies its surface 1.56 times

constexpr uint32_t kCardColour = 0x30C060;   // "visuals_card.dds"
constexpr uint32_t kOtherColour = 0xC040B0;  // "visuals_other.dds"
constexpr uint32_t kRed = 0xE02020;          // the host's blit colour
constexpr uint32_t kYellow = 0xF0D020;       // the host's GDI box
constexpr uint32_t kMfd0Tint = 0x101020;   // the host's fills of MFD 0 and MFD 4
constexpr uint32_t kMfd4Tint = 0x102050;

// The window pixel that shows texel (tx, ty) of MFD i. The client stretches the texture
// coordinates of MFD groups to 1.002.
int MfdPixelX(int mfd, int tx)
{
    return 12 + 112 * mfd + int((tx + 0.5) * 100.0 / kMfdSize / 1.002);
}
int MfdPixelY(int ty) { return kPanelTop + 40 + int((ty + 0.5) * 100.0 / kMfdSize / 1.002); }

// A colour drawn over the black sky with the MFD opacity t.
uint32_t Over(uint32_t rgb, double t)
{
    auto c = [t](uint8_t v) { return uint32_t(std::lround(v * t)); };
    return (c(Red(rgb)) << 16) | (c(Green(rgb)) << 8) | c(Blue(rgb));
}

std::string PanelScenario(int filter, int transparency)
{
    return std::string(R"({"title": "panel", "frames": 8,
        "video": {"width": 1280, "height": 720},
        "screenshots": {"frames": [5, 7]},
        "camera": {"position": [1.496e11, 0, 0], "direction": [0, 0, 1]},
        "overlay": {"panel": true, "mfds": true, "mfdSize": 64, "missingMfds": [3],
                    "blits": true, "dcFrames": [4, 5],
                    "textures": [
                        {"name": "visuals_card.dds", "flags": 8, "blitAt": [20, 160]},
                        {"name": "visuals_card.dds", "flags": 8},
                        {"name": "visuals_card.dds", "flags": 0},
                        {"name": "visuals_other.dds", "flags": 0, "blitAt": [120, 160]},
                        {"name": "visuals_missing.dds", "flags": 0, "blitAt": [220, 160]}],
                    "surfaceCalls": true}, )") +
           ConfigWithMfd(filter, transparency) + "}";
}

HostRunResult RunPanel(const std::string& name, int filter, int transparency)
{
    EXPECT_TRUE(WriteSolidTexture("visuals_card.dds", 32, 32, kCardColour));
    EXPECT_TRUE(WriteSolidTexture("visuals_other.dds", 32, 32, kOtherColour));
    HostRunResult run = RunClient(name, PanelScenario(filter, transparency));
    EXPECT_TRUE(run.started) << run.error;
    EXPECT_EQ(run.exitCode, 0) << run.log;
    EXPECT_EQ(run.screenshots.size(), 2u) << run.log;
    return run;
}

// Pixels of MFD 1's row 44 across texel column 32, where the plain red blit meets the part of
// MFD 0 that the keyed blit copied: colours that are neither side's show filtering.
int MixedPixelsAtTheEdge(const Image& image, double t)
{
    const uint32_t red = Over(kRed, t);
    const uint32_t tint = Over(kMfd0Tint, t);
    int mixed = 0;
    for (int x = MfdPixelX(1, 26); x <= MfdPixelX(1, 38); ++x) {
        const uint32_t c = image.Rgb(unsigned(x), unsigned(MfdPixelY(44)));
        if (!NearColour(c, red, 3) && !NearColour(c, tint, 3)) ++mixed;
    }
    return mixed;
}

}  // namespace

TEST(PanelRun, PanelMfdsBlitsTexturesAndTheLayerReachTheScreen)
{
    const HostRunResult run = RunPanel("panel_point", 0, 50);
    ASSERT_EQ(run.screenshots.size(), 2u);
    const Image image = Screenshot(run, 0);
    ASSERT_EQ(image.width, unsigned(kWidth));
    ASSERT_EQ(image.height, unsigned(kHeight));

    struct Spot {
        const char* what;
        int x, y;
        uint32_t rgb;
    };
    const double t = 0.5;  // "MFD transparency" 50
    const Spot spots[] = {
        {"shared texture blitted onto the panel", 36, kPanelTop + 176, kCardColour},
        {"second texture blitted onto the panel", 136, kPanelTop + 176, kOtherColour},
        {"missing texture: nothing blitted", 236, kPanelTop + 176, 0x000000},
        {"panel background filled by the host: alpha 0, the frame shows", 640, kPanelTop + 200,
         0x000000},
        {"MFD 1: plain blit of MFD 0's red corner", MfdPixelX(1, 16), MfdPixelY(44), Over(kRed, t)},
        {"MFD 1: scaled blit of the red corner", MfdPixelX(1, 54), MfdPixelY(10), Over(kRed, t)},
        {"MFD 0: the red corner, filled to the edges", MfdPixelX(0, 60), MfdPixelY(60),
         Over(kRed, t)},
        {"MFD 1: keyed blit of MFD 0, its red left out", MfdPixelX(1, 34), MfdPixelY(44),
         Over(kMfd0Tint, t)},
        {"MFD 4: its fill at half opacity", MfdPixelX(4, 2), MfdPixelY(40), Over(kMfd4Tint, t)},
        {"MFD 3 is not open: its square is not drawn", MfdPixelX(3, 32), MfdPixelY(32), 0x000000},
        {"GDI box on the back buffer's layer", 1200, 30, kYellow},
        {"the frame above the panel", 640, 200, 0x000000},
    };
    for (const Spot& s : spots) {
        const uint32_t c = image.Rgb(unsigned(s.x), unsigned(s.y));
        EXPECT_TRUE(NearColour(c, s.rgb, 3))
            << s.what << " at (" << s.x << ", " << s.y << "): " << std::hex << c << ", expected "
            << s.rgb;
    }
    // Where MFD 0's red would have landed without the key, MFD 1 keeps its own picture.
    EXPECT_LT(Red(image.Rgb(unsigned(MfdPixelX(1, 60)), unsigned(MfdPixelY(60)))), 60);
    EXPECT_EQ(MixedPixelsAtTheEdge(image, t), 0) << "\"MFD filter\" 0 samples the nearest texel";

    // Two frames after the last device context the layer is neither composed nor left over.
    const Image later = Screenshot(run, 1);
    EXPECT_TRUE(NearColour(later.Rgb(1200, 30), 0x000000, 3)) << std::hex << later.Rgb(1200, 30);
    EXPECT_TRUE(NearColour(later.Rgb(36, kPanelTop + 176), kCardColour, 3));

    // The host's log of the client's answers.
    const char* lines[] = {
        "host: texture visuals_card.dds flags 8: surface #0, size 32x32",
        "host: texture visuals_card.dds blitted onto the panel: true",
        "host: texture visuals_card.dds flags 8: surface #0, size 32x32",
        "host: texture visuals_card.dds flags 0: surface #0, size 32x32",
        "host: texture visuals_other.dds flags 0: surface #3, size 32x32",
        "host: texture visuals_other.dds blitted onto the panel: true",
        "host: texture visuals_missing.dds flags 0: surface #4, size no size",
        "host: texture visuals_missing.dds blitted onto the panel: false",
        "host: surface call MakeSurface(4096, 4096): surface, size 4096x4096",
        "host: surface call MakeSurface(4097, 1): none",
        "host: surface call MakeSurface(0, 5): none",
        "host: surface call MakeSurfaceWithAttributes(64, 32, 5): surface, size 64x32",
        "host: surface call QuerySurfaceSize(none): 1280x720",
        "host: surface call DropSurface 1 of 2: true",
        "host: surface call DropSurface 2 of 2: true",
        "host: surface call DropSurface of a released surface: false",
        "host: surface call QuerySurfaceSize of a released surface: no size",
        "host: surface call ApplyColourKey(none): false",
        "host: surface call ApplyColourKey(0x00FF8000): true",
        "host: surface call ComposeDeviceColour(1, 2, 3): 0xFF010203",
        "host: surface call FillRectangle(none): false",
        "host: surface call FillRectangle at x -1: false",
        "host: surface call MakeSurfaceFromBitmap(splash): surface, size 512x256",
        "host: surface call MakeSurfaceFromBitmap(none): false",
        "host: surface call CopyBitmapToSurface(splash) over its own size: true",
        "host: surface call CopyBitmapToSurface(splash) at (2, 3) onto 4096 x 4096: false",
        // Shared textures stay with the manager; the others are released, the missing one too.
        "host: texture visuals_card.dds dropped: false",
        "host: texture visuals_card.dds dropped: false",
        "host: texture visuals_card.dds dropped: false",
        "host: texture visuals_other.dds dropped: true",
        "host: texture visuals_missing.dds dropped: true",
    };
    std::string missing;
    EXPECT_TRUE(run.LogInOrder(std::vector<std::string>(std::begin(lines), std::end(lines)),
                               &missing))
        << "missing: " << missing << "\n" << run.log;
}

TEST(PanelRun, MfdFilterAndTransparencyComeFromTheConfiguration)
{
    const HostRunResult run = RunPanel("panel_linear", 1, 100);
    ASSERT_EQ(run.screenshots.size(), 2u);
    const Image image = Screenshot(run, 0);
    EXPECT_TRUE(NearColour(image.Rgb(unsigned(MfdPixelX(1, 16)), unsigned(MfdPixelY(44))), kRed, 3))
        << "an opaque MFD shows its texels as they are";
    EXPECT_GT(MixedPixelsAtTheEdge(image, 1.0), 0) << "\"MFD filter\" 1 blends neighbouring texels";
}
