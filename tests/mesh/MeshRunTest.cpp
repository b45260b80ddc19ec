// Host meshes drawn by the real Corvane.dll under the reference host: planets of surface
// resolution 0 drawn from the generated fixture meshes. The lit cube's faces have the
// brightness of their angle to the Sun, and the fog of the camera's planet reaches them; the
// group fixture shows every rule of the copy where its group lies (raw material and texture
// numbers, transparency classes, a translucent group over an opaque one, DXT1 and DXT5
// textures, second textures, hidden and unlit groups, normal, bump, specular and emissive
// maps, a name without '.', a name too long for any path, texture coordinates of one point,
// an index past the group's vertices, a group of 65 025 vertices, a mesh of nothing); the
// group-edit script reaches the probe and Corvane through the host's mesh callbacks.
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

constexpr int kWidth = 320, kHeight = 240;
constexpr double kApertureDeg = 20;  // the host's default
constexpr double kRadius = 1000;

// Where a global point lands in the frame (the host's camera frame with up = +y, the client's
// perspective of the aperture and the window's aspect).
bool Project(Vec eye, Vec target, Vec point, int& px, int& py)
{
    const PinholeCamera camera{eye, target - eye, {0, 1, 0}, kApertureDeg};
    return camera.Project(point, kWidth, kHeight, px, py);
}

// The generated meshes and textures (tools/meshgen), and the probe client, copied into the
// private runtime.
std::string ProvideMeshes()
{
    const std::string from = RuntimeDir(), to = PrivateRuntime();
    CopyFileA((from + "\\Modules\\Probe.dll").c_str(), (to + "\\Modules\\Probe.dll").c_str(),
              FALSE);
    CreateDirectoryA((to + "\\Meshes").c_str(), nullptr);
    CreateDirectoryA((to + "\\Textures").c_str(), nullptr);
    for (const char* pattern : {"\\Meshes\\*", "\\Textures\\fix*", "\\Textures\\probe*"}) {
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

// A scenario with the Sun, one mesh planet at `position` and the camera at `eye` looking at it.
std::string MeshPlanetScenario(const std::string& planet, Vec position, Vec eye,
                               const std::string& entries, const std::string& moreBodies = "",
                               const std::string& moreParams = "")
{
    const std::string config =
        R"("clientFiles": [{"file": "Corvane.cfg", "lines": ["Threading = 0",
        "Supported AA modes = 1", "Selected AA mode = 0", "AA_mode_0 = No AA",
        "AA_mode_0_count = 1", "AA_mode_0_quality = 0", "Enable mesh normal maps = 1",
        "Enable mesh bump maps = 1", "Enable mesh specular maps = 1",
        "Enable mesh emissive maps = 1"]}])";
    return ScenarioJson(
        2, config + R"(, "screenshots": {"frames": [1]}, "config": {"ambientLevel": 64},
        "bodies": [{"name": "Sun", "type": "star"},
                   {"name": ")" + planet + R"(", "radius": 1000, "position": )" +
               Json(position) + R"(, "params": {"maxLevel": 0)" + moreParams + "}}" + moreBodies +
               R"(],
        "meshes": )" + entries + R"(,
        "camera": {"position": )" + Json(eye) + R"(, "target": ")" + planet + R"("})");
}

int Channel(uint32_t rgb, int shift) { return int((rgb >> shift) & 0xFF); }

void ExpectColour(uint32_t rgb, double r, double g, double b, int tolerance,
                  const std::string& what)
{
    auto step = [](double v) { return int(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    EXPECT_NEAR(Channel(rgb, 16), step(r), tolerance) << what << " red";
    EXPECT_NEAR(Channel(rgb, 8), step(g), tolerance) << what << " green";
    EXPECT_NEAR(Channel(rgb, 0), step(b), tolerance) << what << " blue";
}

}  // namespace

TEST(MeshRun, LitCubePlanetFacesHaveTheBrightnessOfTheirAngleToTheSun)
{
    const std::string entries = ProvideMeshes();
    ASSERT_FALSE(entries.empty()) << "no generated mesh entries";
    const Vec planet = {1e11, 5e10, 2e11};
    const Vec eye = planet + Vec{-2500, 2000, -2500};
    // A second planet of resolution 0 has no mesh: it has no ground, and nothing else changes.
    const std::string bare =
        R"(, {"name": "Bare", "radius": 500, "position": [1e11, 5e10, 1.9e11],
              "params": {"maxLevel": 0}})";
    HostRunResult run =
        RunClient("cube", MeshPlanetScenario("MeshCube", planet, eye, entries, bare));
    ASSERT_EQ(run.exitCode, 0) << run.log;
    EXPECT_NE(run.log.find("host: mesh Bare: no file Meshes\\Bare.obj"), std::string::npos)
        << run.log;
    ASSERT_EQ(run.screenshots.size(), 1u) << run.log;
    Image image;
    std::string error;
    ASSERT_TRUE(ReadPng(run.screenshots[0], image, error)) << error;

    // The light travels from the Sun at the origin towards the planet.
    const Vec toSun = -1.0 * Unit(planet);
    const double ambient = 64 * 0.0039;  // the host's parameter 14 as planets take it
    struct Face {
        Vec normal;
        const char* what;
    };
    const Face faces[] = {{{-1, 0, 0}, "the -x face"}, {{0, 0, -1}, "the -z face"},
                          {{0, 1, 0}, "the top, away from the Sun"}};
    for (const Face& f : faces) {
        int px = 0, py = 0;
        ASSERT_TRUE(Project(eye, planet, planet + (0.5 * kRadius) * f.normal, px, py));
        const double lambert = std::max(0.0, Dot(f.normal, toSun));
        ExpectColour(image.Rgb(px, py), 0.8 * lambert + 0.5 * ambient,
                     0.6 * lambert + 0.5 * ambient, 0.4 * lambert + 0.5 * ambient, 3, f.what);
    }
    EXPECT_EQ(image.Rgb(4, 4), 0u) << "space around it";
}

TEST(MeshRun, FogOfTheCameraPlanetReachesItsMesh)
{
    // The cube is the camera's planet, with fog of 1e-4 per m at the camera's altitude.
    const std::string entries = ProvideMeshes();
    const Vec planet = {1e11, 5e10, 2e11};
    const Vec eye = planet + Vec{-2500, 2000, -2500};
    const std::string fog =
        R"(, "fog": {"density0": 1e-4, "density1": 1e-4, "altitude": 10000,
                    "colour": [0.2, 0.4, 0.6]})";
    HostRunResult run =
        RunClient("fog", MeshPlanetScenario("MeshCube", planet, eye, entries, "", fog));
    ASSERT_EQ(run.exitCode, 0) << run.log;
    ASSERT_EQ(run.screenshots.size(), 1u) << run.log;
    Image image;
    std::string error;
    ASSERT_TRUE(ReadPng(run.screenshots[0], image, error)) << error;

    // The fog colour is (c + 0.5) k / 2 with k = 1 (the camera on the planet's sunlit side,
    // almost on the line from the Sun); the clear part exp(-density x distance).
    const Vec toSun = -1.0 * Unit(planet);
    const double ambient = 64 * 0.0039;
    const Vec centre = planet + (0.5 * kRadius) * Vec{0, 0, -1};
    const double lambert = std::max(0.0, Dot(Vec{0, 0, -1}, toSun));
    const double clear = std::exp(-1e-4 * std::sqrt(Dot(centre - eye, centre - eye)));
    const double lit[3] = {0.8 * lambert + 0.5 * ambient, 0.6 * lambert + 0.5 * ambient,
                           0.4 * lambert + 0.5 * ambient};
    const double fogColour[3] = {0.35, 0.45, 0.55};
    double want[3];
    for (int i = 0; i < 3; ++i) want[i] = fogColour[i] + (lit[i] - fogColour[i]) * clear;
    int px = 0, py = 0;
    ASSERT_TRUE(Project(eye, planet, centre, px, py));
    ExpectColour(image.Rgb(px, py), want[0], want[1], want[2], 4, "the fogged -z face");
}

TEST(MeshRun, FixtureGroupsShowTheRulesOfTheCopy)
{
    const std::string entries = ProvideMeshes();
    ASSERT_FALSE(entries.empty());
    const Vec planet = {1e11, 0, 2e11};
    const Vec eye = planet + Vec{0, 0, -3000};
    // Behind the camera, large enough to be drawn, a planet whose mesh has no vertex and no
    // index: it makes no buffer and draws nothing.
    const std::string empty = R"(, {"name": "Empty", "radius": 500, "position": )" +
                              Json(planet + Vec{0, 0, -6000}) + R"(, "params": {"maxLevel": 0}})";
    HostRunResult run =
        RunClient("fixture", MeshPlanetScenario("Fixture", planet, eye, entries, empty));
    ASSERT_EQ(run.exitCode, 0) << run.log;
    EXPECT_NE(run.log.find("host: mesh Empty loaded from Meshes\\MeshCube.obj (1 groups)"),
              std::string::npos)
        << run.log;
    ASSERT_EQ(run.screenshots.size(), 1u) << run.log;
    EXPECT_NE(run.log.find("host: mesh Fixture loaded from Meshes\\Fixture.obj (26 groups)"),
              std::string::npos)
        << run.log;
    Image image;
    std::string error;
    ASSERT_TRUE(ReadPng(run.screenshots[0], image, error)) << error;

    // Every quad faces -z; the light comes along (1, 0, 2) / sqrt 5.
    const double l = 2 / std::sqrt(5.0), a = 64 * 0.0039;
    const double green = 0xC0 / 255.0 * l, grey = 0x80 / 255.0 * l;
    const Vec toSun = -1.0 * Unit(planet);
    // The plate's normal map by hand: n = (0, 0, -1), tangent t = +x (u grows along x),
    // b = n x t = (0, -1, 0); the texel (200, 128, 200) gives m = texel / 255 x 2 - 1 and the
    // normal m.x t + m.y b + m.z n, normalised.
    const double m0 = 200 / 255.0 * 2 - 1, m1 = 128 / 255.0 * 2 - 1;
    const Vec mapped = Unit(Vec{m0, -m1, -m0});
    const double bumpy = std::max(0.0, Dot(mapped, toSun));
    // The polished half of the shiny cell: the half vector of the light and the eye.
    auto cellCentre = [](int k) { return Vec{(k % 5 - 2) * 0.3, (2 - k / 5) * 0.3, -0.5}; };
    const Vec polished = planet + kRadius * (cellCentre(19) + Vec{-0.06, 0, 0});
    const Vec half = Unit(toSun + Unit(eye - polished));
    const double shine = 0.8 * std::max(0.0, Dot(Vec{0, 0, -1}, half));
    struct Cell {
        int k;
        double dx;  // offset in the cell (mesh units)
        double r, g, b;
        int tolerance;
        const char* what;
    };
    const Cell cells[] = {
        {0, 0, l + a, l + a, l + a, 2, "material and texture -2 in the first group: none"},
        {1, 0, 0.02 * l, 0.02 * l, 0.02 * l, 3, "alpha 0.02: nearly invisible"},
        {2, 0.06, 0.5 * l, 0, 0, 3, "alpha 0.5: translucent red over space"},
        {2, -0.06, 0.5 * l, 0.5, 0, 3, "translucent red over the opaque backdrop"},
        {3, 0, 0, 0, 0.6, 2, "unlit: the diffuse colour as it is"},
        {4, 0, 0, 0, 0.6 * l, 2, "material -2: the group before's, lit"},
        {5, 0, l + a, l + a, l + a, 2, "material out of range: none"},
        {6, 0, 0, green, 0, 6, "DXT1 texture"},
        {7, 0, 0, green, 0, 6, "texture -2: the group before's"},
        {8, 0, 0.5 * l, 0, 0.5 * l, 6, "DXT5 texture, translucent"},
        {9, 0, l, l, l, 2, "texture index = texture count: none"},
        {10, 0, l, l, l, 2, "texture -7: none"},
        {11, 0, 0, green, 0, 6, "second texture of weight 0.3: not mixed"},
        {12, -0.05, grey, grey, grey + 0x80 / 255.0, 6, "index 65535 of 4 vertices: skipped"},
        {13, 0, 0, 0, 0, 0, "hidden"},
        {14, 0, grey, grey, grey + 0x80 / 255.0, 6, "bump map over the normal map, emissive map"},
        {15, 0, 0x60 / 255.0 * l, 0x60 / 255.0 * l, 0x60 / 255.0 * l, 6, "a name without '.'"},
        {16, -0.05, grey, grey, grey + 0x80 / 255.0, 6, "texture coordinates of one point (d = 0)"},
        {17, 0, l + a, l + a, l + a, 2, "no material"},
        {18, 0, bumpy, bumpy, bumpy, 3, "the normal map's texel, by hand"},
        {19, -0.06, 0.25 * l + shine, 0.25 * l, 0.25 * l, 4, "specular map: polished"},
        {19, 0.06, 0.25 * l, 0.25 * l, 0.25 * l, 3, "specular map: dull"},
        {20, 0, 0.7 * l, 0.3 * green, 0, 8, "second texture of weight 0.7: mixed"},
        {21, 0, l, l, l, 2, "texture 2147483647: slot 0, no overflow"},
        {22, 0, l, l, l, 2, "a texture name of 300 characters: none"},
    };
    ASSERT_GT(bumpy, 0.2);
    ASSERT_LT(bumpy, 0.5) << "the mapped normal turns away from the Sun";
    for (const Cell& c : cells) {
        // The flat group, and the good triangle of the quad with a bad index, are the cell's
        // upper left half.
        const bool upperLeft = c.k == 16 || c.k == 12;
        const Vec at = cellCentre(c.k) + Vec{c.dx, upperLeft ? 0.05 : 0.0, 0};
        int px = 0, py = 0;
        ASSERT_TRUE(Project(eye, planet, planet + kRadius * at, px, py));
        ExpectColour(image.Rgb(px, py), c.r, c.g, c.b, c.tolerance, c.what);
    }
    int px = 0, py = 0;
    ASSERT_TRUE(Project(eye, planet, planet + kRadius * Vec{0, -0.83, -0.5}, px, py));
    ExpectColour(image.Rgb(px, py), 0, green, 0, 6, "the group of 65 025 vertices");
}

TEST(MeshRun, GroupEditScriptAndMeshChangesReachTheClientAsTheHostMakesThem)
{
    const std::string entries = ProvideMeshes();
    const std::string edits = ReadRuntimeFile("Meshes\\edits.json");
    ASSERT_FALSE(edits.empty()) << "no generated group-edit script";
    const std::string vessel =
        R"("vessels": [{"name": "Lander", "position": [1e11, 0, 0],
                        "meshes": [{"file": "Fixture", "use": "template"}]}])";
    const std::string members =
        R"("meshes": )" + entries + ", " + vessel + R"(, "timeline": )" + edits;

    // The probe logs the records: every flag bit, the vertex list, the material as given.
    const std::string probeConfig =
        R"("clientFiles": [{"file": "Probe.cfg", "items": {"Surfaces": 1}}], )";
    HostRunResult probe =
        RunClient("edits-probe", ScenarioJson(20, probeConfig + members), "Probe");
    ASSERT_EQ(probe.exitCode, 0) << probe.log;
    const char* records[] = {
        "probe: KeepMeshTemplate 26 groups",
        "probe: ApplyMeshGroupEdit 2 flags 0x1 user 0x2 vertices 0",
        "probe: ApplyMeshGroupEdit 2 flags 0x4 user 0x2 vertices 0",
        "probe: ApplyMeshGroupEdit 2 flags 0x8 user 0x0 vertices 1 (0.1 0.2 0.3 0 0.6 0.8 0.25 "
        "0.75) list no",
        "probe: ApplyMeshGroupEdit 2 flags 0x400 user 0x0 vertices 1",
        "probe: ApplyMeshGroupEdit 2 flags 0x7F8 user 0x0 vertices 2 (0.1 0.2 0.3 0 0.6 0.8 0.25 "
        "0.75) list yes",
        "probe: ApplyMeshGroupEdit 99 flags 0x38",
        "probe: ChangeMeshTexture 1 surface",
        "probe: ChangeMeshMaterial 0 diffuse 0.5 0.25 1 0.5 power 7",
        "probe: ChangeMeshProperty 1 1",
        "probe: ChangeMeshProperty 2 1",
    };
    for (const char* line : records) {
        EXPECT_NE(probe.log.find(line), std::string::npos) << line << "\n" << probe.log;
    }

    // Corvane's vessel visual answers the host's look-up with its copy of the mesh: each change
    // reaches the copy and answers with its own value (a group or material out of range, an
    // unknown property refused).
    HostRunResult corvane = RunClient("edits-corvane", ScenarioJson(20, members));
    ASSERT_EQ(corvane.exitCode, 0) << corvane.log;
    const char* answers[] = {
        "(its mesh): ApplyMeshGroupEdit group 2 flags 0x1 answered 0",
        "(its mesh): ApplyMeshGroupEdit group 2 flags 0x7F8 answered 0",
        "(its mesh): ApplyMeshGroupEdit group 99 flags 0x38 answered 1",
        "(its mesh): ChangeMeshTexture slot 1 fix_red.dds answered true",
        "(its mesh): ChangeMeshMaterial 0 answered 0",
        "(its mesh): ChangeMeshMaterial 99 answered 4",
        "(its mesh): ChangeMeshProperty 1 = 1 answered true",
        "(its mesh): ChangeMeshProperty 2 = 1 answered false",
    };
    for (const char* line : answers) {
        EXPECT_NE(corvane.log.find(line), std::string::npos) << line << "\n" << corvane.log;
    }
}
