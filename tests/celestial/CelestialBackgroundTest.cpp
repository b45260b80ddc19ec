// The background's image sets on Wine's device: a whole set, incomplete ones (the level
// lowered and the views past it released), an empty name, a missing file and a name too long
// for the name buffer; its intensity against the sky glow; and which patches face the view.
#include "celestial/CelestialBackground.h"

#include "tests/support/TestDevice.h"
#include "tools/celgen/SkyGen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

using corvane::test::TestServices;

namespace {

constexpr double kPi = 3.14159265358979323846;

class CelestialBackgroundTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        CreateDirectoryA("Textures", nullptr);
        for (const auto& [name, images] :
             {std::pair<const char*, int>{"Sky", 501}, {"Sky137", 137}, {"Sky40", 40},
              {"Sky12", 12}}) {
            std::vector<uint8_t> archive;
            ASSERT_TRUE(celgen::MakeSkyArchive(images, archive));
            std::ofstream out(std::string("Textures\\") + name + ".tex",
                              std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(archive.data()),
                      std::streamsize(archive.size()));
        }
    }

    void SetUp() override
    {
        ASSERT_HRESULT_SUCCEEDED(services.Create(64, 64));
        services.texturesDir = "Textures";
        services.configParams[CFGPRM_CSPHERETEXTURE] = name;
        services.configParams[CFGPRM_CSPHEREINTENS] = &configuredIntensity;
    }

    void Name(const std::string& text)
    {
        std::snprintf(name, sizeof name, "%s", text.c_str());
    }

    TestServices services;
    char name[300] = {};
    double configuredIntensity = 0.8;
};

TEST_F(CelestialBackgroundTest, ImageSetsWholeIncompleteAndAbsent)
{
    const struct {
        std::string name;
        bool enabled;
        int read, level;
        size_t kept;
        int drawLevel;
    } cases[] = {
        {"Sky", true, 501, 8, 501, 8},
        {"Sky137", true, 137, 7, 137, 7},
        {"Sky40", true, 40, 6, 37, 6},   // the three views past level 6 released
        {"Sky12", true, 12, 4, 5, 0},    // below level 5 there are no patch rows to draw
        {"Missing", true, 0, 8, 0, 0},
        {"", false, 0, 8, 0, 0},
        {std::string(253, 'S'), true, 0, 8, 0, 0},  // 257 characters with ".tex": no such file
    };
    for (const auto& c : cases) {
        Name(c.name);
        CelestialBackground background(services);
        EXPECT_TRUE(background.Effect().Complete());
        EXPECT_EQ(background.Enabled(), c.enabled) << c.name;
        EXPECT_EQ(background.ImagesRead(), c.read) << c.name;
        EXPECT_EQ(background.Level(), c.level) << c.name;
        EXPECT_EQ(background.ViewsKept(), c.kept) << c.name;
        EXPECT_EQ(background.DrawLevel(), c.drawLevel) << c.name;
        if (c.kept > 0) {
            EXPECT_NE(background.TileView(int(c.kept) - 1), nullptr) << c.name;
            EXPECT_EQ(background.TileView(int(c.kept)), nullptr) << c.name;
        }
        EXPECT_EQ(background.TileView(-1), nullptr);
        EXPECT_EQ(background.TileView(501), nullptr);
    }
    EXPECT_TRUE(services.log.empty()) << services.log.front();
}

TEST_F(CelestialBackgroundTest, IntensityFadesAgainstTheSkyGlowAndTheViewTurnsWithR0)
{
    Name("Sky137");
    CelestialBackground background(services);
    const Matrix3d identity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    background.Update(identity, 20 * kPi / 180, 1280, 720, 0);
    EXPECT_FLOAT_EQ(background.CurrentIntensity(), 0.8f);
    background.Update(identity, 20 * kPi / 180, 1280, 720, 20);
    EXPECT_NEAR(background.CurrentIntensity(), 0.8 * std::exp(-1.0), 1e-6);
    EXPECT_NEAR(background.HalfFov(), std::atan(std::tan(20 * kPi / 180) * 1280 / 720), 1e-12);
    // Looking along global z: the view in the mesh frame is R0's third column.
    const Matrix3d r0 = BackgroundOrientation();
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(background.ViewDirection()[i], r0.m[i][2], 1e-12);

    Name("");
    CelestialBackground disabled(services);
    disabled.Update(identity, 0.3, 1280, 720, 0);
    EXPECT_EQ(disabled.CurrentIntensity(), 0.0f);
}

TEST(BackgroundPatches, CentresAndTheViewTest)
{
    // Row 0 of 2 rows, patch 0 of 4: latitude 22.5 degrees, longitude 45 + 180 degrees.
    double c[3];
    BackgroundPatchCentre(0, 2, 0, 4, false, c);
    const double lat = 22.5 * kPi / 180, lng = 225 * kPi / 180;
    EXPECT_NEAR(c[0], std::cos(lng) * std::cos(lat), 1e-12);
    EXPECT_NEAR(c[1], std::sin(lat), 1e-12);
    EXPECT_NEAR(c[2], std::sin(lng) * std::cos(lat), 1e-12);
    double s[3];
    BackgroundPatchCentre(0, 2, 0, 4, true, s);
    EXPECT_NEAR(s[0], c[0], 1e-12);
    EXPECT_NEAR(s[1], -c[1], 1e-12);
    EXPECT_NEAR(s[2], -c[2], 1e-12);

    // 34 rows (level 8): a patch reaches (pi / sqrt 2) / 34 = 3.74 degrees past its centre.
    const double view[3] = {1, 0, 0};
    const double halfFov = 30 * kPi / 180;
    const auto at = [](double degrees, double out[3]) {
        out[0] = std::cos(degrees * kPi / 180);
        out[1] = std::sin(degrees * kPi / 180);
        out[2] = 0;
    };
    double p[3];
    at(33.7, p);
    EXPECT_TRUE(BackgroundPatchNearView(p, view, 34, halfFov));
    at(33.8, p);
    EXPECT_FALSE(BackgroundPatchNearView(p, view, 34, halfFov));
    at(180, p);
    EXPECT_FALSE(BackgroundPatchNearView(p, view, 34, halfFov));
}

}  // namespace
