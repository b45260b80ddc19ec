// ThreadRunTest.cpp: the loading screen and the two-thread mode of the real Corvane.dll under
// the reference host. The loading screen is read back from the back buffer after its lines
// (CorvaneThreadCheck.dll); the two thread modes are compared on the host's screenshots; the
// render thread's teardown is read from the client's log line, which says in what state the
// stop found the thread and whether SceneLock was free when it was deleted.
#include "tests/support/CorvaneRun.h"
#include "tests/support/PngImage.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace corvane::test;

namespace {

// ---------------------------------------------------------------------------------------------
// Fixtures
// ---------------------------------------------------------------------------------------------

struct Raw {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgba;
    const uint8_t* At(uint32_t x, uint32_t y) const { return &rgba[(size_t(y) * width + x) * 4]; }
};

bool ReadRaw(const std::string& relativePath, Raw& raw)
{
    const std::string bytes = ReadRuntimeFile(relativePath);
    if (bytes.size() < 8) return false;
    std::memcpy(&raw.width, bytes.data(), 4);
    std::memcpy(&raw.height, bytes.data() + 4, 4);
    const size_t need = size_t(raw.width) * raw.height * 4;
    if (raw.width == 0 || raw.height == 0 || bytes.size() != 8 + need) return false;
    raw.rgba.assign(bytes.begin() + 8, bytes.end());
    return true;
}

// The vessel fixtures' meshes and textures, into the private runtime.
void ProvideMeshes()
{
    const std::string from = RuntimeDir(), to = PrivateRuntime();
    CreateDirectoryA((to + "\\Meshes").c_str(), nullptr);
    CreateDirectoryA((to + "\\Textures").c_str(), nullptr);
    for (const char* pattern : {"\\Meshes\\*", "\\Textures\\fix*", "\\Textures\\Ball*.dds",
                                "\\Textures\\Exhaust.dds", "\\Textures\\Reentry.dds"}) {
        WIN32_FIND_DATAA found = {};
        HANDLE search = FindFirstFileA((from + pattern).c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) continue;
        const std::string p = pattern;
        const std::string folder = p.substr(0, p.rfind('\\'));
        do {
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
            CopyFileA((from + folder + "\\" + found.cFileName).c_str(),
                      (to + folder + "\\" + found.cFileName).c_str(), FALSE);
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
}

// A scenario of a width x height window without multisampling in the given thread mode, with
// the check module's items and the given members.
std::string Scenario(int threading, int frames, int width, int height, const std::string& check,
                     const std::string& members)
{
    std::string json = "{\"frames\": " + std::to_string(frames) + ", \"video\": {\"width\": " +
                       std::to_string(width) + ", \"height\": " + std::to_string(height) + "}";
    json += R"(, "clientFiles": [{"file": "Corvane.cfg", "lines": ["Threading = )" +
            std::to_string(threading) + R"(", "Supported AA modes = 1", "Selected AA mode = 0",
            "AA_mode_0 = No AA", "AA_mode_0_count = 1", "AA_mode_0_quality = 0"]},
            {"file": "ThreadCheck.cfg", "lines": [)" + check + "]}]";
    if (!members.empty()) json += ", " + members;
    return json + "}";
}

// A vessel of the arm fixture with a beacon and a flame, at x metres along the x axis.
std::string Vessel(const std::string& name, double x)
{
    return R"({"name": ")" + name + R"(", "position": [)" + std::to_string(1e11 + x) +
           R"(, 0, 0], "size": 6, "meshes": [{"file": "VesselArm"}],
            "beacons": [{"position": [0, 2, 0], "colour": [1, 1, 0]}],
            "exhausts": [{"position": [0, 0, 0], "direction": [0, 1, 0], "level": 1}]})";
}

const char* kCamera =
    R"("camera": {"position": [100000000000, 4, -30], "direction": [0, 0, 1], "up": [0, 1, 0]})";
const char* kOverlay = R"("overlay": {"panel": true, "mfds": true, "hud": true})";

// The number after `key` on a log line; -1 when absent.
long NumberAfter(const std::string& line, const std::string& key)
{
    const size_t at = line.find(key);
    return at == std::string::npos ? -1 : std::atol(line.c_str() + at + key.size());
}

// ---------------------------------------------------------------------------------------------
// The loading screen
// ---------------------------------------------------------------------------------------------

// Pixels of line colours in one of the 31 visible text bands of the quad (0 the top), over the
// middle rows of the band and the first part of the line's text.
struct BandCount {
    int red = 0;
    int green = 0;
    int white = 0;
};

BandCount CountBand(const Raw& frame, int band)
{
    const double top = 0.4 * frame.height, bandHeight = 0.5 * frame.height / 31.0;
    const uint32_t y0 = uint32_t(top + band * bandHeight + 0.25 * bandHeight);
    const uint32_t y1 = uint32_t(top + (band + 1) * bandHeight - 0.25 * bandHeight);
    BandCount c;
    for (uint32_t y = y0; y <= y1; ++y) {
        for (uint32_t x = uint32_t(0.055 * frame.width); x < uint32_t(0.3 * frame.width); ++x) {
            const uint8_t* p = frame.At(x, y);
            if (p[0] > 150 && p[1] < 80 && p[2] < 80) ++c.red;
            if (p[1] > 150 && p[0] < 80 && p[2] < 80) ++c.green;
            if (p[0] > 200 && p[1] > 200 && p[2] > 200) ++c.white;
        }
    }
    return c;
}

// The mean difference (0 .. 255) between the frame and the splash bitmap scaled over it
// (bilinear), over the window outside the text quad.
double SplashDifference(const Raw& frame, const Raw& bitmap)
{
    double sum = 0;
    long count = 0;
    for (uint32_t y = 2; y + 2 < frame.height; y += 3) {
        for (uint32_t x = 2; x + 2 < frame.width; x += 3) {
            const double fx = double(x) / frame.width, fy = double(y) / frame.height;
            if (fx > 0.04 && fx < 0.61 && fy > 0.39 && fy < 0.91) continue;  // the text quad
            const double u = (x + 0.5) * bitmap.width / frame.width - 0.5;
            const double v = (y + 0.5) * bitmap.height / frame.height - 0.5;
            const uint32_t u0 = uint32_t(std::max(0.0, std::floor(u)));
            const uint32_t v0 = uint32_t(std::max(0.0, std::floor(v)));
            const uint32_t u1 = std::min(u0 + 1, bitmap.width - 1);
            const uint32_t v1 = std::min(v0 + 1, bitmap.height - 1);
            const double a = std::clamp(u - u0, 0.0, 1.0), b = std::clamp(v - v0, 0.0, 1.0);
            for (int ch = 0; ch < 3; ++ch) {
                const double expected = (1 - a) * (1 - b) * bitmap.At(u0, v0)[ch] +
                                        a * (1 - b) * bitmap.At(u1, v0)[ch] +
                                        (1 - a) * b * bitmap.At(u0, v1)[ch] +
                                        a * b * bitmap.At(u1, v1)[ch];
                sum += std::abs(expected - frame.At(x, y)[ch]);
                ++count;
            }
        }
    }
    return count ? sum / count : 255.0;
}

double ImageSplashDifference(const Image& image, const Raw& bitmap)
{
    Raw frame;
    frame.width = image.width;
    frame.height = image.height;
    frame.rgba.resize(size_t(image.width) * image.height * 4);
    for (unsigned y = 0; y < image.height; ++y) {
        for (unsigned x = 0; x < image.width; ++x) {
            const uint32_t c = image.Rgb(x, y);
            uint8_t* p = &frame.rgba[(size_t(y) * image.width + x) * 4];
            p[0] = uint8_t(c >> 16);
            p[1] = uint8_t(c >> 8);
            p[2] = uint8_t(c);
            p[3] = 255;
        }
    }
    return SplashDifference(frame, bitmap);
}

// The band of line j after line n was printed: the ring shows 31 lines, the newest at the
// bottom once it has wrapped; the client's two start-up lines are lines 1 and 2.
int BandOf(int j, int n) { return n <= 32 ? j - 2 : 30 - (n - j); }

class LoadingScreen : public ::testing::TestWithParam<int> {};

TEST_P(LoadingScreen, ShowsTheSplashAndItsLinesInOrderOneFramePerLineUntilTheFirstFrame)
{
    const int threading = GetParam();
    const std::string name = "splash" + std::to_string(threading);
    const std::string check =
        R"("SplashLines = 43", "SplashShots = 12,33,45", "LongLine = 1")";
    const HostRunResult run = RunClient(
        name,
        Scenario(threading, 2, 640, 496, check,
                 R"("screenshots": {"frames": [1], "repeats": 2})"),
        "CorvaneThreadCheck");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    if (threading == 1) {
        ASSERT_TRUE(run.LogHas("frames are drawn on the render thread")) << run.log;
    }

    // One presented frame per line, and none once the first frame has been drawn.
    const std::vector<std::string> lines = LinesWith(run, "thread check: splash line");
    ASSERT_EQ(lines.size(), 43u) << run.log;
    for (const std::string& line : lines) EXPECT_EQ(NumberAfter(line, "frames "), 1) << line;
    const std::vector<std::string> longLine = LinesWith(run, "thread check: long line");
    ASSERT_EQ(longLine.size(), 1u) << run.log;
    EXPECT_EQ(NumberAfter(longLine[0], "frames "), 1) << "a 300-character line is one frame";
    const std::vector<std::string> after = LinesWith(run, "thread check: line after the first");
    ASSERT_EQ(after.size(), 1u) << run.log;
    EXPECT_EQ(NumberAfter(after[0], "frames "), 0) << "the loading screen is gone";

    Raw bitmap;
    ASSERT_TRUE(ReadRaw("splash-bitmap.raw", bitmap)) << run.log;
    for (const int n : {12, 33, 45}) {
        Raw frame;
        ASSERT_TRUE(ReadRaw("splash-" + std::to_string(n) + ".raw", frame)) << n;
        ASSERT_EQ(frame.width, 640u);
        EXPECT_LT(SplashDifference(frame, bitmap), 8.0) << "the splash over the window, " << n;
        // Every line shown is in its band in its colour (odd lines red, even ones green), and
        // bands below the newest line are empty until the ring has wrapped.
        for (int band = 0; band < 31; ++band) {
            int j = 0;
            for (int k = 3; k <= n; ++k) {
                if (BandOf(k, n) == band) j = k;
            }
            const BandCount c = CountBand(frame, band);
            if (j == 0) {
                EXPECT_LT(c.red + c.green, 3) << "band " << band << " after line " << n;
                if (n == 12 && band == 0) {
                    EXPECT_GT(c.white, 20) << "the second start-up line";
                }
                continue;
            }
            const int own = (j % 2) ? c.red : c.green, other = (j % 2) ? c.green : c.red;
            EXPECT_GT(own, 20) << "line " << j << " in band " << band << " after line " << n;
            EXPECT_LT(other, 3) << "line " << j << " in band " << band << " after line " << n;
        }
    }

    // The first frame shows the scene, not the splash.
    ASSERT_EQ(run.screenshots.size(), 1u) << run.log;
    Image shot;
    std::string error;
    ASSERT_TRUE(ReadPng(run.screenshots[0], shot, error)) << error;
    EXPECT_GT(ImageSplashDifference(shot, bitmap), 20.0);
}

INSTANTIATE_TEST_SUITE_P(BothThreadModes, LoadingScreen, ::testing::Values(0, 1));

// ---------------------------------------------------------------------------------------------
// Two-thread mode
// ---------------------------------------------------------------------------------------------

TEST(TwoThreadMode, DrawsTheSamePicturesAsOneThread)
{
    ProvideMeshes();
    // Vessels with beacons and flames in front of the camera, the host's panel with its MFDs
    // and its HUD over them; the vessels' animation-free state is the same in both modes.
    const std::string members = std::string(kCamera) + ", " + kOverlay + R"(,
        "vessels": [)" + Vessel("A", -6) + ", " + Vessel("B", 6) + R"(],
        "screenshots": {"frames": [2, 5], "repeats": 2},
        "timeline": [{"frame": 4, "createVessel": )" + Vessel("C", 0) + "}]";
    std::vector<Image> shots[2];
    for (int threading = 0; threading < 2; ++threading) {
        const HostRunResult run = RunClient("same" + std::to_string(threading),
                                            Scenario(threading, 6, 320, 240, "", members));
        ASSERT_EQ(run.exitCode, 0) << run.log;
        ASSERT_EQ(run.screenshots.size(), 2u) << run.log;
        for (const std::string& path : run.screenshots) {
            Image image;
            std::string error;
            ASSERT_TRUE(ReadPng(path, image, error)) << error;
            shots[threading].push_back(image);
        }
    }
    for (size_t i = 0; i < 2; ++i) {
        const Image& one = shots[0][i];
        const Image& two = shots[1][i];
        ASSERT_EQ(one.width, two.width);
        ASSERT_EQ(one.height, two.height);
        long differing = 0, lit = 0;
        double sum = 0;
        for (unsigned y = 0; y < one.height; ++y) {
            for (unsigned x = 0; x < one.width; ++x) {
                const uint32_t a = one.Rgb(x, y), b = two.Rgb(x, y);
                int worst = 0;
                for (int shift = 0; shift <= 16; shift += 8) {
                    const int d = std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
                    worst = std::max(worst, d);
                    sum += d;
                }
                if (worst > 8) ++differing;
                if (a != 0) ++lit;
            }
        }
        const long pixels = long(one.width) * one.height;
        EXPECT_GT(lit, pixels / 20) << "the frame shows something";
        EXPECT_LT(differing, pixels / 200) << "shot " << i;
        EXPECT_LT(sum / (3.0 * pixels), 1.0) << "shot " << i;
    }
}

TEST(TwoThreadMode, ThousandFramesOfVesselsMadeAndDroppedWithMfdsLeaveNothingBehind)
{
    ProvideMeshes();
    // Every frame a vessel is made and the one before it deleted, the MFDs and the HUD drawn.
    std::string timeline;
    for (int f = 1; f < 1000; ++f) {
        if (!timeline.empty()) timeline += ", ";
        timeline += R"({"frame": )" + std::to_string(f) + R"(, "createVessel": )" +
                    Vessel("V" + std::to_string(f), 0) + "}";
        if (f > 1) {
            timeline += R"(, {"frame": )" + std::to_string(f) + R"(, "deleteVessel": "V)" +
                        std::to_string(f - 1) + "\"}";
        }
    }
    const std::string members = std::string(kCamera) + ", " + kOverlay + R"(,
        "vessels": [)" + Vessel("A", -6) + R"(], "timeline": [)" + timeline + "]";
    const HostRunResult run = RunClient(
        "thousand", Scenario(1, 1000, 160, 120, R"("LogEvery = 100")", members),
        "CorvaneThreadCheck");
    ASSERT_FALSE(run.timedOut);
    ASSERT_EQ(run.exitCode, 0) << run.log;
    const std::vector<std::string> steps = LinesWith(run, "thread check: step ");
    ASSERT_EQ(steps.size(), 10u) << run.log;
    const long settled = NumberAfter(steps[1], "live objects ");
    ASSERT_GT(settled, 0);
    for (size_t i = 1; i < steps.size(); ++i) {
        EXPECT_EQ(NumberAfter(steps[i], "live objects "), settled) << steps[i];
        EXPECT_EQ(NumberAfter(steps[i], "vessel visuals "), 2) << steps[i];
        EXPECT_GE(NumberAfter(steps[i], "frames "), long(i + 1) * 100 - 1) << steps[i];
    }
    EXPECT_TRUE(run.LogHas("render thread stopped")) << run.log;
    EXPECT_TRUE(run.LogHas("SceneLock free")) << run.log;
}

TEST(TwoThreadMode, EndsCleanlyWhenTheWindowGoesWhileTheThreadDrawsOrWaits)
{
    ProvideMeshes();
    // Run 1 ends right after its sixth frame was released, while the check module holds the
    // render thread in that frame's last pass (the fifth it draws: the first release starts
    // the thread on the next frame's first passes) until the window is being destroyed and
    // 200 ms more; run 2 ends after the thread has long finished its last pass and waits for
    // the next frame.
    const std::string members = std::string(kCamera) + ", " + kOverlay + R"(, "runs": 2,
        "vessels": [)" + Vessel("V", 0) + R"(], "timeline": [
            {"frame": 5, "run": 1, "endRun": true},
            {"frame": 5, "run": 2, "endRun": {"waitMs": 500}}])";
    const HostRunResult run = RunClient(
        "teardown", Scenario(1, 20, 640, 480, R"("HoldLastPass = 5")", members),
        "CorvaneThreadCheck");
    ASSERT_FALSE(run.timedOut);
    ASSERT_EQ(run.exitCode, 0) << run.log;
    const std::vector<std::string> stops = LinesWith(run, "Corvane: render thread stopped");
    ASSERT_EQ(stops.size(), 2u) << run.log;
    const std::vector<std::string> holds = LinesWith(run, "thread check: window destroyed");
    ASSERT_EQ(holds.size(), 1u) << run.log;
    // The stop waited for the held pass to finish on its own: it was neither cut short nor
    // left running.
    EXPECT_NE(holds[0].find("while the last pass was held; the pass let go before the stop "
                            "returned: yes"),
              std::string::npos)
        << holds[0];
    EXPECT_GE(NumberAfter(holds[0], "after "), 150) << holds[0];
    EXPECT_NE(stops[0].find("while drawing after 5 frames"), std::string::npos) << stops[0];
    // A thread that waits for the next frame is let go through that frame's last pass once
    // more, so it presents one more.
    EXPECT_NE(stops[1].find("while waiting after 6 frames"), std::string::npos) << stops[1];
    for (const std::string& stop : stops) {
        EXPECT_NE(stop.find("exit code 0, SceneLock free"), std::string::npos) << stop;
    }
}

TEST(TwoThreadMode, TwoHostsRunSideBySide)
{
    ProvideMeshes();
    const std::string members = std::string(kCamera) + R"(, "vessels": [)" + Vessel("A", 0) + "]";
    HostRunResult runs[2];
    std::thread second([&] {
        runs[1] = RunClient("pair1", Scenario(1, 150, 160, 120, "", members));
    });
    runs[0] = RunClient("pair0", Scenario(1, 150, 160, 120, "", members));
    second.join();
    for (const HostRunResult& run : runs) {
        ASSERT_FALSE(run.timedOut);
        ASSERT_EQ(run.exitCode, 0) << run.log;
        const std::vector<std::string> stops = LinesWith(run, "Corvane: render thread stopped");
        ASSERT_EQ(stops.size(), 1u) << run.log;
        // Each host's thread draws each of its own frames once: the frame hand-overs of the
        // two processes do not meet.
        const long drawn = NumberAfter(stops[0], "after ");
        EXPECT_TRUE(drawn == 149 || drawn == 150) << stops[0];
        EXPECT_NE(stops[0].find("SceneLock free"), std::string::npos) << stops[0];
    }
}

}  // namespace
