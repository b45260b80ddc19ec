// Overlay.cpp: the host's 2D drawing through the graphics client.
#include "host/session/Overlay.h"

#include "host/session/HostLog.h"
#include "host/session/HostRuntime.h"
#include "host/session/MeshLoading.h"
#include "host/world/MeshStore.h"
#include "sdk/VandrelAPI.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace host {

namespace {

// Sketchpad colours are 0xAABBGGRR (red in the low byte).
constexpr uint32_t kPadGreen = 0x0000FF00u;
constexpr uint32_t kPadWhite = 0x00FFFFFFu;
// Full red and green bytes; in this byte order 0x00FFFF00 would be cyan.
constexpr uint32_t kPadYellow = 0x0000FFFFu;

// The corners of a quad in the order the client expects of MFD groups: top left, top right,
// bottom left, bottom right (it writes 1.002 into u of 1, v of 2 and both of 3).
void AddQuad(VdxMesh& mesh, float x0, float y0, float x1, float y1, int32_t texture, uint32_t flags)
{
    std::vector<NTVERTEX> v(4);
    const float xs[4] = {x0, x1, x0, x1};
    const float ys[4] = {y0, y0, y1, y1};
    for (int i = 0; i < 4; ++i) {
        // The low bit of i gives u and the high bit gives v: corner 2, bottom left, gets (0, 1).
        v[i] = NTVERTEX{xs[i], ys[i], 0.0f, 0.0f, 0.0f, -1.0f, float(i & 1), float(i >> 1)};
    }
    // Two triangles share the edge from top right to bottom left, and both run the same way round.
    AddGroup(mesh, std::move(v), {0, 1, 2, 2, 1, 3}, -1, texture, flags);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Set-up and release
// ---------------------------------------------------------------------------------------------

void Overlay::BeginRun(vdx::GraphicsClient& client, const OverlaySpec& overlay, int windowWidth,
                       int windowHeight, bool vcDisplays)
{
    // The copy comes first because the steps below read spec, and MakeCockpitDisplays changes it
    // by switching the MFDs on. Textures come after the panel, since RequestTextures may blit onto
    // its background.
    spec = overlay;
    width = windowWidth;
    height = windowHeight;
    if (vcDisplays) MakeCockpitDisplays(client);
    MakeMfds(client);
    // The HUD uses the same font and pen set as the displays, so either one calls for the tools.
    if (spec.mfds || spec.hud) MakeTools(client);
    if (spec.panel) MakePanel(client);
    RequestTextures(client);
    if (spec.surfaceCalls) CallSurfaces(client);
}

// Can run more than once in a run: surfaces that exist are kept. Displays listed as missing stay
// null, which DrawMfd and DrawBlits test for.
void Overlay::MakeMfds(vdx::GraphicsClient& client)
{
    if (!spec.mfds) return;
    for (int i = 0; i < kMfdCount; ++i) {
        bool missing = std::find(spec.missingMfds.begin(), spec.missingMfds.end(), i) !=
                       spec.missingMfds.end();
        if (!missing && !mfd[i])
            mfd[i] = client.MakeSurface(unsigned(spec.mfdSize), unsigned(spec.mfdSize));
    }
}

void Overlay::MakeTools(vdx::GraphicsClient& client)
{
    // The font stands for the whole set, so a second call in the same run makes nothing new.
    if (font) return;
    // The size follows the display but does not go below 12: 256 / 12 gives 21, while 100 / 12
    // gives 8 and is raised to 12.
    font = client.MakeFont(std::max(12, spec.mfdSize / 12), true, "Arial", vdx::FONT_BOLD, 0);
    hudFont = client.MakeFont(20, false, "Consolas", vdx::FONT_NORMAL, 0);
    pen = client.MakePen(vdx::PEN_SOLID, 1, kPadGreen);
    dottedPen = client.MakePen(vdx::PEN_DOTTED, 1, kPadYellow);
    brush = client.MakeBrush(0x00204020u);
}

void Overlay::MakeCockpitDisplays(vdx::GraphicsClient& client)
{
    // An existing HUD surface means the cockpit displays were set up earlier in this run.
    if (vcHud) return;
    vcHud = client.MakeSurface(kVcHudSize, kVcHudSize);
    // Changes the overlay's own copy of the settings, so MakeMfds does its work now and Draw
    // paints the displays from here on, even if the scenario left them out.
    spec.mfds = true;
    MakeMfds(client);
    MakeTools(client);
    // Kept out of MakeTools, which returns early when the tools were already made for the overlay
    // before a vessel with cockpit displays appeared.
    hudBrush = client.MakeBrush(kPadGreen);
}

// Either loads the mesh the scenario names or builds one from quads. Both ways leave the mesh in
// panelMesh and its surface list in panelSurfaces, which is what DrawPanel hands to the client.
void Overlay::MakePanel(vdx::GraphicsClient& client)
{
    HostRuntime& rt = Runtime();
    if (!spec.panelMesh.empty()) {
        panelMesh = LoadMeshForClient(spec.panelMesh);
        const VdxMesh* m = rt.meshes ? rt.meshes->Find(panelMesh) : nullptr;
        // This is a copy of the handles, so a later change to the mesh's own list does not reach
        // the panel.
        if (m) panelSurfaces = m->textures;
        // panelBackground stays null on this path, so RequestTextures has no background to blit
        // onto.
        return;
    }
    // The host's panel: a background, the eleven MFDs in a row, and a hidden group that would
    // cover everything if it were drawn.
    const float w = static_cast<float>(width / spec.panelScale);
    const float h = static_cast<float>(kPanelHeight);
    if (!spec.panelTexture.empty()) {
        panelBackground = client.RequestTexture(spec.panelTexture.c_str(), TEXREQ_SHARED);
    } else {
        panelBackground = client.MakeSurface(unsigned(w), unsigned(h));
        // Tells EndRun that the background came from MakeSurface and has to go back through
        // DropSurface.
        panelBackgroundMade = panelBackground != nullptr;
        if (panelBackground) {
            client.FillWhole(panelBackground, client.ComposeDeviceColour(0x40, 0x48, 0x50));
            // A width of 0 reaches to the edge, as in DrawBlits, which makes a light strip six
            // pixels high along the top.
            client.FillRectangle(panelBackground, 0, 0, 0, 6,
                                 client.ComposeDeviceColour(0xA0, 0xA8, 0xB0));
        }
    }
    // The background quads use texture index 0, which is this one entry. It is present even when
    // the background is null, so the index stays within the list.
    panelSurfaces = {panelBackground};
    auto mesh = std::make_unique<VdxMesh>();
    mesh->name = "Vandrel panel";
    // w is the window width divided by the panel scale, so the scaled panel spans the window: at
    // 1280 pixels and scale 0.5 the quad is 2560 wide and is drawn 1280 wide.
    AddQuad(*mesh, 0, 0, w, h, 0, 0);
    const float size = 100.0f;
    for (int i = 0; i < kMfdCount; ++i) {
        // A display is 100 wide with a gap of 12: the first starts at 12, the last at 1132 and
        // ends at 1232.
        float x = 12.0f + static_cast<float>(i) * 112.0f;
        // These texture indices name display i and are not positions in panelSurfaces, which holds
        // the background alone.
        AddQuad(*mesh, x, 40.0f, x + size, 40.0f + size,
                static_cast<int32_t>(PANEL_MFD_TEXIDX_FIRST + uint32_t(i)), 0);
    }
    AddQuad(*mesh, 0, 0, w, h, 0, GRPFLAG_HIDDEN);
    // The store takes the mesh over. Without a store the handle is null, the mesh is freed on
    // return and DrawPanel draws nothing.
    panelMesh = rt.meshes ? rt.meshes->Add(std::move(mesh)) : nullptr;
    ownPanelMesh = panelMesh != nullptr;
}

void Overlay::EndRun(vdx::GraphicsClient& client)
{
    // Handles are set to null as they are released, because the Make functions treat a handle that
    // is not null as already made; one left over would keep the next run from making its own.
    DropTextures(client);
    for (SURFHANDLE& s : mfd) {
        if (s) client.DropSurface(s);
        s = nullptr;
    }
    if (vcHud) client.DropSurface(vcHud);
    vcHud = nullptr;
    if (panelBackground && panelBackgroundMade) client.DropSurface(panelBackground);
    panelBackground = nullptr;
    // The list only repeats handles held elsewhere, so it is emptied and nothing is released
    // through it.
    panelSurfaces.clear();
    // Applies to a mesh loaded by name as well as to the one built here.
    if (panelMesh && Runtime().meshes) Runtime().meshes->Delete(panelMesh);
    panelMesh = nullptr;
    // There is no test for null: a tool that this run did not need is passed as null.
    client.DropFont(font);
    client.DropFont(hudFont);
    client.DropPen(pen);
    client.DropPen(dottedPen);
    client.DropBrush(brush);
    client.DropBrush(hudBrush);
    font = hudFont = nullptr;
    pen = dottedPen = nullptr;
    brush = hudBrush = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Textures and surface calls: what a module would ask, with the client's answers in the log
// ---------------------------------------------------------------------------------------------

namespace {

// "WxH", or "no size" when the client has none for the handle.
std::string SizeText(vdx::GraphicsClient& client, SURFHANDLE s)
{
    unsigned w = 0;
    unsigned h = 0;
    if (!client.QuerySurfaceSize(s, &w, &h)) return "no size";
    return std::to_string(w) + "x" + std::to_string(h);
}

const char* YesNo(bool answer) { return answer ? "true" : "false"; }

}  // namespace

void Overlay::RequestTextures(vdx::GraphicsClient& client)
{
    // textures keeps one entry per request, null ones included, because DropTextures finds the
    // name for an entry by its index in spec.textures.
    textures.clear();
    for (const OverlayTexture& t : spec.textures) {
        SURFHANDLE s = client.RequestTexture(t.name.c_str(), t.flags);
        // Requests that gave the same handle name the same number: the first such request.
        const size_t first =
            size_t(std::find(textures.begin(), textures.end(), s) - textures.begin());
        // Appended after the search, so a handle seen for the first time gets its own index as its
        // number: handles A, B, A are logged as 0, 1, 0.
        textures.push_back(s);
        if (!s) {
            Log().Printf("host: texture %s flags %d: none", t.name.c_str(), t.flags);
        } else {
            Log().Printf("host: texture %s flags %d: surface #%zu, size %s", t.name.c_str(),
                         t.flags, first, SizeText(client, s).c_str());
        }
        // The blit is tried even when the request gave no surface, and the answer is logged.
        if (t.blitAt && panelBackground) {
            const bool done =
                client.BlitAt(panelBackground, int(t.blitAt->x), int(t.blitAt->y), s, 0);
            Log().Printf("host: texture %s blitted onto the panel: %s", t.name.c_str(),
                         YesNo(done));
        }
    }
}

void Overlay::DropTextures(vdx::GraphicsClient& client)
{
    // Drops once per successful request, so a texture handed out twice is also dropped twice.
    for (size_t i = 0; i < textures.size(); ++i) {
        if (!textures[i]) continue;
        // The release itself happens inside the log call's arguments; removing the log line would
        // remove the drop.
        Log().Printf("host: texture %s dropped: %s", spec.textures[i].name.c_str(),
                     YesNo(client.DropTexture(textures[i])));
    }
    textures.clear();
}

void Overlay::CallSurfaces(vdx::GraphicsClient& client)
{
    // The two helpers only write answers to the log, and no result changes what follows. Many of
    // the client calls sit in the helpers' arguments, so the order of these statements is the
    // order the client sees.
    auto made = [&](const char* call, SURFHANDLE s) {
        if (s)
            Log().Printf("host: surface call %s: surface, size %s", call,
                         SizeText(client, s).c_str());
        else
            Log().Printf("host: surface call %s: none", call);
    };
    auto answer = [](const char* call, bool result) {
        Log().Printf("host: surface call %s: %s", call, YesNo(result));
    };

    // Kept until the end as the target of the colour key, fill and bitmap calls below.
    SURFHANDLE big = client.MakeSurface(4096, 4096);
    made("MakeSurface(4096, 4096)", big);
    SURFHANDLE wide = client.MakeSurface(4097, 1);
    made("MakeSurface(4097, 1)", wide);
    SURFHANDLE empty = client.MakeSurface(0, 5);
    made("MakeSurface(0, 5)", empty);
    SURFHANDLE small = client.MakeSurfaceWithAttributes(64, 32, 0x5);
    made("MakeSurfaceWithAttributes(64, 32, 5)", small);
    Log().Printf("host: surface call QuerySurfaceSize(none): %s",
                 SizeText(client, nullptr).c_str());

    // One reference added, so two releases are due; the third names a released surface.
    client.AddSurfaceReference(small);
    answer("DropSurface 1 of 2", client.DropSurface(small));
    answer("DropSurface 2 of 2", client.DropSurface(small));
    answer("DropSurface of a released surface", client.DropSurface(small));
    Log().Printf("host: surface call QuerySurfaceSize of a released surface: %s",
                 SizeText(client, small).c_str());

    answer("ApplyColourKey(none)", client.ApplyColourKey(nullptr, 0x00FF8000u));
    answer("ApplyColourKey(0x00FF8000)", client.ApplyColourKey(big, 0x00FF8000u));
    Log().Printf("host: surface call ComposeDeviceColour(1, 2, 3): 0x%08X",
                 client.ComposeDeviceColour(1, 2, 3));
    answer("FillRectangle(none)", client.FillRectangle(nullptr, 0, 0, 8, 8, 0xFF00FF00u));
    answer("FillRectangle at x -1", client.FillRectangle(big, -1, 0, 8, 8, 0xFF00FF00u));

    // The bitmap comes from the executable's own resources. LoadBitmapA gives null when it is not
    // there, and the calls below then run with null and log that answer.
    HBITMAP splash = LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(273));
    SURFHANDLE picture = client.MakeSurfaceFromBitmap(splash);
    made("MakeSurfaceFromBitmap(splash)", picture);
    answer("MakeSurfaceFromBitmap(none)", client.MakeSurfaceFromBitmap(nullptr) != nullptr);
    // The client copies a bitmap only over a whole surface of its size.
    answer("CopyBitmapToSurface(splash) over its own size",
           client.CopyBitmapToSurface(picture, splash, 0, 0, 0, 0));
    answer("CopyBitmapToSurface(splash) at (2, 3) onto 4096 x 4096",
           client.CopyBitmapToSurface(big, splash, 2, 3, 0, 0));
    // Deleted only after the last copy that reads it; a bitmap from LoadBitmapA belongs to the
    // caller.
    if (splash) DeleteObject(splash);

    // The small surface is not released here, as its two references were given back above.
    if (big) client.DropSurface(big);
    if (picture) client.DropSurface(picture);
}

SURFHANDLE Overlay::MfdSurface(int index) const
{
    return index >= 0 && index < kMfdCount ? mfd[index] : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------------------------

void Overlay::Draw(vdx::GraphicsClient& client, uint64_t frame, double simTime)
{
    // The displays are painted first because DrawBlits copies from display 0 to display 1 and the
    // panel shows the results. The HUD comes after the panel so that it lies on top in the back
    // buffer.
    if (spec.mfds) {
        for (int i = 0; i < kMfdCount; ++i) DrawMfd(client, i, frame);
    }
    if (spec.blits) DrawBlits(client);
    if (spec.panel) DrawPanel(client);
    if (spec.hud) DrawHud(client, simTime);
    // Tests the surface and not a setting, since a vessel with cockpit displays can appear during
    // the run.
    if (vcHud) DrawVcHud(client, simTime);
    if (std::find(spec.dcFrames.begin(), spec.dcFrames.end(), static_cast<int>(frame)) !=
        spec.dcFrames.end()) {
        DrawWithDc(client);
    }
}

void Overlay::DrawMfd(vdx::GraphicsClient& client, int index, uint64_t frame)
{
    SURFHANDLE s = mfd[index];
    if (!s) return;
    const int n = spec.mfdSize;
    // A dark tint of its own per display, so each one is told apart in a picture.
    uint8_t r = static_cast<uint8_t>(0x10 + 0x14 * (index % 4));
    uint8_t g = static_cast<uint8_t>(0x10 + 0x10 * (index % 3));
    // Blue alone tells the displays apart: it rises by 0x0C each time, from 0x20 for display 0 to
    // 0x98 for display 10, and so fits a byte. Red repeats after four displays and green after
    // three.
    uint8_t b = static_cast<uint8_t>(0x20 + 0x0C * index);
    client.FillWhole(s, client.ComposeDeviceColour(r, g, b));
    vdx::Sketchpad* pad = client.OpenSketchpad(s);
    // Without a sketchpad the display keeps its plain tint.
    if (!pad) return;
    pad->SelectFont(font);
    pad->SelectPen(pen);
    pad->SelectBrush(brush);
    pad->SetTextColour(kPadGreen);
    pad->SetBackgroundMode(vdx::Sketchpad::BK_TRANSPARENT);
    char title[16];
    std::snprintf(title, sizeof title, "MFD %d", index);
    pad->SetTextAlignment(vdx::Sketchpad::CENTER, vdx::Sketchpad::TOP);
    pad->PrintText(n / 2, 4, title, static_cast<int>(std::strlen(title)));
    pad->SetTextAlignment(vdx::Sketchpad::LEFT, vdx::Sketchpad::TOP);
    // The low 16 bits are used as the line height, which places the shapes below the title. If the
    // client reports 0, n / 12 takes its place.
    int line = static_cast<int>(pad->GetCharacterSize() & 0xFFFF);
    if (line <= 0) line = n / 12;
    pad->DrawLine(8, line + 8, n - 8, line + 8);
    pad->DrawRectangle(8, line + 16, n / 2 - 4, n / 2);
    pad->DrawEllipse(n / 2 + 4, line + 16, n - 8, n / 2);
    // A concave arrow.
    const vdx::IVECTOR2 arrow[7] = {{n / 4, n / 2 + 8},  {n / 2, n / 2 + 24}, {n / 4, n / 2 + 40},
                                    {n / 4, n / 2 + 30}, {8, n / 2 + 30},     {8, n / 2 + 18},
                                    {n / 4, n / 2 + 18}};
    // With n = 256 the tip is at (128, 152), pointing right, and the shaft runs from x 8 to 64
    // between y 146 and 158.
    pad->DrawPolygon(arrow, 7);
    // Two strokes and two triangles through the base's multi-part calls.
    const vdx::IVECTOR2 strokes[5] = {{n / 2 + 8, n / 2 + 8},
                                      {n - 8, n / 2 + 8},
                                      {n - 8, n / 2 + 40},
                                      {n / 2 + 8, n / 2 + 40},
                                      {n - 8, n / 2 + 24}};
    const int strokeCounts[2] = {3, 2};
    pad->SelectPen(dottedPen);
    // The counts split one point array: the first three points make one open stroke and the last
    // two another, so the counts must add up to the five points given.
    pad->PolyPolyline(strokes, strokeCounts, 2);
    // Back to the solid pen, or the triangles would be outlined with dots.
    pad->SelectPen(pen);
    const vdx::IVECTOR2 triangles[6] = {{8, n - 40},  {24, n - 56}, {40, n - 40},
                                        {48, n - 40}, {64, n - 56}, {80, n - 40}};
    const int triangleCounts[2] = {3, 3};
    pad->PolyPolygon(triangles, triangleCounts, 2);
    // A marker that moves one pixel a frame along the bottom edge.
    int x = 8 + static_cast<int>(frame % static_cast<uint64_t>(std::max(1, n - 16)));
    // x runs from 8 to n - 9 and starts again: with n = 256, frame 239 is at 247 and frame 240 at
    // 8. The max with 1 avoids a remainder by zero on a display of 16 pixels or less.
    pad->DrawPixel(x, n - 6, kPadWhite);
    pad->DrawPixel(n + 10, n + 10, kPadWhite);  // outside the surface: nothing happens
    const char* text = "Vandrel reference host: text box with words that wrap";
    pad->TextBox(n / 2 + 8, n - 56, n - 8, n - 8, text, static_cast<int>(std::strlen(text)));
    client.CloseSketchpad(pad);
}

void Overlay::DrawBlits(vdx::GraphicsClient& client)
{
    // Needs both displays, and either may be listed as missing. DrawMfd refills them each frame,
    // so marks from earlier frames do not pile up.
    SURFHANDLE a = mfd[0];
    SURFHANDLE b = mfd[1];
    if (!a || !b) return;
    const int n = spec.mfdSize;
    // A red corner up to the edges, copied plainly, scaled, and with a colour key.
    client.FillRectangle(a, n - 40, n - 40, 0, 0, client.ComposeDeviceColour(0xE0, 0x20, 0x20));
    // With n = 256 the 40 x 40 square at (216, 216) of display 0 goes to (0, 216) of display 1;
    // the next call shrinks it to 20 x 20 at (236, 0).
    client.BlitRectangle(b, 0, n - 40, a, n - 40, n - 40, 40, 40, 0);
    client.BlitScaled(b, n - 20, 0, 20, 20, a, n - 40, n - 40, 40, 40, 0);
    // Composed by the same call as the fill above, so the key equals the colour written there. It
    // has to be set before the blit that uses it.
    client.ApplyColourKey(a, client.ComposeDeviceColour(0xE0, 0x20, 0x20));
    client.BlitAt(b, n / 2, n / 2, a, 1);
}

void Overlay::DrawPanel(vdx::GraphicsClient& client)
{
    if (!panelMesh) return;
    // By default the panel's bottom edge sits on the window's: with height 768 and scale 0.5 the
    // 256 panel pixels take 128, so y is 640. Panel pixel (100, 40) then lands on (50, 660). A
    // panelOffset replaces both x and y.
    const double y =
        spec.panelOffset ? spec.panelOffset->y : height - kPanelHeight * spec.panelScale;
    const double x = spec.panelOffset ? spec.panelOffset->x : 0.0;
    // Panel pixel (px, py) lands on window pixel (sx px + tx, sy py + ty).
    MATRIX3 transform = {spec.panelScale, 0.0, x, 0.0, spec.panelScale, y, 0.0, 0.0, 1.0};
    // data() of an empty vector may be null or not, so a panel without textures passes null
    // explicitly.
    SURFHANDLE* surfaces = panelSurfaces.empty() ? nullptr : panelSurfaces.data();
    client.DrawPanelMesh(surfaces, panelMesh, transform, false);
}

void Overlay::DrawHud(vdx::GraphicsClient& client, double simTime)
{
    // Null stands for the back buffer, so the coordinates here are window pixels.
    vdx::Sketchpad* pad = client.OpenSketchpad(nullptr);
    if (!pad) return;
    pad->SelectFont(hudFont);
    pad->SelectPen(pen);
    // With no brush the rectangle and ellipse are outlines and the scene shows through.
    pad->SelectBrush(nullptr);
    pad->SetTextColour(kPadGreen);
    pad->SetTextAlignment(vdx::Sketchpad::LEFT, vdx::Sketchpad::TOP);
    char text[64];
    int length = std::snprintf(text, sizeof text, "Vandrel HUD  t = %.2f s", simTime);
    pad->PrintText(16, 16, text, length);
    const int cx = width / 2;
    const int cy = height / 2;
    pad->DrawLine(cx - 24, cy, cx - 6, cy);
    pad->DrawLine(cx + 6, cy, cx + 24, cy);
    // DrawLineTo starts where MoveCursor put the cursor; this draws the cross's upper arm.
    pad->MoveCursor(cx, cy - 24);
    pad->DrawLineTo(cx, cy - 6);
    pad->DrawRectangle(cx - 60, cy - 40, cx + 60, cy + 40);
    pad->DrawEllipse(cx - 30, cy - 30, cx + 30, cy + 30);
    for (int i = 0; i < 8; ++i) pad->DrawPixel(cx - 4 + i, cy + 50, kPadWhite);
    client.CloseSketchpad(pad);
}

int Overlay::VcHudBarRight(double simTime)
{
    // Reduces the time to 0 up to 10 seconds, and floor keeps that true below zero: -1 gives 9. At
    // 12.5 s the rest is 2.5 and the bar ends at 56 + 40 + 100 = 196. Its furthest end is 495,
    // inside the 512 texels.
    const double seconds = simTime - 10.0 * std::floor(simTime / 10.0);
    return kVcHudBarLeft + 40 + static_cast<int>(40.0 * seconds);
}

// The virtual cockpit's HUD: green marks on black, which the client shows on the HUD group: the
// time as text along the top, a cross of two bars and four square marks on a ring about the
// centre, and a bar along the bottom whose length follows the time. Filled shapes, so that
// they survive the HUD's minification on screen.
void Overlay::DrawVcHud(vdx::GraphicsClient& client, double simTime)
{
    // Cleared on each call, since the bar jumps back to its short length every ten seconds and the
    // old one would remain.
    client.FillWhole(vcHud, client.ComposeDeviceColour(0, 0, 0));
    vdx::Sketchpad* pad = client.OpenSketchpad(vcHud);
    if (!pad) return;
    // Half sizes, because the shapes are laid out from their centres: c = 256, w = 6, m = 12.
    const int c = kVcHudSize / 2, w = kVcHudLine / 2, r = kVcHudRing, m = kVcHudMark / 2;
    pad->SelectFont(hudFont);
    pad->SelectPen(pen);
    pad->SelectBrush(hudBrush);
    pad->SetTextColour(kPadGreen);
    pad->SetTextAlignment(vdx::Sketchpad::CENTER, vdx::Sketchpad::TOP);
    char text[48];
    int length = std::snprintf(text, sizeof text, "VC HUD  %.1f s", simTime);
    pad->PrintText(c, 24, text, length);
    pad->DrawRectangle(c - 60, c - w, c + 60, c + w);
    pad->DrawRectangle(c - w, c - 60, c + w, c + 60);
    // The ring radius keeps the marks off the cross: the right one spans x 344 to 368, while the
    // bar ends at 316.
    const int marks[4][2] = {{c + r, c}, {c - r, c}, {c, c + r}, {c, c - r}};
    for (const auto& k : marks) pad->DrawRectangle(k[0] - m, k[1] - m, k[0] + m, k[1] + m);
    pad->DrawRectangle(kVcHudBarLeft, kVcHudBarTop, VcHudBarRight(simTime), kVcHudBarBottom);
    client.CloseSketchpad(pad);
}

void Overlay::DrawWithDc(vdx::GraphicsClient& client)
{
    // Null again means the back buffer. Each device context obtained here must be given back, or
    // the client cannot tell that GDI drawing is over.
    HDC dc = client.AcquireSurfaceDC(nullptr);
    if (!dc) return;
    RECT box = {width - 120, 16, width - 16, 48};
    HBRUSH yellow = CreateSolidBrush(RGB(0xF0, 0xD0, 0x20));
    FillRect(dc, &box, yellow);
    // FillRect takes the brush as an argument and never selects it into dc, so it can be deleted
    // at once.
    DeleteObject(yellow);
    // Keeps the text from painting its own background over the yellow box.
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    TextOutA(dc, width - 108, 24, "GDI", 3);
    client.GiveBackSurfaceDC(nullptr, dc);
}

}  // namespace host
