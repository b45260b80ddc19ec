// Vessels drawn by the real Corvane.dll under the reference host, checked on the pixels of its
// screenshots: an animation that turns an arm and slides a part along it, at the states the
// timeline sets, run back, reset and cleared, with the bounding boxes of F11; beacons lit and
// dark at the times their period gives; flames whose length follows the thrust level; a
// vessel's shadow where the Sun puts it by day and none at night; the virtual cockpit's HUD
// showing what the host draws on it; the host's mesh-list events and hostile event indices;
// and vessels created, focused in their cockpit and deleted, leaving nothing behind.
#include "tests/support/CorvaneRun.h"
#include "tests/support/PngImage.h"
#include "tests/support/SceneGeometry.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

using namespace corvane::test;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kWidth = 320, kHeight = 240;

// The host's camera in the test's window.
struct Camera : PinholeCamera {
    // Where a global point lands in the frame; false behind the camera.
    bool Project(Vec point, int& px, int& py) const
    {
        return PinholeCamera::Project(point, kWidth, kHeight, px, py);
    }
    std::string Spec() const { return R"("camera": )" + Keys(); }
};

int Red(uint32_t rgb) { return int((rgb >> 16) & 0xFF); }
int Green(uint32_t rgb) { return int((rgb >> 8) & 0xFF); }
int Blue(uint32_t rgb) { return int(rgb & 0xFF); }

// The meshes and textures a vessel draws with, into the private runtime: the generated
// fixtures and the client's own beacon, flame and reentry textures. Answers the fixtures'
// scenario entries.
std::string ProvideVesselFiles()
{
    const std::string from = RuntimeDir(), to = PrivateRuntime();
    CreateDirectoryA((to + "\\Meshes").c_str(), nullptr);
    CreateDirectoryA((to + "\\Textures").c_str(), nullptr);
    for (const char* pattern : {"\\Meshes\\*", "\\Textures\\fix*", "\\Textures\\Ball*.dds",
                                "\\Textures\\Exhaust.dds", "\\Textures\\Reentry.dds",
                                "\\Textures\\contrail1.dds"}) {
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

// A scenario of `frames` frames in the test's window without multisampling, the star Sun at
// the origin (more bodies after it in `bodies`), the fixtures' meshes and the given members.
std::string VesselScenario(int frames, const std::string& entries, const std::string& members,
                           const std::string& bodies = "", int threading = 0)
{
    const std::string config =
        R"("clientFiles": [{"file": "Corvane.cfg", "lines": ["Threading = )" +
        std::to_string(threading) + R"(",
        "Supported AA modes = 1", "Selected AA mode = 0", "AA_mode_0 = No AA",
        "AA_mode_0_count = 1", "AA_mode_0_quality = 0"]}])";
    return ScenarioJson(frames, config + R"(, "bodies": [{"name": "Sun", "type": "star"})" +
                                    bodies + R"(], "meshes": )" + entries + ", " + members);
}

// The screenshot of `frame`, read; fails the test when it is missing.
bool Shot(const HostRunResult& run, int frame, Image& image)
{
    char name[32];
    std::snprintf(name, sizeof(name), "run1-frame%04d.png", frame);
    for (const std::string& path : run.screenshots) {
        if (path.find(name) == std::string::npos) continue;
        std::string error;
        EXPECT_TRUE(ReadPng(path, image, error)) << error;
        return image.width > 0;
    }
    ADD_FAILURE() << "no screenshot of frame " << frame << "\n" << run.log;
    return false;
}

// A colour (channels 0 .. 255) at the pixel of a global point.
void ExpectAt(const Image& image, const Camera& camera, Vec point, int r, int g, int b,
              int tolerance, const std::string& what)
{
    int px = 0, py = 0;
    ASSERT_TRUE(camera.Project(point, px, py)) << what;
    const uint32_t c = image.Rgb(unsigned(px), unsigned(py));
    EXPECT_NEAR(Red(c), r, tolerance) << what << " at " << px << ", " << py;
    EXPECT_NEAR(Green(c), g, tolerance) << what << " at " << px << ", " << py;
    EXPECT_NEAR(Blue(c), b, tolerance) << what << " at " << px << ", " << py;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Animations
// ---------------------------------------------------------------------------------------------

TEST(VesselRun, AnimationPlacesItsPartsWhereItsStatesPutThem)
{
    const std::string entries = ProvideVesselFiles();
    ASSERT_FALSE(entries.empty()) << "no generated vessel fixtures";
    // The arm (group 1, centre (3, 0, 0)) turns a quarter about the vessel's z axis while the
    // state runs 0 .. 1; the slider (group 2, at (5, 0, 0)) rides on it and slides 1 m further
    // out along it while the state runs 0.5 .. 1.
    const Vec at = {1e11, 0, 0};
    const Camera camera{at + Vec{0, 0, -30}, {0, 0, 1}, {0, 1, 0}};
    const std::string members = camera.Spec() + R"(,
        "vessels": [{"name": "A", "position": )" + Json(at) + R"(, "size": 6,
            "meshes": [{"file": "VesselArm"}],
            "animations": [{"default": 0, "components": [
                {"range": [0, 1], "mesh": 0, "groups": [1],
                 "rotate": {"ref": [0, 0, 0], "axis": [0, 0, 1], "angle": 90},
                 "children": [{"range": [0.5, 1], "mesh": 0, "groups": [2],
                               "translate": {"shift": [1, 0, 0]}}]}]}]}],
        "screenshots": {"frames": [2, 6, 10, 14, 18, 22, 25]},
        "timeline": [
            {"frame": 4, "animation": {"vessel": "A", "animation": 0, "state": 0.5}},
            {"frame": 8, "animation": {"vessel": "A", "animation": 0, "state": 1}},
            {"frame": 12, "animation": {"vessel": "A", "animation": 0, "state": 0}},
            {"frame": 15, "visualEvent": {"vessel": "A", "event": 3}},
            {"frame": 16, "animation": {"vessel": "A", "animation": 0, "state": 1}},
            {"frame": 20, "visualEvent": {"vessel": "A", "event": 4}},
            {"frame": 21, "animation": {"vessel": "A", "animation": 0, "state": 0}},
            {"frame": 23, "key": "F11"}])";
    const HostRunResult run = RunClient("animation", VesselScenario(26, entries, members));
    ASSERT_EQ(run.exitCode, 0) << run.log;
    EXPECT_TRUE(run.LogHas("host: visual event 3 context 0 of A answered 1")) << run.log;
    EXPECT_TRUE(run.LogHas("host: visual event 4 context 0 of A answered 1")) << run.log;

    // By hand: the arm at angle 90 s about the origin, radius 3; the slider radius 5 at the
    // same angle, 6 once the slide is done (s = 1).
    struct Pose {
        int frame;
        double state;
        const char* what;
    } poses[] = {
        {2, 0, "state 0"},
        {6, 0.5, "state 0.5"},
        {10, 1, "state 1"},
        {14, 0, "back to state 0 (the components in reverse order)"},
        {18, 1, "state 1 after the animations were reset (applied again from the default)"},
        {22, 1, "state 0 set after the animations were cleared: nothing moves"},
    };
    for (const Pose& p : poses) {
        Image image;
        if (!Shot(run, p.frame, image)) continue;
        const double angle = p.state * kPi / 2;
        const Vec radial = {std::cos(angle), std::sin(angle), 0};
        const double sliderRadius = p.state >= 1 ? 6 : 5;
        ExpectAt(image, camera, at, 255, 255, 255, 8, std::string(p.what) + ": the hub");
        ExpectAt(image, camera, at + 3 * radial, 255, 0, 0, 8, std::string(p.what) + ": the arm");
        ExpectAt(image, camera, at + sliderRadius * radial, 0, 255, 0, 8,
                 std::string(p.what) + ": the slider");
        if (p.state == 1) {
            ExpectAt(image, camera, at + Vec{3, 0, 0}, 0, 0, 0, 8,
                     std::string(p.what) + ": where the arm started");
        }
    }

    // F11: the box around the arm's mesh in its light green lines (0.3, 1, 0.3), which nothing
    // else in the picture has, from the key-down on.
    auto boxPixels = [&](int frame) {
        Image image;
        if (!Shot(run, frame, image)) return -1;
        int n = 0;
        for (unsigned y = 0; y < image.height; ++y)
            for (unsigned x = 0; x < image.width; ++x) {
                const uint32_t c = image.Rgb(x, y);
                n += Green(c) > 200 && Red(c) > 50 && Red(c) < 110 && Blue(c) > 50 &&
                     Blue(c) < 110;
            }
        return n;
    };
    EXPECT_EQ(boxPixels(22), 0) << "no box before F11";
    EXPECT_GT(boxPixels(25), 100) << "the box's lines after F11";
    EXPECT_TRUE(run.LogHas("Corvane: vessel bounding boxes on (F11)")) << run.log;
}

// ---------------------------------------------------------------------------------------------
// Beacons and flames
// ---------------------------------------------------------------------------------------------

TEST(VesselRun, BeaconsFlashAtTheTimesOfTheirPeriod)
{
    const std::string entries = ProvideVesselFiles();
    // From t = 10.3 in steps of 0.02 s: frames 5, 9, 11 and 15 are at 10.4, 10.48, 10.52 and
    // 10.6. The red beacon (period 2, lit for 0.5 s from t = 0 of each period) is lit at the
    // first two and dark at the others; the green one of shape 7 (no such shape: drawn as
    // shape 0) and period 0 is always lit.
    const Vec at = {1e11, 0, 0};
    const Camera camera{at + Vec{0, 0, -30}, {0, 0, 1}, {0, 1, 0}};
    const std::string members = camera.Spec() + R"(,
        "clock": {"start": 10.3, "step": 0.02},
        "vessels": [{"name": "B", "position": )" + Json(at) + R"(, "size": 6, "beacons": [
            {"position": [-3, 0, 0], "colour": [1, 0, 0], "size": 0.6, "period": 2,
             "duration": 0.5, "offset": 0},
            {"position": [3, 0, 0], "colour": [0, 1, 0], "size": 0.6, "shape": 7}]}],
        "screenshots": {"frames": [5, 9, 11, 15]})";
    const HostRunResult run = RunClient("beacons", VesselScenario(16, entries, members));
    ASSERT_EQ(run.exitCode, 0) << run.log;
    for (int frame : {5, 9, 11, 15}) {
        Image image;
        if (!Shot(run, frame, image)) continue;
        const bool lit = frame < 10;
        const std::string when = "frame " + std::to_string(frame);
        ExpectAt(image, camera, at + Vec{-3, 0, 0}, lit ? 255 : 0, 0, 0, 24,
                 when + (lit ? ": the red beacon lit" : ": the red beacon dark"));
        ExpectAt(image, camera, at + Vec{3, 0, 0}, 0, 255, 0, 24, when + ": the green beacon");
    }
}

TEST(VesselRun, FlameLengthFollowsTheThrustLevel)
{
    const std::string entries = ProvideVesselFiles();
    // Three vessels side by side with one exhaust each, thrust up, so the flame hangs 12 m
    // down from the nozzle at the vessel's centre: at levels 1, 0.5 and 0.
    const Vec at = {1e11, 0, 0};
    const Camera camera{at + Vec{0, 0, -40}, {0, 0, 1}, {0, 1, 0}};
    auto vessel = [&](const char* name, double x, double level) {
        std::ostringstream s;
        s << R"({"name": ")" << name << R"(", "position": )" << Json(at + Vec{x, 0, 0})
          << R"(, "size": 6, "exhausts": [{"position": [0, 0, 0], "direction": [0, 1, 0],
              "length": 12, "width": 0.3, "level": )"
          << level << "}]}";
        return s.str();
    };
    const std::string members = camera.Spec() + R"(, "vessels": [)" + vessel("Full", -8, 1) +
                                ", " + vessel("Half", 0, 0.5) + ", " + vessel("Off", 8, 0) +
                                R"(], "screenshots": {"frames": [3]})";
    const HostRunResult run = RunClient("flames", VesselScenario(4, entries, members));
    ASSERT_EQ(run.exitCode, 0) << run.log;
    Image image;
    ASSERT_TRUE(Shot(run, 3, image));

    // Along the flame's axis below the glow (3 m down), the last row where the flame is
    // still bright: the texture fades along its length, so that row lies at the same part of
    // every flame's length.
    auto brightLength = [&](double x) {
        int px = 0, nozzle = 0, below = 0;
        EXPECT_TRUE(camera.Project(at + Vec{x, 0, 0}, px, nozzle));
        EXPECT_TRUE(camera.Project(at + Vec{x, -3, 0}, px, below));
        int last = -1;
        for (int y = below; y < kHeight; ++y) {
            if (Red(image.Rgb(unsigned(px), unsigned(y))) > 100) last = y;
        }
        return last < 0 ? 0 : last - nozzle;
    };
    const int full = brightLength(-8), half = brightLength(0), off = brightLength(8);
    ASSERT_GT(full, 30) << "no full flame";
    EXPECT_NEAR(double(half) / full, 0.5, 0.08) << full << " and " << half << " pixels";
    EXPECT_EQ(off, 0) << "level 0 draws no flame";
    ExpectAt(image, camera, at + Vec{8, 0, 0}, 0, 0, 0, 8, "no glow at level 0");
}

// ---------------------------------------------------------------------------------------------
// Shadows
// ---------------------------------------------------------------------------------------------

TEST(VesselRun, ShadowFallsWhereTheSunPutsItByDayAndNotAtNight)
{
    const std::string entries = ProvideVesselFiles();
    // A box of half-size 2 m, 20 m over the top of a planet of radius 100 km drawn from its
    // mesh (a flat grey patch there, unlit), the camera 100 m up looking straight down. By
    // day the Sun stands at a sine of 0.6 over the top, its light travelling towards +x: the
    // centre's shadow lies 20 / tan = 26.7 m towards +x. At night it stands as far below.
    const double R = 1e5, sine = 0.6, cosine = 0.8, distance = 1.5e11;
    for (const bool day : {true, false}) {
        const Vec planet = {distance * cosine, (day ? -1 : 1) * distance * sine, 0};
        const Vec top = planet + Vec{0, R, 0};
        const Camera camera{top + Vec{0, 100, 0}, {0, -1, 0}, {0, 0, 1}};
        const std::string ground = R"(, {"name": "Ground", "radius": 1e5, "mass": 1e20,
            "position": )" + Json(planet) + R"(, "params": {"maxLevel": 0}})";
        const std::string members = camera.Spec() + R"(,
            "vessels": [{"name": "S", "position": )" + Json(top + Vec{0, 20, 0}) + R"(,
                "size": 4, "meshes": [{"file": "VesselBox"}]}],
            "screenshots": {"frames": [3]})";
        const HostRunResult run = RunClient(day ? "shadow-day" : "shadow-night",
                                            VesselScenario(4, entries, members, ground));
        ASSERT_EQ(run.exitCode, 0) << run.log;
        Image image;
        if (!Shot(run, 3, image)) continue;
        const std::string when = day ? "by day" : "at night";
        const double offset = 20 * cosine / sine;
        // The ground is 0.6 grey; the shadow of darkness 0.5 halves it.
        ExpectAt(image, camera, top + Vec{offset, 0, 0}, day ? 77 : 153, day ? 77 : 153,
                 day ? 77 : 153, 8, when + ": under the sunlight through the box's centre");
        ExpectAt(image, camera, top + Vec{offset, 0, 3}, 153, 153, 153, 8,
                 when + ": beside the shadow");
        ExpectAt(image, camera, top + Vec{-offset, 0, 0}, 153, 153, 153, 8,
                 when + ": on the side of the Sun");
    }
}

TEST(VesselRun, ParticleShadowsFallWhereTheSunPutsThem)
{
    const std::string entries = ProvideVesselFiles();
    // The ground and Sun of the box's shadow above, and instead of the box a diffuse particle
    // stream that keeps its particles at its source 20 m over the top (no ejection, no
    // spread; gravity moves them by millimetres in the 0.2 s): their shadows lie 26.7 m
    // towards +x, darkening the ground, and nothing darkens it on the Sun's side.
    const double R = 1e5, sine = 0.6, cosine = 0.8, distance = 1.5e11;
    const Vec planet = {distance * cosine, -distance * sine, 0};
    const Vec top = planet + Vec{0, R, 0};
    const Camera camera{top + Vec{0, 100, 0}, {0, -1, 0}, {0, 0, 1}};
    const std::string ground = R"(, {"name": "Ground", "radius": 1e5, "mass": 1e20,
        "position": )" + Json(planet) + R"(, "params": {"maxLevel": 0}})";
    const std::string members = camera.Spec() + R"(,
        "vessels": [{"name": "S", "position": )" + Json(top + Vec{0, 20, 0}) + R"(, "size": 4,
            "streams": [{"srcsize": 3, "srcrate": 50, "v0": 0, "srcspread": 0,
                         "lifetime": 1e6, "ltype": "diffuse"}]}],
        "screenshots": {"frames": [10]})";
    const HostRunResult run = RunClient("particle-shadow", VesselScenario(12, entries, members,
                                                                          ground));
    ASSERT_EQ(run.exitCode, 0) << run.log;
    Image image;
    if (!Shot(run, 10, image)) return;
    const double offset = 20 * cosine / sine;
    int x = 0, y = 0;
    ASSERT_TRUE(camera.Project(top + Vec{offset, 0, 0}, x, y));
    EXPECT_LT(Red(image.Rgb(unsigned(x), unsigned(y))), 140) << "under the particles' shadow";
    ExpectAt(image, camera, top + Vec{offset, 0, 6}, 153, 153, 153, 8, "beside the shadow");
    ExpectAt(image, camera, top + Vec{-offset, 0, 0}, 153, 153, 153, 8, "on the Sun's side");
}

// ---------------------------------------------------------------------------------------------
// The virtual cockpit
// ---------------------------------------------------------------------------------------------

// In both thread modes: in two-thread mode the host draws its HUD surface between the render
// thread's passes.
class VirtualCockpit : public ::testing::TestWithParam<int> {};

TEST_P(VirtualCockpit, HudShowsWhatTheHostDrawsOnIt)
{
    const int threading = GetParam();
    const std::string entries = ProvideVesselFiles();
    // The camera in the vessel's virtual cockpit, at its origin looking along +z: the HUD's
    // glass (group 1, half-size 0.2 m at (0, 0.15, 0.8)) shows the host's HUD surface of
    // 512 x 512 texels: a cross of bars 12 texels thick about the centre, square marks of 24
    // texels on a ring of radius 100, and a bar along the bottom that grows with the time (40
    // texels and 40 more a second).
    const Vec at = {1e11, 0, 0};
    const std::string members = R"(
        "camera": {"vessel": "V", "offset": [0, 0, 0], "direction": [0, 0, 1], "aperture": 25,
                   "internal": true, "mode": "cockpit", "cockpit": "virtual"},
        "clock": {"step": 0.1},
        "vessels": [{"name": "V", "position": )" + Json(at) + R"(, "size": 2,
            "meshes": [{"file": "VesselCockpit", "visibility": 4}],
            "vc": {"hud": [0, 1], "mfds": [[0, 2], [0, 3]]}}],
        "screenshots": {"frames": [1, 45], "repeats": )" + std::to_string(1 + threading) + "}";
    const HostRunResult run = RunClient("cockpit" + std::to_string(threading),
                                        VesselScenario(46, entries, members, "", threading));
    ASSERT_EQ(run.exitCode, 0) << run.log;
    const Camera camera{at, {0, 0, 1}, {0, 1, 0}, 25};
    auto texel = [&](double u, double v) {
        return at + Vec{-0.2 + 0.4 * u / 512, 0.35 - 0.4 * v / 512, 0.8};
    };
    auto expectHud = [&](const Image& image, double u, double v, bool green,
                         const std::string& what) {
        int px = 0, py = 0;
        ASSERT_TRUE(camera.Project(texel(u, v), px, py));
        const uint32_t c = image.Rgb(unsigned(px), unsigned(py));
        if (green) {
            EXPECT_TRUE(Green(c) > 150 && Red(c) < 90 && Blue(c) < 90)
                << what << " at " << px << ", " << py << ": " << std::hex << c;
        } else {
            EXPECT_LT(Green(c), 60) << what << " at " << px << ", " << py << ": " << std::hex << c;
        }
    };
    for (int frame : {1, 45}) {
        Image image;
        if (!Shot(run, frame, image)) continue;
        const std::string when = "frame " + std::to_string(frame) + ": ";
        expectHud(image, 256 + 100, 256, true, when + "the mark right of the centre");
        expectHud(image, 256, 256 - 100, true, when + "the mark above the centre");
        expectHud(image, 256 + 40, 256, true, when + "the cross");
        expectHud(image, 256, 256 + 40, true, when + "the cross below the centre");
        expectHud(image, 300, 300, false, when + "inside the ring");
        expectHud(image, 80, 450, true, when + "the bar's start");
        // At t = 0.1 the bar ends at texel 100, at t = 4.5 at 276.
        expectHud(image, 210, 450, frame == 45, when + "the bar at texel 210");
    }
    EXPECT_TRUE(run.LogHas("host: run 1 ends")) << run.log;
}

INSTANTIATE_TEST_SUITE_P(BothThreadModes, VirtualCockpit, ::testing::Values(0, 1));

TEST(VesselRun, CockpitViewsDrawTheMeshesOfTheirVisibility)
{
    const std::string entries = ProvideVesselFiles();
    // The arm's mesh is seen from outside only (visibility 1), the marker only from the 2D
    // cockpit (2): the camera in the cockpit of the focus vessel, then outside it.
    const Vec at = {1e11, 0, 0};
    const Camera camera{at + Vec{0, 0, -30}, {0, 0, 1}, {0, 1, 0}};
    const std::string members = R"(
        "camera": {"vessel": "C", "offset": [0, 0, -30], "direction": [0, 0, 1],
                   "internal": true, "mode": "cockpit", "cockpit": "panels"},
        "vessels": [{"name": "C", "position": )" + Json(at) + R"(, "size": 6,
            "meshes": [{"file": "VesselArm", "visibility": 1},
                       {"file": "VesselMarker", "visibility": 2}]}],
        "screenshots": {"frames": [3, 7]},
        "timeline": [{"frame": 5, "camera": {"internal": false, "mode": "external"}}])";
    const HostRunResult run = RunClient("cockpit-2d", VesselScenario(8, entries, members));
    ASSERT_EQ(run.exitCode, 0) << run.log;
    for (const int frame : {3, 7}) {
        Image image;
        if (!Shot(run, frame, image)) continue;
        const bool inside = frame == 3;
        const std::string when = inside ? "in the 2D cockpit: " : "outside: ";
        ExpectAt(image, camera, at + Vec{0, -3, 0}, 0, 0, inside ? 255 : 0, 8,
                 when + "the cockpit's marker");
        ExpectAt(image, camera, at, inside ? 0 : 255, inside ? 0 : 255, inside ? 0 : 255, 8,
                 when + "the external mesh's hub");
    }
}

TEST(VesselRun, LightEmittersOfAVesselLightItsHull)
{
    const std::string entries = ProvideVesselFiles();
    // A grey box (diffuse 0.7) whose face towards the camera the Sun does not reach (its light
    // runs along +x), with no ambient light: a red point light 3 m in front of the face lights
    // it, and lights nothing when it is switched off. The light is taken per vertex: at the
    // face's corners 3 / sqrt(17) of it reaches along the normal, and so at the centre.
    const Vec at = {1e11, 0, 0};
    const Camera camera{at + Vec{0, 0, -20}, {0, 0, 1}, {0, 1, 0}};
    for (const bool on : {true, false}) {
        const std::string members = camera.Spec() + R"(,
            "config": {"ambientLevel": 0},
            "vessels": [{"name": "L", "position": )" + Json(at) + R"(, "size": 4,
                "meshes": [{"file": "VesselBox"}],
                "lights": [{"type": "point", "active": )" + std::string(on ? "true" : "false") +
                                    R"(, "position": [0, 0, -5], "diffuse": [1, 0, 0],
                            "specular": [0, 0, 0], "ambient": [0, 0, 0], "range": 50,
                            "attenuation": [1, 0, 0]}]}],
            "screenshots": {"frames": [3]})";
        const HostRunResult run =
            RunClient(on ? "light-on" : "light-off", VesselScenario(4, entries, members));
        ASSERT_EQ(run.exitCode, 0) << run.log;
        Image image;
        if (!Shot(run, 3, image)) continue;
        const int red = on ? int(std::lround(0.7 * 3 / std::sqrt(17.0) * 255)) : 0;
        ExpectAt(image, camera, at + Vec{0, 0, -2}, red, 0, 0, 8,
                 on ? "the face lit by the emitter" : "the face with the emitter off");
    }
}

TEST(VesselRun, LitBeaconLightsTheHullAtItsPlaceInTheVesselFrame)
{
    const std::string entries = ProvideVesselFiles();
    // The grey box (diffuse 0.7, half-size 2) moved 4 m along +z by its mesh offset, so its
    // face towards the camera lies at z = 2 of the vessel's frame; the Sun does not reach that
    // face and there is no ambient light. A red beacon at z = 1 of the vessel's frame (size 1,
    // falloff 0.4) stands 1 m in front of it: the beacon's place is taken in the vessel's frame
    // and not through the mesh's offset, which would put it inside the box. Per vertex, every
    // corner of the face is 3 m from it at a cosine of 1 / 3, at 3 sizes:
    // 0.7 x 1/3 / (1 + 0.1 x 9). From t = 10.3 in steps of 0.02 s, frame 5 is at 10.4 (lit:
    // period 2, lit for 0.5 s) and frame 15 at 10.6 (dark: no light on the hull).
    const Vec at = {1e11, 0, 0};
    const Camera camera{at + Vec{0, 0, -20}, {0, 0, 1}, {0, 1, 0}};
    const std::string members = camera.Spec() + R"(,
        "config": {"ambientLevel": 0},
        "clock": {"start": 10.3, "step": 0.02},
        "vessels": [{"name": "K", "position": )" + Json(at) + R"(, "size": 6,
            "meshes": [{"file": "VesselBox", "offset": [0, 0, 4]}],
            "beacons": [{"position": [0, 0, 1], "colour": [1, 0, 0], "size": 1,
                         "falloff": 0.4, "period": 2, "duration": 0.5, "offset": 0}]}],
        "screenshots": {"frames": [5, 15]})";
    const HostRunResult run = RunClient("beacon-light", VesselScenario(16, entries, members));
    ASSERT_EQ(run.exitCode, 0) << run.log;
    const int red = int(std::lround(0.7 / 3 / (1 + 0.1 * 9) * 255));
    for (const int frame : {5, 15}) {
        Image image;
        if (!Shot(run, frame, image)) continue;
        const bool lit = frame == 5;
        const std::string when = "frame " + std::to_string(frame);
        // Away from the beacon's own sprite, which covers the face's centre.
        ExpectAt(image, camera, at + Vec{1.7, -1.7, 2}, lit ? red : 0, 0, 0, 8,
                 when + (lit ? ": the face lit by the beacon" : ": the face with it dark"));
    }
}

// ---------------------------------------------------------------------------------------------
// Events
// ---------------------------------------------------------------------------------------------

TEST(VesselRun, MeshListEventsAndHostileIndices)
{
    const std::string entries = ProvideVesselFiles();
    const Vec at = {1e11, 0, 0};
    const Camera camera{at + Vec{0, 0, -30}, {0, 0, 1}, {0, 1, 0}};
    const std::string members = camera.Spec() + R"(,
        "vessels": [{"name": "A", "position": )" + Json(at) + R"(, "size": 6,
            "meshes": [{"file": "VesselArm"}]}],
        "screenshots": {"frames": [5, 8, 12, 15, 20, 23, 26]},
        "timeline": [
            {"frame": 3, "meshList": {"vessel": "A", "index": 1, "add": {"file": "VesselMarker"}}},
            {"frame": 6, "meshList": {"vessel": "A", "index": 1, "visibility": 0}},
            {"frame": 9, "meshList": {"vessel": "A", "index": 1, "visibility": 1}},
            {"frame": 10, "meshList": {"vessel": "A", "index": 1, "offset": [2, 0, 0]}},
            {"frame": 13, "meshList": {"vessel": "A", "index": 1, "remove": true}},
            {"frame": 16, "meshList": {"vessel": "A", "index": 1, "remove": true}},
            {"frame": 16, "visualEvent": {"vessel": "A", "event": 0, "context": -1}},
            {"frame": 16, "visualEvent": {"vessel": "A", "event": 0, "context": 2147483647}},
            {"frame": 16, "visualEvent": {"vessel": "A", "event": 2, "context": 9}},
            {"frame": 16, "visualEvent": {"vessel": "A", "event": 7, "context": -5}},
            {"frame": 16, "visualEvent": {"vessel": "A", "event": 99}},
            {"frame": 16, "visualEvent": {"vessel": "A", "event": 3, "foreign": true}},
            {"frame": 16, "meshChange": {"vessel": "A", "mesh": 7, "edit": {"group": 0,
                                         "flags": 1, "userFlags": 2}}},
            {"frame": 18, "meshList": {"vessel": "A", "index": 3, "add": {"file": "VesselMarker"}}},
            {"frame": 21, "meshList": {"vessel": "A", "index": -1, "remove": true}},
            {"frame": 24, "meshList": {"vessel": "A", "index": 0, "add": {"file": "VesselArm"}}}])";
    const HostRunResult run = RunClient("mesh-list", VesselScenario(27, entries, members));
    ASSERT_EQ(run.exitCode, 0) << run.log;
    const char* answers[] = {
        "host: mesh 1 of A added: visual event 0 answered 1",
        "host: mesh 1 of A visibility changed: visual event 2 answered 1",
        "host: mesh 1 of A offset changed: visual event 7 answered 1",
        "host: mesh 1 of A removed: visual event 1 answered 1",
        "host: mesh 1 of A removed: visual event 1 answered 0",
        // An index that wraps, one that would grow the list by gigabytes, indices past the
        // list, an unknown event and a pointer that is no visual of the client: refused.
        "host: visual event 0 context -1 of A answered 0",
        "host: visual event 0 context 2147483647 of A answered 0",
        "host: visual event 2 context 9 of A answered 0",
        "host: visual event 7 context -5 of A answered 0",
        "host: visual event 99 context 0 of A answered 0",
        "host: visual event 3 context 0 of A (foreign visual) answered 0",
        "host: mesh change of A mesh 7 (no mesh): ApplyMeshGroupEdit group 0 flags 0x1 answered 1",
        "host: mesh 3 of A added: visual event 0 answered 1",
        "host: mesh -1 of A removed: visual event 1 answered 1",
        "host: mesh 0 of A added: visual event 0 answered 1",
    };
    std::string missing;
    EXPECT_TRUE(run.LogInOrder(std::vector<std::string>(std::begin(answers), std::end(answers)),
                               &missing))
        << missing << "\n" << run.log;

    // The marker (blue, at (0, -3) in its mesh) as each change leaves it; the arm's hub stays
    // until every mesh is deleted, and comes back with the mesh added at index 0 again.
    struct Step {
        int frame;
        bool marker;
        double markerX;
        bool hub;
    } steps[] = {{5, true, 0, true},   {8, false, 0, true},  {12, true, 2, true},
                 {15, false, 2, true}, {20, true, 0, true},  {23, false, 0, false},
                 {26, false, 0, true}};
    for (const Step& s : steps) {
        Image image;
        if (!Shot(run, s.frame, image)) continue;
        const std::string when = "frame " + std::to_string(s.frame);
        ExpectAt(image, camera, at + Vec{s.markerX, -3, 0}, 0, 0, s.marker ? 255 : 0, 8,
                 when + ": the marker");
        ExpectAt(image, camera, at, s.hub ? 255 : 0, s.hub ? 255 : 0, s.hub ? 255 : 0, 8,
                 when + ": the hub");
    }
}

// ---------------------------------------------------------------------------------------------
// Nothing left behind
// ---------------------------------------------------------------------------------------------

namespace {

struct CheckLine {
    unsigned step = 0, references = 0, visuals = 0, meshes = 0;
};

std::vector<CheckLine> CheckLines(const HostRunResult& run)
{
    std::vector<CheckLine> lines;
    for (const std::string& line : run.logLines) {
        CheckLine c;
        if (std::sscanf(line.c_str(),
                        "vessel check: step %u: device references %u, vessel visuals %u, "
                        "meshes %u",
                        &c.step, &c.references, &c.visuals, &c.meshes) == 4) {
            lines.push_back(c);
        }
    }
    return lines;
}

}  // namespace

TEST(VesselRun, VesselsCreatedFocusedAndDeletedLeaveNothingBehind)
{
    const std::string entries = ProvideVesselFiles();
    // A stays; B is created with an animation, meshes of both kinds (template and copy), a
    // beacon, an exhaust and a virtual cockpit; the focus goes to B in its virtual cockpit,
    // back to A seen from outside, to B's cockpit again, and B is deleted while it is the
    // focus in its cockpit. A has the same cockpit, so the host's HUD and MFD surfaces exist
    // from the start.
    const Vec at = {1e11, 0, 0};
    const std::string cockpit =
        R"("vc": {"hud": [1, 1], "mfds": [[1, 2], [1, 3]]})";
    const std::string parts =
        R"("meshes": [{"file": "VesselArm", "use": "copy"},
                      {"file": "VesselCockpit", "visibility": 4}], )" + cockpit;
    const std::string b =
        R"({"name": "B", "position": )" + Json(at + Vec{0, 10, 0}) + R"(, "size": 6, )" + parts +
        R"(, "beacons": [{"position": [0, 2, 0], "colour": [1, 1, 0]}],
            "exhausts": [{"position": [0, 0, 0], "direction": [0, 1, 0], "level": 1}],
            "animations": [{"default": 0, "state": 1, "components": [{"range": [0, 1],
                "mesh": 0, "groups": [1], "rotate": {"axis": [0, 0, 1], "angle": 90}}]}]})";
    // The camera is in A's virtual cockpit from the start, so that the HUD surface the client
    // draws into has its views before the count is taken.
    const std::string members = R"(
        "camera": {"vessel": "A", "offset": [0, 0, 0], "direction": [0, 0, 1],
                   "internal": true, "mode": "cockpit", "cockpit": "virtual"},
        "vessels": [{"name": "A", "position": )" + Json(at) + R"(, "size": 6, )" + parts + R"(}],
        "timeline": [
            {"frame": 6, "createVessel": )" + b + R"(},
            {"frame": 9, "focus": "B"},
            {"frame": 9, "camera": {"vessel": "B", "offset": [0, 0, 0], "direction": [0, 0, 1],
                                    "internal": true, "mode": "cockpit", "cockpit": "virtual"}},
            {"frame": 12, "focus": "A"},
            {"frame": 12, "camera": {"position": )" + Json(at + Vec{0, 5, -40}) +
        R"(, "target": "A", "internal": false, "mode": "external"}},
            {"frame": 15, "focus": "B"},
            {"frame": 15, "camera": {"vessel": "B", "offset": [0, 0, 0], "direction": [0, 0, 1],
                                    "internal": true, "mode": "cockpit", "cockpit": "virtual"}},
            {"frame": 18, "deleteVessel": "B"},
            {"frame": 19, "camera": {"position": )" + Json(at + Vec{0, 5, -40}) +
        R"(, "target": "A", "internal": false, "mode": "external"}}])";
    const HostRunResult run =
        RunClient("leaks", VesselScenario(30, entries, members), "CorvaneVesselCheck");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    const std::vector<CheckLine> lines = CheckLines(run);
    ASSERT_EQ(lines.size(), 30u) << run.log;
    const CheckLine before = lines[5], during = lines[16], after = lines[29];
    EXPECT_EQ(before.visuals, 1u);
    EXPECT_EQ(during.visuals, 2u);
    EXPECT_EQ(after.visuals, 1u) << "B's visual is gone";
    // B's meshes and the objects its visual made on the device are all released; the host
    // announced B's cockpit as a persistent template, which the client keeps (one more mesh).
    EXPECT_GT(during.references, before.references) << "the count sees B's buffers";
    EXPECT_EQ(after.references, before.references) << run.log;
    EXPECT_EQ(after.meshes, before.meshes + 1) << run.log;
    EXPECT_TRUE(run.LogHas("host: vessel B deleted")) << run.log;
}
