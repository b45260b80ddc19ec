// RenderThread.cpp: the render thread's routine, its start and its stop, and the host's side
// of the frame hand-over.
#include "client/RenderThread.h"

RenderThread::~RenderThread() { Stop(); }

// ---------------------------------------------------------------------------------------------
// Start and stop (host thread)
// ---------------------------------------------------------------------------------------------

bool RenderThread::Start(Passes& drawer)
{
    if (thread != nullptr) return true;
    passes = &drawer;
    running.store(true);
    framesPresented.store(0);
    // Manual reset, unnamed. framePrepared starts set so that the host's first frame does not
    // wait; frameReleased starts clear, so that the thread waits for the first update pass.
    framePrepared = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    frameReleased = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (framePrepared == nullptr || frameReleased == nullptr) {
        CloseHandles();
        running.store(false);
        return false;
    }
    SetEvent(framePrepared);
    ResetEvent(frameReleased);
    InitializeCriticalSection(&sceneLock);
    lockMade = true;
    thread = CreateThread(nullptr, 0, &RenderThread::ThreadMain, this, 0, &threadId);
    if (thread == nullptr) {
        CloseHandles();
        running.store(false);
        return false;
    }
    return true;
}

void RenderThread::Stop()
{
    running.store(false);
    if (thread == nullptr) {
        CloseHandles();
        return;
    }
    // A thread waiting for the next frame wakes, draws that frame's last pass once more and
    // sees the cleared flag at its loop test; one that is drawing finds the event set when it
    // next waits. Either way it leaves on its own: it is never terminated, so it never dies
    // holding SceneLock or in the middle of a call on the immediate context.
    const bool wasWaiting = waiting.load();
    SetEvent(frameReleased);
    WaitForSingleObject(thread, INFINITE);
    report = StopReport{};
    report.wasWaiting = wasWaiting;
    report.frames = framesPresented.load();
    GetExitCodeThread(thread, &report.exitCode);
    // No thread may own the lock now; the host thread holds none between its callbacks.
    report.lockWasFree = TryEnterCriticalSection(&sceneLock) != 0;
    if (report.lockWasFree) LeaveCriticalSection(&sceneLock);
    CloseHandles();
}

void RenderThread::CloseHandles()
{
    if (thread != nullptr) CloseHandle(thread);
    thread = nullptr;
    threadId = 0;
    if (framePrepared != nullptr) CloseHandle(framePrepared);
    if (frameReleased != nullptr) CloseHandle(frameReleased);
    framePrepared = nullptr;
    frameReleased = nullptr;
    if (lockMade) DeleteCriticalSection(&sceneLock);
    lockMade = false;
}

// ---------------------------------------------------------------------------------------------
// The render thread
// ---------------------------------------------------------------------------------------------

DWORD WINAPI RenderThread::ThreadMain(void* self)
{
    static_cast<RenderThread*>(self)->Run();
    return 0;
}

void RenderThread::Run()
{
    waiting.store(true);
    WaitForSingleObject(frameReleased, INFINITE);
    waiting.store(false);
    ResetEvent(frameReleased);
    EnterCriticalSection(&sceneLock);
    while (running.load()) {
        passes->DrawFirstPasses();
        LeaveCriticalSection(&sceneLock);
        waiting.store(true);
        SetEvent(framePrepared);

        WaitForSingleObject(frameReleased, INFINITE);
        waiting.store(false);
        EnterCriticalSection(&sceneLock);
        ResetEvent(frameReleased);
        passes->DrawLastPassAndPresent();
        framesPresented.fetch_add(1);
    }
    LeaveCriticalSection(&sceneLock);
    // A host thread that waits for this frame's preparation after the stop is not left
    // waiting.
    SetEvent(framePrepared);
}

// ---------------------------------------------------------------------------------------------
// The host thread's side
// ---------------------------------------------------------------------------------------------

void RenderThread::WaitFramePrepared()
{
    if (thread == nullptr) return;
    WaitForSingleObject(framePrepared, INFINITE);
    ResetEvent(framePrepared);
}

void RenderThread::ReleaseFrame()
{
    if (thread != nullptr) SetEvent(frameReleased);
}

void RenderThread::EnterSceneLock()
{
    if (lockMade) EnterCriticalSection(&sceneLock);
}

void RenderThread::LeaveSceneLock()
{
    if (lockMade) LeaveCriticalSection(&sceneLock);
}
