// Corvane.cpp: the client object: its construction and destruction, the render window's
// creation, frame and destruction, and the callbacks it answers itself.
#include "client/Corvane.h"

#include "client/ClientConfig.h"
#include "client/PerfTimer.h"
#include "scene/Scene.h"

#include <cstdio>
#include <cstdlib>
#include <new>

Corvane* gClient = nullptr;
ID3D11Device* gDevice = nullptr;
ID3D11DeviceContext* gContext = nullptr;
bool gShowBoundingBoxes = false;

namespace {

constexpr const char* kWindowTitle = "Corvane. [271211]";
constexpr UINT kKeyDown = 0x0100;
constexpr WPARAM kKeyF11 = 0x7A;
constexpr LONG kPopupStyle = static_cast<LONG>(WS_VISIBLE | WS_OVERLAPPEDWINDOW);  // 0x10CF0000

const char* LevelName(D3D_FEATURE_LEVEL level)
{
    switch (level) {
    case D3D_FEATURE_LEVEL_11_0: return "11_0";
    case D3D_FEATURE_LEVEL_10_1: return "10_1";
    case D3D_FEATURE_LEVEL_10_0: return "10_0";
    default: return "other";
    }
}

void LogDevice(const ClientConfig& config, int deviceIndex)
{
    const char* name = "(first adapter, no output)";
    if (deviceIndex >= 0 && deviceIndex < static_cast<int>(config.devices.size())) {
        name = config.devices[deviceIndex].name;
    }
    char line[256];
    std::snprintf(line, sizeof(line), "Corvane: Direct3D 11 device on %s, feature level %s",
                  name, LevelName(config.featureLevel));
    vdxWriteLog(line);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction and destruction
// ---------------------------------------------------------------------------------------------

Corvane::Corvane(HINSTANCE module) : vdx::GraphicsClient(module)
{
    gClient = this;
    renderWindow = nullptr;
    deviceReady = false;
    popupsChanged = false;
    videoTabCreated = false;
    timer = std::make_unique<PerfTimer>();
    config = std::make_unique<ClientConfig>();
    gConfig = config.get();
    renderThreadId = 0;
    hudSurface = nullptr;
    gShowBoundingBoxes = false;
    splashActive = false;
}

Corvane::~Corvane()
{
    // A render window that the host never destroyed still holds views on the device.
    ReleaseRunObjects();
    gDevice = nullptr;
    gContext = nullptr;
    // Each interface only when it was made: the client may go without any simulation run, or
    // right after a refused registration.
    graphics.device.Reset();
    graphics.context.Reset();
    graphics.factory.Reset();
    timer.reset();
    gConfig = nullptr;
    config.reset();  // with it, the adapter and output references of the device list
    if (gClient == this) gClient = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Set-up
// ---------------------------------------------------------------------------------------------

bool Corvane::SetupGraphics()
{
    if (deviceReady) return true;
    if (deviceFailed) return false;
    const HRESULT hr = SetupDevice(videoSettings, *config, graphics, renderWindow);
    config->fullscreen = videoSettings.fullscreen != 0;
    if (FAILED(hr)) {
        deviceFailed = true;
        vdxWriteLog("Corvane: no graphics device, nothing will be drawn");
        return false;
    }
    gDevice = graphics.device.Get();
    gContext = graphics.context.Get();
    LogDevice(*config, videoSettings.deviceIndex);
    config->ReadFile(gDevice);
    config->Apply(gDevice);
    deviceReady = true;
    return true;
}

bool Corvane::BuildRunObjects()
{
    scene = std::make_unique<Scene>(this, config.get());
    if (FAILED(scene->CreateTargets(renderWindow))) {
        vdxWriteLog("Corvane: the swap chain or a render target could not be created");
        ReleaseRunObjects();
        return false;
    }
    scene->CreateResources();
    if (config->threaded) {
        vdxWriteLog("Corvane: \"Threading\" is 1, but frames are drawn on the host's thread");
    }
    return true;
}

void Corvane::ReleaseRunObjects()
{
    if (scene) scene->ReleaseEffectStatics();
    scene.reset();
}

// ---------------------------------------------------------------------------------------------
// Render window
// ---------------------------------------------------------------------------------------------

HWND Corvane::clbkCreateRenderWindow()
{
    renderWindow = vdx::GraphicsClient::clbkCreateRenderWindow();
    if (!renderWindow) return nullptr;
    SetWindowTextA(renderWindow, kWindowTitle);

    WINDOWINFO info = {};
    info.cbSize = sizeof(info);
    GetWindowInfo(renderWindow, &info);
    SetRenderSize(*config, static_cast<unsigned>(std::labs(info.rcClient.right - info.rcClient.left)),
                  static_cast<unsigned>(std::labs(info.rcClient.bottom - info.rcClient.top)));

    try {
        if (!SetupGraphics()) return renderWindow;
        config->Apply(gDevice);
        config->LogItems();
        config->LogRenderMode();
        BuildRunObjects();
    } catch (const std::bad_alloc&) {
        vdxWriteLog("Corvane: out of memory while the render window was set up");
        ReleaseRunObjects();
    }
    return renderWindow;
}

void Corvane::BuildVisuals()
{
    if (!scene) return;
    try {
        scene->BuildVisuals();
    } catch (const std::bad_alloc&) {
        vdxWriteLog("Corvane: out of memory while the visuals were built");
    }
}

void Corvane::RenderFrame()
{
    RestylePopups();
    if (!scene) return;
    if (splashActive) ReleaseSplash();
    scene->UpdatePass();
    scene->RenderPass1();
    scene->RenderPass2();
    scene->RenderPass3();
    Render2DOverlay();
    scene->Present();
}

void Corvane::clbkDestroyRenderWindow(bool fastClose)
{
    ReleaseRunObjects();
    vdx::GraphicsClient::clbkDestroyRenderWindow(fastClose);
    renderWindow = nullptr;
}

void Corvane::RestylePopups()
{
    if (!popupsChanged) return;
    const HWND* windows = nullptr;
    const unsigned count = GetPopupList(&windows);
    // The system adds bits of its own to a top-level window's style (WS_CLIPSIBLINGS), so the
    // style is taken as set when it holds every bit of the popup style.
    const LONG first = count > 0 && windows ? GetWindowLongA(windows[0], GWL_STYLE) : 0;
    if (count == 0 || !windows || (first & kPopupStyle) == kPopupStyle) {
        popupsChanged = false;
        return;
    }
    // The flag stays set, so the next frame checks that the style took.
    for (unsigned i = 0; i < count; ++i) SetWindowLongA(windows[i], GWL_STYLE, kPopupStyle);
}

LRESULT Corvane::RenderWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kKeyDown && wParam == kKeyF11) {
        gShowBoundingBoxes = !gShowBoundingBoxes;
        vdxWriteLog(gShowBoundingBoxes ? "Corvane: vessel bounding boxes on (F11)"
                                       : "Corvane: vessel bounding boxes off (F11)");
        return 0;
    }
    return vdx::GraphicsClient::RenderWndProc(window, message, wParam, lParam);
}

LRESULT Corvane::VideoTabMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!videoTabCreated) {
        try {
            SetupGraphics();
        } catch (const std::bad_alloc&) {
            vdxWriteLog("Corvane: out of memory while the device was set up");
        }
        videoTabCreated = true;
    }
    return vdx::GraphicsClient::VideoTabMessage(window, message, wParam, lParam);
}

// ---------------------------------------------------------------------------------------------
// Vessels and panels
// ---------------------------------------------------------------------------------------------

void Corvane::NotifyVesselCreated(OBJHANDLE vessel)
{
    if (!scene) return;
    try {
        scene->AddVessel(vessel);
    } catch (const std::bad_alloc&) {
        vdxWriteLog("Corvane: out of memory, a new vessel is not registered");
    }
}

void Corvane::NotifyVesselDeleted(OBJHANDLE vessel)
{
    if (scene) scene->RemoveVessel(vessel);
}

void Corvane::DrawPanelMesh(SURFHANDLE* surfaces, MESHHANDLE mesh, const MATRIX3& transform,
                            bool transparent)
{
    if (scene) scene->DrawPanel(surfaces, mesh, transform, transparent);
}

// ---------------------------------------------------------------------------------------------
// Answers of the client itself
// ---------------------------------------------------------------------------------------------

bool Corvane::clbkInitialise() { return vdx::GraphicsClient::clbkInitialise(); }

void Corvane::NotePopupsChanged() { popupsChanged = true; }

int Corvane::clbkQueryA(int) { return 0; }

bool Corvane::QueryFullscreen() const { return config->fullscreen; }

void Corvane::QueryViewportSize(unsigned* width, unsigned* height) const
{
    if (width) *width = config->renderWidth;
    if (height) *height = config->renderHeight;
}

bool Corvane::QueryRenderParameter(int number, int* value) const
{
    int answer = 0;
    switch (number) {
    case 1: answer = 32; break;  // colour bits
    case 2: answer = 24; break;  // depth bits
    case 3: answer = 8; break;   // stencil bits
    case 4: answer = 12; break;  // local light sources
    default: return false;
    }
    if (!value) return false;
    *value = answer;
    return true;
}

uint32_t Corvane::ComposeDeviceColour(uint8_t red, uint8_t green, uint8_t blue) const
{
    return 0xFF000000u | (uint32_t(red) << 16) | (uint32_t(green) << 8) | uint32_t(blue);
}

bool Corvane::clbkQueryB() { return true; }

void Corvane::clbkNotifyA(int) {}

void Corvane::clbkNotifyB(int) {}

bool Corvane::clbkQueryC() { return true; }

// ---------------------------------------------------------------------------------------------
// Loading screen
// ---------------------------------------------------------------------------------------------

void Corvane::SplashMessage(const char*, uint32_t)
{
    // Lines are printed only while a loading screen exists; the client has none yet.
    if (!splashActive) return;
}

void Corvane::ReleaseSplash() { splashActive = false; }
