// ClientPadHost.h: the sketchpads inside Corvane.dll: the PadHost over the client's
// process-wide objects (device, configuration record, shared states, the scene's 2D layer,
// the texture manager, the host's log), and the calls that the client's callbacks and its
// render window's life forward here.
//
// Host thread only.
#pragma once

#include "sdk/DrawAPI.h"

#include <windows.h>

// --- render window ----------------------------------------------------------------------------
// After the scene's targets and shared states: the GPU pad's and the text renderer's effects
// and buffers. A failed shader is reported by the compile convention; the draws that need it
// are then skipped.
HRESULT CreateClientSketchpadResources();
// In the scene's release of the effect statics: the GPU pad's resources, then the text
// renderer's.
void ReleaseClientSketchpadResources();
// At the client's destruction, after the last render window and before the device goes: the
// font cache's glyph atlases and GDI fonts.
void ReleaseClientFontCache();

// --- what the virtual cockpit records ---------------------------------------------------------
// The surface that mesh rendering last bound as the head-up display's texture.
void NoteClientHudSurface(SURFHANDLE surface);

// --- host callbacks ---------------------------------------------------------------------------
vdx::Sketchpad* ClientOpenSketchpad(SURFHANDLE surface);
void ClientCloseSketchpad(vdx::Sketchpad* pad);
// The client's own GPU pads (the frame's label pad on the layer, the loading screen's text):
// a D3D11Pad whatever "Sketchpad mode" says; closed with ClientCloseSketchpad.
vdx::Sketchpad* ClientOpenGpuSketchpad(SURFHANDLE surface);
vdx::Font* ClientMakeFont(int height, bool proportional, const char* face, int style,
                          int orientation);
void ClientDropFont(vdx::Font* font);
vdx::Pen* ClientMakePen(int style, int width, uint32_t colour);
void ClientDropPen(vdx::Pen* pen);
vdx::Brush* ClientMakeBrush(uint32_t colour);
void ClientDropBrush(vdx::Brush* brush);
