// Planets drawn by Corvane.dll under the reference host, checked on the pixels of its
// screenshots: a level-3 planet is one sphere with base tile 2's image; a level-8 planet seen
// from above a chosen patch shows the tile code the generator painted for that patch; the
// night side shows lights only where the mask has them (and none with night lights off);
// water reflects the Sun where land does not; a level-12 tile under the camera is drawn from
// its parent's quarter until the loader served it and from its own image after. Then the
// device's own reference count shows that two runs, and planets with each layer on and off,
// release every Direct3D object they made, their clouds, haze and rings included.
#include "tests/planetviews/PlanetFixtures.h"
#include "tests/planetviews/PlanetScenes.h"

#include "planet/PlanetFiles.h"
#include "tests/support/CorvaneRun.h"
#include "tests/support/PngImage.h"
#include "tools/planetgen/Tiles.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

using namespace corvane::test;

namespace {

// ---------------------------------------------------------------------------------------------
// Level 3: one sphere, base tile 2
// ---------------------------------------------------------------------------------------------

TEST(PlanetViews, LevelThreeIsOneSphereWithBaseTileTwo)
{
    ASSERT_TRUE(WriteTrioPlanet("Trio"));
    // Configuration level 5, planet level 3: drawn at 3 though the planet looks large enough
    // for level 5.
    const Vec planet = {kSunDistance, 0, 0};
    const double distance = 2.0e7;
    Camera camera;
    camera.position = planet - Vec{distance, 0, 0};  // the Sun behind the camera
    camera.forward = {1, 0, 0};
    const HostRunResult run =
        RunPlanets("level3", Scenario(R"("surfaceMaxLevel": 5)", {{"Trio", planet, 3}}, {camera}),
                   1);
    if (run.screenshots.empty()) return;
    const Image image = Shot(run, 0);

    const double discRadius =
        std::tan(std::asin(kRadius / distance)) / std::tan(kAperture) * kHeight / 2;
    int inside = 0, blue = 0, outsideLit = 0, redOrGreen = 0;
    for (unsigned y = 0; y < image.height; ++y) {
        for (unsigned x = 0; x < image.width; ++x) {
            const uint32_t c = image.Rgb(x, y);
            const double r = std::hypot(x + 0.5 - kWidth / 2.0, y + 0.5 - kHeight / 2.0);
            if (R(c) > 60 || G(c) > 60) ++redOrGreen;
            if (r < 0.97 * discRadius) {
                ++inside;
                if (B(c) > 40 && B(c) > 2 * std::max(R(c), G(c))) ++blue;
            } else if (r > 1.03 * discRadius && Brightest(c) > 20) {
                ++outsideLit;
            }
        }
    }
    EXPECT_EQ(blue, inside) << "the whole disc shows image 2 (blue)";
    EXPECT_EQ(outsideLit, 0) << "nothing beyond the sphere's outline";
    EXPECT_EQ(redOrGreen, 0) << "images 0 and 1 are not drawn";
    EXPECT_GT(B(image.Rgb(kWidth / 2, kHeight / 2)), 200) << "lit from behind the camera";
}

// ---------------------------------------------------------------------------------------------
// Level 8: the generator's code of the patch under the camera
// ---------------------------------------------------------------------------------------------

TEST(PlanetViews, LevelEightShowsTheTileCodedForThePatchBelow)
{
    ASSERT_TRUE(CopyDemoPlanet("Earth"));
    const struct {
        double lat, lng;
    } places[] = {{30, 45}, {-50, -120}};
    for (const auto& place : places) {
        // The level-8 tile there, by the generator's numbering.
        int tile = -1;
        planetgen::Patch patch;
        for (int t = kLevel8FirstTile; t < kBaseTileCount && tile < 0; ++t) {
            planetgen::BaseTilePatch(t, patch);
            const double dlat = 90.0 / patch.nlat, dlng = 360.0 / patch.nlng;
            double lat = place.lat, lng = place.lng;
            if (patch.south) lat = -lat, lng = -lng;
            const double l = std::fmod(lng - (patch.ilng * dlng + 180) + 720, 360.0);
            if (lat >= patch.ilat * dlat && lat < (patch.ilat + 1) * dlat && l < dlng) tile = t;
        }
        ASSERT_GE(tile, 0);
        // The code's blocks (4 x 4 texels from (4, 4): the hemisphere, then 12 bits) and the
        // camera 400 km above their middle; the Sun 40 degrees from straight above, towards
        // north, so that its reflection on water lies outside the view.
        const auto blockDirection = [&](int block) {
            double lat, lng;
            planetgen::TexelLatLng(patch, (4 + 4 * block + 2) / 256.0, 6 / 256.0, 256, lat, lng);
            return Direction(lat, lng);
        };
        double midLat, midLng;
        planetgen::TexelLatLng(patch, 30 / 256.0, 6 / 256.0, 256, midLat, midLng);
        const Vec up = Direction(midLat, midLng);
        const Vec north = Unit(Vec{0, 1, 0} - up.y * up);
        const Vec sun = std::cos(40 * kDeg) * up + std::sin(40 * kDeg) * north;
        const Vec planet = -kSunDistance * sun;
        const Camera camera = Above(planet, up, 4.0e5);
        const HostRunResult run = RunPlanets("level8_" + std::to_string(tile),
                                      Scenario(R"("surfaceMaxLevel": 8)",
                                               {{"Earth", planet, 8}}, {camera}),
                                      1);
        if (run.screenshots.empty()) continue;
        const Image image = Shot(run, 0);

        double px, py;
        ASSERT_TRUE(camera.Project(planet + kRadius * blockDirection(0), px, py));
        const uint32_t hemisphere = Around(image, px, py);
        if (patch.south) {
            EXPECT_TRUE(R(hemisphere) > 150 && B(hemisphere) > 150 && G(hemisphere) < 80)
                << std::hex << hemisphere << ": magenta for the south";
        } else {
            EXPECT_TRUE(R(hemisphere) > 150 && G(hemisphere) > 150 && B(hemisphere) < 80)
                << std::hex << hemisphere << ": yellow for the north";
        }
        int code = 0;
        for (int bit = 0; bit < 12; ++bit) {
            ASSERT_TRUE(camera.Project(planet + kRadius * blockDirection(1 + bit), px, py));
            const uint32_t c = Around(image, px, py);
            const int value = Brightest(c);
            EXPECT_TRUE(value > 170 || value < 60) << "bit " << bit << " is " << std::hex << c;
            if (value > 120) code |= 1 << bit;
        }
        EXPECT_EQ(code, tile) << "(" << place.lat << ", " << place.lng << ")";
    }
}

// ---------------------------------------------------------------------------------------------
// Night lights and water reflections by the mask
// ---------------------------------------------------------------------------------------------

// A grid of directions on the camera's side of the planet (the night side, around longitude
// 0), away from the mask's borders and from the limb, where the level-3 sphere's facets
// part from the true sphere, each with what the mask says there.
struct Sample {
    double lat, lng;
    MosaicKind kind;
};
std::vector<Sample> NightSamples()
{
    std::vector<Sample> samples;
    for (double lat = -60; lat <= 60; lat += 5) {
        for (double lng = -70; lng <= 70; lng += 5) {
            if (std::fabs(lat) < 4 || std::fabs(lng) < 4) continue;  // borders
            if (std::cos(lat * kDeg) * std::cos(lng * kDeg) < std::cos(55 * kDeg)) continue;
            samples.push_back({lat, lng, MosaicAt(lat, lng)});
        }
    }
    return samples;
}

TEST(PlanetViews, NightLightsOnlyWhereTheMaskHasThemAndWaterReflectsTheSun)
{
    ASSERT_TRUE(WriteMosaicPlanet("Mosaic"));
    const Vec planet = {kSunDistance, 0, 0};  // the day side faces longitude 180
    const double distance = 2.0e7;
    Camera day, night;
    day.position = planet - Vec{distance, 0, 0};
    day.forward = {1, 0, 0};
    night.position = planet + Vec{distance, 0, 0};
    night.forward = {-1, 0, 0};
    const std::string config = R"("surfaceMaxLevel": 3, "ambientLevel": 0)";
    const HostRunResult run =
        RunPlanets("mosaic", Scenario(config, {{"Mosaic", planet, 3}}, {day, night}), 2);
    if (run.screenshots.size() < 2) return;

    // Day: the Sun behind the camera, its reflection at the middle of the disc, where water
    // (longitudes below 180) meets land (from -180 on). Near it water shines and land does
    // not; far from it both show the same grey.
    const Image dayImage = Shot(run, 0);
    uint32_t water = 0, land = 0;
    ASSERT_TRUE(ColourAt(dayImage, day, planet, 0, 177, water));
    ASSERT_TRUE(ColourAt(dayImage, day, planet, 0, -177, land));
    EXPECT_GT(Brightest(water), Brightest(land) + 60)
        << std::hex << water << " " << land << ": water reflects the Sun";
    EXPECT_NEAR(Brightest(land), kMosaicGrey * 0.95, 20) << "land is only lit";
    ASSERT_TRUE(ColourAt(dayImage, day, planet, 20, 135, water));
    ASSERT_TRUE(ColourAt(dayImage, day, planet, 20, -135, land));
    EXPECT_NEAR(Brightest(water), Brightest(land), 12)
        << "away from the Sun's reflection water is as dull as land";

    // Night: lights where the mask has them, dark land without them, dark water.
    const Image nightImage = Shot(run, 1);
    int checked = 0;
    for (const Sample& s : NightSamples()) {
        uint32_t c = 0;
        if (!ColourAt(nightImage, night, planet, s.lat, s.lng, c)) continue;
        ++checked;
        if (s.kind == MosaicKind::Lights) {
            EXPECT_GT(R(c), 120) << s.lat << " " << s.lng << " " << std::hex << c;
            EXPECT_GT(R(c), B(c) + 60) << "the lights' own colour";
        } else {
            EXPECT_LT(Brightest(c), 25) << s.lat << " " << s.lng << " " << std::hex << c;
        }
    }
    EXPECT_GT(checked, 200);
}

TEST(PlanetViews, WithoutNightLightsTheMaskShowsNone)
{
    ASSERT_TRUE(WriteMosaicPlanet("Mosaic"));
    const Vec planet = {kSunDistance, 0, 0};
    Camera night;
    night.position = planet + Vec{2.0e7, 0, 0};
    night.forward = {-1, 0, 0};
    const std::string config =
        R"("surfaceMaxLevel": 3, "ambientLevel": 0, "surfaceLights": false)";
    const HostRunResult run =
        RunPlanets("mosaic_dark", Scenario(config, {{"Mosaic", planet, 3}}, {night}), 1);
    if (run.screenshots.empty()) return;
    const Image image = Shot(run, 0);
    int checked = 0;
    for (const Sample& s : NightSamples()) {
        uint32_t c = 0;
        if (!ColourAt(image, night, planet, s.lat, s.lng, c)) continue;
        ++checked;
        EXPECT_LT(Brightest(c), 25) << s.lat << " " << s.lng << " " << std::hex << c;
    }
    EXPECT_GT(checked, 200);
}

// ---------------------------------------------------------------------------------------------
// Level 12: the parent's quarter until the loader served the tile, then its own image
// ---------------------------------------------------------------------------------------------

enum class Seen { Base, Level9, Level10, Level11, Own, Other };

TEST(PlanetViews, LevelTwelveTileFromItsParentsQuarterUntilTheLoaderServedIt)
{
    // A chain of nodes under a level-8 tile of the equatorial row, quarters chosen so that each
    // ancestor's quarter over the camera has another colour.
    const int path[4] = {0, 1, 3, 2};
    int baseTile = -1;
    planetgen::Patch patch;
    for (int t = kLevel8FirstTile; t < kBaseTileCount && baseTile < 0; ++t) {
        planetgen::BaseTilePatch(t, patch);
        if (!patch.south && patch.ilat == 0 && patch.ilng == 6) baseTile = t;  // 10.1 .. 11.25
    }
    ASSERT_GE(baseTile, 0);
    ASSERT_TRUE(WriteChainPlanet("Chain", baseTile, path));
    planetgen::Patch leaf = patch;
    for (int q : path) leaf = planetgen::ChildPatch(leaf, q);
    double lat, lng;
    planetgen::TexelLatLng(leaf, 0.5, 0.5, 256, lat, lng);
    const Vec up = Direction(lat, lng);
    const Vec planet = -kSunDistance * up;
    const Camera camera = Above(planet, up, 20000);

    // Four images a second: the chain's four loads take about a second, and the screenshots
    // of 320 frames span them.
    const int frames = 320;
    std::string shots;
    for (int f = 2; f < frames; f += 8) shots += (shots.empty() ? "" : ", ") + std::to_string(f);
    const std::string json =
        R"({"title": "chain", "frames": )" + std::to_string(frames) +
        R"(, "video": {"width": 640, "height": 480}, "screenshots": {"frames": [)" + shots +
        R"(]}, "config": {"surfaceMaxLevel": 12}, )" + Bodies({{"Chain", planet, 12}}) +
        R"(, "camera": {)" + camera.Keys() + "}, " + ClientConfig(4) + "}";
    HostRunResult run = RunClient("chain", json);
    ASSERT_EQ(run.exitCode, 0) << run.log;
    ASSERT_GT(run.screenshots.size(), 20u);

    const auto classify = [](uint32_t c) {
        const bool r = R(c) > 120, g = G(c) > 120, b = B(c) > 120;
        if (r && b && !g) return Seen::Own;            // magenta
        if (b && !r && !g) return Seen::Level11;       // its parent's quarter 2, blue
        if (r && g && !b) return Seen::Level10;        // quarter 3 of level 10, yellow
        if (g && !r && !b) return Seen::Level9;        // quarter 1 of level 9, green
        if (std::abs(R(c) - 122) < 25 && std::abs(G(c) - B(c)) < 12) return Seen::Base;
        return Seen::Other;
    };
    std::vector<Seen> seen;
    for (size_t i = 0; i < run.screenshots.size(); ++i) {
        seen.push_back(classify(Around(Shot(run, i), kWidth / 2.0, kHeight / 2.0)));
    }
    // Never anything else, never back to a coarser image, the parent's quarter seen, and the
    // tile's own image at the end.
    std::string order;
    for (Seen s : seen) order += char('0' + int(s));
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_NE(seen[i], Seen::Other) << order;
        if (i > 0) {
            EXPECT_GE(int(seen[i]), int(seen[i - 1])) << order;
        }
    }
    EXPECT_NE(std::find(seen.begin(), seen.end(), Seen::Level11), seen.end())
        << order << ": the parent's quarter before the tile was served";
    EXPECT_EQ(seen.back(), Seen::Own) << order;
}

// ---------------------------------------------------------------------------------------------
// Nothing leaks
// ---------------------------------------------------------------------------------------------

std::vector<unsigned long> References(const HostRunResult& run, const std::string& when)
{
    std::vector<unsigned long> counts;
    const std::string key = "planet check: device references " + when + ": ";
    for (const std::string& line : run.logLines) {
        const size_t at = line.find(key);
        if (at != std::string::npos) counts.push_back(std::stoul(line.substr(at + key.size())));
    }
    return counts;
}

TEST(PlanetViews, TwoRunsAndEveryLayerReleaseWhatTheyMade)
{
    ASSERT_TRUE(CopyDemoPlanet("Earth"));
    ASSERT_TRUE(WriteTrioPlanet("Trio"));
    for (const char* detail : {"waves.dds", "cloud1.dds"}) {
        const std::string from = std::string(CORVANE_TEXTURES_DIR) + "\\" + detail;
        ASSERT_TRUE(CopyFileA(from.c_str(),
                              (PrivateRuntime() + "\\Textures\\" + detail).c_str(), FALSE));
    }
    ASSERT_TRUE(WriteRingedPlanet("Ringed", 3));
    // Earth with its tree, mask and water detail, its haze, clouds with their detail and
    // shadows, the camera low over its deepest region (under the clouds) so that the loader
    // serves nodes; a planet without tiles; a level-3 planet without a mask; a ringed one.
    const Vec earth = {kSunDistance, 0, 0};
    const Vec up = Direction(10 * kDeg, 180 * kDeg);
    const Camera camera = Above(earth, up, 3000);
    const std::vector<PlanetBody> planets = {
        {"Earth", earth, 14,
         R"(, "ripple": true, "clouds": true, "cloudShadowDepth": 0.5, "cloudMicro": true)",
         R"(, "atmosphere": {"rho0": 1.225, "horizonAlt": 200000})"},
        {"Bare", {kSunDistance, 0, 3.0e7}, 0},
        {"Trio", {kSunDistance, 2.0e7, 0}, 3},
        {"Ringed", {kSunDistance, -2.0e7, 0}, 3, R"(, "rings": true)"},
    };
    const struct {
        const char* name;
        std::string config;
    } variants[] = {
        {"layers_on", R"("surfaceMaxLevel": 14, "surfaceRipple": true)"},
        {"layers_off", R"("surfaceMaxLevel": 14, "surfaceReflect": false, "surfaceLights": false,
                          "atmHaze": false, "clouds": false, "cloudShadows": false)"},
    };
    for (const auto& v : variants) {
        std::string json = Scenario(v.config, planets, {camera}, ClientConfig(200) +
                                                                    R"(, "runs": 2)");
        json.replace(json.find(R"("frames": 3,)"), 11, R"("frames": 60)");
        const HostRunResult run = RunPlanets(v.name, json, 2, "CorvanePlanetCheck");
        const std::vector<unsigned long> during = References(run, "during the window");
        const std::vector<unsigned long> after = References(run, "after the window");
        ASSERT_EQ(after.size(), 2u) << run.log;
        ASSERT_FALSE(during.empty()) << run.log;
        // What stays between windows is the client's own: the device and its immediate
        // context (the device is made with the first window).
        EXPECT_LE(after[0], 2u) << v.name << ": the first run left objects behind";
        EXPECT_EQ(after[1], after[0]) << v.name << ": the second run left objects behind";
        // The count does see the window's objects (the patch templates alone are 2016).
        EXPECT_GT(during[0], after[0] + 2000) << v.name;
    }
}

}  // namespace
