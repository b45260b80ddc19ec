// Overlay.h: what the host draws in Render2DOverlay, through the graphics client's surface,
// blit and sketchpad callbacks, as the scenario's overlay section selects: the 2D panel mesh,
// the eleven MFD surfaces (drawn with sketchpads), fills and blits between them, a HUD with a
// sketchpad on the back buffer, and a device context on the back buffer on chosen frames;
// when a run begins, textures requested and surface callbacks called with their answers logged.
// Everything drawn depends on the frame number only, so screenshots repeat. Host thread only.
#pragma once

#include "host/scenario/Scenario.h"
#include "sdk/GraphicsClient.h"

#include <vector>

namespace host {

class Overlay {
public:
    // Per render window: makes surfaces, tools and the panel after clbkCreateRenderWindow;
    // releases them before clbkDestroyRenderWindow.
    // vcDisplays: some vessel has virtual-cockpit displays, which show the MFD surfaces and a
    // HUD surface; they are made and drawn then, even when the scenario's overlay settings
    // leave them out.
    void BeginRun(vdx::GraphicsClient& client, const OverlaySpec& spec, int windowWidth,
                  int windowHeight, bool vcDisplays);
    void EndRun(vdx::GraphicsClient& client);
    // The virtual cockpit's HUD surface and the MFD surfaces it shows, with the tools they are
    // drawn with, when the first vessel with cockpit displays appears (at the start of the run
    // or created during it); nothing when they exist.
    void MakeCockpitDisplays(vdx::GraphicsClient& client);

    // One frame of host 2D drawing (GraphicsClient::Render2DOverlay).
    void Draw(vdx::GraphicsClient& client, uint64_t frame, double simTime);

    SURFHANDLE MfdSurface(int index) const;  // 0 .. 10, none otherwise
    SURFHANDLE VcHudSurface() const { return vcHud; }

    // The virtual cockpit HUD surface (texels) and what is drawn on it: a cross of bars this
    // thick and 120 long about the centre, square marks of this size on a ring of this radius
    // (right, left, below and above the centre), and a bar from (left, top) to
    // (VcHudBarRight(t), bottom), 40 texels long at time 0 and growing by 40 texels a second
    // for ten seconds, then starting again.
    static constexpr int kVcHudSize = 512;
    static constexpr int kVcHudLine = 12;
    static constexpr int kVcHudRing = 100;
    static constexpr int kVcHudMark = 24;
    static constexpr int kVcHudBarLeft = 56, kVcHudBarTop = 420, kVcHudBarBottom = 480;
    static int VcHudBarRight(double simTime);

    static constexpr int kMfdCount = 11;
    static constexpr int kPanelHeight = 256;  // the host's own panel, in panel pixels

private:
    void MakePanel(vdx::GraphicsClient& client);
    void MakeMfds(vdx::GraphicsClient& client);
    void MakeTools(vdx::GraphicsClient& client);
    void DrawMfd(vdx::GraphicsClient& client, int index, uint64_t frame);
    void DrawBlits(vdx::GraphicsClient& client);
    void DrawPanel(vdx::GraphicsClient& client);
    void DrawHud(vdx::GraphicsClient& client, double simTime);
    void DrawWithDc(vdx::GraphicsClient& client);
    void DrawVcHud(vdx::GraphicsClient& client, double simTime);
    void RequestTextures(vdx::GraphicsClient& client);
    void DropTextures(vdx::GraphicsClient& client);
    void CallSurfaces(vdx::GraphicsClient& client);

    OverlaySpec spec;
    int width = 0;
    int height = 0;
    SURFHANDLE mfd[kMfdCount] = {};
    SURFHANDLE vcHud = nullptr;
    MESHHANDLE panelMesh = nullptr;
    bool ownPanelMesh = false;
    SURFHANDLE panelBackground = nullptr;  // made by the host (MakeSurface) or a texture
    bool panelBackgroundMade = false;
    std::vector<SURFHANDLE> panelSurfaces;  // the surfaces array of DrawPanelMesh
    std::vector<SURFHANDLE> textures;       // one per spec.textures entry
    vdx::Font* font = nullptr;
    vdx::Font* hudFont = nullptr;
    vdx::Pen* pen = nullptr;
    vdx::Pen* dottedPen = nullptr;
    vdx::Brush* brush = nullptr;
    vdx::Brush* hudBrush = nullptr;  // the virtual cockpit HUD's filled marks
};

}  // namespace host
