// SketchpadFactory.h: which sketchpad the host gets for a surface. The head-up display's
// surface always gets a GPU pad; otherwise "Sketchpad mode" decides: 0 GDI only, 1 GPU pads for
// the back buffer only, 2 GPU pads for every surface. GPU pads hold SceneLock in two-thread
// mode from opening to closing; GDI pads hold it through their device context.
//
// Host thread only. A none surface is the back buffer's 2D layer.
#pragma once

#include "sdk/DrawAPI.h"

class PadHost;

// A new D3D11Pad or GDIPad for surface, or none: when GDI access fails, when the handle is not
// a surface of the texture manager, or when the surface cannot be drawn into.
vdx::Sketchpad* OpenSketchpad(PadHost& host, SURFHANDLE surface);

// A D3D11Pad whatever the mode, for the client's own drawing (labels, the loading screen):
// on the layer for none, else on the surface (made renderable first); none when the handle is
// not a surface or cannot be drawn into. Closed with CloseSketchpad.
vdx::Sketchpad* OpenGpuSketchpad(PadHost& host, SURFHANDLE surface);

// Gives back what the pad holds (its device context, or SceneLock) and deletes it. None and
// pads that are not the client's are ignored.
void CloseSketchpad(PadHost& host, vdx::Sketchpad* pad);
