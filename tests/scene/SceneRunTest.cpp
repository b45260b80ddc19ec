// The scene under the reference host: the frame is cleared to the sky colour of the proxy
// body's atmosphere, read back pixel by pixel from the host's screenshots.
#include "tests/support/CorvaneRun.h"
#include "tests/support/PngImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace corvane::test;

namespace {

constexpr double kRadius = 6.371e6;       // m
constexpr double kScaleHeight = 8500.0;   // m
constexpr double kAltLimit = 2.0e5;       // m: vacuum above
const double kColour[3] = {0.29, 0.45, 0.8};

struct SkyCase {
    const char* name;
    const char* camera;  // the camera keys of the timeline event
    int frame;           // the screenshot's frame
    double scale;        // of the atmosphere colour; 0: black
};

// The host's exponential atmosphere: density / sea-level density = exp(-h / H), so the colour
// scale is sqrt of that times e = min(1, 0.4581 - 1.0839 cos), cos between the local vertical
// and the direction away from the star.
double Scale(double altitude, double cosine)
{
    const double e = std::min(1.0, 0.4581 - 1.0839 * cosine);
    return std::sqrt(std::exp(-altitude / kScaleHeight)) * e;
}

uint32_t ExpectedRgb(double scale)
{
    if (scale <= 0) return 0;
    uint32_t rgb = 0;
    for (double c : kColour) {
        const double v = std::min(1.0, c * scale);
        rgb = (rgb << 8) | static_cast<uint32_t>(std::lround(v * 255.0));
    }
    return rgb;
}

}  // namespace

TEST(SceneRun, ScreenshotsShowTheSkyColourOfTheProxyAtmosphere)
{
    // The planet lies 1 AU along +x, so longitude 180 faces the star, 90 is on the terminator
    // and 0 is the night side. The moon has no atmosphere.
    const SkyCase cases[] = {
        {"day, 10 km", R"({"body": "Terra", "lng": 180, "alt": 10000, "pitch": 20})", 1,
         Scale(10000, -1)},
        {"day, 40 km", R"({"body": "Terra", "lng": 180, "alt": 40000, "pitch": -10})", 3,
         Scale(40000, -1)},
        {"terminator, 2 km", R"({"body": "Terra", "lng": 90, "alt": 2000, "heading": 90})", 5,
         Scale(2000, 0)},
        {"night, 10 km", R"({"body": "Terra", "lng": 0, "alt": 10000, "pitch": 20})", 7, 0},
        {"above the atmosphere", R"({"body": "Terra", "lng": 180, "alt": 250000})", 9, 0},
        {"moon without atmosphere", R"({"body": "Luna", "lng": 180, "alt": 1000})", 11, 0},
    };
    std::string timeline;
    for (size_t i = 0; i < std::size(cases); ++i) {
        if (i > 0) timeline += ", ";
        timeline += R"({"frame": )" + std::to_string(cases[i].frame - 1) + R"(, "camera": )" +
                    cases[i].camera + "}, " + R"({"frame": )" + std::to_string(cases[i].frame) +
                    R"(, "screenshot": true})";
    }
    // Without tiles the planets draw no ground (they would cover the sky in some views), and
    // without haze no glow along the horizon: the frame shows the clear colour alone.
    const std::string members =
        R"("config": {"surfaceMaxLevel": 0, "atmHaze": false},
           "bodies": [
            {"name": "Sun", "type": "star"},
            {"name": "Terra", "radius": 6371000, "mass": 5.972e24, "position": [1.496e11, 0, 0],
             "atmosphere": {"rho0": 1.225, "scaleHeight": 8500, "altLimit": 200000,
                            "colour": [0.29, 0.45, 0.8]}},
            {"name": "Luna", "radius": 1737000, "mass": 7.35e22, "position": [1.496e11, 0, 3.84e8]}],
           "camera": {"body": "Terra", "lng": 180, "alt": 10000},
           "timeline": [)" + timeline + "]";
    const HostRunResult run = RunClient("sky", ScenarioJson(12, members));
    ASSERT_TRUE(run.started) << run.error;
    ASSERT_EQ(run.exitCode, 0) << run.log;
    ASSERT_EQ(run.screenshots.size(), std::size(cases)) << run.log;

    for (size_t i = 0; i < std::size(cases); ++i) {
        const SkyCase& c = cases[i];
        Image image;
        std::string error;
        ASSERT_TRUE(ReadPng(run.screenshots[i], image, error)) << c.name << ": " << error;
        ASSERT_EQ(image.width, 320u);
        ASSERT_EQ(image.height, 240u);
        const uint32_t expected = ExpectedRgb(c.scale);
        unsigned wrong = 0;
        uint32_t example = 0;
        for (unsigned y = 0; y < image.height; ++y) {
            for (unsigned x = 0; x < image.width; ++x) {
                if (!NearColour(image.Rgb(x, y), expected, 2)) {
                    if (wrong++ == 0) example = image.Rgb(x, y);
                }
            }
        }
        EXPECT_EQ(wrong, 0u) << c.name << ": expected " << std::hex << expected << ", e.g. "
                             << example;
    }
    // The day side is really coloured, and the scaled cases differ.
    EXPECT_GT(ExpectedRgb(cases[0].scale) & 0xFF, 100u);
    EXPECT_NE(ExpectedRgb(cases[0].scale), ExpectedRgb(cases[1].scale));
}
