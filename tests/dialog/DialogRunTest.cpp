// The real Corvane.dll behind the reference host's launch dialog, headless: what is chosen on
// the video page becomes the render window, what is changed in the configuration window
// reaches "Corvane.cfg" after OK and nothing after Cancel, every "?" shows its text, and the
// screenshots of the dialog and the window show their pages.
#include "dialog/ConfigOptions.h"
#include "tests/support/CorvaneRun.h"
#include "tests/support/PngImage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace corvane::test;

namespace {

// "Corvane.cfg" as the client writes its defaults on this machine (No AA, MSAA x4), with
// "Threading" 1, which no entry of the window shows.
const char* const kStartConfig =
    "Threading = 1\n"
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

// Every option of the window changed from the start file.
const char* const kEveryOptionChanged = R"(
    {"click": 9038},
    {"pick": 9101, "text": "Single - Threaded"},
    {"pick": 9103, "text": "MSAA x4"},
    {"pick": 9105, "entry": 2},
    {"pick": 9107, "entry": 0},
    {"type": 9111, "text": "75"},
    {"click": 9004},
    {"pick": 9201, "entry": 1},
    {"pick": 9203, "entry": 2},
    {"click": 9205}, {"click": 9208}, {"click": 9211}, {"click": 9214},
    {"click": 9005},
    {"pick": 9305, "entry": 3},
    {"type": 9303, "text": "120"})";

const char* const kEveryOptionWritten =
    "Threading = 0\n"
    "Supported AA modes = 2\n"
    "Selected AA mode = 1\n"
    "AA_mode_0 = No AA\n"
    "AA_mode_0_count = 1\n"
    "AA_mode_0_quality = 0\n"
    "AA_mode_1 = MSAA x4\n"
    "AA_mode_1_count = 4\n"
    "AA_mode_1_quality = 0\n"
    "Sketchpad mode = 2\n"
    "MFD filter = 0\n"
    "MFD transparency = 75\n"
    "Mesh mip maps = 1\n"
    "Mesh texture filter = 2\n"
    "Enable mesh normal maps = 0\n"
    "Enable mesh bump maps = 1\n"
    "Enable mesh specular maps = 1\n"
    "Enable mesh emissive maps = 1\n"
    "Planet texture filter = 3\n"
    "Planet tile loading frequency = 120\n";

std::string DialogScenario(int frames, const std::string& events, const std::string& more = "")
{
    return ScenarioJson(frames, R"("launchDialog": {"events": [)" + events + "]}" +
                                    (more.empty() ? "" : ", " + more));
}

std::string Describe(const HostRunResult& run)
{
    return "exit " + std::to_string(run.exitCode) + (run.timedOut ? " (timed out)" : "") + "\n" +
           run.error + run.log;
}

void ExpectCleanRun(const HostRunResult& run)
{
    ASSERT_TRUE(run.started) << run.error;
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0) << Describe(run);
    EXPECT_TRUE(run.LogHas("host: module unloaded")) << Describe(run);
}

// A help text as the host logs a box: line breaks written as \n.
std::string Logged(const char* text)
{
    std::string out;
    for (const char* c = text; *c; ++c) out += *c == '\n' ? std::string("\\n") : std::string(1, *c);
    return out;
}

// The share of pixels of a picture's rectangle that are exactly `rgb`.
double ShareOf(const Image& image, uint32_t rgb, unsigned x0, unsigned y0, unsigned x1,
               unsigned y1)
{
    unsigned hits = 0;
    unsigned all = 0;
    for (unsigned y = y0; y < y1 && y < image.height; ++y) {
        for (unsigned x = x0; x < x1 && x < image.width; ++x) {
            ++all;
            hits += image.Rgb(x, y) == rgb ? 1 : 0;
        }
    }
    return all ? double(hits) / all : 0.0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The video page
// ---------------------------------------------------------------------------------------------

TEST(LaunchDialog, ChoicesOnTheVideoPageMakeTheRenderWindow)
{
    ASSERT_TRUE(WriteRuntimeFile("Corvane.cfg", kStartConfig));
    // The host's indices are out of range: the device set-up corrects them before the page
    // shows them. 320 x 240 is 4:3, so the ratio is kept from the start.
    const std::string events = R"(
        {"inspect": 1019}, {"inspect": 1024}, {"inspect": 1033}, {"inspect": 1034},
        {"inspect": 1020},
        {"pick": 1019, "entry": 0},
        {"type": 1031, "text": "800"}, {"inspect": 1032},
        {"click": 1036}, {"inspect": 1032},
        {"click": 1035}, {"type": 1031, "text": "640"}, {"inspect": 1032},
        {"click": 1020})";
    const HostRunResult run = RunClient(
        "video-page",
        DialogScenario(3, events, R"("screenshots": {"frames": [1]}, "video": {"width": 320,
            "height": 240, "device": 4, "mode": 9})"));
    ExpectCleanRun(run);
    std::string missing;
    EXPECT_TRUE(run.LogInOrder(
        {"Corvane: Direct3D 11 device on ", "host: launch dialog made",
         "host: dialog: control 1019: ComboBox, enabled, visible, entries [",
         "host: dialog: control 1024: ComboBox, disabled, visible, entries [1920 x 1080 0 Hz], "
         "selected 0",
         "host: dialog: control 1033: Button \"Keep the aspect ratio\", enabled, visible, checked",
         "host: dialog: control 1034: Button \"4:3\", enabled, visible, checked",
         "host: dialog: control 1020: Button \"Full screen\", disabled, visible, unchecked",
         "host: dialog: pick 1019 entry 0",
         "host: dialog: control 1032: Edit \"600\"",
         "host: dialog: control 1032: Edit \"450\"",
         "host: dialog: control 1032: Edit \"400\"",
         "host: dialog: cannot click control 1020: it is disabled",
         "host: launch dialog closed before run 1",
         "host: run 1 begins", "Corvane: render window 640 x 400",
         "viewport 640x400; fullscreen 0", "host: run 1 ends"},
        &missing))
        << missing << "\n" << Describe(run);
    EXPECT_TRUE(run.LogHas("video settings fullscreen 0, device 0, mode 0, window 640 x 400, "
                           "check boxes 1037 0, 1188 0, 1026 0, 1027 0"))
        << Describe(run);
    EXPECT_FALSE(run.LogHas("host: message box")) << Describe(run);
    ASSERT_EQ(run.screenshots.size(), 1u) << Describe(run);
    Image frame;
    std::string error;
    ASSERT_TRUE(ReadPng(run.screenshots[0], frame, error)) << error;
    EXPECT_EQ(frame.width, 640u);
    EXPECT_EQ(frame.height, 400u);
}

// ---------------------------------------------------------------------------------------------
// The configuration window
// ---------------------------------------------------------------------------------------------

TEST(LaunchDialog, EveryOptionReachesTheFileAfterOkAndNoneAfterCancel)
{
    ASSERT_TRUE(WriteRuntimeFile("Corvane.cfg", kStartConfig));
    const HostRunResult cancelled = RunClient(
        "config-cancel", DialogScenario(2, std::string(kEveryOptionChanged) + R"(,
            {"click": 9001}, {"inspect": 9000})"));
    ExpectCleanRun(cancelled);
    EXPECT_TRUE(cancelled.LogHas("host: dialog: control 9000: none")) << "the window is closed";
    EXPECT_EQ(ReadRuntimeFile("Corvane.cfg"), kStartConfig);
    EXPECT_TRUE(cancelled.LogHas("Corvane: configuration: threading 1, AA modes 2 [No AA; MSAA "
                                 "x4], selected 0, sketchpad 1, MFD filter 1, MFD transparency 90"))
        << Describe(cancelled);

    // Opened, closed with OK untouched: a "Threading" of 1 that no entry shows survives.
    const HostRunResult untouched =
        RunClient("config-untouched", DialogScenario(2, R"({"click": 9038}, {"click": 9000})"));
    ExpectCleanRun(untouched);
    EXPECT_EQ(ReadRuntimeFile("Corvane.cfg"), kStartConfig);

    const HostRunResult saved = RunClient(
        "config-ok", DialogScenario(2, std::string(kEveryOptionChanged) + R"(,
            {"inspect": 9303}, {"click": 9000})"));
    ExpectCleanRun(saved);
    EXPECT_TRUE(saved.LogHas("host: dialog: control 9303: Edit \"120\", enabled, visible"));
    EXPECT_EQ(ReadRuntimeFile("Corvane.cfg"), kEveryOptionWritten);
    // Applied: the render window of the run renders with what was chosen.
    std::string missing;
    EXPECT_TRUE(saved.LogInOrder(
        {"host: launch dialog closed before run 1",
         "Corvane: configuration: threading 0, AA modes 2 [No AA; MSAA x4], selected 1, "
         "sketchpad 2, MFD filter 0, MFD transparency 75, mesh mip maps 1, mesh filter 2, maps "
         "0 1 1 1, planet filter 3, tile frequency 120",
         "Corvane: render window 320 x 240, MSAA x4 (4 samples, quality 0)"},
        &missing))
        << missing << "\n" << Describe(saved);
}

TEST(LaunchDialog, EveryHelpButtonShowsItsTextAndBothPagesAreCaptured)
{
    ASSERT_TRUE(WriteRuntimeFile("Corvane.cfg", kStartConfig));
    const HostRunResult run = RunClient("help", DialogScenario(2, R"(
        {"screenshot": true},
        {"click": 9038},
        {"screenshot": "Corvane configuration"},
        {"click": 9113}, {"click": 9114}, {"click": 9115},
        {"click": 9004},
        {"screenshot": "Corvane configuration"},
        {"click": 9224}, {"click": 9223}, {"click": 9206}, {"click": 9209}, {"click": 9212},
        {"click": 9215},
        {"click": 9005},
        {"click": 9306},
        {"click": 9113},
        {"click": 9001})"));
    ExpectCleanRun(run);
    // In the order clicked; the General page's button is hidden once the Planets page shows.
    const int order[] = {9113, 9114, 9115, 9224, 9223, 9206, 9209, 9212, 9215, 9306};
    std::vector<std::string> boxes;
    for (int id : order) {
        const char* text = HelpTextOf(id);
        ASSERT_NE(text, nullptr) << id;
        boxes.push_back("host: message box \"Help\": " + Logged(text) + " [answered OK]");
    }
    EXPECT_EQ(LinesWith(run, "host: message box"), boxes) << Describe(run);
    EXPECT_TRUE(run.LogHas("host: dialog: cannot click control 9113: it is hidden"));
    // Two of the texts as a person reads them.
    EXPECT_TRUE(run.LogHas("host: message box \"Help\": Texture filtration mode for planet "
                           "textures. [answered OK]"));
    EXPECT_TRUE(run.LogHas("DXT1/3/5, R8G8B8, R8G8B8A8 .dds files. Alpha channel not used.  "
                           "[answered OK]"));

    // The launch dialog, then the window's General and Vessel pages.
    ASSERT_EQ(run.screenshots.size(), 3u) << Describe(run);
    Image dialog, general, vessel;
    std::string error;
    ASSERT_TRUE(ReadPng(run.screenshots[0], dialog, error)) << error;
    ASSERT_TRUE(ReadPng(run.screenshots[1], general, error)) << error;
    ASSERT_TRUE(ReadPng(run.screenshots[2], vessel, error)) << error;
    EXPECT_GE(dialog.width, 430u);
    EXPECT_GE(dialog.height, 450u);
    // The window's client area: its own grey beside the pages, the pages' grey inside them,
    // and the page buttons' column the same on both pictures while the pages differ.
    ASSERT_EQ(general.width, vessel.width);
    ASSERT_EQ(general.height, vessel.height);
    EXPECT_GT(general.width, 350u);
    EXPECT_GT(general.height, 500u);
    EXPECT_GT(ShareOf(general, 0xF5F5F5, 10, 130, 100, 470), 0.95);
    EXPECT_GT(ShareOf(general, 0xF0F0F0, 130, 300, 340, 460), 0.95);
    EXPECT_GT(ShareOf(vessel, 0xF0F0F0, 130, 300, 340, 460), 0.95);
    unsigned differing = 0;
    for (unsigned y = 0; y < general.height; ++y) {
        for (unsigned x = 110; x < general.width; ++x) {
            differing += general.Rgb(x, y) != vessel.Rgb(x, y) ? 1 : 0;
        }
    }
    EXPECT_GT(differing, 2000u) << "the Vessel page shows other controls";
}
