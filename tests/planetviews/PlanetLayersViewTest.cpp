// A planet's clouds, haze and rings drawn by Corvane.dll under the reference host, checked on
// the pixels of its screenshots: clouds cover the ground where their images' alpha says, from
// above and from below, on whole spheres and on level-8 patches, and turn with their rotation;
// switched off by the configuration or the planet, without their archive, or with no tiles at
// all they draw nothing. Their shadows darken the day side only, and not at all when the
// planet's shadow depth leaves them below 0.01. The haze brightens the limb towards the Sun
// with the colour scale its distance gives, and is absent when switched off. Rings show the
// image of the planet's resolution (the last one when the archive has fewer), the planet hides
// the half behind it, and seen along the axis they are still drawn.
#include "tests/planetviews/PlanetFixtures.h"
#include "tests/planetviews/PlanetScenes.h"

#include "planet/PlanetFiles.h"
#include "tools/planetgen/Tiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace corvane::test;

namespace {

// The least distance from `centre` to the sight line from `from` to `to`: below the planet's
// radius the planet hides `to`.
double Clearance(Vec from, Vec to, Vec centre)
{
    const Vec d = to - from;
    const double t = std::clamp(Dot(centre - from, d) / Dot(d, d), 0.0, 1.0);
    const Vec nearest = from + t * d;
    return std::sqrt(Dot(nearest - centre, nearest - centre));
}

bool IsGrey(uint32_t c) { return std::abs(R(c) - G(c)) < 16 && std::abs(G(c) - B(c)) < 16; }

// A camera at `position` looking at `target`.
Camera Looking(Vec position, Vec target, Vec up = {0, 1, 0})
{
    Camera c;
    c.position = position;
    c.forward = Unit(target - position);
    c.up = up;
    return c;
}

// ---------------------------------------------------------------------------------------------
// Clouds on the whole sphere: where the alpha says, turned, from below, and absent
// ---------------------------------------------------------------------------------------------

constexpr double kHighClouds = 300000;  // m: far enough above the ground to be seen from below

// The day side seen from between the planet and the Sun: the view's middle is longitude 180.
Camera DaySide(Vec planet) { return Looking(planet - Vec{2.0e7, 0, 0}, planet); }

// Classifies the disc within 40 degrees of the view's middle against the band of clouds
// turned by `turnDeg`: white where it lies, the lit grey ground elsewhere.
void ExpectBand(const Image& image, const Camera& camera, Vec planet, double turnDeg,
                const std::string& what)
{
    int clouds = 0, ground = 0;
    for (double lat = -40; lat <= 40; lat += 5) {
        for (double lng = 130; lng <= 230; lng += 5) {
            if (std::cos(lat * kDeg) * std::cos((lng - 180) * kDeg) < std::cos(40 * kDeg))
                continue;
            // The band drawn at longitude - turn: what the image holds at lng + turn.
            const double source = lng + turnDeg;
            const double edge = std::fmod(source + 720, 360.0);
            if (std::fabs(std::fabs(lat) - 45) < 4 || std::fabs(edge - 135) < 4 ||
                std::fabs(edge - 180) < 4)
                continue;
            uint32_t c = 0;
            if (!ColourAt(image, camera, planet, lat, lng, c, kRadius + kHighClouds)) continue;
            if (CloudCoverAt(CloudPattern::Band, lat, source) > 0) {
                ++clouds;
                EXPECT_GT(Brightest(c), 185) << what << " cloud at " << lat << " " << lng;
            } else {
                ++ground;
                EXPECT_LT(Brightest(c), 155) << what << " ground at " << lat << " " << lng;
                EXPECT_GT(Brightest(c), 60) << what << " ground at " << lat << " " << lng;
            }
            EXPECT_TRUE(IsGrey(c)) << what << " " << std::hex << c;
        }
    }
    EXPECT_GT(clouds, 6) << what;
    EXPECT_GT(ground, 6) << what;
}

TEST(PlanetLayers, CloudsCoverTheGroundWhereTheirAlphaSaysAndTurnWithTheirRotation)
{
    ASSERT_TRUE(WriteCloudyPlanet("Cloudy", CloudPattern::Band));
    const Vec planet = {kSunDistance, 0, 0};
    const std::string clouds = R"(, "clouds": true, "cloudAltitude": 300000)";
    // From below: 100 km up, 8 degrees west of the band's eastern edge, looking east 12
    // degrees above the horizon, so that the layer's underside shows the edge.
    const double Rc = kRadius + kHighClouds;
    const auto below = [&](double turnDeg, Vec& under) {
        const double lng = (172 - turnDeg) * kDeg;
        const Vec up = Direction(0, lng);
        const Vec east = {-std::sin(lng), 0, std::cos(lng)};
        under = planet + (kRadius + 1.0e5) * up;
        Camera c;
        c.position = under;
        c.forward = Unit(std::cos(12 * kDeg) * east + std::sin(12 * kDeg) * up);
        c.up = up;
        return c;
    };
    const struct {
        const char* name;
        double turnDeg;
    } runs[] = {{"clouds", 0}, {"clouds_turned", 30}};
    for (const auto& r : runs) {
        const std::string params =
            clouds + R"(, "cloudRotation": )" + std::to_string(r.turnDeg);
        Vec under;
        const Camera up = below(r.turnDeg, under);
        const HostRunResult run =
            RunPlanets(r.name, Scenario(R"("surfaceMaxLevel": 3)",
                                        {{"Cloudy", planet, 3, params}}, {DaySide(planet), up}),
                       2);
        if (run.screenshots.size() < 2) continue;
        ExpectBand(Shot(run, 0), DaySide(planet), planet, r.turnDeg, r.name);

        // Above the horizon the layer's underside, lit from the side: grey-white where the
        // band is, the black sky of a planet without atmosphere where it is not.
        const Image sky = Shot(run, 1);
        int clouded = 0, clear = 0;
        for (double lat = -12; lat <= 12; lat += 1) {
            for (double lng = 170; lng <= 200; lng += 0.5) {
                const double at = lng - r.turnDeg;
                const Vec point = planet + Rc * Direction(lat * kDeg, at * kDeg);
                double px, py;
                if (!up.Project(point, px, py) || Clearance(under, point, planet) < kRadius)
                    continue;
                // The edge, blurred over a texel (0.7 degrees) by the bilinear filter.
                if (std::fabs(lng - 180) < 1.5) continue;
                const uint32_t c = Around(sky, px, py);
                if (CloudCoverAt(CloudPattern::Band, lat, lng) > 0) {
                    ++clouded;
                    EXPECT_GT(Brightest(c), 90) << r.name << " below " << lat << " " << at;
                } else {
                    ++clear;
                    EXPECT_LT(Brightest(c), 20) << r.name << " below " << lat << " " << at;
                }
            }
        }
        EXPECT_GT(clouded, 8) << r.name;
        EXPECT_GT(clear, 8) << r.name;
    }
}

TEST(PlanetLayers, CloudsAbsentWhenSwitchedOffWithoutTheirArchiveOrWithoutTiles)
{
    ASSERT_TRUE(WriteCloudyPlanet("Cloudy", CloudPattern::Band));
    ASSERT_TRUE(WriteCloudyPlanet("Clear", CloudPattern::Band, false));
    const Vec planet = {kSunDistance, 0, 0};
    const std::string clouds = R"(, "clouds": true, "cloudAltitude": 300000)";
    const struct {
        const char* name;
        std::string config;
        const char* body;
        std::string params;
        bool ground;
    } variants[] = {
        {"clouds_config_off", R"("surfaceMaxLevel": 3, "clouds": false)", "Cloudy", clouds,
         true},
        {"clouds_planet_off", R"("surfaceMaxLevel": 3)", "Cloudy", "", true},
        {"clouds_no_archive", R"("surfaceMaxLevel": 3)", "Clear", clouds, true},
        // Configuration level 0: no tiles for the ground (and no mesh named like the planet)
        // nor for the clouds, which then draw nothing.
        {"clouds_no_tiles", R"("surfaceMaxLevel": 0)", "Cloudy", clouds, false},
    };
    for (const auto& v : variants) {
        const HostRunResult run = RunPlanets(
            v.name, Scenario(v.config, {{v.body, planet, 3, v.params}}, {DaySide(planet)}), 1);
        if (run.screenshots.empty()) continue;
        const Image image = Shot(run, 0);
        int checked = 0;
        for (double lat = -40; lat <= 40; lat += 10) {
            for (double lng = 140; lng <= 220; lng += 10) {
                uint32_t c = 0;
                if (!ColourAt(image, DaySide(planet), planet, lat, lng, c)) continue;
                ++checked;
                EXPECT_LT(Brightest(c), 155) << v.name << " " << lat << " " << lng;
                if (v.ground) {
                    EXPECT_GT(Brightest(c), 80) << v.name << " " << lat << " " << lng;
                } else {
                    EXPECT_LT(Brightest(c), 20) << v.name << " " << lat << " " << lng;
                }
            }
        }
        EXPECT_GT(checked, 50) << v.name;
    }
}

// ---------------------------------------------------------------------------------------------
// Clouds on level-8 patches
// ---------------------------------------------------------------------------------------------

TEST(PlanetLayers, CloudPatchesShowTheirOwnImageAndTurnByTheirRotation)
{
    ASSERT_TRUE(WriteCloudyPlanet("Patchy", CloudPattern::Band));
    // Two neighbours of the northern equatorial row of level 8 (32 patches of 11.25 degrees):
    // images of consecutive numbers, one clouded (even), one clear (odd).
    int tiles[2] = {-1, -1};
    planetgen::Patch patches[2];
    for (int t = kLevel8FirstTile; t < kBaseTileCount; ++t) {
        planetgen::Patch p;
        planetgen::BaseTilePatch(t, p);
        if (p.south || p.ilat != 0) continue;
        if (p.ilng == 6) tiles[0] = t, patches[0] = p;
        if (p.ilng == 7) tiles[1] = t, patches[1] = p;
    }
    ASSERT_GE(tiles[0], 0);
    ASSERT_EQ(tiles[1], tiles[0] + 1);
    std::vector<Vec> ups;
    for (const planetgen::Patch& p : patches) {
        double lat, lng;
        planetgen::TexelLatLng(p, 0.5, 0.5, 256, lat, lng);
        ups.push_back(Direction(lat, lng));
    }
    // The Sun straight above the first patch.
    const Vec planet = -kSunDistance * ups[0];
    const std::vector<Camera> cameras = {Above(planet, ups[0], 4.0e5),
                                         Above(planet, ups[1], 4.0e5)};
    const struct {
        const char* name;
        double turnDeg;
        int shift;  // the image drawn above patch k is that of patch k + shift
    } runs[] = {{"patches", 0, 0}, {"patches_turned", 11.25, 1}};
    for (const auto& r : runs) {
        const std::string params = R"(, "clouds": true, "cloudRotation": )" +
                                   std::to_string(r.turnDeg);
        const HostRunResult run = RunPlanets(
            r.name, Scenario(R"("surfaceMaxLevel": 8)", {{"Patchy", planet, 8, params}}, cameras),
            2);
        if (run.screenshots.size() < 2) continue;
        for (int k = 0; k < 2; ++k) {
            const uint32_t c = Around(Shot(run, size_t(k)), kWidth / 2.0, kHeight / 2.0);
            const bool clouded = (tiles[0] + k + r.shift) % 2 == 0;
            if (clouded) {
                EXPECT_GT(Brightest(c), 215) << r.name << " patch " << k << std::hex << " " << c;
            } else {
                EXPECT_LT(Brightest(c), 160) << r.name << " patch " << k << std::hex << " " << c;
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Cloud shadows
// ---------------------------------------------------------------------------------------------

TEST(PlanetLayers, CloudShadowsDarkenTheDaySideOnly)
{
    ASSERT_TRUE(WriteCloudyPlanet("Belted", CloudPattern::Belt));
    ASSERT_TRUE(WriteCloudyPlanet("Faint", CloudPattern::Belt));
    // Seen from +z: the Sun (along +x) lights the screen's right half, longitudes above 90;
    // ambient light keeps the night side's ground visible, so a shadow there would show.
    const Vec belted = {kSunDistance, 0, 0};
    const Vec faint = {kSunDistance, 0, 4.0e7};
    const auto side = [](Vec planet) { return Looking(planet + Vec{0, 0, 2.0e7}, planet); };
    const std::string config = R"("surfaceMaxLevel": 3, "ambientLevel": 200)";
    const std::vector<PlanetBody> planets = {
        {"Belted", belted, 3, R"(, "clouds": true, "cloudShadowDepth": 0.3)"},
        {"Faint", faint, 3, R"(, "clouds": true, "cloudShadowDepth": 0.995)"}};
    const std::vector<Camera> cameras = {side(belted), side(faint)};
    const HostRunResult on = RunPlanets("shadows_on", Scenario(config, planets, cameras), 2);
    const HostRunResult off = RunPlanets(
        "shadows_off", Scenario(config + R"(, "cloudShadows": false)", planets, cameras), 2);
    if (on.screenshots.size() < 2 || off.screenshots.size() < 2) return;

    const struct {
        size_t shot;
        Vec planet;
        bool shadowed;  // a planet whose shadows are on
    } pictures[] = {{0, belted, true}, {1, faint, false}};
    for (const auto& p : pictures) {
        const Image withShadows = Shot(on, p.shot), without = Shot(off, p.shot);
        int day = 0, night = 0;
        for (double lat = -15; lat <= 45; lat += 5) {
            if (std::fabs(lat - 20) < 4) continue;
            for (double lng = 35; lng <= 145; lng += 10) {
                // Not the terminator's twilight, nor so near the limb that the level-3
                // sphere's facets part from the true sphere.
                if (std::fabs(lng - 90) < 15) continue;
                if (std::cos(lat * kDeg) * std::cos((lng - 90) * kDeg) < std::cos(55 * kDeg))
                    continue;
                uint32_t a = 0, b = 0;
                if (!ColourAt(withShadows, cameras[p.shot], p.planet, lat, lng, a) ||
                    !ColourAt(without, cameras[p.shot], p.planet, lat, lng, b))
                    continue;
                const bool underCloud = CloudCoverAt(CloudPattern::Belt, lat, lng) > 0;
                const bool daySide = lng > 90;
                const int darker = Brightest(b) - Brightest(a);
                if (underCloud && daySide && p.shadowed) {
                    ++day;
                    EXPECT_GT(darker, 12) << "a shadow at " << lat << " " << lng;
                } else {
                    if (underCloud && !daySide) ++night;
                    EXPECT_LE(std::abs(darker), 4)
                        << "no shadow at " << lat << " " << lng << " (" << p.shot << ")";
                }
            }
        }
        if (p.shadowed) {
            EXPECT_GT(day, 8);
            EXPECT_GT(night, 8);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Horizon haze
// ---------------------------------------------------------------------------------------------

TEST(PlanetLayers, HazeBrightensTheSunwardLimbAndFadesWithDistance)
{
    ASSERT_TRUE(WriteGreyPlanet("Hazy", 30));
    const Vec planet = {kSunDistance, 0, 0};
    const PlanetBody hazy = {
        "Hazy", planet, 3,
        R"(, "hazeColour": [0.4, 0.6, 1.0], "hazeDensity": 1.0, "hazeExtent": 0.5)",
        R"(, "atmosphere": {"rho0": 1.225, "horizonAlt": 200000, "colour": [0.3, 0.45, 0.8]})"};
    // From +z at 3 and 5 radii from the centre: the Sun (along +x) lights the limb on the
    // screen's right, the night side's limb is on the left. The second pass's disc reaches in
    // to half the horizon circle's radius (extent 0.5), so that the pixels at the limb are
    // under an opaque disc.
    const double distances[2] = {3, 5};
    std::vector<Camera> cameras;
    for (double d : distances) cameras.push_back(Looking(planet + Vec{0, 0, d * kRadius}, planet));
    const HostRunResult on =
        RunPlanets("haze_on", Scenario(R"("surfaceMaxLevel": 3)", {hazy}, cameras), 2);
    const HostRunResult off = RunPlanets(
        "haze_off", Scenario(R"("surfaceMaxLevel": 3, "atmHaze": false)", {hazy}, cameras), 2);
    if (on.screenshots.size() < 2 || off.screenshots.size() < 2) return;

    for (size_t k = 0; k < 2; ++k) {
        const double d = distances[k];
        const double disc = std::tan(std::asin(1 / d)) / std::tan(kAperture) * kHeight / 2;
        // The brightest blue along the middle row, from just inside the limb to 12 pixels
        // beyond it, on either side.
        const auto brightest = [&](const Image& image, int sign, double from) {
            int best = 0;
            for (double x = from; x <= disc + 12; x += 1) {
                const uint32_t c = image.Rgb(unsigned(kWidth / 2 + sign * x), kHeight / 2);
                best = std::max(best, B(c));
            }
            return best;
        };
        const Image withHaze = Shot(on, k), without = Shot(off, k);
        // At the horizon circle the haze is opaque and its colour is the haze colour times the
        // second pass's scale 0.5 / d + 0.5 (the height term leaves 1 at these distances).
        const double expected = 255 * 1.0 * (0.5 / d + 0.5);
        EXPECT_NEAR(brightest(withHaze, 1, disc - 4), expected, 8) << "sunward limb at " << d;
        EXPECT_GT(brightest(withHaze, 1, disc + 2), 40) << "beyond the limb at " << d;
        EXPECT_LT(brightest(withHaze, -1, disc + 2), 25) << "the night side's limb at " << d;
        EXPECT_LT(brightest(without, 1, disc + 2), 15) << "haze off at " << d;
    }
}

// ---------------------------------------------------------------------------------------------
// Rings
// ---------------------------------------------------------------------------------------------

enum class Ring { Red, Green, Blue, None };

Ring RingColourOf(uint32_t c)
{
    const int r = R(c), g = G(c), b = B(c);
    if (r > 70 && r > 3 * std::max(g, b)) return Ring::Red;
    if (g > 70 && g > 3 * std::max(r, b)) return Ring::Green;
    if (b > 70 && b > 3 * std::max(r, g)) return Ring::Blue;
    return Ring::None;
}

// Checks the ring's middle circle (2 radii) at every 20 degrees: where the planet stands in
// front of it the planet's grey; in the planet's shadow (the Sun at the global origin) dark;
// elsewhere the expected image's colour. Returns the points hidden and shadowed.
struct RingSeen {
    int hidden = 0, shadowed = 0;
};
RingSeen ExpectRing(const Image& image, const Camera& camera, Vec planet, Ring expected,
                    const std::string& what)
{
    RingSeen r;
    int lit = 0;
    const Vec sun = Unit(planet);  // from the Sun to the planet
    for (double angle = 0; angle < 360; angle += 20) {
        const Vec point =
            planet + 2 * kRadius * Vec{std::cos(angle * kDeg), 0, std::sin(angle * kDeg)};
        double px, py;
        if (!camera.Project(point, px, py)) continue;
        // Sight lines that graze the limb (and the level-3 sphere's facets) and points at the
        // shadow's edge tell nothing.
        const double clearance = Clearance(camera.position, point, planet) / kRadius;
        if (clearance > 0.93 && clearance < 1.1) continue;
        const Vec q = point - planet;
        const double along = Dot(q, sun);
        const Vec across = q - along * sun;
        const double apart = std::sqrt(Dot(across, across)) / kRadius;
        if (along > 0 && apart > 0.9 && apart < 1.12) continue;
        const uint32_t c = Around(image, px, py);
        if (clearance < 1) {
            ++r.hidden;
            EXPECT_TRUE(IsGrey(c) && Brightest(c) > 30)
                << what << ": the planet hides the ring at " << angle << " " << std::hex << c;
        } else if (along > 0 && apart < 1) {
            ++r.shadowed;
            EXPECT_LT(Brightest(c), 40) << what << ": the planet's shadow at " << angle;
        } else {
            ++lit;
            EXPECT_EQ(int(RingColourOf(c)), int(expected))
                << what << " at " << angle << " " << std::hex << c;
        }
    }
    EXPECT_GT(lit, 3) << what;
    return r;
}

TEST(PlanetLayers, RingsShowTheImageOfTheResolutionAndThePlanetHidesTheirFarHalf)
{
    ASSERT_TRUE(WriteRingedPlanet("Ringed", 3));
    ASSERT_TRUE(WriteRingedPlanet("Ringed1", 1));
    ASSERT_TRUE(WriteRingedPlanet("Unringed", 3));
    // The planet a little south of the Sun's plane, so that the Sun lights the rings' upper
    // face; the cameras 30 degrees above the ring plane on the Sun's side, or over the pole.
    const Vec planet = {kSunDistance, -3.0e10, 0};
    const std::string rings = R"(, "rings": true, "ringMinRadius": 1.5, "ringMaxRadius": 2.5)";
    const auto slant = [](Vec p, double d) {
        return Looking(p + d * kRadius * Vec{-std::cos(30 * kDeg), std::sin(30 * kDeg), 0}, p);
    };
    // 10 radii: level 3, resolution 0; 6 radii: level 4, resolution 1; 4.6 radii: level 5,
    // resolution 2 (a 640 x 480 window, 20 degrees half height).
    const std::vector<Camera> cameras = {slant(planet, 10), slant(planet, 6), slant(planet, 4.6),
                                         Looking(planet + Vec{0, 6 * kRadius, 0}, planet,
                                                 {1, 0, 0})};
    const HostRunResult run = RunPlanets(
        "rings", Scenario(R"("surfaceMaxLevel": 3)", {{"Ringed", planet, 3, rings}}, cameras), 4);
    if (run.screenshots.size() == 4) {
        const Ring expected[4] = {Ring::Red, Ring::Green, Ring::Blue, Ring::Green};
        const char* names[4] = {"resolution 0", "resolution 1", "resolution 2", "along the axis"};
        for (size_t k = 0; k < 3; ++k) {
            EXPECT_GT(ExpectRing(Shot(run, k), cameras[k], planet, expected[k], names[k]).hidden,
                      0)
                << names[k] << ": a point of the far half lies behind the planet";
        }
        // Along the axis nothing is hidden, and the planet's shadow falls across the rings.
        const RingSeen axis = ExpectRing(Shot(run, 3), cameras[3], planet, expected[3], names[3]);
        EXPECT_EQ(axis.hidden, 0);
        EXPECT_GT(axis.shadowed, 0);
    }

    // One image for every resolution; a planet with its archive but rings off; rings on a
    // planet without an archive (untextured: the image's alpha is 0, nothing shows).
    ASSERT_TRUE(WriteGreyPlanet("Plain", kLayerGrey));
    const Vec other = {kSunDistance, -3.0e10, 6.0e8};
    const Vec plain = {kSunDistance, -3.0e10, -6.0e8};
    const HostRunResult fewer = RunPlanets(
        "rings_fewer",
        Scenario(R"("surfaceMaxLevel": 3)",
                 {{"Ringed1", planet, 3, rings}, {"Unringed", other, 3, ""},
                  {"Plain", plain, 3, rings}},
                 {slant(planet, 4.6), slant(other, 6), slant(plain, 6)}),
        3);
    if (fewer.screenshots.size() < 3) return;
    ExpectRing(Shot(fewer, 0), slant(planet, 4.6), planet, Ring::Red, "one image");
    const struct {
        size_t shot;
        Vec planet;
        const char* what;
    } bare[] = {{1, other, "rings off"}, {2, plain, "no ring archive"}};
    for (const auto& b : bare) {
        const Image image = Shot(fewer, b.shot);
        int checked = 0;
        for (double angle = 0; angle < 360; angle += 30) {
            const Vec point =
                b.planet + 2 * kRadius * Vec{std::cos(angle * kDeg), 0, std::sin(angle * kDeg)};
            double px, py;
            if (!slant(b.planet, 6).Project(point, px, py)) continue;
            if (Clearance(slant(b.planet, 6).position, point, b.planet) < 1.1 * kRadius) continue;
            ++checked;
            EXPECT_LT(Brightest(Around(image, px, py)), 20) << b.what << " at " << angle;
        }
        EXPECT_GT(checked, 3) << b.what;
    }
}

}  // namespace
