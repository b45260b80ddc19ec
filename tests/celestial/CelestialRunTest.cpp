// The celestial sphere drawn by Corvane.dll under the reference host, read from its
// screenshots: stars of known direction and magnitude on their pixels with their brightness,
// the same stars seen from inside a lit atmosphere (the faint ones gone), the 0 degree
// circles of the unrotated and the rotated (equatorial) frame where those frames put them,
// the host's constellation lines (from the scenario and from its line file) between the
// points they name, and the background image set drawn on the planet patches where its
// orientation puts each tile, scaled by the intensity.
#include "celestial/BackgroundMath.h"
#include "planet/TileGeometry.h"
#include "platform/dds/DdsWriter.h"
#include "tests/support/CorvaneRun.h"
#include "tests/support/PngImage.h"
#include "tools/celgen/SkyGen.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

using namespace corvane::test;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kWidth = 320;  // the window of ScenarioJson
constexpr int kHeight = 240;
constexpr double kObliquity = 0.4092797095927;

struct Vec {
    double x, y, z;
};
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec Cross(Vec a, Vec b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vec Unit(Vec a)
{
    const double l = std::sqrt(Dot(a, a));
    return {a.x / l, a.y / l, a.z / l};
}


// The host's camera frame (columns right, up, forward; right = up x forward) and the client's
// perspective: where a direction from the camera lands, in pixels (pixel centres at + 0.5).
struct View {
    Vec forward = {0, 0, 1};
    Vec up = {0, 1, 0};
    double aperture = 20.0;  // degrees, half the vertical field of view

    // A direction given in the camera's frame (x right, y up, z forward) in the global one.
    Vec ToGlobal(Vec c) const
    {
        const Vec z = Unit(forward);
        const Vec x = Unit(Cross(up, z));
        const Vec y = Cross(z, x);
        return {c.x * x.x + c.y * y.x + c.z * z.x, c.x * x.y + c.y * y.y + c.z * z.y,
                c.x * x.z + c.y * y.z + c.z * z.z};
    }

    bool Project(Vec d, double& px, double& py) const
    {
        const Vec z = Unit(forward);
        const Vec x = Unit(Cross(up, z));
        const Vec y = Cross(z, x);
        if (Dot(d, z) <= 0) return false;
        const double t = std::tan(aperture * kPi / 180);
        const double ndcX = Dot(d, x) / Dot(d, z) / (t * kWidth / kHeight);
        const double ndcY = Dot(d, y) / Dot(d, z) / t;
        px = (ndcX + 1) * 0.5 * kWidth;
        py = (1 - ndcY) * 0.5 * kHeight;
        return px >= 0 && py >= 0 && px < kWidth && py < kHeight;
    }
};

struct TestStar {
    Vec direction;
    float magnitude;
};

// A catalogue of the stars (sorted by magnitude, directions in the frame of `view`) in the
// private runtime's working folder.
void WriteCatalogue(const std::vector<TestStar>& stars, const View& view = View())
{
    std::vector<uint8_t> bytes;
    for (const TestStar& s : stars) {
        const Vec d = Unit(view.ToGlobal(s.direction));
        celgen::PutStarRecord(bytes, float(std::atan2(d.y, d.x)), float(std::asin(d.z)),
                              s.magnitude);
    }
    ASSERT_TRUE(WriteRuntimeFile("Star.bin", std::string(bytes.begin(), bytes.end())));
}

uint8_t Channel(uint32_t rgb, int shift) { return uint8_t(rgb >> shift); }

// The brightest pixel (by its largest channel) within `reach` pixels of (px, py).
uint32_t BrightestNear(const Image& image, double px, double py, int reach)
{
    uint32_t best = 0;
    int bestValue = -1;
    for (int y = int(py) - reach; y <= int(py) + reach; ++y) {
        for (int x = int(px) - reach; x <= int(px) + reach; ++x) {
            if (x < 0 || y < 0 || x >= int(image.width) || y >= int(image.height)) continue;
            const uint32_t c = image.Rgb(unsigned(x), unsigned(y));
            const int value = std::max({Channel(c, 16), Channel(c, 8), Channel(c, 0)});
            if (value > bestValue) {
                bestValue = value;
                best = c;
            }
        }
    }
    return best;
}

Image Shot(const HostRunResult& run, size_t index)
{
    Image image;
    std::string error;
    if (index >= run.screenshots.size()) {
        ADD_FAILURE() << "no screenshot " << index << "\n" << run.log;
        return image;
    }
    EXPECT_TRUE(ReadPng(run.screenshots[index], image, error)) << error;
    return image;
}

HostRunResult RunSky(const std::string& name, const std::string& members)
{
    const HostRunResult run =
        RunClient(name, ScenarioJson(3, R"("screenshots": {"frames": [2]}, )" + members));
    EXPECT_TRUE(run.started) << run.error;
    EXPECT_EQ(run.exitCode, 0) << run.log;
    return run;
}

// The default star display parameters: m0 = 0, m1 = 6, bmin = 0.1, logarithmic.
double Brightness(double m) { return std::exp(-m * std::log(10.0) / 6.0); }

const std::vector<TestStar> kStars = {
    {{0.05, 0.04, 1}, 0.0f},    // 1
    {{-0.15, 0.08, 1}, 2.0f},   // 0.464 (level 59)
    {{0.12, -0.10, 1}, 3.0f},   // 0.316 (level 40)
    {{-0.06, -0.12, 1}, 3.2f},  // 0.293 (level 37)
    {{0.20, 0.15, 1}, 5.0f},    // 0.147 (level 18)
};

}  // namespace

TEST(CelestialRun, StarsLandOnTheirPixelsWithTheirBrightness)
{
    WriteCatalogue(kStars);
    // In space: black sky, every star drawn.
    const HostRunResult run = RunSky("stars", R"("camera": {"position": [1.5e11, 0, 0],
        "direction": [0, 0, 1], "up": [0, 1, 0]})");
    const Image image = Shot(run, 0);
    ASSERT_EQ(image.width, unsigned(kWidth));
    const View view;
    for (const TestStar& s : kStars) {
        double px, py;
        ASSERT_TRUE(view.Project(s.direction, px, py));
        const uint32_t c = BrightestNear(image, px, py, 1);
        const int expected = int(Brightness(s.magnitude) * 255 + 0.5);
        EXPECT_NEAR(Channel(c, 16), expected, 2) << "m = " << s.magnitude << " at " << px
                                                  << ", " << py;
        EXPECT_EQ(Channel(c, 16), Channel(c, 8)) << "a star is grey";
        EXPECT_EQ(Channel(c, 16), Channel(c, 0)) << "a star is grey";
        // Nothing drawn two pixels away: the star is one pixel where its direction is.
        EXPECT_EQ(BrightestNear(image, px + 4, py + 4, 1), 0u) << "m = " << s.magnitude;
    }
}

TEST(CelestialRun, ALitSkyHidesTheFaintStars)
{
    // Under the Sun at the surface of a planet whose sky is (0.1, 0.1, 0.1), looking straight
    // up (towards the Sun, which is not drawn without "star.dds"): index 38 of the sky cut
    // keeps the stars of level 39 and above.
    View view;
    view.forward = {-1, 0, 0};
    WriteCatalogue(kStars, view);
    const double radius = 6.371e6;
    const std::string planet = R"("bodies": [{"name": "Sun", "type": "star"},
        {"name": "Terra", "position": [1.5e11, 0, 0], "radius": 6.371e6,
         "atmosphere": {"p0": 101325, "rho0": 1.225, "scaleHeight": 8000,
                        "radLimit": 6.5e6, "colour": [0.1, 0.1, 0.1]}}], )";
    std::ostringstream camera;
    camera.precision(17);
    camera << R"("camera": {"position": [)" << 1.5e11 - radius - 1 << R"(, 0, 0],
        "direction": [-1, 0, 0], "up": [0, 1, 0], "proxy": "Terra"})";
    const HostRunResult run = RunSky("lit_sky", planet + camera.str());
    const Image image = Shot(run, 0);
    ASSERT_EQ(image.width, unsigned(kWidth));
    const uint32_t sky = image.Rgb(2, 2);
    EXPECT_NEAR(Channel(sky, 16), 25, 2) << "the sky colour, about 0.1";

    for (const TestStar& s : kStars) {
        double px, py;
        ASSERT_TRUE(view.Project(view.ToGlobal(s.direction), px, py));
        const uint32_t c = BrightestNear(image, px, py, 1);
        const bool shown = Brightness(s.magnitude) * 128 >= 39;
        if (shown) {
            EXPECT_NEAR(Channel(c, 16), int(Brightness(s.magnitude) * 255 + 0.5), 2)
                << "m = " << s.magnitude << " is bright enough to show";
        } else {
            EXPECT_NEAR(Channel(c, 16), Channel(sky, 16), 1)
                << "m = " << s.magnitude << " is hidden by the sky";
        }
    }
}

TEST(CelestialRun, ReferenceCirclesWhereTheirFramesPutThem)
{
    WriteCatalogue({});
    // The 0 degree circles of both frames: the unrotated one through the middle row, the
    // rotated one (turned about the first axis by the obliquity) below it.
    const HostRunResult run = RunSky("circles", R"("config": {"planetariumFlag": 25},
        "camera": {"position": [1.5e11, 0, 0], "direction": [0, 0, 1], "up": [0, 1, 0],
                   "aperture": 30})");
    const Image image = Shot(run, 0);
    ASSERT_EQ(image.width, unsigned(kWidth));
    View view;
    view.aperture = 30;
    const double s = std::sin(kObliquity), c = std::cos(kObliquity);
    int checkedPlain = 0, checkedRotated = 0;
    for (double lng = 60; lng <= 120; lng += 2.5) {
        const double a = lng * kPi / 180;
        const Vec plain = {std::cos(a), 0, std::sin(a)};
        // (cos a, 0, sin a) through the rows (1, 0, 0), (0, cos e, sin e), (0, -sin e, cos e).
        const Vec rotated = {std::cos(a), -std::sin(a) * s, std::sin(a) * c};
        double px, py;
        if (view.Project(plain, px, py)) {
            const uint32_t colour = BrightestNear(image, px, py, 1);
            EXPECT_NEAR(Channel(colour, 0), 204, 3) << "unrotated circle at " << px << ", " << py;
            EXPECT_EQ(Channel(colour, 16), 0);
            ++checkedPlain;
        }
        if (view.Project(rotated, px, py)) {
            const uint32_t colour = BrightestNear(image, px, py, 1);
            EXPECT_NEAR(Channel(colour, 16), 178, 3) << "rotated circle at " << px << ", " << py;
            EXPECT_NEAR(Channel(colour, 0), 178, 3);
            EXPECT_EQ(Channel(colour, 8), 0);
            ++checkedRotated;
        }
    }
    EXPECT_GT(checkedPlain, 10);
    EXPECT_GT(checkedRotated, 10);
    // Between the circles the sky is black.
    double px, py;
    ASSERT_TRUE(view.Project({0, -0.2, 1}, px, py));
    EXPECT_EQ(BrightestNear(image, px, py, 2), 0u);
}

TEST(CelestialRun, TheHostsConstellationLinesBetweenTheirPoints)
{
    WriteCatalogue({});
    // A line from the scenario, from (lng 80, lat 5) to (lng 100, lat 5), and one from the
    // line file, from (lng 85, lat -8) to (lng 95, lat -8) (degrees), with the rotated grid
    // on: the lines stay where the star frame puts them.
    const double d = kPi / 180;
    const float file[4] = {float(85 * d), float(-8 * d), float(95 * d), float(-8 * d)};
    ASSERT_TRUE(WriteRuntimeFile("TestLines.bin",
                                 std::string(reinterpret_cast<const char*>(file), sizeof file)));
    const HostRunResult run = RunSky("lines", R"("config": {"planetariumFlag": 35},
        "celestial": {"constellations": [[80, 5, 100, 5]], "constellationFile": "TestLines.bin"},
        "camera": {"position": [1.5e11, 0, 0], "direction": [0, 0, 1], "up": [0, 1, 0]})");
    const Image image = Shot(run, 0);
    ASSERT_EQ(image.width, unsigned(kWidth));
    const View view;
    for (const double lat : {5.0, -8.0}) {
        // The middle of each line: a chord between two points on the sphere, drawn straight.
        const double a1 = (lat > 0 ? 80 : 85) * d, a2 = (lat > 0 ? 100 : 95) * d;
        const Vec p1 = {std::cos(lat * d) * std::cos(a1), std::sin(lat * d),
                        std::cos(lat * d) * std::sin(a1)};
        const Vec p2 = {std::cos(lat * d) * std::cos(a2), std::sin(lat * d),
                        std::cos(lat * d) * std::sin(a2)};
        double px, py;
        ASSERT_TRUE(view.Project({(p1.x + p2.x) / 2, (p1.y + p2.y) / 2, (p1.z + p2.z) / 2}, px,
                                 py));
        const uint32_t c = BrightestNear(image, px, py, 1);
        EXPECT_NEAR(Channel(c, 16), 102, 3) << "line at latitude " << lat;  // 0.4
        EXPECT_NEAR(Channel(c, 8), 76, 3) << "line at latitude " << lat;    // 0.3
        EXPECT_NEAR(Channel(c, 0), 51, 3) << "line at latitude " << lat;    // 0.2
    }
}

TEST(CelestialRun, BackgroundTilesWhereTheOrientationPutsThem)
{
    WriteCatalogue({});
    // A set of solid images: purple, but red for the level-8 tile of the patch in row 3, column
    // 5 of the northern hemisphere, and blue for the one beside it (column 6).
    const int rows = RowsPerHemisphere(8), n = PatchesInRow(8, 3);
    int first = 137;  // level 8's first tile: the northern rows from the pole down
    for (int r = rows - 1; r > 3; --r) first += PatchesInRow(8, r);
    const int red = first + 5, blue = first + 6;
    std::string archive;
    for (int i = 0; i < 501; ++i) {
        dds::Rgba8Image image;
        image.width = image.height = 8;
        const uint8_t rgba[4] = {uint8_t(i == red ? 255 : i == blue ? 0 : 128), 0,
                                 uint8_t(i == blue ? 255 : i == red ? 0 : 128), 255};
        for (int p = 0; p < 64; ++p) image.pixels.insert(image.pixels.end(), rgba, rgba + 4);
        std::vector<uint8_t> file;
        ASSERT_TRUE(dds::MakeDdsFile(dds::DdsLayout::BC1, image, 1, false, file));
        archive.append(file.begin(), file.end());
    }
    CreateDirectoryA((PrivateRuntime() + "\\Textures").c_str(), nullptr);
    ASSERT_TRUE(WriteRuntimeFile("Textures\\TestSky.tex", archive));

    // Look at the red patch's centre: its mesh direction turned by the orientation (row
    // vectors: global = mesh x R0).
    const Matrix3d r0 = BackgroundOrientation();
    const auto global = [&](int j) {
        double c[3];
        BackgroundPatchCentre(3, rows, j, n, false, c);
        return Vec{c[0] * r0.m[0][0] + c[1] * r0.m[1][0] + c[2] * r0.m[2][0],
                   c[0] * r0.m[0][1] + c[1] * r0.m[1][1] + c[2] * r0.m[2][1],
                   c[0] * r0.m[0][2] + c[1] * r0.m[1][2] + c[2] * r0.m[2][2]};
    };
    View view;
    view.forward = global(5);
    view.up = {0, 1, 0};
    std::ostringstream keys;
    keys.precision(17);
    keys << R"("config": {"backgroundImage": "TestSky", "backgroundIntensity": 0.8},
        "camera": {"position": [1.5e11, 0, 0], "direction": [)"
         << view.forward.x << ", " << view.forward.y << ", " << view.forward.z << "]}";
    const HostRunResult run = RunSky("background", keys.str());
    const Image image = Shot(run, 0);
    ASSERT_EQ(image.width, unsigned(kWidth));

    // Alpha-blended over the black sky: colour x I with alpha I.
    const double scale = 0.8 * 0.8;
    const uint32_t centre = image.Rgb(kWidth / 2, kHeight / 2);
    EXPECT_NEAR(Channel(centre, 16), 255 * scale, 4) << "the red tile at the centre";
    EXPECT_NEAR(Channel(centre, 0), 0, 4);
    double px, py;
    ASSERT_TRUE(view.Project(global(6), px, py)) << "the next patch is in view";
    const uint32_t next = image.Rgb(unsigned(px), unsigned(py));
    EXPECT_NEAR(Channel(next, 0), 255 * scale, 4) << "the blue tile beside it";
    EXPECT_NEAR(Channel(next, 16), 0, 4);
    ASSERT_TRUE(view.Project(global(4), px, py));
    const uint32_t before = image.Rgb(unsigned(px), unsigned(py));
    EXPECT_NEAR(Channel(before, 16), 128 * scale, 4) << "a purple tile on the other side";
    EXPECT_NEAR(Channel(before, 0), 128 * scale, 4);
}
