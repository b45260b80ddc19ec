// RenderThread.h: the render thread of two-thread mode and its hand-over with the host thread.
// While the host's thread runs its simulation step, the render thread draws the last pass of
// one frame, presents it and draws the first two passes of the next; the host's render
// callback then runs the update pass and the host's 2D overlay while the render thread waits.
//
// Two manual-reset events hand the frame over (framePrepared: the render thread has drawn
// passes 1 and 2 and left SceneLock; frameReleased: the host thread has finished its part of
// the frame), and SceneLock keeps host callbacks that change what the render thread reads
// away from it while it draws. The events are unnamed, so no other process can open them.
//
// One per render window in two-thread mode, owned by the RunObjects; started after the
// loading screen was made and stopped before any rendering resource goes. The waits have no
// time limit: a pass that never returns blocks the host at its next frame.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>

class RenderThread {
public:
    // What the render thread draws; both run on the render thread inside SceneLock.
    class Passes {
    public:
        virtual ~Passes() = default;
        // Render passes 1 and 2: the copy of the update pass's state, the sky and the bodies.
        virtual void DrawFirstPasses() = 0;
        // Render pass 3, the composition of the scene image and the overlays, the present.
        virtual void DrawLastPassAndPresent() = 0;
    };

    RenderThread() = default;
    ~RenderThread();
    RenderThread(const RenderThread&) = delete;
    RenderThread& operator=(const RenderThread&) = delete;

    // Makes the events and SceneLock and starts the thread, which first waits for the host's
    // first frame. False (and nothing left made) when an event or the thread cannot be made.
    bool Start(Passes& passes);
    // Clears the running flag, releases a thread that waits for the next frame (it draws the
    // frame's last pass once more, with every resource still alive, and leaves), waits for
    // the thread to end and closes the handle, both events and SceneLock. Nothing after a
    // failed or no Start. Host thread.
    void Stop();
    bool Started() const { return thread != nullptr; }
    DWORD ThreadId() const { return threadId; }

    // --- the host thread's side of a frame ---------------------------------------------------
    // Waits until the render thread has drawn passes 1 and 2 and left SceneLock.
    void WaitFramePrepared();
    // Lets the render thread draw the frame's last pass and present it.
    void ReleaseFrame();

    void EnterSceneLock();
    void LeaveSceneLock();

    // --- what the last stop saw (for the log) ------------------------------------------------
    struct StopReport {
        uint64_t frames = 0;       // frames the thread presented
        bool lockWasFree = false;  // SceneLock was owned by no thread when it was deleted
        DWORD exitCode = 0;        // the thread's exit code (0 when it left its loop)
        bool wasWaiting = false;   // the stop found it waiting for a frame, not drawing
    };
    const StopReport& LastStop() const { return report; }

private:
    static DWORD WINAPI ThreadMain(void* self);
    void Run();
    void CloseHandles();

    Passes* passes = nullptr;
    HANDLE thread = nullptr;
    DWORD threadId = 0;
    HANDLE framePrepared = nullptr;
    HANDLE frameReleased = nullptr;
    CRITICAL_SECTION sceneLock = {};
    bool lockMade = false;
    // Written by the host thread, read by the render thread at its loop test.
    std::atomic<bool> running{false};
    std::atomic<uint64_t> framesPresented{0};
    // Set by the render thread while it waits for frameReleased, for the stop's report.
    std::atomic<bool> waiting{false};
    StopReport report;
};
