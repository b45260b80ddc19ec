// Session.cpp: the host's call sequence. Module: LoadLibrary (its start-up code calls InitLib),
// InitModule (which registers the client), clbkInitialise. Per run: clbkCreateRenderWindow,
// BuildVisuals, clbkSimulationStart, frames (timeline events, clock step, clbkPreStep, world
// update, clbkPostStep, RenderFrame, screenshots), clbkSimulationEnd, clbkDestroyRenderWindow.
// Then ExitModule, destruction of the unregistered client, FreeLibrary. All on this thread.
#include "host/session/Session.h"

#include "host/api/VesselInterfaces.h"
#include "host/session/CameraControl.h"
#include "host/session/HostLog.h"
#include "host/session/HostRuntime.h"
#include "host/session/LaunchDialog.h"
#include "host/session/MeshLoading.h"
#include "host/session/Overlay.h"
#include "host/session/RenderWindow.h"
#include "host/session/Screenshot.h"
#include "host/session/Watchdog.h"
#include "host/world/MeshStore.h"
#include "sdk/VandrelAPI.h"

#include <algorithm>
#include <cstdio>
#include <set>

namespace host {

namespace {

// ---------------------------------------------------------------------------------------------
// Set-up
// ---------------------------------------------------------------------------------------------

bool WriteClientFiles(const Scenario& scenario)
{
    // Stops at the first file that fails and leaves the earlier ones on disk; RunSession then
    // calls RemoveClientFiles to take them away.
    for (const ClientFileSpec& f : scenario.clientFiles) {
        if (f.absent) {
            // A file that was not there in the first place already meets the request, so only
            // other errors end the session.
            if (!DeleteFileA(f.file.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND) {
                Log().Printf("host: error: cannot remove %s (error %lu)", f.file.c_str(),
                             GetLastError());
                return false;
            }
            Log().Printf("host: client file %s removed", f.file.c_str());
            continue;
        }
        // Binary mode keeps each line end a single "\n" byte, without the carriage return that
        // text mode adds on Windows.
        std::FILE* out = std::fopen(f.file.c_str(), "wb");
        if (!out) {
            Log().Printf("host: error: cannot write client file %s", f.file.c_str());
            return false;
        }
        for (const std::string& line : f.lines) std::fprintf(out, "%s\n", line.c_str());
        // The error flag has to be read before fclose, because the stream is gone afterwards.
        bool failed = std::ferror(out) != 0;
        std::fclose(out);
        if (failed) {
            Log().Printf("host: error: cannot write client file %s", f.file.c_str());
            return false;
        }
        Log().Printf("host: client file %s written (%zu lines)", f.file.c_str(), f.lines.size());
    }
    return true;
}

// The scenario's client files go with the session, so that one run's settings never reach
// the next one's.
void RemoveClientFiles(const Scenario& scenario)
{
    for (const ClientFileSpec& f : scenario.clientFiles) {
        // An absent entry wrote nothing, and a kept one is meant to outlive the session. A delete
        // that fails is passed over silently, which also covers files never written because
        // WriteClientFiles stopped early.
        if (f.absent || f.keep) continue;
        if (DeleteFileA(f.file.c_str()))
            Log().Printf("host: client file %s removed", f.file.c_str());
    }
}

// Filled by LoadClientModule and emptied by UnloadClientModule. After a successful load, module
// and initModule are set; the other three pointers stay null when the module lacks the export, so
// each user has to test them.
struct ClientModule {
    HMODULE module = nullptr;
    VdxInitModuleFn initModule = nullptr;
    VdxExitModuleFn exitModule = nullptr;
    VdxGetModuleVersionFn moduleVersion = nullptr;
    VdxModuleDateFn moduleDate = nullptr;
};

// The module's version and date, as a host shows them in its module list. The version is
// asked twice: a module computes it once.
void LogModuleVersion(const ClientModule& m)
{
    if (!m.moduleVersion || !m.moduleDate) return;
    int first = m.moduleVersion();
    int second = m.moduleVersion();
    const char* date = m.moduleDate();
    Log().Printf("host: module version %d, date %s", first, date ? date : "(none)");
    if (first != second) Log().Printf("host: warning: the module version changed to %d", second);
}

// The client's answers to the host's queries about its rendering.
void LogRenderQueries(const vdx::GraphicsClient& client)
{
    std::string text = "host: render parameters";
    for (int n = 1; n <= 5; ++n) {
        // The value is printed only when the client says it knows the parameter; otherwise the log
        // shows, for example, "3=none", and the -1 never appears by itself.
        int value = -1;
        bool known = client.QueryRenderParameter(n, &value);
        text += " " + std::to_string(n) + "=" + (known ? std::to_string(value) : "none");
    }
    unsigned width = 0;
    unsigned height = 0;
    client.QueryViewportSize(&width, &height);
    Log().Printf("%s; viewport %ux%u; fullscreen %d", text.c_str(), width, height,
                 client.QueryFullscreen() ? 1 : 0);
}

// On success the caller owns the module and must pass it to UnloadClientModule. On failure nothing
// stays loaded and out.module is null, so the caller has only its own files to tidy up. The name
// "Corvane" gives the path "Modules\Corvane.dll".
int LoadClientModule(const std::string& name, ClientModule& out)
{
    std::string path = "Modules\\" + name + ".dll";
    Log().Printf("host: loading %s", path.c_str());
    out.module = LoadLibraryA(path.c_str());
    if (!out.module) {
        Log().Printf("host: error: cannot load %s (error %lu)", path.c_str(), GetLastError());
        return kExitModule;
    }
    out.initModule = reinterpret_cast<VdxInitModuleFn>(
        reinterpret_cast<void*>(GetProcAddress(out.module, "InitModule")));
    out.exitModule = reinterpret_cast<VdxExitModuleFn>(
        reinterpret_cast<void*>(GetProcAddress(out.module, "ExitModule")));
    // InitModule is the one export a session cannot do without, because the client registers
    // itself in it. The module is freed here since the caller does not unload after a failed load.
    if (!out.initModule) {
        Log().Printf("host: error: %s exports no InitModule", path.c_str());
        FreeLibrary(out.module);
        out.module = nullptr;
        return kExitModule;
    }
    if (!out.exitModule) Log().Printf("host: warning: %s exports no ExitModule", path.c_str());
    out.moduleVersion = reinterpret_cast<VdxGetModuleVersionFn>(
        reinterpret_cast<void*>(GetProcAddress(out.module, "GetModuleVersion")));
    out.moduleDate = reinterpret_cast<VdxModuleDateFn>(
        reinterpret_cast<void*>(GetProcAddress(out.module, "ModuleDate")));
    return kExitOk;
}

// The order matters: ExitModule first, so that the module can unregister its client, then the
// destruction of the retired clients, then FreeLibrary. The clients' destructors are code of the
// module, so unloading it earlier would leave the delete calls jumping into unmapped memory.
void UnloadClientModule(ClientModule& m)
{
    HostRuntime& rt = Runtime();
    if (m.exitModule) {
        bool result = m.exitModule(m.module);
        Log().Printf("host: ExitModule returned %s", result ? "true" : "false");
    }
    if (rt.client)
        Log().Write("host: warning: the graphics client is still registered after ExitModule");
    // The host destroys the clients it unregistered, after the module let go of them.
    std::vector<vdx::GraphicsClient*> retired;
    // The swap empties the shared list before the first destructor runs, so a client being
    // destroyed does not find itself in it. After the loop the local vector holds dead pointers
    // and is asked only whether it was empty.
    retired.swap(rt.retired);
    for (vdx::GraphicsClient* c : retired) delete c;
    if (!retired.empty()) Log().Write("host: graphics client destroyed");
    FreeLibrary(m.module);
    m.module = nullptr;
    Log().Write("host: module unloaded");
}

// ---------------------------------------------------------------------------------------------
// One simulation run
// ---------------------------------------------------------------------------------------------

void SpendStepCost(double ms);

// One object serves one run: its flags start fresh and go with it, while the world, clock, window
// and client live in Runtime(), where the window procedure and other host code reach them too.
// RunSession makes a new one for each pass and calls Execute once.
class Run {
public:
    Run(int number, int frames, const std::set<int>& shots, const std::string& shotDir)
        : number(number), frames(frames), shots(shots), shotDir(shotDir)
    {
    }

    int Execute();

private:
    // Read anew from Runtime() on each use instead of being kept, because a call into the client
    // may end its registration. Code that runs after such a call has to test the result again.
    vdx::GraphicsClient* Client() const { return Runtime().client; }
    bool ApplyEvents(int frame, bool& shotHere);
    void ApplyEvent(const TimelineEvent& e, bool& shotHere);
    void PrepareVessel(VdxVesselState& vessel);
    void ChangeClientMesh(const MeshChangeSpec& change);
    void ChangeMeshList(const MeshListSpec& change);
    void SendVisualEvent(const VisualEventSpec& event);
    void OpenPopup();
    void ClosePopups();
    bool TakeScreenshot(int frame);
    void MoveCamera(int frame);

    int number;
    int frames;  // < 0: until the window is closed
    std::set<int> shots;
    std::string shotDir;
    // Set by an EndRun event and looked at only after the frame was rendered and any screenshot
    // taken, so the frame that carries the event is still completed.
    bool endRun = false;
    bool fastClose = false;
    // Wall-clock milliseconds to wait after the last frame, before the end-of-run calls; zero or
    // less means no wait.
    double endRunWaitMs = 0.0;
    // The first value other than kExitOk stops the frame loop, but the tear-down still runs, and
    // Execute returns it.
    int status = kExitOk;
    ULONGLONG windowMadeMs = 0;  // when the render window was made (wall clock)
    // Points into Runtime().scenario.timeline, so the timeline must not change during a run. Null
    // means that no path moves the camera.
    const CameraPathSpec* cameraPath = nullptr;  // the path flying the camera, in the timeline
};

// Runs in three parts: build the shared state and the render window, step through the frames, take
// everything down. A failure after the window call does not return early; it goes through status,
// so the tear-down at the bottom is reached in those cases too.
int Run::Execute()
{
    HostRuntime& rt = Runtime();
    std::string error;
    // Nothing has been made for the client yet, so a world that cannot be built may return at once
    // without the tear-down below.
    if (!rt.world.Build(rt.scenario, error)) {
        Log().Printf("host: error: scenario: %s", error.c_str());
        return kExitScenario;
    }
    // Config and DebugString events change these copies and not the scenario, so each run starts
    // again from the scenario's own values.
    rt.config = rt.scenario.config;
    rt.debugString = rt.scenario.debugString;
    const ClockSpec& c = rt.scenario.clock;
    rt.clock.Reset(c.start, c.mjd, c.step, c.paused);
    // A step of zero brings the world to the start time without letting time pass, so the client
    // finds valid states in the calls that come before frame 0.
    rt.world.Update(rt.clock.Time(), 0.0);
    rt.meshes = std::make_unique<MeshStore>();
    rt.overlay = std::make_unique<Overlay>();
    // This flag ends the frame loop below and also stops RunSession from starting further runs, so
    // it must be clear before the window exists. Held camera keys are dropped for a similar
    // reason: their key-up message may never have come.
    rt.closeRequested = false;
    ReleaseCameraKeys();

    Log().Printf("host: run %d begins", number);
    TheWatchdog().Progress("clbkCreateRenderWindow");
    // RunSession tested the client just before, so it is there for this call. The window is
    // published in rt.renderWindow afterwards, where SendKey and the screenshots pick it up.
    HWND window = Client()->clbkCreateRenderWindow();
    rt.renderWindow = window;
    windowMadeMs = GetTickCount64();
    if (!window) {
        Log().Write("host: error: the graphics client gave no render window");
        status = kExitClient;
    }
    if (status == kExitOk) {
        // The order of this block matters: the vessels and bases get their textures, meshes and
        // streams first, then the overlay starts, and only then does the client build its visuals
        // and hear that the simulation starts.
        LogRenderQueries(*Client());
        for (int i = 0; i < rt.world.VesselCount(); ++i) PrepareVessel(*rt.world.Vessel(i));
        for (int i = 0; i < rt.world.BodyCount(); ++i) {
            for (auto& base : rt.world.Body(i)->bases) PrepareBase(*base);
        }
        RECT rc = {};
        GetClientRect(window, &rc);
        // One vessel with cockpit displays is enough. For a vessel created later, ApplyEvent asks
        // the overlay for them itself.
        bool vcDisplays = std::any_of(rt.scenario.vessels.begin(), rt.scenario.vessels.end(),
                                      [](const VesselSpec& v) { return v.HasVcDisplays(); });
        rt.overlay->BeginRun(*Client(), rt.scenario.overlay, rc.right, rc.bottom, vcDisplays);
        TheWatchdog().Progress("BuildVisuals");
        Client()->BuildVisuals();
        Client()->clbkSimulationStart(0);
    }
    char stage[64];
    // With frames at 0 the body never runs, yet the start and end calls are still made. A negative
    // count leaves the end to a closed window, an EndRun event, a lost client or a failed
    // screenshot.
    for (int frame = 0; status == kExitOk && (frames < 0 || frame < frames); ++frame) {
        std::snprintf(stage, sizeof stage, "run %d, frame %d", number, frame);
        TheWatchdog().Progress(stage);
        // Messages are handled before the frame's events, so a close that arrives here ends the
        // run without another event or picture.
        if (!PumpMessages() || rt.closeRequested) break;
        bool shotHere = false;
        ApplyEvents(frame, shotHere);
        // An event can cost the client its registration. This test stands in for the return value
        // of ApplyEvents, and without it the calls below would go through a null pointer.
        if (!Client()) break;
        // Frame 0 shows the start time itself; the clock first moves at frame 1. The events were
        // applied before this, so a Step or Pause event of this frame is in the clock when it
        // advances.
        if (frame > 0) rt.clock.Advance();
        const double t = rt.clock.Time();
        const double dt = rt.clock.LastStep();
        const double mjd = rt.clock.Mjd();
        // The three values are read once, so clbkPreStep and clbkPostStep get the same time and
        // step. Between the two the world moves, then the camera, which therefore follows the new
        // positions and not those of the last frame.
        Client()->clbkPreStep(t, dt, mjd);
        rt.world.Update(t, dt);
        MoveCamera(frame);
        SpendStepCost(rt.scenario.stepCostMs);
        Client()->clbkPostStep(t, dt, mjd);
        Client()->RenderFrame();
        // A picture is taken once even when both the timeline and the frame list ask for it. A
        // failed one changes status, which ends the loop.
        if ((shotHere || shots.count(frame)) && !TakeScreenshot(frame)) status = kExitHost;
        if (endRun) {
            // The cast drops fractions: 250.7 waits 250 milliseconds.
            if (endRunWaitMs > 0.0) Sleep(static_cast<DWORD>(endRunWaitMs));
            break;
        }
    }
    TheWatchdog().Progress("end of run");
    // Without a window the client was never told that a simulation started, so it gets no end
    // calls either. The overlay ends between the two calls, while the client still has its render
    // window.
    if (Client() && window) {
        Client()->clbkSimulationEnd();
        rt.overlay->EndRun(*Client());
        Log().Printf("host: run %d ends%s", number, fastClose ? " (fast close)" : "");
        Client()->clbkDestroyRenderWindow(fastClose);
    }
    // Catches a client that kept its window, and one that lost its registration during the run and
    // so was never asked to destroy it.
    if (window && IsWindow(window)) {
        Log().Write("host: the render window outlived clbkDestroyRenderWindow: destroyed");
        DestroyWindow(window);
    }
    // SendKey does nothing for a null window, so clearing the handle keeps later keys away from a
    // destroyed one.
    rt.renderWindow = nullptr;
    ClosePopups();
    PumpMessages();
    // The interfaces belong to vessels, so they are dropped before the world that holds those
    // vessels is cleared. DeleteVessel events keep the same order.
    ForgetAllVesselInterfaces();
    rt.world.Clear();
    rt.overlay.reset();
    rt.meshes.reset();
    return status;
}

// Goes through the whole timeline each frame and applies the matches in scenario order. Run 0
// stands for every run: an event with frame 5 and run 2 is applied only in the second run, one
// with run 0 in each. shotHere is only ever set, so the caller must clear it first.
bool Run::ApplyEvents(int frame, bool& shotHere)
{
    for (const TimelineEvent& e : Runtime().scenario.timeline) {
        if (e.frame != frame || (e.run != 0 && e.run != number)) continue;
        ApplyEvent(e, shotHere);
        // Checked after each event, because the next one may call the client without a test of its
        // own.
        if (!Client()) return false;
    }
    return true;
}

void Run::ApplyEvent(const TimelineEvent& e, bool& shotHere)
{
    HostRuntime& rt = Runtime();
    std::string error;
    using K = TimelineEvent::Kind;
    switch (e.kind) {
    case K::Camera: {
        // A camera event ends a flying path even when the change itself is then refused; otherwise
        // MoveCamera would overwrite the new camera in the same frame.
        cameraPath = nullptr;
        // Works on a copy, so a change that is refused halfway leaves the world's camera as it
        // was.
        CameraSpec spec = rt.world.Camera().spec;
        if (!ApplyCameraChange(spec, e.cameraChange, error) || !rt.world.SetCamera(spec, error)) {
            Log().Printf("host: frame %d: %s", e.frame, error.c_str());
        }
        break;
    }
    case K::CameraPath:
        // Only the address is kept; MoveCamera does the flying from this frame on. The log line
        // and MoveCamera use the first and last key, so a path must have at least one.
        cameraPath = &e.cameraPath;
        Log().Printf("host: camera path over %s: %zu keys, frames %d to %d",
                     e.cameraPath.body.c_str(), e.cameraPath.keys.size(),
                     e.cameraPath.keys.front().frame, e.cameraPath.keys.back().frame);
        break;
    case K::CreateVessel: {
        VdxVesselState* v = rt.world.CreateVessel(e.vessel, error);
        if (!v) {
            Log().Printf("host: frame %d: vessel not created: %s", e.frame, error.c_str());
            break;
        }
        // The zero step gives the new vessel its state at the present time without moving the
        // clock. The vessel then gets its meshes and streams, and the client is told last, when
        // all of that is in place.
        rt.world.Update(rt.clock.Time(), 0.0);
        PrepareVessel(*v);
        if (v->spec.HasVcDisplays() && rt.overlay) rt.overlay->MakeCockpitDisplays(*Client());
        Log().Printf("host: vessel %s created", v->name.c_str());
        Client()->NotifyVesselCreated(v);
        break;
    }
    case K::DeleteVessel: {
        // The cast gives null both for an unknown name and for an object that is no vessel, so a
        // body cannot be deleted this way.
        auto* v = dynamic_cast<VdxVesselState*>(rt.world.FindByName(e.text));
        if (!v) {
            Log().Printf("host: frame %d: no vessel %s to delete", e.frame, e.text.c_str());
            break;
        }
        VdxVesselState* oldFocus = rt.world.Focus();
        Log().Printf("host: vessel %s deleted", v->name.c_str());
        // The client hears of it while the vessel's record is still whole, so it can use the
        // pointer during the call. The streams, the interface and the record follow in that order.
        Client()->NotifyVesselDeleted(v);
        // Its streams stop emitting before the values they point to go.
        for (void* stream : v->clientStreams) {
            if (stream) static_cast<vdx::ParticleStream*>(stream)->Detach();
        }
        ForgetVesselInterface(v);
        rt.world.DeleteVessel(v);
        // oldFocus may point to the vessel just deleted, so it is only compared, never read, and
        // the client gets null as the former focus. Deleting a vessel without the focus leaves the
        // two equal and makes no call.
        if (Client() && rt.world.Focus() != oldFocus)
            Client()->clbkFocusChanged(rt.world.Focus(), nullptr);
        break;
    }
    // With neither flag set the key goes down and up again; keyUp leaves out the down message, and
    // keyDownOnly the up message, which holds the key until a later event. SendMessage returns
    // once the window procedure is done, so the next event already sees the effect.
    case K::Key: SendKey(rt.renderWindow, e.virtualKey, !e.keyUp, !e.keyDownOnly); break;
    case K::Pause:
        // The client is told only of a real change, so asking twice for a pause makes a single
        // clbkPause call.
        if (rt.clock.Paused() != e.flag) {
            rt.clock.SetPaused(e.flag);
            Client()->clbkPause(e.flag);
        }
        break;
    case K::Step: rt.clock.SetStep(e.value); break;
    case K::Config:
        for (const ConfigSetting& s : e.config) ApplyConfigSetting(rt.config, s);
        break;
    case K::Screenshot: shotHere = true; break;
    case K::EndRun:
        endRun = true;
        fastClose = e.flag;
        endRunWaitMs = e.value;
        break;
    case K::Focus: {
        VdxVesselState* old = rt.world.Focus();
        // Setting the focus to the vessel that has it already succeeds, but tells the client
        // nothing.
        if (!rt.world.SetFocus(e.text)) {
            Log().Printf("host: frame %d: no vessel %s to focus", e.frame, e.text.c_str());
        } else if (old != rt.world.Focus()) {
            Client()->clbkFocusChanged(rt.world.Focus(), old);
        }
        break;
    }
    case K::DebugString: rt.debugString = e.text; break;
    case K::Log: Log().Printf("scenario: %s", e.text.c_str()); break;
    case K::PopupsChanged:
        // The window is opened first, so it is already in the list of popups when the client is
        // told of the change.
        OpenPopup();
        Client()->NotePopupsChanged();
        break;
    case K::MeshChange: ChangeClientMesh(e.meshChange); break;
    case K::Animation: {
        auto* v = dynamic_cast<VdxVesselState*>(rt.world.FindByName(e.text));
        if (!v || !World::SetAnimationState(*v, e.animationIndex, e.animationState)) {
            Log().Printf("host: frame %d: no animation %d of %s", e.frame, e.animationIndex,
                         e.text.c_str());
        } else {
            Log().Printf("host: animation %d of %s at state %g", e.animationIndex, e.text.c_str(),
                         e.animationState);
        }
        break;
    }
    case K::MeshList: ChangeMeshList(e.meshList); break;
    case K::VisualEvent: SendVisualEvent(e.visualEvent); break;
    }
}

// The camera after the world moved: the camera keys of a window run, else the camera path,
// until the frame of its last key. The keys take over from a path.
void Run::MoveCamera(int frame)
{
    // A step that jumps the clock (hours, to change the light) must not fling the camera.
    constexpr double kLongestKeyStep = 0.1;
    // For a step of 3600 seconds the keys move the camera as if 0.1 had passed, while a step of
    // 0.02 is used as it is. A true answer means that the keys have the camera, so the path is
    // dropped for good and not merely paused.
    if (ApplyCameraKeys(std::min(Runtime().clock.Step(), kLongestKeyStep))) {
        cameraPath = nullptr;
        return;
    }
    if (!cameraPath) return;
    // The frame of the last key is still flown before the path is let go. When the path cannot be
    // flown it is dropped at once, so the failure does not come back on each frame.
    if (!FlyCameraPath(*cameraPath, frame)) {
        cameraPath = nullptr;
    } else if (frame >= cameraPath->keys.back().frame) {
        Log().Printf("host: camera path ends at frame %d", frame);
        cameraPath = nullptr;
    }
}

// A change of the vessel's own mesh list, then the vessel event that tells the client, with
// its answer logged.
void Run::ChangeMeshList(const MeshListSpec& m)
{
    using MK = MeshListSpec::Kind;
    HostRuntime& rt = Runtime();
    auto* v = dynamic_cast<VdxVesselState*>(rt.world.FindByName(m.vessel));
    if (!v) {
        Log().Printf("host: mesh list change: no vessel %s", m.vessel.c_str());
        return;
    }
    // spec.meshes and meshTemplates run in parallel, one entry per mesh index, so a change of
    // length must be made to both.
    std::vector<MeshRefSpec>& list = v->spec.meshes;
    const size_t index = static_cast<size_t>(m.index);
    int event = 0;
    const char* what = "";
    switch (m.kind) {
    case MK::Add:
        // New entries between hold no mesh (an empty file name).
        if (index >= list.size()) {
            // An Add at index 4 to a list of 2 makes it 5 long: entries 2 and 3 are empty and 4
            // takes the new mesh. An index inside the list replaces the entry that is there.
            MeshRefSpec none;
            none.file.clear();
            list.resize(index + 1, none);
            v->meshTemplates.resize(index + 1, nullptr);
        }
        list[index] = m.mesh;
        v->meshTemplates[index] = LoadMeshForClient(m.mesh.file);
        if (v->meshTemplates[index] && m.mesh.keepTemplate && Client())
            Client()->KeepMeshTemplate(v->meshTemplates[index], nullptr);
        event = 0;
        what = "added";
        break;
    case MK::Remove:
        for (size_t i = 0; i < list.size(); ++i) {
            // Index -1 removes all the meshes. Entries are emptied and not erased, since erasing
            // would shift the later meshes to other indices than the ones the client knows.
            if (m.index != -1 && i != index) continue;
            list[i].file.clear();
            v->meshTemplates[i] = nullptr;
        }
        event = 1;
        what = "removed";
        break;
    case MK::Visibility:
        // An index outside the list changes nothing here, but the event is still sent below, so
        // the client's answer to it can be seen.
        if (index < list.size()) list[index].visibility = m.mesh.visibility;
        event = 2;
        what = "visibility changed";
        break;
    case MK::Offset:
        if (index < list.size()) list[index].offset = m.mesh.offset;
        event = 7;
        what = "offset changed";
        break;
    }
    // The host's list is changed before the client is told, so a client that looks at the vessel
    // during the event finds the new state. The mesh index goes along as the event's context.
    // Without a client the log shows 0.
    const int answer = Client() ? Client()->ForwardVisualEvent(v->visual, event, m.index) : 0;
    Log().Printf("host: mesh %d of %s %s: visual event %d answered %d", m.index, m.vessel.c_str(),
                 what, event, answer);
}

// Sends the event just as the scenario gives it and changes nothing in the host, unlike
// ChangeMeshList, which alters the mesh list first.
void Run::SendVisualEvent(const VisualEventSpec& e)
{
    HostRuntime& rt = Runtime();
    VdxObject* v = rt.world.FindByName(e.vessel);
    if (!v) {
        Log().Printf("host: visual event: no vessel %s", e.vessel.c_str());
        return;
    }
    // A foreign visual: the host's own vessel record, which is no visual of the client.
    VISHANDLE visual = e.foreign ? reinterpret_cast<VISHANDLE>(v) : v->visual;
    const int answer = Client() ? Client()->ForwardVisualEvent(visual, e.event, e.context) : 0;
    Log().Printf("host: visual event %d context %d of %s%s answered %d", e.event, e.context,
                 e.vessel.c_str(), e.foreign ? " (foreign visual)" : "", answer);
}

// A change of a client's vessel mesh through the mesh callbacks, with the client's answer
// logged. The mesh is whatever LookupVisualMesh answers, none included: the client must
// refuse what is not its mesh.
void Run::ChangeClientMesh(const MeshChangeSpec& m)
{
    using MK = MeshChangeSpec::Kind;
    HostRuntime& rt = Runtime();
    VdxObject* vessel = rt.world.FindByName(m.vessel);
    if (!vessel) {
        Log().Printf("host: mesh change: no vessel %s", m.vessel.c_str());
        return;
    }
    vdx::GraphicsClient* client = Client();
    // The mesh is looked up anew for each change, since the client may have rebuilt its visual in
    // the meantime. A null answer is passed on, and the log says "no mesh" for it.
    DEVMESHHANDLE mesh = client->LookupVisualMesh(vessel->visual, m.mesh);
    const char* which = mesh ? "its mesh" : "no mesh";
    switch (m.kind) {
    case MK::GroupEdit: {
        // The copies keep the timeline's lists as they were read, whatever the client does through
        // the pointers, so the same event works again in the next run. They live until the end of
        // this case, longer than the call that uses them.
        std::vector<NTVERTEX> vertices = m.vertices;
        std::vector<uint16_t> indices = m.indices;
        GROUPEDITSPEC edit = {};
        edit.flags = m.flags;
        edit.UsrFlag = m.userFlags;
        // data() of an empty vector need not be null, so a missing list is passed as null
        // explicitly.
        edit.Vtx = vertices.empty() ? nullptr : vertices.data();
        edit.nVtx = static_cast<uint32_t>(vertices.size());
        edit.vIdx = indices.empty() ? nullptr : indices.data();
        const int answer = client->ApplyMeshGroupEdit(mesh, m.group, &edit);
        Log().Printf("host: mesh change of %s mesh %d (%s): ApplyMeshGroupEdit group %d flags "
                     "0x%X answered %d",
                     m.vessel.c_str(), m.mesh, which, m.group, m.flags, answer);
        break;
    }
    case MK::Texture: {
        // An empty file name asks for no texture at all: the slot is then changed to null and the
        // log shows "(none)".
        SURFHANDLE texture = m.file.empty() ? nullptr : client->RequestTexture(m.file.c_str(), 0);
        const bool answer = client->ChangeMeshTexture(mesh, static_cast<unsigned>(m.slot), texture);
        Log().Printf("host: mesh change of %s mesh %d (%s): ChangeMeshTexture slot %d %s "
                     "answered %s",
                     m.vessel.c_str(), m.mesh, which, m.slot,
                     m.file.empty() ? "(none)" : m.file.c_str(), answer ? "true" : "false");
        break;
    }
    case MK::Material: {
        const int answer =
            client->ChangeMeshMaterial(mesh, static_cast<unsigned>(m.index), &m.material);
        Log().Printf("host: mesh change of %s mesh %d (%s): ChangeMeshMaterial %d answered %d",
                     m.vessel.c_str(), m.mesh, which, m.index, answer);
        break;
    }
    case MK::Property: {
        const bool answer = client->ChangeMeshProperty(mesh, static_cast<unsigned>(m.property),
                                                       static_cast<unsigned>(m.value));
        Log().Printf("host: mesh change of %s mesh %d (%s): ChangeMeshProperty %d = %d "
                     "answered %s",
                     m.vessel.c_str(), m.mesh, which, m.property, m.value,
                     answer ? "true" : "false");
        break;
    }
    }
}

// Meshes, exhaust textures and particle streams of a vessel, once the client can make
// surfaces.
void Run::PrepareVessel(VdxVesselState& vessel)
{
    HostRuntime& rt = Runtime();
    // The results go into the vessel's arrays under the same index as in its spec, so
    // exhaustTextures, streamSpecs, streamLevel, clientStreams and meshTemplates must already be
    // as long as the lists they belong to.
    for (size_t i = 0; i < vessel.spec.exhausts.size(); ++i) {
        const std::string& texture = vessel.spec.exhausts[i].texture;
        if (!texture.empty() && rt.client) {
            vessel.exhaustTextures[i] = rt.client->RequestTexture(texture.c_str(), TEXREQ_SHARED);
        }
    }
    // The client is tested on each round, as the calls in the body may end its registration.
    for (size_t i = 0; i < vessel.spec.streams.size() && rt.client; ++i) {
        const StreamSpecS& s = vessel.spec.streams[i];
        // A reference into the vessel and not a copy, so the texture set here stays with the
        // vessel's record. With defaultSpec the client gets null in its place.
        PARTICLESTREAMSPEC& spec = vessel.streamSpecs[i];
        if (!s.texture.empty()) spec.tex = rt.client->RequestTexture(s.texture.c_str(), 0);
        PARTICLESTREAMSPEC* given = s.defaultSpec ? nullptr : &spec;
        vdx::ParticleStream* made = nullptr;
        switch (s.kind) {
        case StreamSpecS::Kind::Exhaust:
            // The stream is given the address of its level, so streamLevel must not be resized or
            // freed while the stream is attached. A tracked stream gets the addresses of its
            // position and direction too, which puts those arrays under the same rule.
            made = rt.client->MakeExhaustStream(given, &vessel, &vessel.streamLevel[i],
                                                vessel.streamPosition[i],
                                                vessel.streamDirection[i]);
            break;
        case StreamSpecS::Kind::Tracked:
            made = rt.client->MakeTrackedExhaustStream(given, &vessel, &vessel.streamLevel[i],
                                                       &vessel.streamPosition[i],
                                                       &vessel.streamDirection[i]);
            break;
        case StreamSpecS::Kind::Reentry: made = rt.client->MakeReentryStream(given, &vessel); break;
        }
        // Null is stored as well when the client makes no stream; the DeleteVessel event skips
        // such entries when it detaches the rest.
        vessel.clientStreams[i] = made;
        Log().Printf("host: vessel %s stream %zu: %s", vessel.name.c_str(), i,
                     made ? "made" : "none");
    }
    for (size_t i = 0; i < vessel.spec.meshes.size(); ++i) {
        const MeshRefSpec& ref = vessel.spec.meshes[i];
        MESHHANDLE mesh = LoadMeshForClient(ref.file);
        vessel.meshTemplates[i] = mesh;
        // Persistent templates are announced, so that the client may keep its own copy.
        if (mesh && ref.keepTemplate && rt.client) rt.client->KeepMeshTemplate(mesh, nullptr);
    }
}

void Run::OpenPopup()
{
    // A window class stays registered for the life of the process, so the flag is static and
    // outlasts the run. After a failed registration the next popup tries again.
    static bool registered = false;
    if (!registered) {
        WNDCLASSEXA wc = {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = "VandrelToolWindow";
        registered = RegisterClassExA(&wc) != 0;
    }
    // Beside the render window, so that it never covers a screenshot.
    int x = Runtime().scenario.video.width + 64;
    HWND popup = CreateWindowExA(WS_EX_TOOLWINDOW, "VandrelToolWindow", "Vandrel tool",
                                 WS_POPUP | WS_CAPTION, x, 64, 240, 160, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
    if (!popup) {
        Log().Printf("host: cannot open a popup window (error %lu)", GetLastError());
        return;
    }
    // Shown without being activated, so the render window keeps the keyboard. Losing the focus
    // would make its procedure release the camera keys.
    ShowWindow(popup, SW_SHOWNOACTIVATE);
    Runtime().popups.push_back(popup);
    Log().Write("host: popup window opened");
}

void Run::ClosePopups()
{
    for (HWND w : Runtime().popups) {
        // A popup may have been closed already, and its handle is then no longer a window.
        if (IsWindow(w)) DestroyWindow(w);
    }
    Runtime().popups.clear();
}

// The host's own work of a simulation step: the CPU kept busy for `ms` milliseconds of wall
// time (a spin, not a sleep, so that it holds a core as a simulator's step does).
void SpendStepCost(double ms)
{
    if (ms <= 0.0) return;
    LARGE_INTEGER frequency = {};
    LARGE_INTEGER start = {};
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    // Turns milliseconds into counter ticks: 2 ms at 10,000,000 ticks a second is 20,000 ticks.
    const double ticks = ms * 1e-3 * double(frequency.QuadPart);
    // volatile makes the compiler carry out each write; without it the loop has no visible result
    // and could be removed. The sum itself means nothing.
    volatile unsigned sink = 0;
    for (;;) {
        // The counter is read once per thousand rounds, so the time spent can exceed ms by about
        // one such batch.
        for (int i = 0; i < 1000; ++i) sink = sink * 1664525u + 1013904223u;
        LARGE_INTEGER now = {};
        QueryPerformanceCounter(&now);
        if (double(now.QuadPart - start.QuadPart) >= ticks) break;
    }
}

bool Run::TakeScreenshot(int frame)
{
    HostRuntime& rt = Runtime();
    // A frame presented to a window that the window system has not shown yet is not on the
    // screen, and reads black. So: pump the window's messages, draw the same frame once more
    // with the clock held, pump again, capture. A new window gets a quarter of a second to
    // appear before its first capture, and a capture that reads all black is taken again
    // (with the frame drawn again) for over half a second; a frame really black is kept.
    constexpr ULONGLONG kSettleMs = 250;
    constexpr int kBlackRetries = 12;
    // Counts from the making of the window, so only captures in its first 250 ms wait here; later
    // ones pass straight through.
    while (GetTickCount64() - windowMadeMs < kSettleMs) {
        PumpMessages();
        Sleep(10);
    }
    Capture capture;
    std::string error;
    // The redraws show the frame already drawn: no simulation time passes in them, so what
    // the client advances by the step (particles) does not age twice.
    rt.clock.Hold();
    // Attempts run from 0 to 12, which is at most 13 captures with 12 pauses of 50 ms between
    // them, 600 ms in all. A capture that fails outright ends the loop at once.
    for (int attempt = 0;; ++attempt) {
        PumpMessages();
        // The number of redraws comes from the scenario, and 0 captures what is already on the
        // screen. The client is tested before each one, because the message pump or the last
        // redraw may have ended its registration.
        for (int i = 0; i < rt.scenario.shotRepeats && Client(); ++i) Client()->RenderFrame();
        PumpMessages();
        if (!CaptureWindow(rt.renderWindow, capture, error)) {
            Log().Printf("host: error: screenshot of frame %d: %s", frame, error.c_str());
            return false;
        }
        if (!capture.AllBlack() || attempt == kBlackRetries) break;
        Sleep(50);
    }
    char name[64];
    // Run 2, frame 7 gives "run2-frame0007.png". The run number keeps several runs from
    // overwriting each other's pictures.
    std::snprintf(name, sizeof name, "run%d-frame%04d.png", number, frame);
    std::string path = shotDir + "\\" + name;
    if (!WritePng(capture, path, error)) {
        Log().Printf("host: error: screenshot of frame %d: %s", frame, error.c_str());
        return false;
    }
    char full[MAX_PATH] = {};
    // 0 means failure, and MAX_PATH or more means that the buffer was too small. The log then
    // shows the path as it was built.
    DWORD n = GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
    Log().Printf("host: screenshot written: %s", n > 0 && n < MAX_PATH ? full : path.c_str());
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The session
// ---------------------------------------------------------------------------------------------

int RunSession(const HostOptions& options)
{
    HostRuntime& rt = Runtime();
    rt.options = options;
    rt.instance = GetModuleHandleA(nullptr);

    std::string error;
    std::optional<Scenario> scenario = LoadScenario(options.scenario, error);
    if (!scenario) {
        Log().Printf("host: error: scenario: %s", error.c_str());
        return kExitScenario;
    }
    rt.scenario = std::move(*scenario);
    // Has to be set before the module is loaded and initialised, since that is when a client tries
    // to register.
    rt.refuseRegistration = rt.scenario.refuseRegistration;
    Log().Printf("host: scenario %s%s%s", options.scenario.c_str(),
                 rt.scenario.title.empty() ? "" : ": ", rt.scenario.title.c_str());

    // The command line wins over the scenario, and the scenario over the built-in name. The
    // screenshot folder below is chosen in the same way.
    const std::string clientName =
        options.client.value_or(rt.scenario.client.empty() ? "Corvane" : rt.scenario.client);
    // With neither the options nor the scenario giving a count, a headless session draws 10
    // frames, and one with a window runs until it is closed (-1).
    int frames = options.frames.value_or(rt.scenario.frames.value_or(options.headless ? 10 : -1));
    // The two lists are joined in a set, so a frame named in both is pictured once.
    std::set<int> shots(rt.scenario.shotFrames.begin(), rt.scenario.shotFrames.end());
    shots.insert(options.shotFrames.begin(), options.shotFrames.end());
    std::string shotDir =
        options.shotDir.value_or(rt.scenario.shotDir.empty() ? "Screenshots" : rt.scenario.shotDir);
    const std::vector<DialogEvent>& dialogEvents = rt.scenario.launchDialog.events;
    // The folder is made only when something may write to it. Events of the launch dialog count
    // only if the dialog is shown, since they do not happen otherwise.
    bool anyShots =
        !shots.empty() ||
        std::any_of(rt.scenario.timeline.begin(), rt.scenario.timeline.end(),
                    [](const TimelineEvent& e) {
                        return e.kind == TimelineEvent::Kind::Screenshot;
                    }) ||
        (rt.scenario.launchDialog.show &&
         std::any_of(dialogEvents.begin(), dialogEvents.end(), [](const DialogEvent& e) {
             return e.kind == DialogEvent::Kind::Screenshot;
         }));
    // Checked before the module is loaded, so an unusable folder ends the session without starting
    // a client.
    if (anyShots && !MakeFolders(shotDir)) {
        Log().Printf("host: error: cannot make the screenshot folder %s", shotDir.c_str());
        return kExitHost;
    }
    // The files must be on disk before the module is loaded, as its start-up code may already read
    // them.
    if (!WriteClientFiles(rt.scenario)) {
        RemoveClientFiles(rt.scenario);
        return kExitHost;
    }

    ClientModule module;
    TheWatchdog().Progress("loading the module");
    if (int status = LoadClientModule(clientName, module); status != kExitOk) {
        // LoadClientModule leaves nothing loaded when it fails, so only the client files have to
        // be cleared up. From here on the exits go through the unload at the end.
        RemoveClientFiles(rt.scenario);
        return status;
    }
    LogModuleVersion(module);
    TheWatchdog().Progress("InitModule");
    module.initModule(module.module);
    int status = kExitOk;
    // Whether InitModule worked is judged by the client it registered. When the scenario refuses
    // the registration, having none is the expected outcome: status stays kExitOk and the loop
    // below makes no run.
    if (!rt.client) {
        if (rt.refuseRegistration) {
            Log().Write("host: no graphics client (registration refused): no simulation run");
        } else {
            Log().Printf("host: error: %s registered no graphics client", clientName.c_str());
            status = kExitNoClient;
        }
    } else if (!rt.client->clbkInitialise()) {
        Log().Write("host: error: the graphics client failed to initialise");
        status = kExitClient;
    }
    LaunchDialog dialog;
    // rt.client is tested before each run and again after the dialog, since either may end with
    // the client unregistered, and Execute needs it from its first calls.
    for (int run = 1; status == kExitOk && rt.client && run <= rt.scenario.runs; ++run) {
        if (rt.scenario.launchDialog.show) status = dialog.ShowBeforeRun(run, shotDir);
        if (status != kExitOk || !rt.client) break;
        status = Run(run, frames, shots, shotDir).Execute();
        // Closing the render window ends the whole session and not just this run; the exit status
        // stays what Execute returned.
        if (rt.closeRequested) break;
    }
    // The client's tab and the windows it owns go before the module that draws them.
    dialog.Destroy();
    TheWatchdog().Progress("ExitModule");
    UnloadClientModule(module);
    // Comes after the unload, so the module can still read its files during ExitModule.
    RemoveClientFiles(rt.scenario);
    return status;
}

}  // namespace host
