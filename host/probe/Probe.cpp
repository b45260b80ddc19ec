// Probe.cpp: Probe.dll, a graphics client for testing the host. It writes every callback it
// receives to the host log ("probe: NAME ..."), fills its render window with two known colours
// and a white square with plain GDI, and does what its item file Probe.cfg asks:
//
//   Colour = 0xRRGGBB         left half of the window (default 0x2040C0)
//   Colour2 = 0xRRGGBB        right half (default 0xC04020)
//   MessageBox = TEXT         an OK box owned by the render window, after it is made
//   MessageBoxYesNo = TEXT    a Yes/No box there
//   ItemFileTest = 1          in clbkInitialise: write ProbeItems.cfg, read it back, read a
//                             missing key and a missing file, and log what came back
//   QueryParams = 1           in BuildVisuals: log the world (bodies, vessels, camera, params)
//   HangInFrame = N           RenderFrame number N (0-based) sleeps for ten minutes
//   Register = 0              InitModule makes no client and registers none
//   Surfaces = 1              MakeSurface gives surfaces (records of their size, no pixels) and
//                             OpenSketchpad a pad on them or on the back buffer
//   PadLog = 1                the pads log their primitives (the base Sketchpad builds TextBox,
//                             PolyPolygon and PolyPolyline from them)
#include "sdk/VandrelAPI.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------------------------------------
// Log helpers
// ---------------------------------------------------------------------------------------------

void Say(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));

// The prefix takes 7 characters, so the formatted text starts at index 7 and has 1017 bytes with
// its terminator. Longer text is cut at 1016 characters, not written past the buffer.
void Say(const char* format, ...)
{
    char text[1024] = "probe: ";
    va_list args;
    va_start(args, format);
    std::vsnprintf(text + 7, sizeof text - 7, format, args);
    va_end(args);
    vdxWriteLog(text);
}

// ---------------------------------------------------------------------------------------------
// Surfaces and pads without pixels
// ---------------------------------------------------------------------------------------------

struct ProbeSurface {
    unsigned width;
    unsigned height;
};

// A pad of fixed 8 x 16 pixel characters that logs what it is asked to draw. It keeps the
// host's TextBox, PolyPolygon and PolyPolyline, which call the primitives below.
class ProbePad : public vdx::Sketchpad {
public:
    ProbePad(SURFHANDLE s, bool logging) : Sketchpad(s), log(logging) {}

    // The width sits in the high word and the height in the low word, so 8 by 16 gives 0x00080010.
    // GetTextWidth has to use the same 8, or layouts built from both would not agree.
    uint32_t GetCharacterSize() override { return (8u << 16) | 16u; }
    uint32_t GetTextWidth(const char* text, int length) override
    {
        if (!text) return 0;
        // A length of 0 or less means the whole terminated string: "MFD" with 0 gives 24 pixels,
        // and with 2 it gives 16.
        return 8u *
               static_cast<uint32_t>(length > 0 ? length : static_cast<int>(std::strlen(text)));
    }
    bool PrintText(int x, int y, const char* text, int length) override
    {
        // The precision stops the output after length characters, so a text with a positive length
        // needs no terminator. A negative length prints the whole string, and 0 prints empty
        // brackets.
        if (log) Say("pad PrintText %d %d [%.*s]", x, y, length, text);
        return true;
    }
    void DrawPolygon(const vdx::IVECTOR2* points, int count) override
    {
        // Reads the first point without looking at count, so with logging on the caller must pass
        // at least one point. The same holds for DrawPolyline.
        if (log) Say("pad DrawPolygon %d first %d,%d", count, points[0].x, points[0].y);
    }
    void DrawPolyline(const vdx::IVECTOR2* points, int count) override
    {
        if (log) Say("pad DrawPolyline %d first %d,%d", count, points[0].x, points[0].y);
    }

private:
    bool log;
};

// The item file writes red in the high byte, but a COLORREF keeps red in the low one: 0x2040C0
// splits into 0x20, 0x40 and 0xC0 and comes out as 0xC04020.
COLORREF ToColorRef(uint32_t rgb) { return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

// Changes value only when the key exists and starts with a hex number, so the caller's default
// survives otherwise. Base 16 takes the digits with or without a leading 0x.
bool ReadHex(FILEHANDLE f, const char* key, uint32_t& value)
{
    char text[VDX_ITEM_STRING_MAX] = {};
    if (!vdxReadItem_string(f, key, text)) return false;
    char* end = nullptr;
    unsigned long v = std::strtoul(text, &end, 16);
    // strtoul leaves end at the start when it found no digits. Without this test such a text would
    // count as the colour 0, which is black.
    if (end == text) return false;
    value = static_cast<uint32_t>(v);
    return true;
}

// ---------------------------------------------------------------------------------------------
// The probe client
// ---------------------------------------------------------------------------------------------

class Probe : public vdx::GraphicsClient {
public:
    // Without Probe.cfg the members keep the defaults given at their declarations, and the probe
    // runs as a plain client that logs and paints.
    explicit Probe(HINSTANCE module) : GraphicsClient(module)
    {
        FILEHANDLE f = vdxOpenFile("Probe.cfg", FILE_IN, ROOT);
        if (f) {
            ReadHex(f, "Colour", colour1);
            ReadHex(f, "Colour2", colour2);
            // vdxReadItem_string is given no buffer size, so the buffer must have the full
            // VDX_ITEM_STRING_MAX characters. It is reused for both texts, which are copied into
            // strings at once.
            char text[VDX_ITEM_STRING_MAX] = {};
            if (vdxReadItem_string(f, "MessageBox", text)) boxText = text;
            if (vdxReadItem_string(f, "MessageBoxYesNo", text)) yesNoText = text;
            int flag = 0;
            if (vdxReadItem_int(f, "ItemFileTest", flag)) itemFileTest = flag != 0;
            flag = 0;
            if (vdxReadItem_int(f, "QueryParams", flag)) queryParams = flag != 0;
            // Read straight into the member, with no flag in between: the -1 it starts with
            // matches no frame number, so no frame hangs unless the file names one.
            vdxReadItem_int(f, "HangInFrame", hangInFrame);
            flag = 0;
            if (vdxReadItem_int(f, "Surfaces", flag)) withSurfaces = flag != 0;
            flag = 0;
            if (vdxReadItem_int(f, "PadLog", flag)) padLog = flag != 0;
            vdxCloseFile(f, FILE_IN);
        }
        Say("constructed (window %dx%d)", videoSettings.width, videoSettings.height);
    }

    ~Probe() override
    {
        // Frees the records that the host never gave back through DropSurface. Handles to them are
        // dead from here on.
        for (ProbeSurface* s : surfaces) delete s;
        Say("destroyed");
    }

    // --- vdx::Module -----------------------------------------------------------------------
    void clbkSimulationStart(int mode) override { Say("clbkSimulationStart %d", mode); }
    void clbkSimulationEnd() override { Say("clbkSimulationEnd"); }
    void clbkPreStep(double t, double dt, double) override
    {
        Say("clbkPreStep t=%.3f dt=%.3f", t, dt);
    }
    void clbkPostStep(double t, double dt, double) override
    {
        Say("clbkPostStep t=%.3f dt=%.3f", t, dt);
    }
    void clbkTimeJump(double t, double, double) override { Say("clbkTimeJump t=%.3f", t); }
    void clbkFocusChanged(OBJHANDLE now, OBJHANDLE) override
    {
        Say("clbkFocusChanged %s", Name(now).c_str());
    }
    void clbkTimeAccChanged(double now, double) override { Say("clbkTimeAccChanged %g", now); }
    void NotifyVesselCreated(OBJHANDLE v) override
    {
        Say("NotifyVesselCreated %s", Name(v).c_str());
    }
    void NotifyVesselDeleted(OBJHANDLE v) override
    {
        Say("NotifyVesselDeleted %s", Name(v).c_str());
    }
    void clbkVesselJump(OBJHANDLE v) override { Say("clbkVesselJump %s", Name(v).c_str()); }
    void clbkPause(bool paused) override { Say("clbkPause %d", paused ? 1 : 0); }

    // --- vdx::GraphicsClient ---------------------------------------------------------------
    bool clbkInitialise() override
    {
        Say("clbkInitialise");
        if (itemFileTest) RunItemFileTest();
        // The file test only logs, so the outcome of the initialisation is the base class's alone.
        return GraphicsClient::clbkInitialise();
    }
    void CloseVideoTab() override { Say("CloseVideoTab"); }
    SURFHANDLE RequestTexture(const char* name, int flags) override
    {
        Say("RequestTexture %s %d", name ? name : "(none)", flags);
        if (!withSurfaces) return nullptr;
        // Each call makes a new record, whatever the name, so the same texture requested twice
        // gives two handles. It goes into the same list as those of MakeSurface, and IsSurface
        // therefore knows it too.
        auto* s = new ProbeSurface{1, 1};
        surfaces.push_back(s);
        return reinterpret_cast<SURFHANDLE>(s);
    }
    bool DropTexture(SURFHANDLE) override
    {
        Say("DropTexture");
        // The record stays in the list even so; it goes when DropSurface is called on its handle
        // or when the probe is destroyed.
        return false;
    }
    bool ChangeMeshTexture(DEVMESHHANDLE, unsigned i, SURFHANDLE t) override
    {
        Say("ChangeMeshTexture %u %s", i, t ? "surface" : "none");
        return false;
    }
    int ChangeMeshMaterial(DEVMESHHANDLE, unsigned i, const MATERIAL* m) override
    {
        // A null material is logged as zeros, so in the log it looks the same as a material whose
        // values are all 0.
        Say("ChangeMeshMaterial %u diffuse %g %g %g %g power %g", i, m ? m->diffuse.r : 0,
            m ? m->diffuse.g : 0, m ? m->diffuse.b : 0, m ? m->diffuse.a : 0, m ? m->power : 0);
        return 1;
    }
    bool ChangeMeshProperty(DEVMESHHANDLE, unsigned p, unsigned v) override
    {
        Say("ChangeMeshProperty %u %u", p, v);
        return false;
    }
    int ForwardVisualEvent(VISHANDLE, int e, int c) override
    {
        Say("ForwardVisualEvent %d %d", e, c);
        return 0;
    }
    DEVMESHHANDLE LookupVisualMesh(VISHANDLE, int i) override
    {
        Say("LookupVisualMesh %d", i);
        return nullptr;
    }
    int ApplyMeshGroupEdit(DEVMESHHANDLE, int g, GROUPEDITSPEC* e) override
    {
        // Has to come first, since the vertex and the flags below are read through the record.
        if (!e) {
            Say("ApplyMeshGroupEdit %d (no record)", g);
            return 1;
        }
        // The record as the host made it: flags, user flags, vertex count, the first vertex
        // and whether a vertex list came with it.
        const NTVERTEX v = e->Vtx && e->nVtx ? e->Vtx[0] : NTVERTEX{};
        Say("ApplyMeshGroupEdit %d flags 0x%X user 0x%X vertices %u (%g %g %g %g %g %g %g %g) "
            "list %s",
            g, e->flags, e->UsrFlag, e->nVtx, v.x, v.y, v.z, v.nx, v.ny, v.nz, v.tu, v.tv,
            e->vIdx ? "yes" : "no");
        return 1;
    }
    void NotePopupsChanged() override
    {
        const HWND* windows = nullptr;
        // The host's list is fetched afresh at each notice and only counted; the pointer is not
        // kept, as it may be stale by the next change.
        unsigned n = GetPopupList(&windows);
        Say("NotePopupsChanged (%u popup windows)", n);
    }
    int clbkQueryA(int a) override
    {
        Say("clbkQueryA %d", a);
        return 0;
    }
    vdx::ParticleStream* MakeExhaustStream(PARTICLESTREAMSPEC*, OBJHANDLE v, const double*,
                                           const VECTOR3&, const VECTOR3&) override
    {
        Say("MakeExhaustStream %s", Name(v).c_str());
        // Null tells the host that there is no stream. The other two stream callbacks answer the
        // same way, so the probe never owns one.
        return nullptr;
    }
    vdx::ParticleStream* MakeTrackedExhaustStream(PARTICLESTREAMSPEC*, OBJHANDLE v, const double*,
                                                  const VECTOR3*, const VECTOR3*) override
    {
        Say("MakeTrackedExhaustStream %s", Name(v).c_str());
        return nullptr;
    }
    vdx::ParticleStream* MakeReentryStream(PARTICLESTREAMSPEC*, OBJHANDLE v) override
    {
        Say("MakeReentryStream %s", Name(v).c_str());
        return nullptr;
    }
    void* clbkCreateAnnotation() override
    {
        Say("clbkCreateAnnotation");
        return nullptr;
    }
    LRESULT RenderWndProc(HWND w, UINT m, WPARAM wp, LPARAM lp) override
    {
        if (m == WM_KEYDOWN) Say("RenderWndProc WM_KEYDOWN 0x%02X", static_cast<unsigned>(wp));
        if (m == WM_KEYUP) Say("RenderWndProc WM_KEYUP 0x%02X", static_cast<unsigned>(wp));
        if (m == WM_CLOSE) Say("RenderWndProc WM_CLOSE");
        // The base class handles every message, including the three logged above, so the probe's
        // log does not alter how the window behaves.
        return GraphicsClient::RenderWndProc(w, m, wp, lp);
    }
    LRESULT VideoTabMessage(HWND, UINT m, WPARAM, LPARAM) override
    {
        Say("VideoTabMessage 0x%04X", m);
        return 0;
    }
    bool QueryFullscreen() const override
    {
        Say("QueryFullscreen");
        return GraphicsClient::QueryFullscreen();
    }
    void QueryViewportSize(unsigned* w, unsigned* h) const override
    {
        Say("QueryViewportSize");
        GraphicsClient::QueryViewportSize(w, h);
    }
    bool QueryRenderParameter(int n, int*) const override
    {
        Say("QueryRenderParameter %d", n);
        return false;
    }
    // Draws nothing: it sorts the mesh's groups into counts and logs them. The order of the tests
    // matters, as a hidden group counts as hidden whatever texture it has. A group that fits none
    // of the three tests appears only in the total.
    void DrawPanelMesh(SURFHANDLE* panelSurfaces, MESHHANDLE m, const MATRIX3& t, bool) override
    {
        // What the client would draw: groups with an MFD that exists or a panel surface.
        unsigned groups = vdxMeshGroupCount(m);
        unsigned mfds = 0;
        unsigned hidden = 0;
        unsigned surfaced = 0;
        for (unsigned g = 0; g < groups; ++g) {
            const MESHGROUP* grp = vdxMeshGroup(m, g);
            if (grp->UsrFlag & GRPFLAG_HIDDEN) {
                ++hidden;
            } else if (static_cast<uint32_t>(grp->TexIdx) >= PANEL_MFD_TEXIDX_FIRST) {
                // The distance from PANEL_MFD_TEXIDX_FIRST is the MFD number, so an index 3 above
                // it asks for MFD 3. The group counts only if the host has a surface for that MFD,
                // so without an overlay the count stays 0.
                mfds += GetMFDSurface(static_cast<int>(static_cast<uint32_t>(grp->TexIdx) -
                                                       PANEL_MFD_TEXIDX_FIRST))
                            ? 1
                            : 0;
            } else if (panelSurfaces && grp->TexIdx >= 0 && IsSurface(panelSurfaces[grp->TexIdx])) {
                ++surfaced;
            }
        }
        // The log calls m11 and m22 the scales and m13 and m23 the offsets in x and y; the other
        // elements of the matrix are not logged.
        Say("DrawPanelMesh %u groups, %u MFDs, %u surfaces, %u hidden, sx %g tx %g sy %g ty %g",
            groups, mfds, surfaced, hidden, t.m11, t.m13, t.m22, t.m23);
    }
    SURFHANDLE MakeSurfaceFromBitmap(HBITMAP) override
    {
        Say("MakeSurfaceFromBitmap");
        return nullptr;
    }
    SURFHANDLE MakeSurfaceWithAttributes(unsigned w, unsigned h, unsigned a) override
    {
        Say("MakeSurfaceWithAttributes %u %u %u", w, h, a);
        return nullptr;
    }
    SURFHANDLE MakeSurface(unsigned w, unsigned h) override
    {
        Say("MakeSurface %u %u", w, h);
        // Null is the refusal: without the Surfaces item each request ends here, and with it so
        // does one with a width or height of 0.
        if (!withSurfaces || w == 0 || h == 0) return nullptr;
        auto* s = new ProbeSurface{w, h};
        surfaces.push_back(s);
        return reinterpret_cast<SURFHANDLE>(s);
    }
    // Only logged: there is no count of references, so the first DropSurface frees the record
    // however many references were added.
    void AddSurfaceReference(SURFHANDLE) override { Say("AddSurfaceReference"); }
    bool DropSurface(SURFHANDLE s) override
    {
        // The handle is compared as an address and not read through, so an unknown or already
        // dropped one can be looked up. Only a record found in the list is deleted, which keeps a
        // second drop from freeing it twice.
        auto it = std::find(surfaces.begin(), surfaces.end(), reinterpret_cast<ProbeSurface*>(s));
        Say("DropSurface%s", it == surfaces.end() ? " (unknown)" : "");
        if (it == surfaces.end()) return false;
        delete *it;
        surfaces.erase(it);
        return true;
    }
    bool QuerySurfaceSize(SURFHANDLE, unsigned*, unsigned*) const override
    {
        Say("QuerySurfaceSize");
        return false;
    }
    bool ApplyColourKey(SURFHANDLE, uint32_t k) override
    {
        Say("ApplyColourKey 0x%08X", k);
        return false;
    }
    uint32_t ComposeDeviceColour(uint8_t r, uint8_t g, uint8_t b) const override
    {
        Say("ComposeDeviceColour %u %u %u", r, g, b);
        return GraphicsClient::ComposeDeviceColour(r, g, b);
    }
    bool BlitRectangle(SURFHANDLE, int, int, SURFHANDLE, int, int, int, int, uint32_t f) override
    {
        Say("BlitRectangle %u", f);
        return false;
    }
    bool BlitAt(SURFHANDLE, int, int, SURFHANDLE, uint32_t f) override
    {
        Say("BlitAt %u", f);
        return false;
    }
    bool BlitScaled(SURFHANDLE, int, int, int, int, SURFHANDLE, int, int, int, int,
                    uint32_t f) override
    {
        Say("BlitScaled %u", f);
        return false;
    }
    bool FillRectangle(SURFHANDLE, int, int, int, int, uint32_t c) override
    {
        Say("FillRectangle 0x%08X", c);
        return false;
    }
    bool FillWhole(SURFHANDLE, uint32_t c) override
    {
        Say("FillWhole 0x%08X", c);
        return false;
    }
    bool CopyBitmapToSurface(SURFHANDLE, HBITMAP, int, int, int, int) override
    {
        Say("CopyBitmapToSurface");
        return false;
    }
    vdx::Sketchpad* OpenSketchpad(SURFHANDLE s) override
    {
        // A null handle stands for the back buffer, so it must not be reported as an unknown
        // surface.
        Say("OpenSketchpad %s", s ? (IsSurface(s) ? "surface" : "unknown") : "back buffer");
        // Only a non-null handle is looked up, so the back buffer gets a pad too. An unknown
        // handle is refused even with Surfaces on.
        if (!withSurfaces || (s && !IsSurface(s))) return nullptr;
        // The pad is not put in any list here: it lives until CloseSketchpad is called with it.
        return new ProbePad(s, padLog);
    }
    void CloseSketchpad(vdx::Sketchpad* pad) override
    {
        Say("CloseSketchpad");
        delete pad;
    }
    vdx::Font* MakeFont(int h, bool p, const char* face, vdx::FontStyle s, int o) const override
    {
        // A null face is logged as an empty text but goes on to the base class as it came. Fonts,
        // pens and brushes are real ones: the base class makes and drops them, and the probe only
        // logs the calls.
        Say("MakeFont %d %d %s %d %d", h, p ? 1 : 0, face ? face : "", static_cast<int>(s), o);
        return GraphicsClient::MakeFont(h, p, face, s, o);
    }
    void DropFont(vdx::Font* f) const override
    {
        Say("DropFont");
        GraphicsClient::DropFont(f);
    }
    vdx::Pen* MakePen(int s, int w, uint32_t c) const override
    {
        Say("MakePen %d %d 0x%06X", s, w, c);
        return GraphicsClient::MakePen(s, w, c);
    }
    void DropPen(vdx::Pen* p) const override
    {
        Say("DropPen");
        GraphicsClient::DropPen(p);
    }
    vdx::Brush* MakeBrush(uint32_t c) const override
    {
        Say("MakeBrush 0x%08X", c);
        return GraphicsClient::MakeBrush(c);
    }
    void DropBrush(vdx::Brush* b) const override
    {
        Say("DropBrush");
        GraphicsClient::DropBrush(b);
    }
    HDC AcquireSurfaceDC(SURFHANDLE) override
    {
        Say("AcquireSurfaceDC");
        // The surfaces here are records without pixels, so there is nothing that a device context
        // could draw on.
        return nullptr;
    }
    void GiveBackSurfaceDC(SURFHANDLE, HDC) override { Say("GiveBackSurfaceDC"); }
    bool clbkQueryB() override
    {
        Say("clbkQueryB");
        return true;
    }

    HWND clbkCreateRenderWindow() override
    {
        // Stored before the message boxes open. A box runs its own message loop on this thread, so
        // other calls may reach the probe while it is up, and they need the handle.
        window = GraphicsClient::clbkCreateRenderWindow();
        RECT rc = {};
        GetClientRect(window, &rc);
        Say("clbkCreateRenderWindow %ldx%ld", rc.right, rc.bottom);
        if (!boxText.empty()) {
            // MessageBoxA returns only once the user has answered, so the host waits in this
            // callback until then. With both texts set, the question follows when the first box is
            // closed.
            int answer = MessageBoxA(window, boxText.c_str(), "Probe", MB_OK | MB_ICONINFORMATION);
            Say("MessageBox returned %d", answer);
        }
        if (!yesNoText.empty()) {
            int answer = MessageBoxA(window, yesNoText.c_str(), "Probe question", MB_YESNO);
            Say("MessageBoxYesNo returned %d", answer);
        }
        return window;
    }

    void BuildVisuals() override
    {
        Say("BuildVisuals (%d bodies, %d vessels)", vdxGetGbodyCount(), vdxGetVesselCount());
        // Logged at this point because the host's bodies and vessels can be queried by now, as the
        // counts in the line above are.
        if (queryParams) LogWorld();
    }

    void clbkNotifyA(int a) override { Say("clbkNotifyA %d", a); }

    void clbkDestroyRenderWindow(bool fastClose) override
    {
        Say("clbkDestroyRenderWindow %d", fastClose ? 1 : 0);
        GraphicsClient::clbkDestroyRenderWindow(fastClose);
        // The handle is dead once the base class is done; with null here, a frame that still comes
        // returns from Paint at once.
        window = nullptr;
    }

    void clbkNotifyB(int a) override { Say("clbkNotifyB %d", a); }

    void RenderFrame() override
    {
        Say("RenderFrame t=%.3f", vdxGetSimTime());
        // The count is compared before it goes up, so the first call is frame 0 and HangInFrame =
        // 2 stops the third. It rises on each call, so at most one frame hangs.
        if (frameCount++ == hangInFrame) {
            Say("hanging in RenderFrame");
            // 600000 milliseconds are ten minutes, during which the calling thread is blocked and
            // handles no messages. The frame is then painted as usual.
            Sleep(600000);
        }
        // The fill covers the whole client area, so it has to come before the overlay, or it would
        // wipe out what the overlay drew.
        Paint();
        Render2DOverlay();
    }

    bool clbkQueryC() override
    {
        Say("clbkQueryC");
        return true;
    }
    const void* KeepMeshTemplate(MESHHANDLE m, const void*) override
    {
        Say("KeepMeshTemplate %u groups", vdxMeshGroupCount(m));
        return nullptr;
    }

private:
    // Searches by address only and never reads through the handle, so it can be asked about one
    // that is not the probe's. Null is not in the list and gives false.
    bool IsSurface(SURFHANDLE s) const
    {
        return std::find(surfaces.begin(), surfaces.end(), reinterpret_cast<ProbeSurface*>(s)) !=
               surfaces.end();
    }

    // The buffer starts as zeros, so an object without a name, or a call that writes nothing,
    // gives "(none)". The result is a temporary: callers use its c_str() inside the same Say call
    // and must not keep the pointer.
    static std::string Name(OBJHANDLE object)
    {
        char name[64] = {};
        vdxGetObjectName(object, name, sizeof name);
        return name[0] ? name : "(none)";
    }

    void Paint()
    {
        // There is no window before clbkCreateRenderWindow and none after clbkDestroyRenderWindow.
        if (!window) return;
        RECT rc = {};
        GetClientRect(window, &rc);
        HDC dc = GetDC(window);
        if (!dc) return;
        // FillRect leaves out the right and bottom edges, so both halves can share one x without a
        // gap or an overlap. With a width of 641 the left half covers 0 to 319 and the right half
        // 320 to 640.
        RECT left = {0, 0, rc.right / 2, rc.bottom};
        RECT right = {rc.right / 2, 0, rc.right, rc.bottom};
        // From 10 to 42 makes a square of 32 by 32 pixels. It is filled last, so it lies on top of
        // the left half.
        RECT square = {10, 10, 42, 42};
        HBRUSH b1 = CreateSolidBrush(ToColorRef(colour1));
        HBRUSH b2 = CreateSolidBrush(ToColorRef(colour2));
        // A stock brush belongs to the system and is not deleted below. The two coloured brushes
        // are made anew each frame and must be, or each frame would use up two GDI objects.
        HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        FillRect(dc, &left, b1);
        FillRect(dc, &right, b2);
        FillRect(dc, &square, white);
        DeleteObject(b1);
        DeleteObject(b2);
        // GDI may hold drawing calls back in a batch; the flush gets the three fills carried out
        // before the frame ends, so a look at the window then finds the colours.
        GdiFlush();
        ReleaseDC(window, dc);
    }

    // Writes items, reads them back and logs what came, without judging: whoever reads the log
    // compares the values. The file must be closed for writing before it is opened for reading, so
    // that the items are in it.
    void RunItemFileTest()
    {
        FILEHANDLE out = vdxOpenFile("ProbeItems.cfg", FILE_OUT, ROOT);
        Say("item file open for writing: %s", out ? "yes" : "no");
        vdxWriteItem_int(out, "Number", 42);
        vdxWriteItem_int(out, "Negative", -7);
        // The value holds an equals sign of its own, which shows whether the reader splits the
        // line at the first one and keeps the rest.
        vdxWriteItem_string(out, "Name", "hello = world");
        // 300 characters test what the host does with a long value; the length that comes back is
        // logged below.
        vdxWriteItem_string(out, "Long", std::string(300, 'x').c_str());
        vdxCloseFile(out, FILE_OUT);

        FILEHANDLE in = vdxOpenFile("ProbeItems.cfg", FILE_IN, ROOT);
        int number = 0;
        int negative = 0;
        // A start value that is not in the file: if the log shows 1234 for the missing key, the
        // failed read left the variable alone. The 99 further down does the same for the missing
        // file.
        int missing = 1234;
        char name[VDX_ITEM_STRING_MAX] = {};
        // The 64 extra characters are a guard zone behind the room a string read may use. All are
        // set to '#' first, and if the one at index VDX_ITEM_STRING_MAX is still '#' afterwards,
        // the read did not write there.
        char longText[VDX_ITEM_STRING_MAX + 64];
        std::memset(longText, '#', sizeof longText);
        bool foundNumber = vdxReadItem_int(in, "Number", number);
        bool foundNegative = vdxReadItem_int(in, "Negative", negative);
        bool foundName = vdxReadItem_string(in, "Name", name);
        bool foundLong = vdxReadItem_string(in, "Long", longText);
        bool foundMissing = vdxReadItem_int(in, "Absent", missing);
        vdxCloseFile(in, FILE_IN);
        Say("item Number: %d %d", foundNumber ? 1 : 0, number);
        Say("item Negative: %d %d", foundNegative ? 1 : 0, negative);
        Say("item Name: %d [%s]", foundName ? 1 : 0, name);
        Say("item Long: %d length %zu, guard %s", foundLong ? 1 : 0, std::strlen(longText),
            longText[VDX_ITEM_STRING_MAX] == '#' ? "intact" : "overwritten");
        Say("item Absent: %d %d", foundMissing ? 1 : 0, missing);

        FILEHANDLE none = vdxOpenFile("NoSuchProbeFile.cfg", FILE_IN, ROOT);
        int untouched = 99;
        // Read and closed whatever handle came back, to log how the host's item functions behave
        // after a failed open.
        bool foundInNone = vdxReadItem_int(none, "Number", untouched);
        vdxCloseFile(none, FILE_IN);
        Say("missing file: handle %s, item %d %d", none ? "yes" : "none", foundInNone ? 1 : 0,
            untouched);
    }

    void LogWorld()
    {
        for (int i = 0; i < vdxGetGbodyCount(); ++i) {
            OBJHANDLE b = vdxGetGbodyByIndex(i);
            VECTOR3 p;
            vdxGetGlobalPos(b, p);
            Say("body %d %s type %d radius %.0f atmosphere %d pos %.4g %.4g %.4g", i,
                Name(b).c_str(), vdxGetObjectType(b), vdxGetSize(b),
                vdxPlanetHasAtmosphere(b) ? 1 : 0, p.x, p.y, p.z);
            // Start values that stand out in the log if a query reports success without writing: a
            // level of -99 or a shadow of -1 would show it.
            int maxLevel = -99;
            bool clouds = false;
            float shadow = -1.0f;
            double fog[6] = {};
            // The line appears only if all four queries succeed; one that fails ends the chain and
            // drops the whole line for this body. The array has room for six fog values, of which
            // the first three are logged.
            if (vdxGetObjectParam(b, OBJPRM_PLANET_SURFACEMAXLEVEL, &maxLevel) &&
                vdxGetObjectParam(b, OBJPRM_PLANET_HASCLOUDS, &clouds) &&
                vdxGetObjectParam(b, OBJPRM_PLANET_CLOUDSHADOWCOL, &shadow) &&
                vdxGetObjectParam(b, OBJPRM_PLANET_FOGPARAM, fog)) {
                Say("body %s params maxLevel %d clouds %d shadow %.2f fog %g %g %g",
                    Name(b).c_str(), maxLevel, clouds ? 1 : 0, shadow, fog[0], fog[1], fog[2]);
            }
            // A body without an atmosphere gives null and gets no line.
            if (const ATMCONST* atm = vdxGetPlanetAtmConstants(b)) {
                ATMPARAM at = {};
                // The call takes a distance from the body's centre, so the radius plus 1000 metres
                // is a point 1 km above the mean surface.
                vdxGetPlanetAtmParams(b, vdxGetSize(b) + 1000.0, &at);
                Say("body %s atmosphere p0 %.0f rho0 %.3f horizon %.0f, at 1 km p %.0f rho %.4f",
                    Name(b).c_str(), atm->p0, atm->rho0, atm->horizonalt, at.p, at.rho);
            }
        }
        for (int i = 0; i < vdxGetVesselCount(); ++i) {
            OBJHANDLE h = vdxGetVesselByIndex(i);
            VESSEL* v = vdxGetVesselInterface(h);
            Say("vessel %d %s class %s meshes %u exhausts %u lights %u", i, Name(h).c_str(),
                v->GetClassNameA() ? v->GetClassNameA() : "(none)", v->GetMeshCount(),
                v->GetExhaustCount(), v->LightEmitterCount());
            for (unsigned m = 0; m < v->GetMeshCount(); ++m) {
                MESHHANDLE t = v->GetMeshTemplate(m);
                // A copy is made only when the vessel gives no template for the mesh, so at most
                // one of the two pointers is set and the log can name the source.
                MESHHANDLE copy = t ? nullptr : v->CopyMeshFromTemplate(m);
                MESHHANDLE mesh = t ? t : copy;
                Say("vessel %s mesh %u %s visibility 0x%X %s groups %u materials %u textures %u",
                    Name(h).c_str(), m, v->GetMeshName(m), v->GetMeshVisibilityMode(m),
                    t ? "template" : (copy ? "copy" : "none"), vdxMeshGroupCount(mesh),
                    vdxMeshMaterialCount(mesh), vdxMeshTextureCount(mesh));
                for (unsigned g = 0; g < vdxMeshGroupCount(mesh); ++g) {
                    const MESHGROUPEX* grp = vdxMeshGroupEx(mesh, g);
                    Say("  group %u vertices %u indices %u material %d texture %d flags 0x%X "
                        "texture2 %d",
                        g, grp->nVtx, grp->nIdx, grp->MtrlIdx, grp->TexIdx, grp->UsrFlag,
                        grp->TexIdxEx);
                }
                // Only the copy was made for this loop and has to be freed here. The template is
                // still in use elsewhere and must not be deleted.
                if (copy) vdxDeleteMesh(copy);
            }
        }
        VECTOR3 c;
        vdxCameraGlobalPos(c);
        Say("camera %.4g %.4g %.4g proxy %s aperture %.4f", c.x, c.y, c.z,
            Name(vdxCameraProxyGbody()).c_str(), vdxCameraAperture());
        const VCDISPLAYSPEC* display = nullptr;
        SURFHANDLE hud = GetVCHUDSurface(&display);
        // Three answers can be told apart: a real pair, the host's -1 and -1 for a display the
        // vessel does not have, and -99 if the pointer was never set.
        Say("vc hud %s %d %d", hud ? "surface" : "none", display ? display->nmesh : -99,
            display ? display->ngroup : -99);
        std::string mfds;
        for (int i = 0; i < 10; ++i) {
            // Reset in each turn, so that the pair of the previous display cannot show up under
            // this number. One without a display is logged like " 3:-1/-1/none".
            display = nullptr;
            SURFHANDLE s = GetVCMFDSurface(i, &display);
            char part[48];
            std::snprintf(part, sizeof part, " %d:%d/%d/%s", i, display ? display->nmesh : -99,
                          display ? display->ngroup : -99, s ? "surface" : "none");
            mfds += part;
        }
        Say("vc mfds%s", mfds.c_str());
        const void* ambient = GetConfigParam(CFGPRM_AMBIENTLEVEL);
        // 9999 stands for a null answer.
        Say("config ambient %u", ambient ? *static_cast<const uint32_t*>(ambient) : 9999u);
        char path[MAX_PATH] = {};
        bool found = TexturePath("host_test_texture.dds", path);
        // Only the part after the last backslash is logged, so the line is the same in whichever
        // folder the host runs. If nothing was found, path is still all zeros and the name comes
        // out empty.
        const char* file = std::strrchr(path, '\\');
        Say("TexturePath host_test_texture.dds: %d %s", found ? 1 : 0, file ? file + 1 : path);
        Say("TexturePath no_such_texture.dds: %d",
            TexturePath("no_such_texture.dds", path) ? 1 : 0);
        // The celestial sphere's host data: line counts with room for 1000 and for 1, the
        // marker lists with their first label.
        std::vector<ConstRec> lines(1000);
        const unsigned many = LoadConstellationLines(1000, lines.data());
        // The same call with room for one record checks that the host keeps to the limit. It
        // writes the first line again, so lines[0] is the same after both; with no lines at all it
        // still holds zeros.
        const unsigned one = LoadConstellationLines(1, lines.data());
        Say("constellation lines %u (room for 1: %u), first %.4f %.4f %.4f %.4f", many, one,
            lines[0].lng1, lines[0].lat1, lines[0].lng2, lines[0].lat2);
        LABELLIST* lists = nullptr;
        const unsigned listCount = GetCelestialMarkers(&lists);
        for (unsigned i = 0; i < listCount && lists; ++i) {
            const LABELLIST& l = lists[i];
            // Null for a list without labels, in which case the texts are logged as "none" and the
            // position as zeros. Either label text may be null as well and is tested on its own.
            const LABELSPEC* first = l.length > 0 ? &l.list[0] : nullptr;
            Say("celestial markers %s: %d labels, colour %d shape %d, first %s/%s at %.3f %.3f "
                "%.3f",
                l.name, l.length, l.colour, l.shape,
                first && first->label[0] ? first->label[0] : "none",
                first && first->label[1] ? first->label[1] : "none", first ? first->pos.x : 0.0,
                first ? first->pos.y : 0.0, first ? first->pos.z : 0.0);
        }
        // Loaded from the host's module, not from the probe's. The handle belongs to the caller
        // and is deleted at the end of the function.
        HBITMAP splash = LoadBitmapA(vdxGetVandrelInstance(), MAKEINTRESOURCEA(273));
        BITMAP info = {};
        if (splash && GetObjectA(splash, sizeof info, &info)) {
            Say("splash bitmap %ldx%ld %u bpp, rows of %ld bytes", info.bmWidth, info.bmHeight,
                info.bmBitsPixel, info.bmWidthBytes);
        } else {
            Say("splash bitmap missing");
        }
        if (splash) DeleteObject(splash);
    }

    // Set only between clbkCreateRenderWindow and clbkDestroyRenderWindow; null tells Paint to do
    // nothing.
    HWND window = nullptr;
    // Both colours are kept as 0xRRGGBB, as the item file writes them, and turned into a COLORREF
    // only when Paint makes the brushes.
    uint32_t colour1 = 0x2040C0;
    uint32_t colour2 = 0xC04020;
    std::string boxText;
    std::string yesNoText;
    bool itemFileTest = false;
    bool queryParams = false;
    int hangInFrame = -1;
    // Counts the calls of RenderFrame over the life of the object; it is not set back between
    // runs.
    int frameCount = 0;
    bool withSurfaces = false;
    bool padLog = false;
    // Owns the records made by RequestTexture and MakeSurface. Their addresses are the surface
    // handles the host holds, so a record must be deleted and taken off the list together.
    std::vector<ProbeSurface*> surfaces;
};

// Not null only while the client is registered, apart from the moment in InitModule before the
// host has answered. ExitModule relies on that to tell whether there is anything to unregister.
Probe* g_probe = nullptr;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Module entry points
// ---------------------------------------------------------------------------------------------

extern "C" {

__declspec(dllexport) void InitModule(HINSTANCE module)
{
    Say("InitModule");
    // Starts as 1, so a missing file or a missing Register item leads to a registered client.
    int registerClient = 1;
    if (FILEHANDLE f = vdxOpenFile("Probe.cfg", FILE_IN, ROOT)) {
        vdxReadItem_int(f, "Register", registerClient);
        vdxCloseFile(f, FILE_IN);
    }
    if (!registerClient) {
        Say("not registering a client");
        return;
    }
    // The constructor reads Probe.cfg itself and logs the window size, so these lines stand in the
    // log before the registration is tried.
    g_probe = new Probe(module);
    if (!vdxRegisterGraphicsClient(g_probe)) {
        Say("registration refused");
        // A refused client was not taken over by the host, so it is still the probe's to delete.
        // After a successful registration the host destroys it instead.
        delete g_probe;
        g_probe = nullptr;
    }
}

__declspec(dllexport) bool ExitModule(HINSTANCE)
{
    Say("ExitModule");
    // Makes a second call harmless, since the pointer is cleared by the first. The same answer
    // comes if InitModule registered no client.
    if (!g_probe) return false;
    bool result = vdxUnregisterGraphicsClient(g_probe);
    g_probe = nullptr;  // the host destroys the client it unregistered
    return result;
}

__declspec(dllexport) int GetModuleVersion()
{
    // Worked out at the first call and kept for the later ones.
    static int version = Date2Int("Aug 30 2010");
    return version;
}

__declspec(dllexport) const char* ModuleDate() { return "Jan 12 2012"; }

}  // extern "C"

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    // Done at attach, before the host can call InitModule, as the library needs the module's
    // handle.
    if (reason == DLL_PROCESS_ATTACH) InitLib(instance);
    // ExitModule at detach finds no client when the host already called it.
    if (reason == DLL_PROCESS_DETACH) ExitModule(instance);
    // At attach, FALSE would make the load of the library fail; for the other reasons the system
    // ignores the value.
    return TRUE;
}
