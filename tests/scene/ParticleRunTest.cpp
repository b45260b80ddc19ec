// Particle streams and labels drawn by the real Corvane.dll under the reference host, checked
// on the pixels of its screenshots: a stream's particles where the client's own motion rules
// put them for the same seed and steps, nothing ahead of the engine or past the oldest
// particle; an emissive stream adds light where a diffuse one beside it is dark on the night
// side and brighter on the day side; a body's marker and name and a vessel's label at their
// projected places in the colour of their index, and none with the switches off; the host's
// debug string at the bottom left. The log says
// which path the particles took (Wine's compiler has no geometry shaders: the quads).
#include "scene/ParticleRules.h"
#include "tests/support/CorvaneRun.h"
#include "tests/support/PngImage.h"
#include "tests/support/SceneGeometry.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

using namespace corvane::test;

namespace {

constexpr int kWidth = 320, kHeight = 240;
constexpr double kAU = 1.496e11;
constexpr double kStep = 0.02;  // the host's default step (s)

// The host's camera in the test's window.
struct Camera : PinholeCamera {
    // Where a global point lands; false behind the camera or outside the frame.
    bool Project(Vec point, int& px, int& py) const
    {
        return PinholeCamera::Project(point, kWidth, kHeight, px, py) && px >= 0 && py >= 0 &&
               px < kWidth && py < kHeight;
    }
};

int Brightness(uint32_t rgb)
{
    return std::max({int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF)});
}

// The brightest pixel within r of (x, y).
int Around(const Image& image, int x, int y, int r)
{
    int best = 0;
    for (int dy = -r; dy <= r; ++dy) {
        for (int dx = -r; dx <= r; ++dx) {
            if (x + dx < 0 || y + dy < 0 || x + dx >= kWidth || y + dy >= kHeight) continue;
            best = std::max(best, Brightness(image.Rgb(unsigned(x + dx), unsigned(y + dy))));
        }
    }
    return best;
}

// The stream of the scenario below, as the client runs it: the host's spec, a vessel at rest
// in the frame of a far planet, the stream updated from frame 1 on with the host's clock and
// once more in every captured frame (the host draws it again with the clock held).
struct StreamModel {
    PARTICLESTREAMSPEC spec = DefaultStreamSpec();
    Vec source;
    Vec thrust = {0, 0, 1};

    ParticleList Run(int lastFrame, const std::vector<int>& shots) const
    {
        const StreamParams params = MakeStreamParams(&spec);
        ParticleList list;
        ParticleRandom random(1);
        EmissionClock clock{0, 0.1};
        BodyFrame body;
        body.centre = {kAU, 0, 0};
        body.radius = double(float(6.371e6));
        body.mass = 5.972e24;
        body.pressure = 0;
        for (int frame = 1; frame <= lastFrame; ++frame) {
            const int updates = std::count(shots.begin(), shots.end(), frame) ? 2 : 1;
            for (int u = 0; u < updates; ++u) {
                // A screenshot's redraw of the frame is an update with a step of 0.
                const double t = frame * kStep;
                const double dt = u == 0 ? kStep : 0.0;
                AgeParticles(params, dt, random, list);
                if (!list.Empty()) {
                    MoveExhaustParticles(params, body, {0, 0, 0}, {0, 0, 0}, dt, random, list);
                }
                EmissionInput in;
                in.time = t;
                in.opacity = 1;
                in.airspeed = 0;
                in.vesselVelocity = {0, 0, 0};
                in.ejection = {-spec.v0 * thrust.x, -spec.v0 * thrust.y, -spec.v0 * thrust.z};
                in.source = {source.x, source.y, source.z};
                EmitParticles(params, in, clock, random, list);
            }
        }
        return list;
    }
};

// The client's default stream texture, "contrail1.dds", into the private runtime: streams
// without a texture of their own draw with it.
void ProvideStreamTexture()
{
    // The private runtime points the host runs at itself: the build's folder is the one
    // found without that.
    const std::string own = PrivateRuntime();
    SetEnvironmentVariableA("CORVANE_RUNTIME", nullptr);
    const std::string build = RuntimeDir();
    SetEnvironmentVariableA("CORVANE_RUNTIME", own.c_str());
    CreateDirectoryA((own + "\\Textures").c_str(), nullptr);
    CopyFileA((build + "\\Textures\\contrail1.dds").c_str(),
              (own + "\\Textures\\contrail1.dds").c_str(), FALSE);
}

std::string StreamJson(const char* lighting)
{
    return std::string(R"({"kind": "exhaust", "srcsize": 1, "srcrate": 25, "v0": 40,
                           "srcspread": 0, "lifetime": 1e6, "ltype": ")") +
           lighting + R"(", "position": [0, 0, 0], "direction": [0, 0, 1]})";
}

}  // namespace

TEST(ParticleRun, StreamsWhereTheirRulesPutThemLitByTheirKind)
{
    // Two vessels at rest 2e8 m from a planet without air: an emissive stream and, 12 m
    // below it, a diffuse one, both pushing along +z so that the particles fly along -z.
    const Vec emissive = {kAU, 0, 2.0e8};
    const Vec diffuse = emissive + Vec{0, -12, 0};
    const Vec middle = emissive + Vec{0, -6, -20};
    // Night side: looking down towards the Sun (-x) at 45 degrees; day side: away from it.
    const Camera night{middle + Vec{60, 60, 0}, {-1, -1, 0}, {-1, 1, 0}};
    const Camera day{middle + Vec{-60, 60, 0}, {1, -1, 0}, {1, 1, 0}};
    const int nightShot = 40, dayShot = 50;
    const std::string members =
        R"("bodies": [{"name": "Sun", "type": "star"},
                      {"name": "Terra", "radius": 6371000, "mass": 5.972e24,
                       "position": [1.496e11, 0, 0]}],
           "vessels": [
             {"name": "Bright", "size": 1, "position": )" + Json(emissive) +
        R"(, "streams": [)" + StreamJson("emissive") + R"(]},
             {"name": "Dull", "size": 1, "position": )" + Json(diffuse) +
        R"(, "streams": [)" + StreamJson("diffuse") + R"(]}],
           "camera": )" + night.Keys() + R"(,
           "timeline": [{"frame": )" + std::to_string(nightShot) + R"(, "screenshot": true},
                        {"frame": )" + std::to_string(dayShot - 1) + R"(, "camera": )" +
        day.Keys() + R"(},
                        {"frame": )" + std::to_string(dayShot) + R"(, "screenshot": true}])";
    ProvideStreamTexture();
    const HostRunResult run = RunClient("streams", ScenarioJson(dayShot + 1, members));
    ASSERT_TRUE(run.started) << run.error;
    ASSERT_EQ(run.exitCode, 0) << run.log;
    ASSERT_EQ(run.screenshots.size(), 2u) << run.log;
    EXPECT_TRUE(run.LogHas("Corvane: no geometry shader on this device")) << run.log;
    EXPECT_TRUE(run.LogHas("host: vessel Bright stream 0: made")) << run.log;

    StreamModel model;
    model.spec.srcsize = 1;
    model.spec.srcrate = 25;
    model.spec.v0 = 40;
    model.spec.srcspread = 0;
    model.spec.lifetime = 1e6;
    model.source = emissive;

    struct Shot {
        const Camera* camera;
        int frame;
        double diffuseMean = 0, emissiveMean = 0;
    } shots[2] = {{&night, nightShot}, {&day, dayShot}};
    for (int s = 0; s < 2; ++s) {
        Shot& shot = shots[s];
        Image image;
        std::string error;
        ASSERT_TRUE(ReadPng(run.screenshots[size_t(s)], image, error)) << error;
        const ParticleList particles = model.Run(shot.frame, {nightShot, dayShot});
        ASSERT_GT(particles.Count(), 12u);
        int sumE = 0, sumD = 0, counted = 0;
        for (const Particle& p : particles.Items()) {
            const Vec at = {p.position.x, p.position.y, p.position.z};
            int x, y, xd, yd;
            if (!shot.camera->Project(at, x, y)) continue;
            if (!shot.camera->Project(at + (diffuse - emissive), xd, yd)) continue;
            const int e = Around(image, x, y, 2);
            EXPECT_GE(e, 40) << "frame " << shot.frame << ": no emissive particle at " << x
                             << ", " << y << " (z " << p.position.z - emissive.z << ")";
            sumE += e;
            sumD += Around(image, xd, yd, 2);
            ++counted;
        }
        ASSERT_GT(counted, 10);
        shot.emissiveMean = double(sumE) / counted;
        shot.diffuseMean = double(sumD) / counted;
        // Ahead of the engine, and beyond the oldest particle, the sky is dark.
        const double tail = particles.Oldest().position.z - emissive.z;
        int x, y;
        ASSERT_TRUE(shot.camera->Project(emissive + Vec{0, 0, 6}, x, y));
        EXPECT_LT(Around(image, x, y, 1), 20) << "frame " << shot.frame << ": ahead";
        ASSERT_TRUE(shot.camera->Project(emissive + Vec{0, 0, tail - 6}, x, y));
        EXPECT_LT(Around(image, x, y, 1), 20) << "frame " << shot.frame << ": past the tail";
    }
    // Self-lit against lit by the star: seen from its night side the diffuse stream is dark,
    // from its day side brighter.
    EXPECT_LT(shots[0].diffuseMean, 0.6 * shots[0].emissiveMean);
    EXPECT_GT(shots[0].diffuseMean, 5.0);
    EXPECT_GT(shots[1].diffuseMean, shots[0].diffuseMean + 5.0);
}

TEST(ParticleRun, LabelsAtTheirPlacesInTheirColoursAndNoneSwitchedOff)
{
    // A far planet straight ahead (a dot), and a vessel up and to the left within 400 km.
    const Vec eye = {kAU, 0, -1.0e10};
    const Camera camera{eye, {0, 0, 1}, {0, 1, 0}};
    const Vec vessel = eye + Vec{-300, 200, 1500};
    const std::string members =
        R"("bodies": [{"name": "Sun", "type": "star"},
                      {"name": "Terra", "radius": 6371000, "mass": 5.972e24,
                       "position": [1.496e11, 0, 0]}],
           "vessels": [{"name": "Scout", "size": 1, "position": )" + Json(vessel) + R"(}],
           "config": {"planetariumFlag": 385}, "debugString": "DEBUG 42",
           "camera": )" + camera.Keys() + R"(,
           "timeline": [{"frame": 2, "screenshot": true},
                        {"frame": 3, "config": {"planetariumFlag": 384}},
                        {"frame": 4, "screenshot": true}])";
    const HostRunResult run = RunClient("labels", ScenarioJson(5, members));
    ASSERT_TRUE(run.started) << run.error;
    ASSERT_EQ(run.exitCode, 0) << run.log;
    ASSERT_EQ(run.screenshots.size(), 2u) << run.log;

    const int a = kHeight / 80;  // the marker's half size: 3
    int vx, vy;
    ASSERT_TRUE(camera.Project(vessel, vx, vy));
    // Colour 0 is the sketchpad's 0x00FFFF: red and green, no blue.
    auto yellow = [](uint32_t rgb) {
        return ((rgb >> 16) & 0xFF) > 200 && ((rgb >> 8) & 0xFF) > 200 && (rgb & 0xFF) < 80;
    };
    auto yellowNear = [&](const Image& image, int x, int y, int r) {
        int n = 0;
        for (int dy = -r; dy <= r; ++dy) {
            for (int dx = -r; dx <= r; ++dx) {
                if (yellow(image.Rgb(unsigned(x + dx), unsigned(y + dy)))) ++n;
            }
        }
        return n;
    };
    Image on, off;
    std::string error;
    ASSERT_TRUE(ReadPng(run.screenshots[0], on, error)) << error;
    ASSERT_TRUE(ReadPng(run.screenshots[1], off, error)) << error;
    // The planet's box round the centre (160, 120): its left and right edges, not its inside.
    EXPECT_GT(yellowNear(on, kWidth / 2 - a, kHeight / 2, 1), 0);
    EXPECT_GT(yellowNear(on, kWidth / 2 + a, kHeight / 2, 1), 0);
    EXPECT_FALSE(yellow(on.Rgb(kWidth / 2 + a + 4, kHeight / 2)));
    // Its name above the box, and the vessel's box and name at the vessel's place.
    EXPECT_GT(yellowNear(on, kWidth / 2, kHeight / 2 - a - 8, 8), 3);
    EXPECT_GT(yellowNear(on, vx - a, vy, 1), 0);
    EXPECT_GT(yellowNear(on, vx, vy - a - 8, 8), 3);
    // The host's debug string at the bottom left in white, with or without the labels.
    for (const Image* image : {&on, &off}) {
        int white = 0;
        for (int y = kHeight - 18; y < kHeight - 2; ++y) {
            for (int x = 2; x < 70; ++x) {
                const uint32_t rgb = image->Rgb(unsigned(x), unsigned(y));
                if (Brightness(rgb) > 200 && (rgb & 0xFF) > 200) ++white;
            }
        }
        EXPECT_GT(white, 20) << "no debug string";
    }
    // Labels switched off (bit 0x001 clear): no marker, no name, no vessel label.
    EXPECT_EQ(yellowNear(off, kWidth / 2, kHeight / 2, 6), 0);
    EXPECT_EQ(yellowNear(off, kWidth / 2, kHeight / 2 - a - 8, 8), 0);
    EXPECT_EQ(yellowNear(off, vx, vy - 4, 10), 0);
}

TEST(ParticleRun, StreamsOfADeletedVesselStopAndTheirParticlesLiveOn)
{
    // The vessel goes at frame 20 (0.4 s): its stream stops emitting, the particles it made
    // fly on at 40 m/s, and the run goes on to its end.
    const Vec source = {kAU, 0, 2.0e8};
    const Camera camera{source + Vec{60, 0, -25}, {-1, 0, 0}, {0, 1, 0}};
    const std::string members =
        R"("bodies": [{"name": "Sun", "type": "star"},
                      {"name": "Terra", "radius": 6371000, "mass": 5.972e24,
                       "position": [1.496e11, 0, 0]}],
           "vessels": [{"name": "Gone", "size": 1, "position": )" + Json(source) +
        R"(, "streams": [)" + StreamJson("emissive") + R"(]}, {"name": "Stays", "size": 1,
              "position": [1.496e11, 0, -2.0e8]}],
           "focus": "Gone",
           "camera": )" + camera.Keys() + R"(,
           "timeline": [{"frame": 20, "deleteVessel": "Gone"},
                        {"frame": 45, "screenshot": true}])";
    ProvideStreamTexture();
    const HostRunResult run = RunClient("deleted", ScenarioJson(60, members));
    ASSERT_TRUE(run.started) << run.error;
    ASSERT_EQ(run.exitCode, 0) << run.log;
    ASSERT_EQ(run.screenshots.size(), 1u) << run.log;
    EXPECT_TRUE(run.LogInOrder({"host: vessel Gone stream 0: made", "host: vessel Gone deleted",
                                "host: run 1 ends"}))
        << run.log;
    Image image;
    std::string error;
    ASSERT_TRUE(ReadPng(run.screenshots[0], image, error)) << error;
    int x, y;
    // Nothing new at the engine: the last particles left it 0.5 s ago, 20 m on.
    ASSERT_TRUE(camera.Project(source + Vec{0, 0, -4}, x, y));
    EXPECT_LT(Around(image, x, y, 2), 20);
    // The particles of the first 0.4 s, 20 to 36 m behind it.
    int brightest = 0;
    for (double z = -22; z >= -34; z -= 1) {
        ASSERT_TRUE(camera.Project(source + Vec{0, 0, z}, x, y));
        brightest = std::max(brightest, Around(image, x, y, 2));
    }
    EXPECT_GE(brightest, 60);
}
