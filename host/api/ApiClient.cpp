// ApiClient.cpp: module registration and the base behaviour of vdx::Module and
// vdx::GraphicsClient: what a graphics client gets for every callback it does not override.
#include "host/session/DateCode.h"
#include "host/session/HostLog.h"
#include "host/session/HostRuntime.h"
#include "host/session/RenderWindow.h"
#include "sdk/VandrelAPI.h"

#include <algorithm>

namespace vdx {

// The host's record of one graphics client object.
struct HostState {
    // Null while no base window exists; the creation, destruction and viewport size code all test
    // or update this handle.
    HWND renderWindow = nullptr;  // made by the base clbkCreateRenderWindow
};

}  // namespace vdx

using host::Log;
using host::Runtime;

// ---------------------------------------------------------------------------------------------
// Registration
// ---------------------------------------------------------------------------------------------

bool vdxRegisterGraphicsClient(vdx::GraphicsClient* client)
{
    host::HostRuntime& rt = Runtime();
    // A null client is turned away without a log line, before the scenario's refusal and the
    // occupied slot are looked at.
    if (!client) return false;
    if (rt.refuseRegistration) {
        Log().Write("host: graphics client registration refused (the scenario asks for it)");
        return false;
    }
    if (rt.client) {
        Log().Write("host: graphics client registration refused: a client is registered already");
        return false;
    }
    // The runtime has a single slot and keeps the bare pointer, so the object must stay alive
    // until it is unregistered or its destructor clears the slot.
    rt.client = client;
    Log().Write("host: graphics client registered");
    return true;
}

bool vdxUnregisterGraphicsClient(vdx::GraphicsClient* client)
{
    host::HostRuntime& rt = Runtime();
    // The null test is needed on its own: with an empty slot, a null argument would equal
    // rt.client and count as registered.
    if (!client || client != rt.client) {
        Log().Write("host: unregistering a graphics client that is not registered: ignored");
        return false;
    }
    // Empties the slot at once, so another client can register while this object still waits in
    // the retired list.
    rt.client = nullptr;
    // Destroyed by the host once the module's ExitModule has returned.
    if (std::find(rt.retired.begin(), rt.retired.end(), client) == rt.retired.end()) {
        // Added only if absent: a client that registers and unregisters twice must not be listed
        // twice, or it would be destroyed twice.
        rt.retired.push_back(client);
    }
    Log().Write("host: graphics client unregistered");
    return true;
}

void InitLib(HINSTANCE module)
{
    Runtime().initLibModule = module;
    // Zeroed, so a failed lookup logs an empty name rather than stray bytes.
    char path[MAX_PATH] = {};
    GetModuleFileNameA(module, path, MAX_PATH);
    const char* name = path;
    for (const char* p = path; *p; ++p) {
        // Moves past each separator in turn, so the last one wins: "Modules\Plugin\Client.dll"
        // logs as "Client.dll".
        if (*p == '\\' || *p == '/') name = p + 1;
    }
    Log().Printf("host: InitLib from %s", name);
}

// A null date gives 0 and is not passed on to DateCode.
int Date2Int(const char* date) { return date ? host::DateCode(date) : 0; }

// A null name asks for the executable of the process, so a module calling this gets the host's
// instance and not its own.
HINSTANCE vdxGetVandrelInstance() { return GetModuleHandleA(nullptr); }

// ---------------------------------------------------------------------------------------------
// vdx::Module
// ---------------------------------------------------------------------------------------------

namespace vdx {

// Keeps the handle only; registering a client is a separate call.
Module::Module(HINSTANCE module) : moduleInstance(module) {}
Module::~Module() = default;

// The callbacks from here to clbkPause do nothing, so a module overrides just those it needs.
void Module::clbkSimulationStart(int) {}
void Module::clbkSimulationEnd() {}
void Module::clbkPreStep(double, double, double) {}
void Module::clbkPostStep(double, double, double) {}
void Module::clbkTimeJump(double, double, double) {}
void Module::clbkFocusChanged(OBJHANDLE, OBJHANDLE) {}
void Module::clbkTimeAccChanged(double, double) {}
void Module::NotifyVesselCreated(OBJHANDLE) {}
void Module::NotifyVesselDeleted(OBJHANDLE) {}
void Module::clbkVesselJump(OBJHANDLE) {}
void Module::clbkPause(bool) {}

// ---------------------------------------------------------------------------------------------
// vdx::GraphicsClient: construction
// ---------------------------------------------------------------------------------------------

GraphicsClient::GraphicsClient(HINSTANCE module) : Module(module), host(new HostState)
{
    // The launch dialog's settings: the scenario's video section (read before InitModule).
    const host::VideoSpec& v = Runtime().scenario.video;
    // Copied once, when the client is constructed: a later change to the scenario does not reach
    // these settings, while changes made to them afterwards decide the window size in
    // clbkCreateRenderWindow.
    videoSettings.fullscreen = v.fullscreen ? 1 : 0;
    videoSettings.deviceIndex = v.device;
    videoSettings.modeIndex = v.mode;
    videoSettings.width = v.width;
    videoSettings.height = v.height;
}

GraphicsClient::~GraphicsClient()
{
    host::HostRuntime& rt = Runtime();
    // Covers a client deleted without being unregistered; the runtime would otherwise keep a
    // pointer to a dead object.
    if (rt.client == this) {
        Log().Write("host: a registered graphics client was destroyed: unregistered");
        rt.client = nullptr;
    }
    // Destruction edits the retired list itself, so a loop that deletes retired clients must not
    // hold iterators into it across the delete.
    rt.retired.erase(std::remove(rt.retired.begin(), rt.retired.end(), this), rt.retired.end());
    // Catches a window that clbkDestroyRenderWindow has not already taken down; that function
    // nulls the handle, so the window is not destroyed twice.
    if (host->renderWindow) {
        host::DestroyRenderWindow(host->renderWindow);
        if (rt.renderWindow == host->renderWindow) rt.renderWindow = nullptr;
    }
    // Comes last because the window handle is read from this record above.
    delete host;
}

// ---------------------------------------------------------------------------------------------
// vdx::GraphicsClient: base callbacks
// ---------------------------------------------------------------------------------------------

bool GraphicsClient::clbkInitialise() { return true; }
void GraphicsClient::CloseVideoTab() {}
// The base class holds no textures or meshes, so requests here get a null handle or a plain
// refusal and the arguments are not looked at.
SURFHANDLE GraphicsClient::RequestTexture(const char*, int) { return nullptr; }
bool GraphicsClient::DropTexture(SURFHANDLE) { return false; }
bool GraphicsClient::ChangeMeshTexture(DEVMESHHANDLE, unsigned, SURFHANDLE) { return false; }
int GraphicsClient::ChangeMeshMaterial(DEVMESHHANDLE, unsigned, const MATERIAL*) { return 1; }
bool GraphicsClient::ChangeMeshProperty(DEVMESHHANDLE, unsigned, unsigned) { return false; }
int GraphicsClient::ForwardVisualEvent(VISHANDLE, int, int) { return 0; }
DEVMESHHANDLE GraphicsClient::LookupVisualMesh(VISHANDLE, int) { return nullptr; }
int GraphicsClient::ApplyMeshGroupEdit(DEVMESHHANDLE, int, GROUPEDITSPEC*) { return 1; }
void GraphicsClient::NotePopupsChanged() {}
int GraphicsClient::clbkQueryA(int) { return 0; }

ParticleStream* GraphicsClient::MakeExhaustStream(PARTICLESTREAMSPEC*, OBJHANDLE, const double*,
                                                  const VECTOR3&, const VECTOR3&)
{
    return nullptr;
}

ParticleStream* GraphicsClient::MakeTrackedExhaustStream(PARTICLESTREAMSPEC*, OBJHANDLE,
                                                         const double*, const VECTOR3*,
                                                         const VECTOR3*)
{
    return nullptr;
}

ParticleStream* GraphicsClient::MakeReentryStream(PARTICLESTREAMSPEC*, OBJHANDLE)
{
    return nullptr;
}
void* GraphicsClient::clbkCreateAnnotation() { return nullptr; }

LRESULT GraphicsClient::RenderWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Messages that a client does not handle itself end in the host's default procedure.
    return host::DefaultRenderWndProc(window, message, wParam, lParam);
}

LRESULT GraphicsClient::VideoTabMessage(HWND, UINT, WPARAM, LPARAM) { return 0; }

// Reports the setting, not the state of an actual window.
bool GraphicsClient::QueryFullscreen() const { return videoSettings.fullscreen != 0; }

void GraphicsClient::QueryViewportSize(unsigned* width, unsigned* height) const
{
    // Zeroed, so without a base render window both sizes come out as 0. A client that makes its
    // own window has to override this, because only the base handle is consulted.
    RECT rc = {};
    if (host->renderWindow) GetClientRect(host->renderWindow, &rc);
    // Either pointer may be null when the caller wants just one of the sizes.
    if (width) *width = static_cast<unsigned>(rc.right - rc.left);
    if (height) *height = static_cast<unsigned>(rc.bottom - rc.top);
}

// False also means that the output value was not written.
bool GraphicsClient::QueryRenderParameter(int, int*) const { return false; }
void GraphicsClient::DrawPanelMesh(SURFHANDLE*, MESHHANDLE, const MATRIX3&, bool) {}
SURFHANDLE GraphicsClient::MakeSurfaceFromBitmap(HBITMAP) { return nullptr; }

SURFHANDLE GraphicsClient::MakeSurfaceWithAttributes(unsigned width, unsigned height, unsigned)
{
    // The attributes are dropped and the request becomes a plain one, which the base MakeSurface
    // answers with null.
    return MakeSurface(width, height);
}

SURFHANDLE GraphicsClient::MakeSurface(unsigned, unsigned) { return nullptr; }
void GraphicsClient::AddSurfaceReference(SURFHANDLE) {}
bool GraphicsClient::DropSurface(SURFHANDLE) { return false; }
bool GraphicsClient::QuerySurfaceSize(SURFHANDLE, unsigned*, unsigned*) const { return false; }
bool GraphicsClient::ApplyColourKey(SURFHANDLE, uint32_t) { return false; }

uint32_t GraphicsClient::ComposeDeviceColour(uint8_t red, uint8_t green, uint8_t blue) const
{
    // Packs as 0xAARRGGBB with the alpha byte fixed at FF: red 255, green 128, blue 0 gives
    // 0xFFFF8000.
    return 0xFF000000u | (uint32_t(red) << 16) | (uint32_t(green) << 8) | uint32_t(blue);
}

bool GraphicsClient::BlitRectangle(SURFHANDLE, int, int, SURFHANDLE, int, int, int, int, uint32_t)
{
    return false;
}

bool GraphicsClient::BlitAt(SURFHANDLE, int, int, SURFHANDLE, uint32_t) { return false; }

bool GraphicsClient::BlitScaled(SURFHANDLE, int, int, int, int, SURFHANDLE, int, int, int, int,
                                uint32_t)
{
    return false;
}

bool GraphicsClient::FillRectangle(SURFHANDLE, int, int, int, int, uint32_t) { return false; }
bool GraphicsClient::FillWhole(SURFHANDLE, uint32_t) { return false; }
bool GraphicsClient::CopyBitmapToSurface(SURFHANDLE, HBITMAP, int, int, int, int) { return false; }
Sketchpad* GraphicsClient::OpenSketchpad(SURFHANDLE) { return nullptr; }
void GraphicsClient::CloseSketchpad(Sketchpad*) {}

// The base tools carry nothing; a client that draws makes its own.
Font* GraphicsClient::MakeFont(int height, bool proportional, const char* face, FontStyle style,
                               int orientation) const
{
    // The caller owns the new font and gives it back through DropFont. Pens and brushes work the
    // same way with their own pair of calls.
    return new Font(height, proportional, face, style, orientation);
}

// A plain delete, so a null font is harmless, but a client that allocates its tools differently
// must override both halves of the pair.
void GraphicsClient::DropFont(Font* font) const { delete font; }
Pen* GraphicsClient::MakePen(int style, int width, uint32_t colour) const
{
    return new Pen(style, width, colour);
}
void GraphicsClient::DropPen(Pen* pen) const { delete pen; }
Brush* GraphicsClient::MakeBrush(uint32_t colour) const { return new Brush(colour); }
void GraphicsClient::DropBrush(Brush* brush) const { delete brush; }
// No device context is handed out, so the matching GiveBackSurfaceDC has nothing to release.
HDC GraphicsClient::AcquireSurfaceDC(SURFHANDLE) { return nullptr; }
void GraphicsClient::GiveBackSurfaceDC(SURFHANDLE, HDC) {}
bool GraphicsClient::clbkQueryB() { return true; }

HWND GraphicsClient::clbkCreateRenderWindow()
{
    // A repeated call returns the window already made; making another would lose the handle of the
    // first.
    if (host->renderWindow) return host->renderWindow;
    // Zero or a negative number means no size was given and takes the default, so -5 becomes 1280
    // and is not raised to 16 by the clamp below.
    int width = videoSettings.width > 0 ? videoSettings.width : 1280;
    int height = videoSettings.height > 0 ? videoSettings.height : 720;
    // The launch dialog lets a person type any size: the window keeps to what a screen holds.
    if (width < 16 || width > 8192 || height < 16 || height > 8192) {
        // Keeps the requested pair for the log line, as the clamps overwrite it: 20000 x 10 is
        // made 8192 x 16 and both sizes are reported.
        const int asked[2] = {width, height};
        width = std::clamp(width, 16, 8192);
        height = std::clamp(height, 16, 8192);
        Log().Printf("host: the video settings ask for a %d x %d window: made %d x %d", asked[0],
                     asked[1], width, height);
    }
    host->renderWindow = host::CreateRenderWindow(this, width, height);
    // The runtime holds a second copy of the handle, which the destructor and
    // clbkDestroyRenderWindow clear when it still names this window.
    Runtime().renderWindow = host->renderWindow;
    return host->renderWindow;
}

void GraphicsClient::BuildVisuals() {}
void GraphicsClient::clbkNotifyA(int) {}

void GraphicsClient::clbkDestroyRenderWindow(bool)
{
    host::DestroyRenderWindow(host->renderWindow);
    // The handle is only compared here, not used, so doing so after the window is gone is
    // harmless. A window recorded by someone else is left in place.
    if (Runtime().renderWindow == host->renderWindow) Runtime().renderWindow = nullptr;
    // Lets the next clbkCreateRenderWindow make a new window and tells the destructor that nothing
    // is left to destroy.
    host->renderWindow = nullptr;
}

void GraphicsClient::clbkNotifyB(int) {}
void GraphicsClient::RenderFrame() {}
bool GraphicsClient::clbkQueryC() { return true; }
// The base class keeps no copy of the mesh, so there is no earlier template to hand back.
const void* GraphicsClient::KeepMeshTemplate(MESHHANDLE, const void*) { return nullptr; }

}  // namespace vdx
