// The real Corvane.dll under the reference host: registration, device, configuration file,
// render window, keys, popups, two runs, refused registration, and the effect convention.
#include "tests/support/CorvaneRun.h"
#include "tests/support/PngImage.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace corvane::test;

namespace {

// "Corvane.cfg" as the client writes it with its defaults on this machine (No AA, MSAA x4).
const char* const kDefaultConfig =
    "Threading = 0\n"
    "Supported AA modes = 2\n"
    "Selected AA mode = 0\n"
    "AA_mode_0 = No AA\n"
    "AA_mode_0_count = 1\n"
    "AA_mode_0_quality = 0\n"
    "AA_mode_1 = MSAA x4\n"
    "AA_mode_1_count = 4\n"
    "AA_mode_1_quality = 0\n"
    "Sketchpad mode = 1\n"
    "MFD filter = 1\n"
    "MFD transparency = 90\n"
    "Mesh mip maps = 2\n"
    "Mesh texture filter = 4\n"
    "Enable mesh normal maps = 1\n"
    "Enable mesh bump maps = 0\n"
    "Enable mesh specular maps = 0\n"
    "Enable mesh emissive maps = 0\n"
    "Planet texture filter = 1\n"
    "Planet tile loading frequency = 50\n";

// This must change together with kDefaultConfig: the first-start test expects this line in the log
// and that text in the file from the same run. The four numbers after "maps" stand for the normal,
// bump, specular and emissive items, so the defaults read 1 0 0 0.
const char* const kDefaultItemsLine =
    "Corvane: configuration: threading 0, AA modes 2 [No AA; MSAA x4], selected 0, "
    "sketchpad 1, MFD filter 1, MFD transparency 90, mesh mip maps 2, mesh filter 4, "
    "maps 1 0 0 0, planet filter 1, tile frequency 50";

// A clientFiles member that removes "Corvane.cfg" before the start.
const std::string kNoConfig = R"("clientFiles": [{"file": "Corvane.cfg", "absent": true}])";

// The default file with one line replaced (key = value). Tests write it into the runtime
// folder themselves: a file the host writes for a scenario is removed after the run.
std::string ConfigWith(const std::string& key, const std::string& value)
{
    // Rebuilds the default text line by line, so the order and the other lines stay as they are. A
    // key that matches no line gives the defaults back unchanged, so a new caller must spell the
    // key as it stands in kDefaultConfig.
    std::string text;
    std::string defaults = kDefaultConfig;
    size_t start = 0;
    while (start < defaults.size()) {
        // Relies on the last line of kDefaultConfig ending in a newline. Without it, end would be
        // npos, start would wrap round to 0 and the loop would begin again without end.
        const size_t end = defaults.find('\n', start);
        std::string line = defaults.substr(start, end - start);
        start = end + 1;
        // rfind with position 0 tests the start of the line only. The " =" closes the key:
        // "AA_mode_0" replaces the line "AA_mode_0 = No AA" but leaves "AA_mode_0_count = 1"
        // alone.
        if (line.rfind(key + " =", 0) == 0) line = key + " = " + value;
        text += line + "\n";
    }
    return text;
}

std::string Describe(const HostRunResult& run)
{
    // The host's error text and the whole log go into the failure message, because a failed
    // expectation on a log line says little without the lines around it.
    return "exit " + std::to_string(run.exitCode) + (run.timedOut ? " (timed out)" : "") + "\n" +
           run.error + run.log;
}

// Has to return void, since the ASSERT inside it leaves by a plain return. That ends this helper
// but not the calling test, which goes on with its own checks even when the host did not start.
void ExpectCleanRun(const HostRunResult& run)
{
    ASSERT_TRUE(run.started) << run.error;
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0) << Describe(run);
    EXPECT_TRUE(run.LogHas("host: module unloaded")) << Describe(run);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Start-up and configuration file
// ---------------------------------------------------------------------------------------------

TEST(CorvaneRun, FirstStartWritesTheDefaultsAndTheNextStartReadsThem)
{
    // kNoConfig takes away any file an earlier test left in the runtime folder; with one present,
    // this would not be a first start.
    const HostRunResult first = RunClient("first-start", ScenarioJson(3, kNoConfig));
    ExpectCleanRun(first);
    std::string missing;
    // The order matters as much as the lines: the device exists before the configuration is
    // logged, and the configuration is known before the render window is made with its AA mode. On
    // failure, the message begins with what LogInOrder stored in missing.
    EXPECT_TRUE(first.LogInOrder({"host: InitLib from Corvane.dll", "host: graphics client registered",
                                  "Corvane: Direct3D 11 device on ",
                                  kDefaultItemsLine,
                                  "Corvane: render window 320 x 240, No AA (1 samples, quality 0)",
                                  "host: run 1 ends", "host: graphics client destroyed"},
                                 &missing))
        << missing << "\n" << Describe(first);
    // The text between "device on " and ", feature level" is not checked, so the test does not
    // depend on it. The count is asserted first because device[0] is read next.
    const std::vector<std::string> device = LinesWith(first, "Corvane: Direct3D 11 device on ");
    ASSERT_EQ(device.size(), 1u);
    EXPECT_NE(device[0].find(", feature level 11_0"), std::string::npos) << device[0];
    EXPECT_EQ(ReadRuntimeFile("Corvane.cfg"), kDefaultConfig);

    // The next start reads the file as it is (a valid edit stays, nothing is rewritten).
    WriteRuntimeFile("Corvane.cfg", std::string(kDefaultConfig) + "Unknown item = 3\n");
    // The empty second argument leaves the file written above in place. Its unknown item serves as
    // a marker: if the client wrote its own list of items back, the comparison at the end would
    // miss that line.
    const HostRunResult second = RunClient("second-start", ScenarioJson(2, ""));
    ExpectCleanRun(second);
    EXPECT_TRUE(second.LogHas(kDefaultItemsLine)) << Describe(second);
    EXPECT_EQ(ReadRuntimeFile("Corvane.cfg"), std::string(kDefaultConfig) + "Unknown item = 3\n");
}

TEST(CorvaneRun, ConfigurationEdgeCasesThroughTheHostsItemFile)
{
    // Each case is a separate start of the client. An absent file or a mode count of 0 or 10
    // brings back the whole default set and rewrites the file; one bad value in an otherwise
    // usable file is replaced for the run, and the file keeps it.
    struct Case {
        const char* name;
        std::string file;      // "Corvane.cfg" before the start; empty: no file
        const char* expected;  // a part of the configuration or render log line
        bool rewritten;        // the file holds the defaults afterwards
    };
    // The replacement is not always the default: mesh filter 7 becomes 0 although the default is
    // 4, and sketchpad 3 becomes 0 although the default is 1. Tile frequencies 250 and -1 do go
    // back to 50, while 0 is a valid value and stays. A comma ends some expected parts so that
    // "mesh filter 0," cannot match a longer number.
    const Case cases[] = {
        {"missing file", "", kDefaultItemsLine, true},
        {"10 modes", ConfigWith("Supported AA modes", "10"), kDefaultItemsLine, true},
        {"0 modes", ConfigWith("Supported AA modes", "0"), kDefaultItemsLine, true},
        {"frequency 250", ConfigWith("Planet tile loading frequency", "250"), "tile frequency 50", false},
        {"frequency -1", ConfigWith("Planet tile loading frequency", "-1"), "tile frequency 50", false},
        {"frequency 0", ConfigWith("Planet tile loading frequency", "0"), "tile frequency 0", false},
        {"filter 7", ConfigWith("Mesh texture filter", "7"), "mesh filter 0,", false},
        {"threading 2", ConfigWith("Threading", "2"), "configuration: threading 0,", false},
        {"sketchpad 3", ConfigWith("Sketchpad mode", "3"), "sketchpad 0,", false},
        {"MSAA x4 selected", ConfigWith("Selected AA mode", "1"), "MSAA x4 (4 samples, quality 0)", false},
        {"selected mode outside the list", ConfigWith("Selected AA mode", "5"),
         "No AA (1 samples, quality 0)", false},
        // A mode this device cannot render, from a file of another machine.
        {"unsupported stored mode",
         "Supported AA modes = 2\nSelected AA mode = 1\nAA_mode_0 = No AA\nAA_mode_0_count = 1\n"
         "AA_mode_0_quality = 0\nAA_mode_1 = CSAA x16Q\nAA_mode_1_count = 8\n"
         "AA_mode_1_quality = 16\n",
         "No AA (1 samples, quality 0)", false},
    };
    // Numbers the runs from config-case-1 to config-case-12, so that each case has a run name of
    // its own.
    int number = 0;
    for (const Case& c : cases) {
        // An empty text means no file, not an empty file. The file of an earlier case or test may
        // still be there, so it is deleted; if there is none, the failed delete does no harm.
        if (c.file.empty()) {
            DeleteFileA((PrivateRuntime() + "\\Corvane.cfg").c_str());
        } else {
            ASSERT_TRUE(WriteRuntimeFile("Corvane.cfg", c.file));
        }
        const HostRunResult run =
            RunClient("config-case-" + std::to_string(++number), ScenarioJson(2, ""));
        ExpectCleanRun(run);
        EXPECT_TRUE(run.LogHas(c.expected)) << c.name << "\n" << Describe(run);
        const std::string after = ReadRuntimeFile("Corvane.cfg");
        // A case that is not rewritten needs a file that differs from the defaults. With "Planet
        // tile loading frequency = 50", for example, the two texts would be equal and this check
        // would fail although the client wrote nothing.
        EXPECT_EQ(after == kDefaultConfig, c.rewritten) << c.name << "\n" << after;
        if (!c.rewritten) {
            // Stricter than the check above: the file must be the same text as before the start,
            // so a client that saved its corrected value, such as 50 in place of 250, fails here.
            EXPECT_EQ(after, c.file) << c.name << ": corrected in memory only";
        }
        EXPECT_FALSE(run.LogHas("Unable to load config")) << c.name;
    }
}

TEST(CorvaneRun, ThreadingOneDrawsFramesOnTheRenderThread)
{
    // The file is written here and not through the scenario, and it stays in the runtime folder
    // afterwards. Later tests that need the defaults therefore pass kNoConfig.
    ASSERT_TRUE(WriteRuntimeFile("Corvane.cfg", ConfigWith("Threading", "1")));
    const HostRunResult run = RunClient(
        "threading", ScenarioJson(3, R"("screenshots": {"frames": [2], "repeats": 2})"));
    ExpectCleanRun(run);
    EXPECT_TRUE(run.LogHas("configuration: threading 1,")) << Describe(run);
    EXPECT_TRUE(run.LogHas("Corvane: frames are drawn on the render thread")) << Describe(run);
    EXPECT_TRUE(run.LogHas("SceneLock free")) << Describe(run);
    EXPECT_EQ(run.screenshots.size(), 1u);
}

// ---------------------------------------------------------------------------------------------
// Module life
// ---------------------------------------------------------------------------------------------

TEST(CorvaneRun, RefusedRegistrationLeavesNoClientAndUnloadsCleanly)
{
    // The raw string ends in a comma and a space because kNoConfig follows it as the next member
    // of the same JSON object.
    const HostRunResult run = RunClient(
        "refused", ScenarioJson(2, R"("host": {"refuseRegistration": true}, )" + kNoConfig));
    // A refusal is not an error of the host: the run must still end with exit code 0 and the
    // module unloaded. What tells it apart is ExitModule returning false, where the test without a
    // run expects true.
    ExpectCleanRun(run);
    EXPECT_TRUE(run.LogHas("host: graphics client registration refused")) << Describe(run);
    EXPECT_TRUE(run.LogHas("host: ExitModule returned false")) << Describe(run);
    EXPECT_FALSE(run.LogHas("Corvane: Direct3D 11 device")) << "no device without a run";
    // This shows that the client wrote nothing, because kNoConfig had removed the file before the
    // start.
    EXPECT_FALSE(RuntimeFileExists("Corvane.cfg")) << "no configuration without a device";
}

TEST(CorvaneRun, UnloadWithoutARunEndsCleanly)
{
    // Registration succeeds here but no run follows, so the client is created and taken down
    // without its device ever being made.
    const HostRunResult run = RunClient("no-run", ScenarioJson(2, R"("runs": 0, )" + kNoConfig));
    ExpectCleanRun(run);
    EXPECT_TRUE(run.LogHas("host: graphics client registered")) << Describe(run);
    EXPECT_FALSE(run.LogHas("host: run 1 begins")) << Describe(run);
    EXPECT_TRUE(run.LogHas("host: ExitModule returned true")) << Describe(run);
    EXPECT_TRUE(run.LogHas("host: module unloaded")) << Describe(run);
    EXPECT_FALSE(run.LogHas("Corvane: Direct3D 11 device")) << "no device without a run";
}

TEST(CorvaneRun, SecondRunReusesTheDevice)
{
    const HostRunResult run = RunClient(
        "two-runs", ScenarioJson(3, R"("runs": 2, "screenshots": {"frames": [2]}, )" + kNoConfig));
    ExpectCleanRun(run);
    // One device line against two render window lines: the device outlives the first run, while
    // the window is set up again for the second.
    EXPECT_EQ(run.CountLines("Corvane: Direct3D 11 device on "), 1u) << Describe(run);
    EXPECT_EQ(run.CountLines("Corvane: render window 320 x 240"), 2u) << Describe(run);
    EXPECT_EQ(run.CountLines("host: run 2 ends"), 1u);
    // Frame 2 is captured once in each of the two runs, which gives two files. The pixel read
    // below, (160, 120), is the centre of the 320 x 240 image.
    ASSERT_EQ(run.screenshots.size(), 2u) << Describe(run);
    for (const std::string& shot : run.screenshots) {
        Image image;
        std::string error;
        ASSERT_TRUE(ReadPng(shot, image, error)) << error;
        EXPECT_EQ(image.width, 320u);
        EXPECT_EQ(image.Rgb(160, 120), 0x000000u) << "nothing but the black sky is drawn";
    }
}

// ---------------------------------------------------------------------------------------------
// Render window
// ---------------------------------------------------------------------------------------------

TEST(CorvaneRun, RenderWindowTitleF11AndPopupRestyling)
{
    const std::string timeline = R"("timeline": [
        {"frame": 2, "key": "F11"},
        {"frame": 4, "keyUp": "F11"},
        {"frame": 5, "key": "A"},
        {"frame": 6, "keyDown": "F11"},
        {"frame": 8, "popupsChanged": true}])";
    // Declared outside the block so that both results outlive the watcher. The watcher has to
    // exist before RunClient starts the host, and its windows are copied out before it is
    // destroyed.
    HostRunResult run;
    std::map<std::string, WindowWatcher::Seen> windows;
    {
        WindowWatcher watcher;
        run = RunClient("window", ScenarioJson(40, timeline));
        windows = watcher.Windows();
    }
    ExpectCleanRun(run);
    // F11 key-down toggles (frames 2 and 6); key-up and other keys are not the client's and
    // reach the host's window procedure.
    EXPECT_EQ(LinesWith(run, "Corvane: vessel bounding boxes"),
              (std::vector<std::string>{"Corvane: vessel bounding boxes on (F11)",
                                        "Corvane: vessel bounding boxes off (F11)"}))
        << Describe(run);
    // Traced through the timeline: frame 2 gives F11 up (its down is taken by the client), frame 4
    // F11 up, frame 5 A down and up, and frame 6 nothing, as it is a key-down alone. That makes
    // the four lines.
    EXPECT_EQ(LinesWith(run, "host: key "),
              (std::vector<std::string>{"host: key up 0x7A", "host: key up 0x7A",
                                        "host: key down 0x41", "host: key up 0x41"}))
        << Describe(run);

    // A title counts if it was seen on some window at some moment, since a window may have carried
    // another title before or after.
    bool titled = false;
    for (const auto& [className, seen] : windows) {
        for (const std::string& title : seen.titles) titled = titled || title == "Corvane. [271211]";
    }
    EXPECT_TRUE(titled) << "no window of the host was titled \"Corvane. [271211]\"";

    const auto popup = windows.find("VandrelToolWindow");
    ASSERT_NE(popup, windows.end()) << "the host's popup window was not seen";
    ASSERT_FALSE(popup->second.styles.empty());
    // The host opens it as WS_POPUP | WS_CAPTION; the next frame restyles it. The system keeps
    // WS_CLIPSIBLINGS on a top-level window beside the style set, and the window loses
    // WS_VISIBLE when the host closes it after the run.
    const std::vector<uint32_t>& styles = popup->second.styles;
    // One matching entry is enough, because the list also holds styles from before the restyling
    // and after the closing. The mask drops the bit the system adds: 0x14CF0000 and 0x10CF0000
    // both pass.
    const bool restyled = std::any_of(styles.begin(), styles.end(), [](uint32_t style) {
        return (style & ~static_cast<uint32_t>(WS_CLIPSIBLINGS)) == 0x10CF0000u;
    });
    EXPECT_TRUE(restyled) << std::hex << styles.front() << " .. " << styles.back();
}

// ---------------------------------------------------------------------------------------------
// Effect convention
// ---------------------------------------------------------------------------------------------

TEST(CorvaneRun, GoodAndBrokenEffectFiles)
{
    const std::string effect = "Modules\\D3D11Shaders\\ConventionCheck.fx";
    std::string good;
    {
        // The source is read from the working directory, while the client gets the copy written to
        // the path in effect. If the file cannot be opened, good stays empty and the assertion
        // below stops the test.
        std::ifstream in("ConventionCheck.fx", std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        good = text.str();
    }
    ASSERT_FALSE(good.empty());
    // Shared by the three runs below. The screenshot at frame 2 shows that the client still draws
    // when its shaders are missing.
    const std::string scenario = ScenarioJson(3, R"("screenshots": {"frames": [2]})");

    ASSERT_TRUE(WriteRuntimeFile(effect, good));
    const HostRunResult fine = RunClient("effect-good", scenario, "CorvaneEffectCheck");
    ExpectCleanRun(fine);
    EXPECT_TRUE(fine.LogHas("effect check: vertex shader built, input layout built, pixel shader built"))
        << Describe(fine);
    EXPECT_FALSE(fine.LogHas("host: message box")) << Describe(fine);

    // A misspelt function in the pixel shader: the compiler rejects the file for every entry
    // point, each failure shows both boxes, and the client runs on without the shaders.
    std::string broken = good;
    const size_t at = broken.find("saturate(v.uv.x");
    ASSERT_NE(at, std::string::npos);
    broken.replace(at, 8, "saturato");
    ASSERT_TRUE(WriteRuntimeFile(effect, broken));
    const HostRunResult bad = RunClient("effect-broken", scenario, "CorvaneEffectCheck");
    ExpectCleanRun(bad);
    std::string missing;
    // The same group of three lines appears twice, first for VS_Check and then for PS_Check. The
    // input layout is missing as well because Direct3D 11 builds it against the compiled vertex
    // shader's input signature.
    EXPECT_TRUE(bad.LogInOrder({"ConventionCheck.fx:34:",
                                "host: message box \"Unexpected error encountered\"",
                                "Shader VS_Check of ConventionCheck.fx not built",
                                "ConventionCheck.fx:34:",
                                "host: message box \"Unexpected error encountered\"",
                                "Shader PS_Check of ConventionCheck.fx not built",
                                "effect check: vertex shader missing, input layout missing, pixel shader missing",
                                "host: screenshot written"},
                               &missing))
        << missing << "\n" << Describe(bad);
    // All the parts checked below must be found in this one log line, so the box text has to be
    // logged without being split. "Line: 11" also matches 110 to 119.
    const size_t trace = bad.FindLine("Unexpected error encountered");
    ASSERT_NE(trace, std::string::npos);
    const std::string& box = bad.logLines[trace];
    EXPECT_NE(box.find("File: D3D11Utils"), std::string::npos) << box;
    EXPECT_NE(box.find("Line: 11"), std::string::npos) << box;
    EXPECT_NE(box.find("Calling: D3DX11CompileFromFile"), std::string::npos) << box;
    EXPECT_NE(box.find("Do you want to debug the application?"), std::string::npos) << box;
    EXPECT_NE(box.find("[answered No]"), std::string::npos) << box;
    // Two entry points with two boxes each, the trace and the "not built" message, make four.
    EXPECT_EQ(bad.CountLines("host: message box"), 4u) << Describe(bad);
    const size_t text = bad.FindLine("ConventionCheck.fx:34:");
    ASSERT_NE(text, std::string::npos);
    EXPECT_NE(bad.logLines[text].find("saturato"), std::string::npos) << bad.logLines[text];

    // No file at all: no compiler text, only the trace box, for each entry point.
    DeleteFileA((PrivateRuntime() + "\\" + effect).c_str());
    const HostRunResult none = RunClient("effect-missing", scenario, "CorvaneEffectCheck");
    ExpectCleanRun(none);
    // Both counts being 2 is what proves that no other box appeared: one trace box for each of the
    // two entry points, and nothing besides.
    EXPECT_EQ(none.CountLines("host: message box \"Unexpected error encountered\""), 2u) << Describe(none);
    EXPECT_EQ(none.CountLines("host: message box"), 2u) << Describe(none);
    EXPECT_TRUE(none.LogHas("vertex shader missing, input layout missing, pixel shader missing"));
    EXPECT_EQ(none.screenshots.size(), 1u);
}
