// LiveObjects.h: the count of the client's Direct3D objects that are alive, and of its frames,
// for leak checks. Wine's device has no debug layer to report live objects, so each object
// made through the creation helpers carries a small tag (private data set with
// SetPrivateDataInterface) that the object releases when it dies, and the tag's release lowers
// the count. The figures are kept in a block of shared memory named "CorvaneLiveObjects-PID"
// (PID the process id), so that a tool outside the process (./corvane soak) can read them while
// the host runs. Any thread.
#pragma once

#include <d3d11.h>

#include <cstdint>

// The layout of the shared block.
struct LiveObjectFigures {
    volatile long liveObjects;  // tagged objects alive
    volatile long frames;       // frames presented
};

// Tags the object so that it counts while it lives (none is ignored). An object is tagged once.
void TrackLiveObject(ID3D11DeviceChild* object);
// Counts one presented frame.
void CountPresentedFrame();
long LiveObjectCount();
long PresentedFrameCount();

// The name of a process's shared block ("CorvaneLiveObjects-" and the process id).
void LiveObjectsBlockName(uint32_t processId, char (&name)[64]);
