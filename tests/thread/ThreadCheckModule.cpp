// ThreadCheckModule.cpp: CorvaneThreadCheck.dll, the real Corvane client with what the thread
// and loading-screen runs read back. Its item file "ThreadCheck.cfg" (written by the scenario)
// asks for:
//   SplashLines = N      N more loading-screen lines right after the render window is made,
//                        alternately red and green, named "line J" (J from 3: the client's two
//                        start-up lines are the first two); the frames presented for each are
//                        logged
//   SplashShots = a,b    after those lines the back buffer is read into "splash-J.raw", and
//                        the host's splash bitmap into "splash-bitmap.raw"
//   LongLine = 1         one more line of 300 characters
//   LogEvery = K         every K simulation steps: live Direct3D objects, presented frames,
//                        vessel visuals
//   HoldLastPass = N     in the first render window only: the N-th frame's last pass is held
//                        after pass 3 (on the render thread in two-thread mode) until the
//                        window is being destroyed, then 200 ms more, so that the teardown
//                        meets a thread that is drawing; the destruction logs what it met
// After the first frame it prints one more line, which must draw nothing.
//
// A raw picture is two 32-bit numbers, width and height, then the pixels as R, G, B, A bytes,
// rows from the top.
#include "client/Corvane.h"
#include "tests/support/CheckModule.h"
#include "mesh/vVessel.h"
#include "platform/d3dx/LiveObjects.h"

#include <cstdio>
#include <cstdlib>
#include <atomic>
#include <cstring>
#include <fstream>
#include <new>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Whether a picture read back (R, G, B, A bytes) has no lit pixel.
bool AllBlack(const std::vector<uint8_t>& rgba)
{
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        if (rgba[i] != 0 || rgba[i + 1] != 0 || rgba[i + 2] != 0) return false;
    }
    return true;
}

struct CheckSettings {
    int splashLines = 0;
    std::set<int> splashShots;
    bool longLine = false;
    int logEvery = 0;
    int holdLastPass = 0;
};

CheckSettings ReadSettings()
{
    CheckSettings s;
    std::ifstream in("ThreadCheck.cfg");
    std::string line;
    while (std::getline(in, line)) {
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        std::string key = line.substr(0, equals);
        while (!key.empty() && key.back() == ' ') key.pop_back();
        const std::string value = line.substr(equals + 1);
        if (key == "SplashLines") s.splashLines = std::atoi(value.c_str());
        if (key == "LongLine") s.longLine = std::atoi(value.c_str()) != 0;
        if (key == "LogEvery") s.logEvery = std::atoi(value.c_str());
        if (key == "HoldLastPass") s.holdLastPass = std::atoi(value.c_str());
        if (key == "SplashShots") {
            std::stringstream list(value);
            std::string item;
            while (std::getline(list, item, ',')) s.splashShots.insert(std::atoi(item.c_str()));
        }
    }
    return s;
}

bool WriteRaw(const std::string& path, uint32_t width, uint32_t height,
              const std::vector<uint8_t>& rgba)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(&width), 4);
    out.write(reinterpret_cast<const char*>(&height), 4);
    out.write(reinterpret_cast<const char*>(rgba.data()), std::streamsize(rgba.size()));
    return static_cast<bool>(out);
}

// The render window's client area as it is on the screen (what the last present showed).
bool ReadWindow(HWND window, std::vector<uint8_t>& rgba, uint32_t& width, uint32_t& height)
{
    RECT rc = {};
    if (!window || !GetClientRect(window, &rc) || rc.right <= 0 || rc.bottom <= 0) return false;
    width = uint32_t(rc.right);
    height = uint32_t(rc.bottom);
    BITMAPINFO header = {};
    header.bmiHeader.biSize = sizeof(header.bmiHeader);
    header.bmiHeader.biWidth = LONG(width);
    header.bmiHeader.biHeight = -LONG(height);  // top-down
    header.bmiHeader.biPlanes = 1;
    header.bmiHeader.biBitCount = 32;
    header.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC screen = GetDC(window);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP dib = CreateDIBSection(screen, &header, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool ok = false;
    if (dib && bits) {
        HGDIOBJ old = SelectObject(memory, dib);
        ok = BitBlt(memory, 0, 0, int(width), int(height), screen, 0, 0, SRCCOPY) != 0;
        GdiFlush();
        SelectObject(memory, old);
        rgba.resize(size_t(width) * height * 4);
        const auto* bgra = static_cast<const uint8_t*>(bits);
        for (size_t i = 0; i < rgba.size(); i += 4) {
            rgba[i] = bgra[i + 2];
            rgba[i + 1] = bgra[i + 1];
            rgba[i + 2] = bgra[i];
            rgba[i + 3] = 255;
        }
    }
    if (dib) DeleteObject(dib);
    DeleteDC(memory);
    ReleaseDC(window, screen);
    return ok;
}

// The host's splash bitmap (resource 273), as the client loads it.
bool WriteSplashBitmap(const std::string& path)
{
    HBITMAP bitmap = LoadBitmapA(vdxGetVandrelInstance(), MAKEINTRESOURCEA(273));
    if (!bitmap) return false;
    BITMAP info = {};
    GetObjectA(bitmap, sizeof(info), &info);
    BITMAPINFO header = {};
    header.bmiHeader.biSize = sizeof(header.bmiHeader);
    header.bmiHeader.biWidth = info.bmWidth;
    header.bmiHeader.biHeight = -info.bmHeight;  // top-down
    header.bmiHeader.biPlanes = 1;
    header.bmiHeader.biBitCount = 32;
    header.bmiHeader.biCompression = BI_RGB;
    std::vector<uint8_t> bgra(size_t(info.bmWidth) * info.bmHeight * 4);
    HDC dc = GetDC(nullptr);
    const int rows = GetDIBits(dc, bitmap, 0, UINT(info.bmHeight), bgra.data(), &header,
                               DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    DeleteObject(bitmap);
    if (rows != info.bmHeight) return false;
    for (size_t i = 0; i < bgra.size(); i += 4) {
        std::swap(bgra[i], bgra[i + 2]);
        bgra[i + 3] = 255;
    }
    return WriteRaw(path, uint32_t(info.bmWidth), uint32_t(info.bmHeight), bgra);
}

class ThreadCheckClient : public Corvane {
public:
    using Corvane::Corvane;

    HWND clbkCreateRenderWindow() override
    {
        HWND window = Corvane::clbkCreateRenderWindow();
        settings = ReadSettings();
        // The thread draws no pass before the window's first frame.
        holdAt.store(++windows == 1 ? settings.holdLastPass : 0);
        lastPasses.store(0);
        held.store(false);
        destroying.store(false);
        letGo.store(false);
        // A new window is mapped with some delay, and what was presented to it before it was
        // on the screen is lost: the lines whose frames are read back come after it settled.
        if (!settings.splashShots.empty()) Settle(window);
        char line[160];
        for (int j = 3; j < 3 + settings.splashLines; ++j) {
            char text[64];
            std::snprintf(text, sizeof(text), "line %d MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM",
                          j);
            const long before = PresentedFrameCount();
            // Sketchpad colour words: red for odd lines, green for even ones.
            SplashMessage(text, (j % 2) ? 0x0000FF : 0x00FF00);
            std::snprintf(line, sizeof(line), "thread check: splash line %d: frames %ld", j,
                          PresentedFrameCount() - before);
            vdxWriteLog(line);
            if (settings.splashShots.count(j)) Capture(j);
        }
        if (settings.longLine) {
            const std::string text = "Loading mesh: " + std::string(300, 'W');
            const long before = PresentedFrameCount();
            SplashMessage(text.c_str(), 0);
            std::snprintf(line, sizeof(line), "thread check: long line: frames %ld",
                          PresentedFrameCount() - before);
            vdxWriteLog(line);
        }
        if (!settings.splashShots.empty()) {
            vdxWriteLog(WriteSplashBitmap("splash-bitmap.raw")
                            ? "thread check: splash bitmap written"
                            : "thread check: no splash bitmap");
        }
        return window;
    }

    // Render thread (two-thread mode), inside SceneLock.
    void LastPassDrawn() override
    {
        const int hold = holdAt.load();
        if (hold <= 0 || ++lastPasses != unsigned(hold)) return;
        held.store(true);
        // A hold that no teardown ends (the wrong frame) is given up after 10 s, and the
        // destruction then logs that it found no held pass.
        for (int i = 0; i < 10000 && !destroying.load(); ++i) Sleep(1);
        if (!destroying.load()) {
            held.store(false);
            return;
        }
        Sleep(200);
        letGo.store(true);
    }

    void clbkDestroyRenderWindow(bool fastClose) override
    {
        // The frame's last pass may not have reached its hold yet when the host's teardown
        // begins: the destruction waits for it (10 s at most), so that it always meets a
        // thread held inside that pass.
        for (int i = 0; i < 10000 && holdAt.load() > 0 && !held.load(); ++i) Sleep(1);
        const bool holding = held.load() && !letGo.load();
        destroying.store(true);
        const DWORD start = GetTickCount();
        Corvane::clbkDestroyRenderWindow(fastClose);
        if (holdAt.load() <= 0) return;
        char line[160];
        std::snprintf(line, sizeof(line),
                      "thread check: window destroyed %s; the pass let go before the stop "
                      "returned: %s, after %lu ms",
                      holding ? "while the last pass was held" : "with no last pass held",
                      letGo.load() ? "yes" : "no",
                      static_cast<unsigned long>(GetTickCount() - start));
        vdxWriteLog(line);
    }

    void RenderFrame() override
    {
        Corvane::RenderFrame();
        if (frames++ != 0) return;
        const long before = PresentedFrameCount();
        SplashMessage("after the first frame", 3);
        char line[96];
        std::snprintf(line, sizeof(line), "thread check: line after the first frame: frames %ld",
                      PresentedFrameCount() - before);
        vdxWriteLog(line);
    }

    void clbkPostStep(double simt, double simdt, double mjd) override
    {
        Corvane::clbkPostStep(simt, simdt, mjd);
        ++steps;
        if (settings.logEvery <= 0 || steps % unsigned(settings.logEvery) != 0) return;
        char line[160];
        std::snprintf(line, sizeof(line),
                      "thread check: step %u: live objects %ld, frames %ld, vessel visuals %u",
                      steps, LiveObjectCount(), PresentedFrameCount(), vVessel::LiveCount());
        vdxWriteLog(line);
    }

private:
    // Pumps the window's messages for a quarter of a second, and on until it is visible (at
    // most two seconds).
    static void Settle(HWND window)
    {
        for (int i = 0; i < 200; ++i) {
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
            if (i >= 25 && IsWindowVisible(window)) return;
            Sleep(10);
        }
    }

    void Capture(int j)
    {
        std::vector<uint8_t> rgba;
        uint32_t width = 0, height = 0;
        char name[32];
        std::snprintf(name, sizeof(name), "splash-%d.raw", j);
        // The window shows a present once its messages were seen, and a new window appears
        // with some delay (longer on a loaded machine or a new Wine prefix): a quarter of a
        // second first, then a read that comes back all black is taken again for up to three
        // seconds more (the splash is never all black).
        bool read = false;
        for (int attempt = 0; attempt < 13 && !(read && !AllBlack(rgba)); ++attempt) {
            for (int i = 0; i < 25; ++i) {
                MSG msg;
                while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
                Sleep(10);
            }
            read = ReadWindow(RenderWindow(), rgba, width, height);
        }
        const bool ok = read && WriteRaw(name, width, height, rgba);
        char line[96];
        std::snprintf(line, sizeof(line), "thread check: %s %s", name,
                      ok ? "written" : "not written");
        vdxWriteLog(line);
    }

    CheckSettings settings;
    unsigned windows = 0;
    // The hold of a last pass: set up by the host thread at the window's creation, counted and
    // held by the render thread, let go by the host thread's destruction of the window.
    std::atomic<int> holdAt{0};
    std::atomic<unsigned> lastPasses{0};
    std::atomic<bool> held{false};
    std::atomic<bool> destroying{false};
    std::atomic<bool> letGo{false};
    unsigned frames = 0;
    unsigned steps = 0;
};

}  // namespace

CORVANE_CHECK_MODULE(ThreadCheckClient)
