// Surface bases drawn by Corvane.dll under the reference host, checked on the pixels of its
// screenshots seen from straight above: the ground tiles lie where the host's extent puts
// them, lit by the Sun's height; the structures' tops have the brightness the lighting block
// of their base gives (dimmer and redder at dusk), their skylights show the night texture
// only at night, and the structures after the shadows darken the ground along the sunlight
// once, also where the shadows of two of them overlap. A base whose lists are empty and one
// with meshes the host cannot give draw what is left and log what is missing.
#include "planet/BaseRules.h"
#include "tests/support/CorvaneRun.h"
#include "tests/support/PngImage.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

using namespace corvane::test;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180;
constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr double kAperture = 20 * kDeg;
constexpr double kRadius = 6.371e6;
constexpr double kStarRadius = 6.96e8;  // the host's default star
constexpr double kRho0 = 1.225;
constexpr unsigned kAmbientLevel = 32;
constexpr double kCameraHeight = 170;  // m over the base

struct Vec {
    double x, y, z;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator*(double s, Vec a) { return {s * a.x, s * a.y, s * a.z}; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

std::string Json(Vec v)
{
    std::ostringstream s;
    s.precision(17);
    s << "[" << v.x << ", " << v.y << ", " << v.z << "]";
    return s.str();
}

// The planet lies 1 AU along -x from the Sun and does not turn, so its frame is the global one
// and a base at longitude lng on the equator has the Sun 90 - lng degrees over its horizon.
const Vec kPlanet = {-1.496e11, 0, 0};

// A base on the equator at `lng` degrees: its place and axes (east, up, north), and where a
// point of its frame (m) lies globally.
struct Base {
    const char* name;
    double lng;
    Vec origin, east, up, north;

    Vec At(double x, double y, double z) const
    {
        return origin + x * east + y * up + z * north;
    }
    double SunHeight() const { return (90 - lng) * kDeg; }
};

Base BaseAt(const char* name, double lng)
{
    const double a = lng * kDeg;
    Base b{name, lng, {}, {-std::sin(a), 0, std::cos(a)}, {std::cos(a), 0, std::sin(a)},
           {0, 1, 0}};
    b.origin = kPlanet + kRadius * b.up;
    return b;
}

// The camera straight above the base, north up: east is to the right of the picture.
std::string CameraOver(const Base& b)
{
    return R"("position": )" + Json(b.At(0, kCameraHeight, 0)) + R"(, "direction": )" +
           Json(-1.0 * b.up) + R"(, "up": [0, 1, 0], "aperture": 20)";
}

// Where a point of the base's frame lands in the picture of CameraOver.
void Pixel(double x, double y, double z, double& px, double& py)
{
    const double depth = kCameraHeight - y;
    const double t = std::tan(kAperture);
    px = (x / depth / (t * kWidth / kHeight) + 1) * 0.5 * kWidth;
    py = (1 - z / depth / t) * 0.5 * kHeight;
}

// The layout every base has: a pad under two stacked blocks that cast the shadows (the lower
// one's shadow and the upper one's overlap east of them), an apron to the north-west and a
// house with a skylight drawn before the shadows. `more` adds broken entries.
std::string Layout(const std::string& moreTiles = "", const std::string& moreAfter = "")
{
    return R"("tiles": [
            {"texture": "fix_base_pad.dds", "centre": [-10, 0], "extent": [100, 40]},
            {"texture": "fix_base_apron.dds", "centre": [-35, 38], "extent": [30, 20]})" +
           moreTiles + R"(],
        "before": [{"mesh": "FixtureHouse", "offset": [30, 10, 38]}],
        "after": [{"mesh": "FixtureBlock", "offset": [-40, 10, 0]},
                  {"mesh": "FixtureBlock", "offset": [-40, 30, 0]})" +
           moreAfter + "]";
}

const Base kDay = BaseAt("Day", 60);      // the Sun 30 degrees up
const Base kDusk = BaseAt("Dusk", 84);    // 6 degrees: still shadows
const Base kNight = BaseAt("Night", 100); // 10 degrees below the horizon
const Base kBare = BaseAt("Bare", 30);

std::string BaseJson(const Base& b, const std::string& keys)
{
    std::ostringstream s;
    s << R"({"name": ")" << b.name << R"(", "lng": )" << b.lng
      << R"(, "lat": 0, "size": 150)" << (keys.empty() ? "" : ", " + keys) << "}";
    return s.str();
}

// The mesh fixtures (tools/meshgen) copied into the private runtime; their scenario entries.
std::string ProvideMeshes()
{
    const std::string from = RuntimeDir(), to = PrivateRuntime();
    CreateDirectoryA((to + "\\Meshes").c_str(), nullptr);
    CreateDirectoryA((to + "\\Textures").c_str(), nullptr);
    for (const char* pattern : {"\\Meshes\\*", "\\Textures\\fix*"}) {
        WIN32_FIND_DATAA found = {};
        HANDLE search = FindFirstFileA((from + pattern).c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) continue;
        const std::string folder = std::string(pattern).substr(0, std::string(pattern).rfind('\\'));
        do {
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
            CopyFileA((from + folder + "\\" + found.cFileName).c_str(),
                      (to + folder + "\\" + found.cFileName).c_str(), FALSE);
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    return ReadRuntimeFile("Meshes\\fixtures.json");
}

// Frames 0 .. 8: the camera over Day, Dusk and Night in turn, each captured two frames after
// it arrived. The planet has no surface textures: its ground is whatever the surface manager
// draws without them, and the bases lie on it.
std::string Scenario(const std::string& entries)
{
    const std::string bases =
        BaseJson(kDay, Layout(R"(, {"mesh": "FixtureTile2", "texture": "fix_base_pad.dds"},
                                    {"mesh": "NoSuchTile", "texture": "fix_base_pad.dds"})",
                              R"(, "NoSuchStructure")")) +
        ", " + BaseJson(kDusk, Layout()) + ", " + BaseJson(kNight, Layout()) + ", " +
        BaseJson(kBare, "");
    return R"({"title": "bases", "frames": 9, "video": {"width": 640, "height": 480},
        "screenshots": {"frames": [2, 5, 8]},
        "clientFiles": [{"file": "Corvane.cfg", "lines": ["Threading = 0",
            "Supported AA modes = 1", "Selected AA mode = 0", "AA_mode_0 = No AA",
            "AA_mode_0_count = 1", "AA_mode_0_quality = 0"]}],
        "config": {"ambientLevel": )" +
           std::to_string(kAmbientLevel) + R"(, "atmHaze": false, "atmFog": false,
                   "clouds": false},
        "bodies": [{"name": "Sun", "type": "star"},
                   {"name": "Terra", "radius": 6.371e6, "position": )" +
           Json(kPlanet) + R"(, "params": {"maxLevel": 8},
                    "atmosphere": {"rho0": 1.225}, "bases": [)" +
           bases + R"(]}],
        "meshes": )" + entries + R"(,
        "camera": {)" + CameraOver(kDay) + R"(},
        "timeline": [{"frame": 3, "camera": {)" + CameraOver(kDusk) + R"(}},
                     {"frame": 6, "camera": {)" + CameraOver(kNight) + R"(}}]})";
}

// ---------------------------------------------------------------------------------------------
// Pictures
// ---------------------------------------------------------------------------------------------

int R(uint32_t c) { return int(c >> 16 & 0xFF); }
int G(uint32_t c) { return int(c >> 8 & 0xFF); }
int B(uint32_t c) { return int(c & 0xFF); }

// The mean of the 3 x 3 pixels where a point of the base's frame lands.
uint32_t At(const Image& image, double x, double y, double z)
{
    double px, py;
    Pixel(x, y, z, px, py);
    int r = 0, g = 0, b = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const uint32_t c = image.Rgb(unsigned(int(px) + dx), unsigned(int(py) + dy));
            r += R(c), g += G(c), b += B(c);
        }
    return uint32_t(r / 9) << 16 | uint32_t(g / 9) << 8 | uint32_t(b / 9);
}

std::string Hex(uint32_t c)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%06X", unsigned(c & 0xFFFFFF));
    return text;
}

int Byte(double v) { return int(std::lround(std::clamp(v, 0.0, 1.0) * 255)); }

void ExpectNear(uint32_t c, int r, int g, int b, int tolerance, const std::string& what)
{
    EXPECT_NEAR(R(c), r, tolerance) << what << ": " << Hex(c);
    EXPECT_NEAR(G(c), g, tolerance) << what << ": " << Hex(c);
    EXPECT_NEAR(B(c), b, tolerance) << what << ": " << Hex(c);
}

bool Near(uint32_t c, int r, int g, int b, int tolerance)
{
    return std::abs(R(c) - r) <= tolerance && std::abs(G(c) - g) <= tolerance &&
           std::abs(B(c) - b) <= tolerance;
}

// The lighting block of a base, computed apart from the client from the same inputs.
BaseLighting LightingOf(const Base& b)
{
    BaseLightInputs in;
    in.base = {b.origin.x, b.origin.y, b.origin.z};
    in.planet = {kPlanet.x, kPlanet.y, kPlanet.z};
    in.star = {0, 0, 0};
    in.starRadius = kStarRadius;
    in.ambient = float(kAmbientLevel) / 256.0f;
    in.atmosphere = true;
    in.rho0 = kRho0;
    return BaseLightingOf(in);
}

// A surface facing up under the base's Sun: the lit part of the mesh shader for a material of
// diffuse 1 and ambient 0, and the tile shader's texel x (sun x lambert + ambient).
double LitTop(const BaseLighting& l, int channel, double height)
{
    return l.sunColour[channel] * std::max(0.0, std::sin(height));
}
double LitTile(const BaseLighting& l, int channel, double height, int texel)
{
    return texel / 255.0 * (l.sunColour[channel] * std::max(0.0, std::sin(height)) +
                            l.ambient[channel]);
}

class BaseViews : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const std::string entries = ProvideMeshes();
        ASSERT_FALSE(entries.empty()) << "no generated mesh entries";
        run = new HostRunResult(RunClient("bases", Scenario(entries)));
        for (size_t i = 0; i < run->screenshots.size(); ++i) {
            std::string error;
            ASSERT_TRUE(ReadPng(run->screenshots[i], shots[i], error)) << error;
        }
    }
    static void TearDownTestSuite()
    {
        delete run;
        run = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(run && run->started) << (run ? run->error : "");
        ASSERT_EQ(run->exitCode, 0) << run->log;
        ASSERT_EQ(run->screenshots.size(), 3u) << run->log;
    }

    static HostRunResult* run;
    static Image shots[3];  // over Day, Dusk, Night
};

HostRunResult* BaseViews::run = nullptr;
Image BaseViews::shots[3];

}  // namespace

TEST_F(BaseViews, TilesLieWhereTheHostsExtentPutsThem)
{
    const Image& day = shots[0];
    const BaseLighting light = LightingOf(kDay);
    const double h = kDay.SunHeight();
    // The apron (orange, 0xE08020) spans x -50 .. -20, z 28 .. 48: inside near every corner,
    // and a metre and a half outside every edge there is no apron.
    const int apron[3] = {0xE0, 0x80, 0x20};
    const int expected[3] = {Byte(LitTile(light, 0, h, apron[0])),
                             Byte(LitTile(light, 1, h, apron[1])),
                             Byte(LitTile(light, 2, h, apron[2]))};
    for (Vec p : {Vec{-35, 0, 38}, Vec{-48.5, 0, 29.5}, Vec{-21.5, 0, 46.5}, Vec{-48.5, 0, 46.5},
                  Vec{-21.5, 0, 29.5}}) {
        ExpectNear(At(day, p.x, 0, p.z), expected[0], expected[1], expected[2], 3,
                   "apron at " + std::to_string(p.x) + ", " + std::to_string(p.z));
    }
    for (Vec p : {Vec{-51.5, 0, 38}, Vec{-18.5, 0, 38}, Vec{-35, 0, 26.5}, Vec{-35, 0, 49.5}}) {
        EXPECT_FALSE(Near(At(day, p.x, 0, p.z), expected[0], expected[1], expected[2], 12))
            << "apron beyond its edge at " << p.x << ", " << p.z;
    }
    // The pad (0xE0E0E0) spans x -60 .. 40, z -20 .. 20; its south-east corner in the sun.
    const int pad = Byte(LitTile(light, 0, h, 0xE0));
    const uint32_t corner = At(day, 38.5, 0, -18.5);
    EXPECT_NEAR(R(corner), pad, 3) << Hex(corner);
    EXPECT_NEAR(B(corner), Byte(LitTile(light, 2, h, 0xE0)), 3) << Hex(corner);
    EXPECT_FALSE(Near(At(day, 41.5, 0, -18.5), R(corner), G(corner), B(corner), 12));
    EXPECT_FALSE(Near(At(day, 38.5, 0, -21.5), R(corner), G(corner), B(corner), 12));
}

TEST_F(BaseViews, StructuresAreLitByTheSunsHeightOverTheirBase)
{
    struct View {
        const Base& base;
        const Image& shot;
    } views[] = {{kDay, shots[0]}, {kDusk, shots[1]}};
    uint32_t houseTop[2] = {};
    for (int v = 0; v < 2; ++v) {
        const View& view = views[v];
        SCOPED_TRACE(view.base.name);
        const BaseLighting light = LightingOf(view.base);
        const double h = view.base.SunHeight();
        const int r = Byte(LitTop(light, 0, h)), g = Byte(LitTop(light, 1, h)),
                  b = Byte(LitTop(light, 2, h));
        // The house's roof beside its skylight (drawn before the shadows), and the top of
        // the upper block (after them).
        houseTop[v] = At(view.shot, 38, 20, 38);
        ExpectNear(houseTop[v], r, g, b, 3, "house roof");
        ExpectNear(At(view.shot, -40, 40, 0), r, g, b, 3, "upper block's top");
    }
    // Dusk is dimmer, and redder.
    EXPECT_LT(R(houseTop[1]) * 3, R(houseTop[0]));
    EXPECT_GT(R(houseTop[1]), B(houseTop[1]));
}

TEST_F(BaseViews, SkylightsShowTheirNightTextureOnlyAtNight)
{
    // The skylight is unlit: its texture as it is, by day 0x607080, at night 0xFFD040.
    ExpectNear(At(shots[0], 30, 20.05, 38), 0x60, 0x70, 0x80, 3, "by day");
    ExpectNear(At(shots[1], 30, 20.05, 38), 0x60, 0x70, 0x80, 3, "at dusk, 6 degrees up");
    ExpectNear(At(shots[2], 30, 20.05, 38), 0xFF, 0xD0, 0x40, 3, "at night");
}

TEST_F(BaseViews, ShadowsFallAlongTheSunlightAndDarkenOnceWhereTheyOverlap)
{
    const Image& day = shots[0];
    // The Sun is in the west, 30 degrees up: the blocks (x -50 .. -30, z -10 .. 10, the lower
    // 0 .. 20 m high, the upper 20 .. 40 m) throw their shadows east over the pad: the lower
    // one's up to x = 4.6, the upper one's from x = -15.4 to 39.3.
    const uint32_t sunlit = At(day, 0, 0, 15);
    ASSERT_GT(R(sunlit), 60) << Hex(sunlit);
    ExpectNear(At(day, 20, 0, -15), R(sunlit), G(sunlit), B(sunlit), 2, "pad south of them");
    struct Spot {
        double x;
        const char* what;
    } spots[] = {{-22, "the lower block's shadow"},
                 {-5, "both shadows"},
                 {20, "the upper block's shadow"}};
    for (const Spot& s : spots) {
        ExpectNear(At(day, s.x, 0, 0), R(sunlit) / 2, G(sunlit) / 2, B(sunlit) / 2, 3, s.what);
    }
    // At night there is no Sun to cast them: the pad is the same under and beside the blocks.
    const Image& night = shots[2];
    const uint32_t beside = At(night, 0, 0, 15);
    ExpectNear(At(night, -5, 0, 0), R(beside), G(beside), B(beside), 2, "night, east of them");
}

TEST_F(BaseViews, WhatTheHostCannotGiveIsLoggedAndTheRestDrawn)
{
    EXPECT_EQ(run->CountLines("Incorrect number of base tile groups"), 1u) << run->log;
    EXPECT_TRUE(run->LogHas("host: mesh NoSuchTile: no file")) << run->log;
    EXPECT_TRUE(run->LogHas("Corvane: base Day: tile 3 has no mesh: left out")) << run->log;
    EXPECT_TRUE(run->LogHas("Corvane: base Day: structure 2 after shadows has no mesh: left out"))
        << run->log;
    EXPECT_TRUE(run->LogHas("Corvane: base Bare: no ground tiles to draw")) << run->log;
    EXPECT_TRUE(run->LogHas("Corvane: base Bare: no structures to draw")) << run->log;
    EXPECT_FALSE(run->LogHas("Corvane: base Dusk: no")) << run->log;
    EXPECT_FALSE(run->LogHas("message box")) << run->log;
}
