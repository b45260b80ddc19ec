// GraphicsClient.h: the module base and the graphics client base of the Vandrel plug-in
// interface. The order of the virtual members below is the order of the host's virtual table;
// a client overrides what it implements and keeps the host's base behaviour for the rest.
//
// All callbacks arrive on the host's thread.
#pragma once

#include "sdk/DrawAPI.h"
#include "sdk/ParticleStream.h"
#include "sdk/VandrelTypes.h"

namespace vdx {

class VDXAPI Module {
public:
    explicit Module(HINSTANCE module);
    virtual ~Module();

    virtual void clbkSimulationStart(int renderMode);
    virtual void clbkSimulationEnd();
    virtual void clbkPreStep(double simTime, double simStep, double mjd);
    virtual void clbkPostStep(double simTime, double simStep, double mjd);
    virtual void clbkTimeJump(double simTime, double simStep, double mjd);
    virtual void clbkFocusChanged(OBJHANDLE newFocus, OBJHANDLE oldFocus);
    virtual void clbkTimeAccChanged(double newWarp, double oldWarp);
    virtual void NotifyVesselCreated(OBJHANDLE vessel);
    // Sent before the vessel handle becomes invalid.
    virtual void NotifyVesselDeleted(OBJHANDLE vessel);
    virtual void clbkVesselJump(OBJHANDLE vessel);
    virtual void clbkPause(bool paused);

    HINSTANCE GetModule() const { return moduleInstance; }

protected:
    HINSTANCE moduleInstance;
};

class VDXAPI GraphicsClient : public Module {
public:
    // Constellation line: two points on the sky (radians).
    struct ConstRec {
        float lng1, lat1;
        float lng2, lat2;
    };

    // A label of a surface or celestial marker list; either text may be none.
    struct LABELSPEC {
        VECTOR3 pos;  // planet frame (surface lists) or direction (celestial lists)
        const char* label[2];
    };

    struct LABELLIST {
        const char* name;
        LABELSPEC* list;
        int32_t length;
        int32_t colour;  // 0 .. 5
        int32_t shape;   // 0 rectangle, 1 ellipse, 2 diamond, 3/4 triangles, 5/6 crosses
        float size;
        float distfac;
        uint32_t flag;
        bool active;
    };

    explicit GraphicsClient(HINSTANCE module);
    ~GraphicsClient() override;

    // --- virtual table, in the host's order -----------------------------------------------
    virtual bool clbkInitialise();
    virtual void CloseVideoTab();
    virtual SURFHANDLE RequestTexture(const char* fileName, int flags = 0);
    virtual bool DropTexture(SURFHANDLE texture);
    virtual bool ChangeMeshTexture(DEVMESHHANDLE mesh, unsigned textureIndex, SURFHANDLE texture);
    virtual int ChangeMeshMaterial(DEVMESHHANDLE mesh, unsigned materialIndex,
                                   const MATERIAL* material);
    virtual bool ChangeMeshProperty(DEVMESHHANDLE mesh, unsigned property, unsigned value);
    virtual int ForwardVisualEvent(VISHANDLE visual, int event, int context);
    virtual DEVMESHHANDLE LookupVisualMesh(VISHANDLE visual, int index);
    virtual int ApplyMeshGroupEdit(DEVMESHHANDLE mesh, int group, GROUPEDITSPEC* edit);
    virtual void NotePopupsChanged();
    virtual int clbkQueryA(int argument);
    virtual ParticleStream* MakeExhaustStream(PARTICLESTREAMSPEC* spec, OBJHANDLE vessel,
                                              const double* level, const VECTOR3& position,
                                              const VECTOR3& direction);
    virtual ParticleStream* MakeTrackedExhaustStream(PARTICLESTREAMSPEC* spec, OBJHANDLE vessel,
                                                     const double* level,
                                                     const VECTOR3* position,
                                                     const VECTOR3* direction);
    virtual ParticleStream* MakeReentryStream(PARTICLESTREAMSPEC* spec, OBJHANDLE vessel);
    virtual void* clbkCreateAnnotation();
    virtual LRESULT RenderWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT VideoTabMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    virtual bool QueryFullscreen() const;
    virtual void QueryViewportSize(unsigned* width, unsigned* height) const;
    virtual bool QueryRenderParameter(int number, int* value) const;
    // transform: sx = m11, tx = m13, sy = m22, ty = m23 (panel pixel -> window pixel)
    virtual void DrawPanelMesh(SURFHANDLE* surfaces, MESHHANDLE mesh, const MATRIX3& transform,
                               bool transparent);
    virtual SURFHANDLE MakeSurfaceFromBitmap(HBITMAP bitmap);
    virtual SURFHANDLE MakeSurfaceWithAttributes(unsigned width, unsigned height,
                                                 unsigned attributes);
    virtual SURFHANDLE MakeSurface(unsigned width, unsigned height);
    virtual void AddSurfaceReference(SURFHANDLE surface);
    virtual bool DropSurface(SURFHANDLE surface);
    virtual bool QuerySurfaceSize(SURFHANDLE surface, unsigned* width, unsigned* height) const;
    virtual bool ApplyColourKey(SURFHANDLE surface, uint32_t key);
    virtual uint32_t ComposeDeviceColour(uint8_t red, uint8_t green, uint8_t blue) const;
    // flags: 1 use the source's colour key, 2 use the target's
    virtual bool BlitRectangle(SURFHANDLE target, int x, int y, SURFHANDLE source, int sx,
                               int sy, int width, int height, uint32_t flags = 0);
    virtual bool BlitAt(SURFHANDLE target, int x, int y, SURFHANDLE source, uint32_t flags = 0);
    virtual bool BlitScaled(SURFHANDLE target, int x, int y, int width, int height,
                            SURFHANDLE source, int sx, int sy, int sourceWidth,
                            int sourceHeight, uint32_t flags = 0);
    // colours 0xAARRGGBB; a width or height of 0 reaches the surface's edge
    virtual bool FillRectangle(SURFHANDLE surface, int x, int y, int width, int height,
                               uint32_t colour);
    virtual bool FillWhole(SURFHANDLE surface, uint32_t colour);
    virtual bool CopyBitmapToSurface(SURFHANDLE surface, HBITMAP bitmap, int x, int y, int width,
                                     int height);
    virtual Sketchpad* OpenSketchpad(SURFHANDLE surface);
    virtual void CloseSketchpad(Sketchpad* pad);
    virtual Font* MakeFont(int height, bool proportional, const char* face,
                           FontStyle style = FONT_NORMAL, int orientation = 0) const;
    virtual void DropFont(Font* font) const;
    virtual Pen* MakePen(int style, int width, uint32_t colour) const;
    virtual void DropPen(Pen* pen) const;
    virtual Brush* MakeBrush(uint32_t colour) const;
    virtual void DropBrush(Brush* brush) const;
    virtual HDC AcquireSurfaceDC(SURFHANDLE surface);
    virtual void GiveBackSurfaceDC(SURFHANDLE surface, HDC dc);
    virtual bool clbkQueryB();
    virtual HWND clbkCreateRenderWindow();
    virtual void BuildVisuals();
    virtual void clbkNotifyA(int argument);
    virtual void clbkDestroyRenderWindow(bool fastClose);
    virtual void clbkNotifyB(int argument);
    virtual void RenderFrame();
    virtual bool clbkQueryC();
    virtual const void* KeepMeshTemplate(MESHHANDLE mesh, const void* options);

    // --- host services ---------------------------------------------------------------------
    // The host draws its 2D panels, instruments and HUD through the client's callbacks.
    void Render2DOverlay();
    unsigned GetPopupList(const HWND** windows) const;
    // Pointer to the value of a numbered host setting (CFGPRM_*), none for unknown numbers.
    const void* GetConfigParam(int number) const;
    void RegisterVisObject(OBJHANDLE object, VISHANDLE visual);
    // Full path of a file in the texture folder; false when it does not exist. path must hold
    // MAX_PATH characters.
    bool TexturePath(const char* fileName, char* path) const;
    SURFHANDLE GetMFDSurface(int mfd) const;  // 0 .. 10
    SURFHANDLE GetVCMFDSurface(int mfd, const VCDISPLAYSPEC** spec) const;  // 0 .. 9
    SURFHANDLE GetVCHUDSurface(const VCDISPLAYSPEC** spec) const;
    unsigned GetSurfaceMarkers(OBJHANDLE planet, LABELLIST** lists) const;
    unsigned GetCelestialMarkers(LABELLIST** lists) const;
    unsigned LoadConstellationLines(unsigned maxCount, ConstRec* records) const;
    unsigned GetBaseTileList(OBJHANDLE base, const SurftileSpec** tiles) const;
    void GetBaseStructures(OBJHANDLE base, MESHHANDLE** before, unsigned* beforeCount,
                           MESHHANDLE** after, unsigned* afterCount) const;
    void GetBaseShadowGeometry(OBJHANDLE base, MESHHANDLE** meshes, double** elevations,
                               unsigned* count) const;

    HWND VideoTabWindow() const { return videoTabWindow; }

protected:
    VideoSettings videoSettings = {};  // the launch dialog's settings, read and written in place
    HWND videoTabWindow = nullptr;     // the video tab of the launch dialog while it is open

private:
    friend struct VdxHostAccess;  // the host's side of this object
    struct HostState* host = nullptr;
};

}  // namespace vdx

// Entry points a graphics client module exports (undecorated):
//   void InitModule(HINSTANCE), bool ExitModule(HINSTANCE),
//   int GetModuleVersion(), const char* ModuleDate()
extern "C" {
typedef void (*VdxInitModuleFn)(HINSTANCE);
typedef bool (*VdxExitModuleFn)(HINSTANCE);
typedef int (*VdxGetModuleVersionFn)();
typedef const char* (*VdxModuleDateFn)();
}
