// The camera keys of a window run, driven from outside as a keyboard would drive them: key
// messages posted to the host's render window reach the Probe client first and then the host,
// which moves the camera. The poses the host logs are checked against the motion the keys
// stand for (speeds of the altitude, the turn rate, the cockpit's view), worked out here.
#include "tests/support/HostRun.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

using namespace corvane::test;

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;
constexpr double kStep = 0.02;      // the scenario's clock step (s)
constexpr double kRadius = 6.371e6;  // Earth's default radius (m)
constexpr unsigned kWaitMs = 30000;

std::vector<std::string> LogLines(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

size_t Count(const std::vector<std::string>& lines, const std::string& text)
{
    size_t n = 0;
    for (const std::string& l : lines) n += l.find(text) != std::string::npos ? 1 : 0;
    return n;
}

// Waits until the log holds at least count lines with text.
bool WaitForLog(const std::string& path, const std::string& text, size_t count)
{
    for (DWORD start = GetTickCount(); GetTickCount() - start < kWaitMs; Sleep(10)) {
        if (Count(LogLines(path), text) >= count) return true;
    }
    return false;
}

// Waits until the host has drawn `frames` more frames than it had.
bool WaitFrames(const std::string& path, size_t frames)
{
    const size_t drawn = Count(LogLines(path), "probe: RenderFrame");
    return WaitForLog(path, "probe: RenderFrame", drawn + frames);
}

struct FindWindowOf {
    DWORD process;
    HWND found;
};

HWND RenderWindowOf(DWORD process)
{
    for (DWORD start = GetTickCount(); GetTickCount() - start < kWaitMs; Sleep(20)) {
        FindWindowOf find = {process, nullptr};
        EnumWindows(
            [](HWND w, LPARAM p) -> BOOL {
                auto* f = reinterpret_cast<FindWindowOf*>(p);
                DWORD owner = 0;
                GetWindowThreadProcessId(w, &owner);
                char name[64] = {};
                GetClassNameA(w, name, sizeof name);
                if (owner != f->process || std::string(name) != "VandrelRenderWindow") return TRUE;
                f->found = w;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&find));
        if (find.found) return find.found;
    }
    return nullptr;
}

void PostKey(HWND window, unsigned key, bool down)
{
    const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyA(key, 0) & 0xFF) << 16;
    PostMessageA(window, down ? WM_KEYDOWN : WM_KEYUP, key,
                 down ? (1 | scan) : (1 | scan | (LPARAM(1) << 30) | (LPARAM(1) << 31)));
}

struct BodyLine {
    int frames = 0;
    double lng = 0, lat = 0, alt = 0, heading = 0, pitch = 0;
};

bool ReadBodyLine(const std::string& line, BodyLine& out)
{
    const size_t at = line.find("host: camera keys: ");
    char body[64] = {};
    return at != std::string::npos &&
           std::sscanf(line.c_str() + at,
                       "host: camera keys: %d frames: over %63s at lng %lf lat %lf alt %lf m, "
                       "heading %lf pitch %lf",
                       &out.frames, body, &out.lng, &out.lat, &out.alt, &out.heading,
                       &out.pitch) == 7 &&
           std::string(body) == "Earth";
}

// A person at the keyboard: Up held for some frames (forward along the heading, north), Ctrl
// and Right (the heading turns), Page Up (climbing), F1 twice (labels on and off), C into the
// cockpit of A, Right there (the view turns), C back to the external view. False at the first
// step the host does not answer in the log.
bool DriveKeys(HWND w, const std::string& log)
{
    if (!WaitForLog(log, "host: camera path ends at frame 3", 1) || !WaitFrames(log, 2))
        return false;
    auto hold = [&](std::initializer_list<unsigned> keys, size_t moves) {
        for (unsigned k : keys) PostKey(w, k, true);
        if (!WaitFrames(log, 5)) return false;
        for (auto k = std::rbegin(keys); k != std::rend(keys); ++k) PostKey(w, *k, false);
        return WaitForLog(log, "host: camera keys: ", moves);
    };
    auto press = [&](unsigned key, const char* answer, size_t count) {
        PostKey(w, key, true);
        PostKey(w, key, false);
        return WaitForLog(log, answer, count);
    };
    return hold({VK_UP}, 1) && hold({VK_CONTROL, VK_RIGHT}, 2) && hold({VK_PRIOR}, 3) &&
           press(VK_F1, "host: labels on (F1)", 1) && press(VK_F1, "host: labels off (F1)", 1) &&
           press('C', "host: camera: cockpit of A (C)", 1) && hold({VK_RIGHT}, 4) &&
           press('C', "host: camera: external view of A (C)", 1);
}

std::string Dump(const HostRunResult& r)
{
    std::string tail;
    for (const std::string& l : r.logLines) {
        if (l.rfind("probe: ", 0) != 0) tail += l + "\n";
    }
    return "exit " + std::to_string(r.exitCode) + (r.timedOut ? " (killed)" : "") + " " + r.error +
           "\n--- host lines of the log ---\n" + tail;
}

}  // namespace

TEST(CameraKeys, PostedKeysMoveTurnAndSwitchTheCameraOfAWindowRun)
{
    // A camera path puts the camera 10 km over (0, 0), looking north 10 degrees down, by frame 3;
    // the keys take it from there. Vessel A has a virtual cockpit mesh 2 m up and 1 m ahead.
    const std::string scenario = R"({"client": "Probe", "clock": {"step": 0.02},
        "clientFiles": [{"file": "Probe.cfg", "items": {}}],
        "bodies": [{"name": "Sun", "type": "star"}, {"name": "Earth", "position": [1.5e11, 0, 0]}],
        "vessels": [{"name": "A", "body": "Earth", "alt": 100, "size": 4,
                     "meshes": [{"file": "VesselBox"},
                                {"file": "VesselCockpit", "visibility": 4, "offset": [0, 2, 1]}]}],
        "timeline": [{"frame": 0, "cameraPath": {"body": "Earth", "keys": [
            {"frame": 0, "lng": 30, "lat": 20, "alt": 1e6, "heading": 90, "pitch": -60},
            {"frame": 3, "lng": 0, "lat": 0, "alt": 10000, "heading": 0, "pitch": -10}]}}]})";
    HostRunOptions o;
    o.name = "camera-keys";
    o.headless = false;
    o.killAfterMs = 60000;
    bool driven = false;
    o.whileRunning = [&](unsigned long process, const std::string& log) {
        HWND w = RenderWindowOf(process);
        if (!w) return;
        driven = DriveKeys(w, log);
        PostMessageA(w, WM_CLOSE, 0, 0);
    };
    HostRunResult r = RunHostScenarioText(scenario, o);
    ASSERT_TRUE(r.started) << r.error;
    ASSERT_TRUE(driven) << Dump(r);
    ASSERT_EQ(r.exitCode, 0) << Dump(r);

    // Keys reach the client first, then the host.
    std::string missing;
    EXPECT_TRUE(r.LogInOrder({"probe: RenderWndProc WM_KEYDOWN 0x26", "host: key down 0x26",
                              "probe: RenderWndProc WM_KEYUP 0x26", "host: key up 0x26",
                              "host: camera keys: "},
                             &missing))
        << missing << "\n" << Dump(r);

    std::vector<BodyLine> moves;
    std::string cockpit;
    for (const std::string& l : r.logLines) {
        BodyLine b;
        if (ReadBodyLine(l, b)) moves.push_back(b);
        if (l.find("host: camera keys: ") != std::string::npos &&
            l.find("cockpit of A") != std::string::npos) {
            cockpit = l;
        }
    }
    ASSERT_EQ(moves.size(), 3u) << Dump(r);

    // Up for n frames at 10 km: 10 km/s northwards along the meridian, 0.02 s a frame, at
    // the camera's radius; the rest unchanged.
    const BodyLine& ahead = moves[0];
    EXPECT_GE(ahead.frames, 5);
    const double perFrame = 10000.0 * kStep / (kRadius + 10000.0) / kDeg;
    EXPECT_NEAR(ahead.lat, ahead.frames * perFrame, 1e-7);
    EXPECT_NEAR(ahead.lng, 0.0, 1e-7);
    EXPECT_NEAR(ahead.alt, 10000.0, 1e-3);
    EXPECT_NEAR(ahead.heading, 0.0, 1e-7);
    EXPECT_NEAR(ahead.pitch, -10.0, 1e-7);

    // Ctrl + Right for n frames: 45 degrees a second to the right, in place.
    const BodyLine& turned = moves[1];
    EXPECT_GE(turned.frames, 5);
    EXPECT_NEAR(turned.heading, turned.frames * 45.0 * kStep, 1e-7);
    EXPECT_NEAR(turned.lat, ahead.lat, 1e-7);
    EXPECT_NEAR(turned.alt, 10000.0, 1e-3);

    // Page Up for n frames: each frame climbs 2 % of the altitude (1/s times 0.02 s).
    const BodyLine& climbed = moves[2];
    EXPECT_GE(climbed.frames, 5);
    EXPECT_NEAR(climbed.alt, 10000.0 * std::pow(1.02, climbed.frames), 1e-3);
    EXPECT_NEAR(climbed.heading, turned.heading, 1e-7);

    // F1: the labels of the host's default set, then off again.
    EXPECT_TRUE(r.LogInOrder({"host: labels on (F1): planetarium flag 0x3A1",
                              "host: labels off (F1): planetarium flag 0x3A0"},
                             &missing))
        << missing;

    // In the cockpit, Right for n frames turns the view 45 degrees a second in A's frame.
    int frames = 0;
    double x = 0, y = 0, z = 0;
    const size_t at = cockpit.find("host: camera keys: ");
    ASSERT_NE(at, std::string::npos) << Dump(r);
    ASSERT_EQ(std::sscanf(cockpit.c_str() + at,
                          "host: camera keys: %d frames: cockpit of A along [%lf, %lf, %lf]",
                          &frames, &x, &y, &z),
              4)
        << cockpit;
    EXPECT_GE(frames, 5);
    EXPECT_NEAR(x, std::sin(frames * 45.0 * kStep * kDeg), 1e-7);
    EXPECT_NEAR(y, 0.0, 1e-7);
    EXPECT_NEAR(z, std::cos(frames * 45.0 * kStep * kDeg), 1e-7);
    EXPECT_TRUE(r.LogInOrder({"host: camera: cockpit of A (C)", "host: camera keys: ",
                              "host: camera: external view of A (C)", "host: render window closed"},
                             &missing))
        << missing;
}

TEST(CameraKeys, AHeadlessRunLeavesTheCameraToTheScenario)
{
    // The same keys from the timeline of a headless run reach the host, and move nothing.
    HostRunOptions o;
    o.name = "camera-keys-headless";
    HostRunResult r = RunHostScenarioText(R"({"client": "Probe", "frames": 8,
        "clientFiles": [{"file": "Probe.cfg", "items": {}}],
        "bodies": [{"name": "Sun", "type": "star"}, {"name": "Earth", "position": [1.5e11, 0, 0]}],
        "camera": {"body": "Earth", "alt": 10000},
        "timeline": [{"frame": 1, "keyDown": "Up"}, {"frame": 1, "key": "F1"},
                     {"frame": 2, "key": "C"}, {"frame": 6, "keyUp": "Up"}]})",
                                          o);
    ASSERT_TRUE(r.started) << r.error;
    ASSERT_EQ(r.exitCode, 0) << Dump(r);
    EXPECT_TRUE(r.LogHas("host: key down 0x26"));
    EXPECT_TRUE(r.LogHas("host: key up 0x26"));
    EXPECT_TRUE(r.LogHas("host: key down 0x43"));
    EXPECT_FALSE(r.LogHas("host: camera")) << Dump(r);
    EXPECT_FALSE(r.LogHas("host: labels")) << Dump(r);
}
