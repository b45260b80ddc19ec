// Overlay.h: what the host draws in Render2DOverlay, through the graphics client's surface,
// blit and sketchpad callbacks: the 2D panel mesh, the eleven MFD surfaces, a HUD on the back
// buffer and device-context use, as the scenario selects. Host thread only.
#pragma once

#include "sdk/GraphicsClient.h"

#include <memory>

namespace host {

class Overlay {
public:
    // Per render window: makes the MFD surfaces and the panel after clbkCreateRenderWindow,
    // releases them before clbkDestroyRenderWindow.
    void BeginRun(vdx::GraphicsClient& client);
    void EndRun(vdx::GraphicsClient& client);

    // One frame of host 2D drawing (GraphicsClient::Render2DOverlay).
    void Draw(vdx::GraphicsClient& client);

    SURFHANDLE MfdSurface(int index) const;  // 0 .. 10, none otherwise

private:
    SURFHANDLE mfd[11] = {};
};

}  // namespace host
