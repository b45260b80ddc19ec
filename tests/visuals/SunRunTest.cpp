// The Sun and far bodies drawn by Corvane.dll under the reference host: the Sun's glow centred
// where the camera's projection puts it, its size from the size factor at two distances, the
// Sun straight above the camera, no Sun without "star.dds", and far planets as dots lit as
// the camera sees them.
#include "tests/visuals/VisualsSupport.h"

#include "platform/dds/DdsReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

using namespace corvane::test;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr double kAperture = 10.0 * kPi / 180.0;  // half the vertical field of view
constexpr double kSunRadius = 6.96e8;             // the host's default star
// Red at which the glow's radius is measured: the texture's red is full, so the frame shows
// its alpha.
constexpr double kThreshold = 24.0;

struct Vec {
    double x, y, z;
};
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator*(double s, Vec a) { return {s * a.x, s * a.y, s * a.z}; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec Cross(Vec a, Vec b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vec Unit(Vec a) { return (1.0 / std::sqrt(Dot(a, a))) * a; }

std::string Json(Vec v)
{
    std::ostringstream s;
    s.precision(17);
    s << "[" << v.x << ", " << v.y << ", " << v.z << "]";
    return s.str();
}

// The host's camera frame (columns right, up, forward; right = up x forward) and the client's
// perspective: where a global point lands, in pixels (pixel centres at + 0.5).
struct Camera {
    Vec position;
    Vec forward;
    Vec up = {0, 1, 0};

    std::string Keys() const
    {
        return R"("position": )" + Json(position) + R"(, "direction": )" + Json(forward) +
               R"(, "up": )" + Json(up);
    }
    bool Project(Vec point, double& px, double& py) const
    {
        const Vec z = Unit(forward);
        const Vec x = Unit(Cross(up, z));
        const Vec y = Cross(z, x);
        const Vec p = point - position;
        if (Dot(p, z) <= 0) return false;
        const double t = std::tan(kAperture);
        const double ndcX = Dot(p, x) / Dot(p, z) / (t * kWidth / kHeight);
        const double ndcY = Dot(p, y) / Dot(p, z) / t;
        px = (ndcX + 1) * 0.5 * kWidth;
        py = (1 - ndcY) * 0.5 * kHeight;
        return true;
    }
};

// One scenario: the Sun, optional planets, the camera of frame 0, then each further camera
// from the frame before its screenshot (a capture may show the frame presented before it).
std::string SunScenario(const std::vector<Camera>& cameras, const std::string& planets)
{
    std::string timeline;
    std::string shots;
    for (size_t i = 0; i < cameras.size(); ++i) {
        const int shot = int(2 * i + 1);
        if (i > 0) {
            timeline += (timeline.empty() ? "" : ", ") + std::string(R"({"frame": )") +
                        std::to_string(shot - 1) + R"(, "camera": {)" + cameras[i].Keys() + "}}";
            shots += ", ";
        }
        shots += std::to_string(shot);
    }
    return R"({"title": "sun", "frames": )" + std::to_string(2 * cameras.size() + 1) +
           R"(, "video": {"width": 640, "height": 480}, "screenshots": {"frames": [)" + shots +
           R"(]}, "bodies": [{"name": "Sun", "type": "star"})" + planets + R"(],
           "camera": {)" + cameras[0].Keys() + R"(, "aperture": 10},
           "timeline": [)" + timeline + "]}";
}

// The red-weighted centre of what is brighter than `floor` within `radius` of (x0, y0).
struct Glow {
    double x = 0, y = 0;
    double peak = 0;
    bool found = false;
};
Glow FindGlow(const Image& image, double x0, double y0, double radius, int floor)
{
    Glow g;
    double sum = 0, sx = 0, sy = 0;
    for (int y = int(y0 - radius); y <= int(y0 + radius); ++y) {
        for (int x = int(x0 - radius); x <= int(x0 + radius); ++x) {
            if (x < 0 || y < 0 || x >= int(image.width) || y >= int(image.height)) continue;
            const double r = Red(image.Rgb(unsigned(x), unsigned(y)));
            g.peak = std::max(g.peak, r);
            if (r < floor) continue;
            sum += r;
            sx += r * (x + 0.5);
            sy += r * (y + 0.5);
        }
    }
    if (sum > 0) {
        g.x = sx / sum;
        g.y = sy / sum;
        g.found = true;
    }
    return g;
}

// Where red falls below kThreshold, walking out from the centre along a row and a column
// (linear between pixel centres): the mean of the four distances.
double GlowRadius(const Image& image, const Glow& g)
{
    auto red = [&](int x, int y) { return double(Red(image.Rgb(unsigned(x), unsigned(y)))); };
    auto walk = [&](int x, int y, int dx, int dy, double centre) {
        double previous = red(x, y);
        for (int step = 1; step < 200; ++step) {
            const double value = red(x + dx * step, y + dy * step);
            if (value < kThreshold) {
                const double f = (previous - kThreshold) / (previous - value);
                const double at = (dx ? x : y) + 0.5 + (dx + dy) * (step - 1 + f);
                return std::fabs(at - centre);
            }
            previous = value;
        }
        return -1.0;
    };
    const int cx = int(g.x), cy = int(g.y);
    return (walk(cx, cy, -1, 0, g.x) + walk(cx, cy, 1, 0, g.x) + walk(cx, cy, 0, -1, g.y) +
            walk(cx, cy, 0, 1, g.y)) / 4;
}

// The glow's radius at the threshold as a share of the billboard's half-size, read from the
// texture the client draws: its middle row, from the centre outwards.
double ThresholdShareOfStarTexture()
{
    std::ifstream in(std::string(CORVANE_TEXTURES_DIR) + "\\star.dds", std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    dds::DdsImage image;
    if (dds::ReadDds(bytes.data(), bytes.size(), image) != dds::DdsStatus::Ok ||
        image.levels.empty() || image.desc.layout != dds::DdsLayout::A8R8G8B8) {
        ADD_FAILURE() << "star.dds is not the 32-bit texture this test reads";
        return 0;
    }
    const dds::DdsLevel& top = image.levels[0];
    const uint8_t* row = top.data + top.rowPitch * (top.height / 2);
    const double half = top.width / 2.0;
    double previous = row[4 * (top.width / 2) + 3];  // B, G, R, A
    for (uint32_t x = top.width / 2 + 1; x < top.width; ++x) {
        const double alpha = row[4 * x + 3];
        if (alpha < kThreshold) {
            const double f = (previous - kThreshold) / (previous - alpha);
            return (x - 1 + f + 0.5 - half) / half;
        }
        previous = alpha;
    }
    ADD_FAILURE() << "star.dds never falls below the threshold";
    return 0;
}

// The Sun's half-size in pixels: its radius times the size factor, seen from distance d.
double SunHalfSizePixels(double factor, double d)
{
    return factor * kSunRadius / d / std::tan(kAperture) * kHeight / 2;
}

HostRunResult RunSun(const std::string& name, const std::string& json, size_t shots)
{
    HostRunResult run = RunClient(name, json);
    EXPECT_TRUE(run.started) << run.error;
    EXPECT_EQ(run.exitCode, 0) << run.log;
    EXPECT_EQ(run.screenshots.size(), shots) << run.log;
    return run;
}

uint32_t Brightest(const Image& image)
{
    uint32_t brightest = 0;
    for (unsigned y = 0; y < image.height; ++y)
        for (unsigned x = 0; x < image.width; ++x) {
            const uint32_t c = image.Rgb(x, y);
            brightest = std::max({brightest, uint32_t(Red(c)), uint32_t(Green(c)),
                                  uint32_t(Blue(c))});
        }
    return brightest;
}

}  // namespace

TEST(SunRun, TheSunSitsAtItsProjectionWithTheSizeOfItsDistance)
{
    ASSERT_TRUE(ProvideClientTexture("star.dds", true));
    const double share = ThresholdShareOfStarTexture();
    ASSERT_GT(share, 0.3);

    const double tilt = std::tan(2 * kPi / 180);
    const double yaw = 3 * kPi / 180;
    struct Case {
        const char* name;
        Camera camera;
        double factor;  // the size factor the Sun's distance gives
    };
    const Case cases[] = {
        // 1 + 1e-6 d^0.6 would be 6.08 here: the floor of 7.5 makes it larger
        {"1.5e11 m, off the axis (size floor)",
         {{1.5e11, -1.5e11 * tilt, 0}, {-std::cos(yaw), 0, std::sin(yaw)}}, 7.5},
        {"straight above the camera", {{0, -1.5e11, 0}, {0, 1, 0}, {0, 0, 1}}, 7.5},
        {"6e12 m", {{6e12, 0, 0}, {-1, 0, 0}}, 1 + 1e-6 * std::pow(6e12, 0.6)},
    };
    std::vector<Camera> cameras;
    for (const Case& c : cases) cameras.push_back(c.camera);
    const HostRunResult run = RunSun("sun", SunScenario(cameras, ""), std::size(cases));
    ASSERT_EQ(run.screenshots.size(), std::size(cases));

    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const Image image = Screenshot(run, i);
        double px = 0, py = 0;
        ASSERT_TRUE(c.camera.Project({0, 0, 0}, px, py)) << c.name;
        const Glow glow = FindGlow(image, px, py, 80, 8);
        ASSERT_TRUE(glow.found) << c.name << ": no glow near (" << px << ", " << py << ")";
        EXPECT_NEAR(glow.x, px, 1.0) << c.name;
        EXPECT_NEAR(glow.y, py, 1.0) << c.name;
        EXPECT_GT(glow.peak, 200) << c.name << ": the core is nearly white";

        const double d = std::sqrt(Dot(c.camera.position, c.camera.position));
        const double expected = share * SunHalfSizePixels(c.factor, d);
        EXPECT_NEAR(GlowRadius(image, glow), expected, 0.12 * expected + 0.3)
            << c.name << ": half-size factor " << c.factor;
    }
}

TEST(SunRun, FarPlanetsAreDotsLitAsTheCameraSeesThem)
{
    ASSERT_TRUE(ProvideClientTexture("star.dds", true));
    // Two planets 1e10 m from the camera, 8 degrees off its two directions: one with the star
    // behind the camera (lit), one nearly in front of the star (its night side).
    const Vec camera = {1.5e11, 0, 0};
    const double c8 = std::cos(8 * kPi / 180), s8 = std::sin(8 * kPi / 180);
    const Vec lit = camera + 1e10 * Vec{c8, 0, s8};
    const Vec night = camera + 1e10 * Vec{-c8, 0, s8};
    // An apparent size of about 0.5 pixels: dots 2 pixels across.
    const std::string planets = R"(, {"name": "Lit", "radius": 3.7e6, "position": )" + Json(lit) +
                                R"(}, {"name": "Night", "radius": 3.7e6, "position": )" +
                                Json(night) + "}";
    const Camera away = {camera, {1, 0, 0}};
    const Camera towards = {camera, {-1, 0, 0}};
    const HostRunResult run = RunSun("dots", SunScenario({away, towards}, planets), 2);
    ASSERT_EQ(run.screenshots.size(), 2u);

    double px = 0, py = 0;
    ASSERT_TRUE(away.Project(lit, px, py));
    const Glow litDot = FindGlow(Screenshot(run, 0), px, py, 4, 1);
    ASSERT_TRUE(litDot.found) << "no dot near (" << px << ", " << py << ")";
    EXPECT_NEAR(litDot.x, px, 1.0);
    EXPECT_NEAR(litDot.y, py, 1.0);
    EXPECT_GT(litDot.peak, 30);

    // sqrt(cos + 1) with the star almost behind the planet: about 0.1 of the lit dot.
    ASSERT_TRUE(towards.Project(night, px, py));
    const Image facing = Screenshot(run, 1);
    const Glow nightDot = FindGlow(facing, px, py, 4, 1);
    EXPECT_LT(nightDot.peak, 0.25 * litDot.peak) << "the night side is dark";
    EXPECT_GT(FindGlow(facing, kWidth / 2.0, kHeight / 2.0, 40, 8).peak, 200)
        << "the Sun behind it is drawn";
}

TEST(SunRun, WithoutStarDdsNeitherTheSunNorDotsAreDrawn)
{
    ASSERT_TRUE(ProvideClientTexture("star.dds", false));
    const Vec camera = {1.5e11, 0, 0};
    const std::string planets =
        R"(, {"name": "Lit", "radius": 3.7e6, "position": )" + Json(camera + Vec{-1e10, 0, 5e8}) +
        "}";
    const HostRunResult run =
        RunSun("no_star", SunScenario({Camera{camera, {-1, 0, 0}}}, planets), 1);
    ASSERT_EQ(run.screenshots.size(), 1u);
    EXPECT_LE(Brightest(Screenshot(run, 0)), 2u);
    EXPECT_TRUE(ProvideClientTexture("star.dds", true));
}
