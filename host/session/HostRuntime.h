// HostRuntime.h: the state of the host process that the plug-in functions reach: options,
// scenario, configuration, world, clock, the registered graphics client and its render window.
// One instance, used on the host's thread only (the watchdog touches only the log).
#pragma once

#include "host/scenario/ConfigParams.h"
#include "host/scenario/Scenario.h"
#include "host/session/Options.h"
#include "host/session/Overlay.h"
#include "host/world/MeshStore.h"
#include "host/world/SimClock.h"
#include "host/world/World.h"
#include "sdk/GraphicsClient.h"

#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace host {

// Exit status of Vandrel.exe.
enum ExitStatus : int {
    kExitOk = 0,
    kExitUsage = 2,     // bad command line
    kExitScenario = 3,  // scenario missing or malformed
    kExitModule = 4,    // client DLL missing or without InitModule
    kExitNoClient = 5,  // the module registered no graphics client
    kExitClient = 6,    // the client failed (initialisation, no render window)
    kExitHost = 7,      // the host itself failed (log, window class, screenshot folder)
    kExitHung = 8,      // headless: a frame took longer than the timeout
};

struct HostRuntime {
    HostOptions options;
    Scenario scenario;
    HostConfig config;
    World world;
    SimClock clock;
    std::string debugString;

    HINSTANCE instance = nullptr;               // Vandrel.exe
    HMODULE initLibModule = nullptr;            // the module that called InitLib last
    vdx::GraphicsClient* client = nullptr;      // the registered graphics client
    std::vector<vdx::GraphicsClient*> retired;  // unregistered, deleted after ExitModule
    bool refuseRegistration = false;

    HWND renderWindow = nullptr;
    bool closeRequested = false;  // the user closed the render window
    std::vector<HWND> popups;     // the host's popup windows (GetPopupList)

    std::unique_ptr<MeshStore> meshes;
    std::unique_ptr<Overlay> overlay;

    // The scenario's celestial marker lists as GetCelestialMarkers hands them out, made when
    // first asked for; the label texts point into the scenario.
    std::vector<vdx::GraphicsClient::LABELLIST> celestialMarkers;
    std::vector<std::vector<vdx::GraphicsClient::LABELSPEC>> celestialLabels;
    // GetSurfaceMarkers' records of each planet, by name.
    struct SurfaceLabels {
        std::vector<vdx::GraphicsClient::LABELLIST> lists;
        std::vector<std::vector<vdx::GraphicsClient::LABELSPEC>> labels;
    };
    std::map<std::string, SurfaceLabels> surfaceLabels;
};

HostRuntime& Runtime();

}  // namespace host
