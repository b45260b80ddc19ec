// Overlay.cpp: the host's 2D drawing through the graphics client.
#include "host/Overlay.h"

namespace host {

void Overlay::BeginRun(vdx::GraphicsClient&) {}

void Overlay::EndRun(vdx::GraphicsClient& client)
{
    for (SURFHANDLE& s : mfd) {
        if (s) client.DropSurface(s);
        s = nullptr;
    }
}

void Overlay::Draw(vdx::GraphicsClient&) {}

SURFHANDLE Overlay::MfdSurface(int index) const
{
    return index >= 0 && index < 11 ? mfd[index] : nullptr;
}

}  // namespace host
