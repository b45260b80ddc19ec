// Whole runs of Vandrel.exe with the Probe client: the call sequence, item files through the
// plug-in functions, message boxes in headless runs, screenshots, two runs in one process,
// refused registration, and the failures that must end a run with a clear status.
#include "tests/support/HostRun.h"
#include "tests/support/PngImage.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <fstream>
#include <sstream>

using namespace corvane::test;

namespace {

// The probe's item file, written by the scenario before the module loads (and removed by the
// host when the session ends). Every probe scenario writes one, so none inherits another's.
std::string ProbeConfig(const std::string& items = "")
{
    // Gives one JSON member without outer braces, so the caller must splice it into an object and
    // place the commas. `items` goes in as ready-made JSON members: "HangInFrame": 1 yields
    // "clientFiles": [{"file": "Probe.cfg", "items": {"HangInFrame": 1}}], and the default empty
    // string yields an empty items object, still valid JSON.
    return R"("clientFiles": [{"file": "Probe.cfg", "items": {)" + items + "}}]";
}

// Builds the text that failed checks print. The child's log is the main evidence of what went on
// in the other process, so it goes in whole, after the exit status and the helper's own error.
std::string Dump(const HostRunResult& r)
{
    return "exit " + std::to_string(r.exitCode) + (r.timedOut ? " (killed)" : "") + " " + r.error +
           "\n--- log ---\n" + r.log;
}

std::string ReadRuntimeFile(const std::string& name)
{
    // Binary mode keeps line ends as they are on disk, so a comparison sees the exact bytes. A
    // file that cannot be opened gives an empty string instead of an error, which then fails the
    // caller's comparison.
    std::ifstream in(RuntimeDir() + "\\" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

// Follows one run from the loading of the module to the exit status, then checks the item file
// functions by what they returned to the probe and by what they left on disk.
TEST(HostRun, CallSequenceOfOneRun)
{
    HostRunOptions o;
    o.name = "sequence";
    // Frames count from 0 and lie 0.020 s apart, so three frames render at 0.000, 0.020 and 0.040.
    // A timeline entry takes effect before its frame is stepped: the key and the new vessel of
    // frame 1 show up between the render at 0.000 and the pre-step at 0.020.
    const std::string scenario = R"({"client": "Probe", "frames": 3,
        "bodies": [{"name": "Sun", "type": "star"}, {"name": "Earth", "position": [1.5e11, 0, 0]}],
        "vessels": [{"name": "A", "position": [1.5e11, 0, 1e7]}],
        )" + ProbeConfig(R"("ItemFileTest": 1)") +
                                 R"(,
        "timeline": [{"frame": 1, "key": "F11"},
                     {"frame": 1, "createVessel": {"name": "E", "position": [0, 0, 1e9]}},
                     {"frame": 2, "deleteVessel": "E"}]})";
    HostRunResult r = RunHostScenarioText(scenario, o);
    // Checked ahead of the exit code, because a child that did not start has no status worth
    // comparing; the helper's error text says more in that case.
    ASSERT_TRUE(r.started) << r.error;
    ASSERT_EQ(r.exitCode, 0) << Dump(r);
    std::string missing;
    // The list fixes the order but not adjacency: other log lines may stand between two entries,
    // as the render parameters line does between the window's creation and BuildVisuals. The one
    // F11 entry of the timeline must arrive as two messages, key down and key up, both with
    // virtual key 0x7A.
    EXPECT_TRUE(r.LogInOrder({"host: InitLib from Probe.dll",
                              "probe: InitModule",
                              "probe: constructed (window 1280x720)",
                              "host: graphics client registered",
                              "probe: clbkInitialise",
                              "probe: clbkCreateRenderWindow 1280x720",
                              "probe: BuildVisuals (2 bodies, 1 vessels)",
                              "probe: clbkSimulationStart",
                              "probe: clbkPreStep t=0.000 dt=0.000",
                              "probe: clbkPostStep t=0.000",
                              "probe: RenderFrame t=0.000",
                              "probe: RenderWndProc WM_KEYDOWN 0x7A",
                              "probe: RenderWndProc WM_KEYUP 0x7A",
                              "probe: NotifyVesselCreated E",
                              "probe: clbkPreStep t=0.020 dt=0.020",
                              "probe: RenderFrame t=0.020",
                              "probe: NotifyVesselDeleted E",
                              "probe: RenderFrame t=0.040",
                              "probe: clbkSimulationEnd",
                              "probe: clbkDestroyRenderWindow 0",
                              "probe: ExitModule",
                              "host: graphics client unregistered",
                              "host: ExitModule returned true",
                              "probe: destroyed",
                              "host: module unloaded",
                              "host: exit status 0"},
                             &missing))
        << "missing in order: " << missing << "\n"
        << Dump(r);
    // The ordered check would let extra frames pass, so the count is needed to show that three
    // frames were rendered and no more.
    EXPECT_EQ(r.CountLines("probe: RenderFrame"), 3u);
    // The module's version and date, asked before InitModule; the client's rendering queries,
    // asked once the render window is there (the probe knows no parameter).
    EXPECT_TRUE(
        r.LogInOrder({"host: module version 20100830, date Jan 12 2012", "probe: InitModule"}));
    EXPECT_TRUE(r.LogInOrder({"probe: clbkCreateRenderWindow",
                              "host: render parameters 1=none 2=none 3=none 4=none 5=none; "
                              "viewport 1280x720; fullscreen 0",
                              "probe: BuildVisuals"}))
        << Dump(r);
    // These counts rule out a second window or a second destruction, which the ordered list above
    // would not notice.
    EXPECT_EQ(r.CountLines("probe: clbkCreateRenderWindow"), 1u);
    EXPECT_EQ(r.CountLines("probe: destroyed"), 1u);

    // Item files through vdxOpenFile / vdxReadItem / vdxWriteItem (root 0: the working folder).
    EXPECT_TRUE(r.LogHas("probe: item Number: 1 42"));
    // The first number after the item's name is the read's result and the rest is the value, so 1
    // -7 means found, with the sign kept.
    EXPECT_TRUE(r.LogHas("probe: item Negative: 1 -7"));
    // The value contains the same " = " that parts names from values in the file, so a line has to
    // be split at the first one; splitting at the last would give just "world".
    EXPECT_TRUE(r.LogHas("probe: item Name: 1 [hello = world]"));
    EXPECT_TRUE(r.LogHas("probe: item Long: 1 length 255, guard intact"));
    EXPECT_TRUE(r.LogHas("probe: item Absent: 0 1234")) << "a missing item leaves the value";
    EXPECT_TRUE(r.LogHas("probe: missing file: handle none, item 0 99"));
    // Read after the child has exited. Unlike Probe.cfg, which the scenario supplied, this file
    // was written by the probe and is still there once the session is over.
    const std::string written = ReadRuntimeFile("ProbeItems.cfg");
    // A search limited to position 0 makes rfind a test for a prefix: it returns 0 on a match and
    // npos otherwise. The long run of x is compared by its first three characters alone, as its
    // length was checked through the log.
    EXPECT_EQ(written.rfind("Number = 42\nNegative = -7\nName = hello = world\nLong = xxx", 0), 0u)
        << written;
    // The scenario's own client file went with the session.
    EXPECT_TRUE(r.LogHas("host: client file Probe.cfg removed"));
    // Looks at the disk itself, so the log line about the removal is not taken at its word.
    EXPECT_EQ(GetFileAttributesA((RuntimeDir() + "\\Probe.cfg").c_str()), INVALID_FILE_ATTRIBUTES);
}

// A headless run has nobody to press a button, so the host must answer each box itself, log its
// text and hand the client a normal return value.
TEST(HostRun, MessageBoxesAreAnsweredAndLogged)
{
    HostRunOptions o;
    o.name = "boxes";
    o.frames = 1;
    HostRunResult r = RunHostScenarioText(
        "{" +
            ProbeConfig(
                R"("MessageBox": "Device creation failed.", "MessageBoxYesNo": "Debug the program?")") +
            "}",
        o);
    ASSERT_TRUE(r.started) << r.error;
    // A box left waiting for a user would hold the child until the time limit kills it, so this is
    // the check that the boxes were answered at all.
    ASSERT_FALSE(r.timedOut) << Dump(r);
    EXPECT_EQ(r.exitCode, 0) << Dump(r);
    EXPECT_TRUE(r.LogHas("host: message box \"Probe\": Device creation failed. [answered OK]"))
        << Dump(r);
    EXPECT_TRUE(r.LogHas("probe: MessageBox returned 1")) << Dump(r);  // IDOK
    EXPECT_TRUE(r.LogHas("host: message box \"Probe question\": Debug the program? [answered No]"))
        << Dump(r);
    EXPECT_TRUE(r.LogHas("probe: MessageBoxYesNo returned 7")) << Dump(r);  // IDNO
    // After the second answer the client must carry on with its start, not just return from the
    // call.
    EXPECT_TRUE(r.LogInOrder({"probe: MessageBoxYesNo returned 7", "probe: BuildVisuals"}));
}

TEST(HostRun, ScreenshotShowsTheProbesPixels)
{
    HostRunOptions o;
    o.name = "shots";
    // Frame numbers count from 0, so these are the first and the last of the three frames. The
    // file names below carry the run number and the frame padded to four digits.
    o.shotFrames = {0, 2};
    HostRunResult r =
        RunHostScenarioText(R"({"frames": 3, "video": {"width": 320, "height": 200},)" +
                                ProbeConfig(R"("Colour": "0x10E020", "Colour2": "0x8000F0")") + "}",
                            o);
    ASSERT_EQ(r.exitCode, 0) << Dump(r);
    // Stops the test here if a picture is missing, since the next lines index both entries.
    ASSERT_EQ(r.screenshots.size(), 2u) << Dump(r);
    EXPECT_NE(r.screenshots[0].find("run1-frame0000.png"), std::string::npos);
    EXPECT_NE(r.screenshots[1].find("run1-frame0002.png"), std::string::npos);
    for (const std::string& path : r.screenshots) {
        Image image;
        std::string error;
        ASSERT_TRUE(ReadPng(path, image, error)) << error;
        ASSERT_EQ(image.width, 320u);
        ASSERT_EQ(image.height, 200u);
        // Sample points sit on the edges where an error of one pixel would show. With a width of
        // 320 the halves meet between x = 159 and x = 160, and y = 199 is the last row. The white
        // square spans 10 to 41, 32 pixels, so (42,42) is background again. Both colours have
        // three different channel values, so swapped channels fail, and the square near the top
        // reveals a picture stored upside down.
        struct Probe {
            unsigned x, y;
            uint32_t rgb;
        } probes[] = {
            {0, 0, 0x10E020},   {159, 199, 0x10E020}, {50, 100, 0x10E020},  // left half
            {160, 0, 0x8000F0}, {319, 199, 0x8000F0}, {250, 60, 0x8000F0},  // right half
            {10, 10, 0xFFFFFF}, {41, 41, 0xFFFFFF},   {42, 42, 0x10E020},   // the square's corners
        };
        for (const Probe& p : probes) {
            EXPECT_EQ(image.Rgb(p.x, p.y), p.rgb) << path << " at " << p.x << "," << p.y;
        }
    }
}

// The module is loaded and the client made once for both runs, while the window, the visuals and
// the simulation clock start afresh in each.
TEST(HostRun, TwoRunsInOneProcess)
{
    HostRunOptions o;
    o.name = "two_runs";
    HostRunResult r =
        RunHostScenarioText(R"({"client": "Probe", "frames": 4, "runs": 2, )" + ProbeConfig() + R"(,
        "timeline": [{"frame": 2, "run": 2, "endRun": {"fastClose": true}},
                     {"frame": 1, "run": 1, "log": "only in run 1"}]})",
                            o);
    ASSERT_EQ(r.exitCode, 0) << Dump(r);
    std::string missing;
    // Run 2 renders t=0.000 again, which shows the clock was reset. The argument of
    // clbkDestroyRenderWindow is 0 after the normal end of run 1 and 1 after the fast close of run
    // 2.
    EXPECT_TRUE(r.LogInOrder(
        {"probe: InitModule", "host: run 1 begins", "probe: clbkCreateRenderWindow",
         "probe: BuildVisuals", "scenario: only in run 1", "probe: RenderFrame t=0.060",
         "probe: clbkDestroyRenderWindow 0", "host: run 2 begins", "probe: clbkCreateRenderWindow",
         "probe: BuildVisuals", "probe: RenderFrame t=0.000", "probe: RenderFrame t=0.040",
         "host: run 2 ends (fast close)", "probe: clbkDestroyRenderWindow 1", "probe: ExitModule",
         "probe: destroyed"},
        &missing))
        << missing << "\n"
        << Dump(r);
    EXPECT_EQ(r.CountLines("probe: InitModule"), 1u);
    EXPECT_EQ(r.CountLines("probe: clbkCreateRenderWindow"), 2u);
    // Run 1 renders its four frames. Run 2 is told to end at frame 2 but still finishes that
    // frame, so it renders frames 0, 1 and 2.
    EXPECT_EQ(r.CountLines("probe: RenderFrame"), 4u + 3u);
    // The log entry names run 1, so it must not fire again when run 2 reaches the same frame.
    EXPECT_EQ(r.CountLines("scenario: only in run 1"), 1u);
}

// A refusal the scenario asked for is not a failure: the host goes on without a client and exits
// with 0. Compare the "no_client" case further down, where the module registers nothing and the
// status is 5.
TEST(HostRun, RefusedRegistrationLeavesNoClient)
{
    HostRunOptions o;
    o.name = "refused";
    HostRunResult r =
        RunHostScenarioText(R"({"host": {"refuseRegistration": true}, )" + ProbeConfig() + "}", o);
    ASSERT_EQ(r.exitCode, 0) << Dump(r);
    std::string missing;
    // The client is destroyed right after the refusal, before ExitModule; in an accepted run it
    // goes after ExitModule, once it is unregistered. ExitModule accordingly reports false here
    // and true there.
    EXPECT_TRUE(
        r.LogInOrder({"probe: InitModule", "host: graphics client registration refused",
                      "probe: registration refused", "probe: destroyed",
                      "host: no graphics client (registration refused)", "probe: ExitModule",
                      "host: ExitModule returned false", "host: module unloaded"},
                     &missing))
        << missing << "\n"
        << Dump(r);
    EXPECT_FALSE(r.LogHas("clbkInitialise"));
    EXPECT_FALSE(r.LogHas("clbkCreateRenderWindow"));
    // With two paths that can destroy the client, the refusal and the module's exit, the count
    // shows that one of them did it and not both.
    EXPECT_EQ(r.CountLines("probe: destroyed"), 1u);
}

// Each stage that can fail has its own exit status: 2 for the command line, 3 for the scenario, 4
// for loading the module and 5 for a module that registers no client. A script can tell them apart
// without reading the log.
TEST(HostRun, FailuresEndWithAStatusAndALogLine)
{
    struct Case {
        const char* name;
        std::string scenario;  // JSON text; empty: a file that does not exist
        std::string client;
        int status;
        const char* logLine;
    } cases[] = {
        {"missing_dll", "{}", "NoSuchClient", 4,
         "host: error: cannot load Modules\\NoSuchClient.dll"},
        {"bad_scenario", R"({"bodies": 3})", "Probe", 3, "host: error: scenario: "},
        {"missing_scenario", "", "Probe", 3, "host: error: scenario: cannot open"},
        {"no_client", "{" + ProbeConfig(R"("Register": 0)") + "}", "Probe", 5,
         "host: error: Probe registered no graphics client"},
        {"bad_option", "{}", "Probe", 2, "host: error: command line: unknown option --fast"},
    };
    for (const Case& c : cases) {
        HostRunOptions o;
        o.name = c.name;
        o.client = c.client;
        // The expected status doubles as the mark for the case that gets the unknown option, so a
        // further case with status 2 would be given --fast as well.
        if (c.status == 2) o.extraArgs = {"--fast"};
        // An empty scenario text selects the call that passes a file name, since the text call
        // would write a file and the case needs one that is absent.
        HostRunResult r = c.scenario.empty() ? RunHostScenarioFile("no_such_scenario.json", o)
                                             : RunHostScenarioText(c.scenario, o);
        ASSERT_TRUE(r.started) << r.error;
        // EXPECT lets the remaining cases run after a mismatch, and the case name tells which one
        // failed.
        EXPECT_EQ(r.exitCode, c.status) << c.name << "\n" << Dump(r);
        EXPECT_TRUE(r.LogHas(c.logLine)) << c.name << "\n" << Dump(r);
        EXPECT_TRUE(r.LogHas("host: exit status " + std::to_string(c.status))) << c.name;
    }
}

TEST(HostRun, AHungFrameEndsTheProcess)
{
    // The host's own guard ends a frame that takes too long, with a log line and status 8.
    HostRunOptions o;
    o.name = "hung";
    // The host's limit of 2 s lies far below the test's 60 s, so that the host's guard acts first
    // even on a slow machine and the two limits cannot be confused.
    o.hostTimeoutSeconds = 2;
    o.killAfterMs = 60000;
    HostRunResult r = RunHostScenarioText("{" + ProbeConfig(R"("HangInFrame": 1)") + "}", o);
    ASSERT_TRUE(r.started) << r.error;
    // Shows that the process ended by itself; status 8 then comes from the host's guard and not
    // from a kill.
    EXPECT_FALSE(r.timedOut) << Dump(r);
    EXPECT_EQ(r.exitCode, 8) << Dump(r);
    EXPECT_TRUE(r.LogHas("probe: hanging in RenderFrame"));
    EXPECT_TRUE(
        r.LogHas("host: error: no progress for 2 s (at run 1, frame 1): ending the process"))
        << Dump(r);

    // Without the host's guard, the test's own time limit kills the child by its handle.
    o.name = "hung_unguarded";
    // Zero switches the host's guard off, which leaves the 3 s limit of the test as the one thing
    // that can end the child. The options object is reused, so both limits have to be set again.
    o.hostTimeoutSeconds = 0;
    o.killAfterMs = 3000;
    r = RunHostScenarioText("{" + ProbeConfig(R"("HangInFrame": 0)") + "}", o);
    // A killed host cannot remove its client files.
    DeleteFileA((RuntimeDir() + "\\Probe.cfg").c_str());
    ASSERT_TRUE(r.started) << r.error;
    EXPECT_TRUE(r.timedOut);
    // Lines logged before the kill must still be readable afterwards, or a hung run would leave
    // nothing to diagnose.
    EXPECT_TRUE(r.LogHas("probe: hanging in RenderFrame")) << Dump(r);
}

// Drives one scenario with meshes, textures, panel, virtual cockpit, sky markers and popups, and
// checks what the client received for each. Many of the expected counts follow from the scenario's
// numbers, so a change there has to be carried into the checks.
TEST(HostRun, MeshesAndOverlayReachTheClient)
{
    // A mesh file of the test's own in the runtime's Meshes folder.
    const std::string meshes = RuntimeDir() + "\\Meshes";
    // The call fails without effect when the folder is already there, so its result is not looked
    // at.
    CreateDirectoryA(meshes.c_str(), nullptr);
    {
        // The enclosing block closes the streams, which flushes the files before the child process
        // opens them. The two materials split the object into two groups: a quad in Paint with a
        // texture, and a triangle in Glass without one.
        std::ofstream obj(meshes + "\\host_test_box.obj", std::ios::binary | std::ios::trunc);
        obj << "mtllib host_test_box.mtl\no Hull\nv 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\n"
               "usemtl Paint\nf 1 2 4 3\nusemtl Glass\nf 1 3 2\n";
        std::ofstream mtl(meshes + "\\host_test_box.mtl", std::ios::binary | std::ios::trunc);
        mtl << "newmtl Paint\nKd 1 0 0\nmap_Kd hull.dds\nnewmtl Glass\nKd 0 0 1\nd 0.5\n";
        std::ofstream texture(RuntimeDir() + "\\Textures\\host_test_texture.dds",
                              std::ios::binary | std::ios::trunc);
        // Four bytes will do, because the checks ask for this file's path and not for its picture.
        texture << "DDS ";
    }
    HostRunOptions o;
    o.name = "overlay";
    HostRunResult r = RunHostScenarioText(
        R"({"frames": 2, )" + ProbeConfig(R"("Surfaces": 1, "PadLog": 1, "QueryParams": 1)") + R"(,
        "meshes": [{"name": "Box", "file": "host_test_box",
                    "groups": [{"group": "Hull/Glass", "userFlags": 4, "texture2": "night.dds", "texture2Weight": 0.7}]}],
        "vessels": [{"name": "A", "position": [1e9, 0, 0],
                     "meshes": [{"file": "Box"}, {"file": "host_test_box", "use": "copy", "visibility": 6},
                                {"file": "no_such_mesh"}],
                     "exhausts": [{"texture": "Exhaust2.dds"}],
                     "vc": {"hud": [1, 0], "mfds": [[1, 1], null, [1, 0]]}}],
        "bodies": [{"name": "Sun", "type": "star"},
                   {"name": "Earth", "position": [1.5e11, 0, 0],
                    "params": {"maxLevel": 14, "clouds": true, "cloudShadowDepth": 0.8, "fog": {"density0": 1e-4, "altitude": 5000}},
                    "atmosphere": {"scaleHeight": 10000, "horizonAlt": 150000}}],
        "overlay": {"panel": true, "mfds": true, "missingMfds": [3], "hud": true, "blits": true, "dcFrames": [1]},
        "celestial": {"constellations": [[90, 0, 0, 90], [10, 20, 30, 40]],
                      "constellationFile": "no_such_lines.bin",
                      "markers": [{"name": "Bright", "colour": 3, "shape": 2,
                                   "labels": [{"lng": 90, "lat": 0, "label": ["Vega", "a Lyr"]},
                                              {"lng": 0, "lat": 0}]}]},
        "timeline": [{"frame": 1, "popupsChanged": true}]})",
        o);
    ASSERT_EQ(r.exitCode, 0) << Dump(r);

    // Textures go through the client, shared; a persistent template is announced.
    EXPECT_TRUE(
        r.LogInOrder({"probe: clbkCreateRenderWindow", "probe: RequestTexture Exhaust2.dds 8",
                      "probe: RequestTexture hull.dds 8", "probe: RequestTexture night.dds 8",
                      "probe: KeepMeshTemplate 2 groups", "probe: BuildVisuals"}))
        << Dump(r);
    EXPECT_TRUE(r.LogHas("host: mesh no_such_mesh: no file Meshes\\no_such_mesh.obj"));
    // The vessel's meshes as the client reads them through VESSEL and the mesh functions.
    EXPECT_TRUE(r.LogHas(
        "probe: vessel A mesh 0 Box visibility 0x1 template groups 2 materials 2 textures 2"));
    // This is the Glass triangle: three vertices, no texture of its own (-1), and the flags and
    // second texture that the scenario's "Hull/Glass" entry adds to the file's data.
    EXPECT_TRUE(r.LogHas(
        "probe:   group 1 vertices 3 indices 3 material 1 texture -1 flags 0x4 texture2 1"));
    // This copy is taken by file name and not through "Box", so night.dds is not part of it: one
    // texture here against two in the template. Visibility 6 prints as 0x6.
    EXPECT_TRUE(r.LogHas("probe: vessel A mesh 1 host_test_box visibility 0x6 copy groups 2 "
                         "materials 2 textures 1"));
    // A mesh whose file is missing keeps its slot with no groups, so the indices of a vessel's
    // meshes do not shift.
    EXPECT_TRUE(r.LogHas("probe: vessel A mesh 2 no_such_mesh visibility 0x1 none groups 0"));
    EXPECT_FALSE(r.LogHas("host: vdxDeleteMesh with an unknown mesh"))
        << "the copy was the client's to delete";

    // Body parameters and atmospheres, texture paths, the splash resource, popups.
    EXPECT_TRUE(
        r.LogHas("probe: body Earth params maxLevel 14 clouds 1 shadow 0.80 fog 0.0001 0 5000"))
        << Dump(r);
    // The values at 1 km follow from the scale height of 10000 m: exp(-1000/10000) is 0.9048, and
    // 101325 times that is 91683, 1.225 times that is 1.1084. The scenario gives no surface
    // pressure or density, so those two are defaults.
    EXPECT_TRUE(r.LogHas("probe: body Earth atmosphere p0 101325 rho0 1.225 horizon 150000, at 1 "
                         "km p 91683 rho 1.1084"))
        << Dump(r);
    EXPECT_TRUE(r.LogHas("probe: TexturePath host_test_texture.dds: 1 host_test_texture.dds"));
    EXPECT_TRUE(r.LogHas("probe: TexturePath no_such_texture.dds: 0"));
    // The scenario's constellation lines (an unreadable line file adds none) and marker lists.
    EXPECT_TRUE(r.LogHas("host: constellation file no_such_lines.bin cannot be read"));
    // Degrees in the scenario reach the client as radians, 90 becoming 1.5708. A query with room
    // for one line must return one, although two exist.
    EXPECT_TRUE(r.LogHas("probe: constellation lines 2 (room for 1: 1), first 1.5708 0.0000 "
                         "0.0000 1.5708"))
        << Dump(r);
    // Longitude 90 and latitude 0 become a unit vector along z, (0, 0, 1). The second label has no
    // text and still counts.
    EXPECT_TRUE(r.LogHas("probe: celestial markers Bright: 2 labels, colour 3 shape 2, first "
                         "Vega/a Lyr at 0.000 0.000 1.000"))
        << Dump(r);
    // LoadBitmapA gives the picture in the display's depth (24 or 32 bits).
    EXPECT_TRUE(r.LogHas("probe: splash bitmap 512x256 ")) << Dump(r);
    EXPECT_TRUE(
        r.LogInOrder({"probe: RenderFrame t=0.000", "host: popup window opened",
                      "probe: NotePopupsChanged (1 popup windows)", "probe: RenderFrame t=0.020"}));

    // Ten of the eleven MFDs, the panel's background, the drawing tools.
    EXPECT_EQ(r.CountLines("probe: MakeSurface 256 256"), 10u);
    // The background is as wide as the window and 256 pixels high, which is also where the panel's
    // offset further down comes from: 720 - 256 = 464.
    EXPECT_EQ(r.CountLines("probe: MakeSurface 1280 256"), 1u);
    // The focus vessel's virtual-cockpit displays: the pairs of the scenario, the HUD surface
    // and the MFD surfaces; no display where the scenario gave none.
    EXPECT_EQ(r.CountLines("probe: MakeSurface 512 512"), 1u);
    EXPECT_TRUE(r.LogHas("probe: vc hud surface 1 0")) << Dump(r);
    // The scenario's null and the fourth display it never mentions look alike to the client: -1/-1
    // and no surface.
    EXPECT_TRUE(r.LogHas("probe: vc mfds 0:1/1/surface 1:-1/-1/none 2:1/0/surface 3:-1/-1/none"))
        << Dump(r);
    EXPECT_TRUE(
        r.LogInOrder({"probe: MakeFont", "probe: MakeFont", "probe: MakePen 1 1 0x00FF00",
                      "probe: MakePen 2 1 0x00FFFF", "probe: MakeBrush", "probe: BuildVisuals"}));
    // Each frame: the panel with its ten MFDs, its background and the hidden group, at the
    // bottom of the 720-pixel window; a HUD on the back buffer.
    EXPECT_EQ(
        r.CountLines(
            "probe: DrawPanelMesh 13 groups, 10 MFDs, 1 surfaces, 1 hidden, sx 1 tx 0 sy 1 ty 464"),
        2u);
    // One HUD on the back buffer in each of the two frames.
    EXPECT_EQ(r.CountLines("probe: OpenSketchpad back buffer"), 2u);
    EXPECT_EQ(r.CountLines("probe: OpenSketchpad surface"), 2u * (10u + 1u));  // MFDs, VC HUD
    // TextBox from the base Sketchpad: words wrapped to the 112-pixel box (8-pixel characters),
    // 16-pixel lines, and what does not fit above the box's bottom is left out.
    EXPECT_TRUE(r.LogInOrder({"probe: pad PrintText 136 200 [Vandrel]",
                              "probe: pad PrintText 136 216 [reference]",
                              "probe: pad PrintText 136 232 [host: text box]"}))
        << Dump(r);
    // The box is 14 characters wide. "Vandrel reference" needs 17 and "reference host:" 15, so
    // both break, while "host: text box" fits exactly. The next line would start at y = 248, below
    // what the box can hold.
    EXPECT_FALSE(r.LogHas("[with words]"));
    // PolyPolyline and PolyPolygon from the base: one primitive per part, in order.
    EXPECT_TRUE(r.LogInOrder({"probe: pad DrawPolygon 7", "probe: pad DrawPolyline 3 first 136,136",
                              "probe: pad DrawPolyline 2 first 136,168",
                              "probe: pad DrawPolygon 3 first 8,216",
                              "probe: pad DrawPolygon 3 first 48,216"}))
        << Dump(r);
    // Blits and fills between MFDs; the device context only on frame 1.
    EXPECT_TRUE(r.LogInOrder({"probe: FillRectangle 0xFFE02020", "probe: BlitRectangle 0",
                              "probe: BlitScaled 0", "probe: ApplyColourKey 0xFFE02020",
                              "probe: BlitAt 1"}));
    EXPECT_EQ(r.CountLines("probe: AcquireSurfaceDC"), 1u);
    // Frame 1 is the one at t=0.020, the single entry of dcFrames.
    EXPECT_TRUE(r.LogInOrder({"probe: RenderFrame t=0.020", "probe: AcquireSurfaceDC"}));
    // Everything made for the run is given back before the render window goes.
    EXPECT_TRUE(
        r.LogInOrder({"probe: clbkSimulationEnd", "probe: DropSurface", "probe: DropFont",
                      "probe: DropPen", "probe: DropBrush", "probe: clbkDestroyRenderWindow"}));
    // Ten MFD surfaces, the panel's background and the virtual cockpit's HUD surface make twelve,
    // so every surface counted above is given back.
    EXPECT_EQ(r.CountLines("probe: DropSurface"), 12u);
    EXPECT_FALSE(r.LogHas("probe: DropSurface (unknown)"));
}

// The dialog's scripted events run before the simulation does, and the client sees the tab through
// its own messages. Steps that cannot be carried out are logged and the script goes on.
TEST(HostRun, LaunchDialogBeforeEachRunForwardsTheTabToTheClient)
{
    HostRunOptions o;
    o.name = "launch-dialog";
    // Events without a run number belong to run 1; the log entry marked with run 2 shows that the
    // dialog comes up again. Control 9038 does not exist and list 1024 is empty, which covers both
    // kinds of failing step, and neither changes the exit status.
    const std::string scenario = R"({"client": "Probe", "frames": 1, "runs": 2, )" +
                                 ProbeConfig() + R"(,
        "launchDialog": {"events": [
            {"inspect": 1031}, {"click": 9038}, {"click": 1020}, {"pick": 1024, "entry": 0},
            {"type": 1031, "text": "640"}, {"inspect": 1031}, {"run": 2, "log": "second"}]}})";
    HostRunResult r = RunHostScenarioText(scenario, o);
    ASSERT_TRUE(r.started) << r.error;
    ASSERT_EQ(r.exitCode, 0) << Dump(r);
    std::string missing;
    EXPECT_TRUE(r.LogInOrder({"probe: clbkInitialise", "probe: VideoTabMessage 0x0110",
                              "host: launch dialog made", "host: launch dialog shown before run 1",
                              "host: dialog: control 1031: Edit \"1280\", enabled, visible",
                              "host: dialog: cannot click control 9038: no such control",
                              "host: dialog: click 1020",
                              "host: dialog: control 1024 has no entry 0 (0 entries)",
                              "host: dialog: type 1031 \"640\"",
                              "host: dialog: control 1031: Edit \"640\", enabled, visible",
                              "probe: CloseVideoTab", "host: launch dialog closed before run 1",
                              "host: run 1 begins", "host: run 1 ends",
                              "host: launch dialog shown before run 2", "scenario: second",
                              "probe: CloseVideoTab", "host: run 2 begins", "host: exit status 0"},
                             &missing))
        << "missing in order: " << missing << "\n" << Dump(r);
    // Made once and kept between runs; the probe stores nothing, so the host's size stands.
    EXPECT_EQ(r.CountLines("host: launch dialog made"), 1u);
    // Message 0x0110 is WM_INITDIALOG, which Windows sends when a dialog is created, so one of
    // them means the tab was not rebuilt for run 2.
    EXPECT_EQ(r.CountLines("probe: VideoTabMessage 0x0110"), 1u);
    // The width stays 1280 although 640 was typed: text in the control has no effect until the
    // client stores it.
    EXPECT_TRUE(r.LogHas("video settings fullscreen 0, device 0, mode 0, window 1280 x 720"));
    EXPECT_FALSE(r.LogHas("host: message box")) << "the dialog is not a box for the watchdog";
}
