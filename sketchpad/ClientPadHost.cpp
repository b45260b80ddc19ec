// ClientPadHost.cpp: the PadHost of Corvane.dll over the client's objects, and the client's
// sketchpad, font, pen and brush callbacks.
#include "sketchpad/ClientPadHost.h"

#include "client/ClientConfig.h"
#include "client/Corvane.h"
#include "client/ShaderUtils.h"
#include "client/SharedStates.h"
#include "scene/Scene.h"
#include "sdk/VandrelAPI.h"
#include "sketchpad/D3D11Pad.h"
#include "sketchpad/D3D11Text.h"
#include "sketchpad/DrawingTools.h"
#include "sketchpad/PadHost.h"
#include "sketchpad/SketchpadFactory.h"
#include "surface/ClientSurfaceHost.h"
#include "surface/D3D11Surface.h"
#include "surface/TextureManager.h"

namespace {

// Gives the sketchpads access to the client's process-wide device, context, shared states, scene,
// configuration and texture manager, and forwards the client's sketchpad callbacks to the factory
// and drawing tools. One static host serves every call that needs one. It reads the globals at the
// time of the call, so it follows them as they are set or cleared. Its only own state is the
// surface last noted for the head-up display, which is cleared when the sketchpad resources are
// released.
class ClientPadHost final : public PadHost {
public:
    ID3D11Device* Device() override { return gDevice; }
    ID3D11DeviceContext* Context() override { return gContext; }
    const SharedStates* Shared() override { return gShared; }
    void WriteLog(const char* text) override { vdxWriteLog(text); }

    HRESULT VertexShader(const char* file, const char* entry,
                         const D3D11_INPUT_ELEMENT_DESC* elements, UINT elementCount,
                         ComPtr<ID3D11VertexShader>& shader,
                         ComPtr<ID3D11InputLayout>& layout) override
    {
        return ClientVertexShader(file, entry, elements, elementCount, shader, layout);
    }

    HRESULT PixelShader(const char* file, const char* entry,
                        ComPtr<ID3D11PixelShader>& shader) override
    {
        return ClientPixelShader(file, entry, shader);
    }

    // Without a configuration record the mode is 0.
    int SketchpadMode() override { return gConfig ? gConfig->sketchpadMode : 0; }
    // Frames are drawn on the host's thread until the render thread exists; SceneLock joins
    // with it.
    bool TwoThreaded() override { return false; }
    SURFHANDLE HudSurface() override { return hudSurface; }
    // Entering and leaving do nothing as long as TwoThreaded answers false; both would need a real
    // lock before that answer could change.
    void EnterSceneLock() override {}
    void LeaveSceneLock() override {}
    void NoteLayerAccess() override { NoteClientLayerAccess(); }

    PadTarget LayerTarget() override
    {
        PadTarget t;
        // Without a scene or configuration the caller gets a default PadTarget. The pointers
        // filled in below are borrowed through Get(), so the scene's targets must outlive the pad
        // that draws on them.
        if (gScene == nullptr || gConfig == nullptr) return t;
        const SceneTargets& targets = gScene->Targets();
        t.texture = targets.layerTexture.Get();
        t.view = targets.layerTarget.Get();
        t.width = gConfig->renderWidth;
        t.height = gConfig->renderHeight;
        return t;
    }

    bool IsSurface(SURFHANDLE s) override
    {
        return gTextureManager != nullptr && gTextureManager->IsSurface(SurfaceOf(s));
    }
    // The null test and IsSurface come before FromFile(), so the method is called only on a handle
    // that the texture manager recognises.
    bool IsFromFile(SURFHANDLE s) override { return s != nullptr && IsSurface(s) && SurfaceOf(s)->FromFile(); }
    bool MakeRenderable(SURFHANDLE s) override
    {
        return gTextureManager != nullptr && gTextureManager->MakeRenderable(SurfaceOf(s));
    }
    void RunQueuedOperations() override
    {
        if (gTextureManager != nullptr) gTextureManager->RunQueuedOperations();
    }
    PadTarget SurfaceTarget(SURFHANDLE s) override
    {
        PadTarget t;
        // A handle that is null or unknown to the texture manager gives the default PadTarget, and
        // the surface is not dereferenced.
        if (s == nullptr || !IsSurface(s)) return t;
        D3D11Surface* surface = SurfaceOf(s);
        t.texture = surface->Texture();
        t.view = surface->GetTargetView();
        t.width = surface->Size().width;
        t.height = surface->Size().height;
        return t;
    }
    HDC AcquireDC(SURFHANDLE s) override
    {
        // Without a texture manager there is no device context to hand out. A context acquired
        // here is given back through ReleaseSurfaceDC with the same surface handle.
        return gTextureManager ? gTextureManager->AcquireDC(SurfaceOf(s)) : nullptr;
    }
    void ReleaseSurfaceDC(SURFHANDLE s) override
    {
        if (gTextureManager != nullptr) gTextureManager->ReleaseSurfaceDC(SurfaceOf(s));
    }

    // Borrowed: NoteClientHudSurface overwrites it and HudSurface reads it, with no check that the
    // surface still exists.
    SURFHANDLE hudSurface = nullptr;
};

// The pads' host lives as long as the module: the font cache's renderers keep it.
ClientPadHost& Host()
{
    // Constructed on the first call; later calls return the same object, so its address can be
    // kept by fonts and renderers.
    static ClientPadHost host;
    return host;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Render window and module life
// ---------------------------------------------------------------------------------------------

HRESULT CreateClientSketchpadResources()
{
    const HRESULT pad = D3D11Pad::GlobalInit(&Host());
    const HRESULT text = D3D11Text::GlobalInit(&Host());
    // Both initialisations have run by now, even if the first failed. When both fail, the pad's
    // result is the one reported.
    return FAILED(pad) ? pad : text;
}

void ReleaseClientSketchpadResources()
{
    D3D11Pad::GlobalExit();
    D3D11Text::GlobalExit();
    // The host object outlives the render window, so the handle is dropped here and cannot carry
    // over into the next window.
    Host().hudSurface = nullptr;
}

void ReleaseClientFontCache() { ReleaseFontCache(); }

void NoteClientHudSurface(SURFHANDLE surface) { Host().hudSurface = surface; }

// ---------------------------------------------------------------------------------------------
// Host callbacks
// ---------------------------------------------------------------------------------------------

vdx::Sketchpad* ClientOpenSketchpad(SURFHANDLE surface) { return OpenSketchpad(Host(), surface); }
void ClientCloseSketchpad(vdx::Sketchpad* pad) { CloseSketchpad(Host(), pad); }
// Takes the same host as ClientOpenSketchpad but goes to the factory's GPU entry.
vdx::Sketchpad* ClientOpenGpuSketchpad(SURFHANDLE surface) { return OpenGpuSketchpad(Host(), surface); }

vdx::Font* ClientMakeFont(int height, bool proportional, const char* face, int style,
                          int orientation)
{
    // The font receives the host's address, which stays valid because the host is a function
    // static.
    return MakeFont(&Host(), height, proportional, face, style, orientation);
}
void ClientDropFont(vdx::Font* font) { DropFont(font); }
vdx::Pen* ClientMakePen(int style, int width, uint32_t colour) { return MakePen(style, width, colour); }
void ClientDropPen(vdx::Pen* pen) { DropPen(pen); }
vdx::Brush* ClientMakeBrush(uint32_t colour) { return MakeBrush(colour); }
void ClientDropBrush(vdx::Brush* brush) { DropBrush(brush); }
