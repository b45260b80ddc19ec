// ClientAccess.h: the host's side of a graphics client object: the launch dialog's settings
// that the base class holds for the client, and the video tab window it hands the client.
// Host thread only.
#pragma once

#include "sdk/GraphicsClient.h"

namespace vdx {

struct VdxHostAccess {
    static VideoSettings& Settings(GraphicsClient& client) { return client.videoSettings; }
    static void SetVideoTab(GraphicsClient& client, HWND tab) { client.videoTabWindow = tab; }
};

}  // namespace vdx
