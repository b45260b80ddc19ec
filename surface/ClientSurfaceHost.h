// ClientSurfaceHost.h: the surface managers inside Corvane.dll: the SurfaceHost over the
// client's process-wide objects, and the calls the client makes to create, use and release
// the TextureManager and the PanelRenderer of a render window.
//
// Host thread only.
#pragma once

#include "surface/PanelRenderer.h"
#include "surface/TextureManager.h"

#include "sdk/VandrelRecords.h"

// Render window creation, after the scene's targets and shared states: the TextureManager
// (gTextureManager) with its blit pipeline. A failed blit effect is reported by the compile
// convention and leaves the manager without shader-drawn copies.
HRESULT CreateClientTextureManager();
// Render window creation, last step: the PanelRenderer (gPanelRenderer).
HRESULT CreateClientPanelRenderer();
// Render window destruction, after the scene: the panel renderer, then the manager.
void ReleaseClientSurfaceManagers();

// The host's panel mesh drawn through the panel renderer (the groups are read with the host's
// mesh functions).
bool RenderClientPanel(SURFHANDLE* surfaces, MESHHANDLE mesh, const MATRIX3& transform);

// The back buffer's 2D layer was used with GDI or a sketchpad in this frame.
void NoteClientLayerAccess();
// After the 3D passes of a frame: the layer is composed when it was used since the last
// composition; the count then starts again.
void ComposeClientLayer();
