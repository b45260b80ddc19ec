// ClientSurfaceHost.cpp: the SurfaceHost of Corvane.dll over the client's objects (device,
// configuration record, shared states, the scene's 2D layer, the loading screen, the host's
// log and MFD surfaces), and the managers' life with the render window.
#include "surface/ClientSurfaceHost.h"

#include "client/ClientConfig.h"
#include "client/Corvane.h"
#include "client/ShaderUtils.h"
#include "client/SharedStates.h"
#include "scene/Scene.h"
#include "sdk/VandrelAPI.h"

#include <memory>

namespace {

// The slope scale of bump maps when the configuration record carries none (it has no file
// item): strong enough that a height step of one grey level shows.
constexpr float kDefaultBumpAmplitude = 4.0f;

class ClientSurfaceHost final : public SurfaceHost {
public:
    ID3D11Device* Device() override { return gDevice; }
    ID3D11DeviceContext* Context() override { return gContext; }
    const SharedStates* Shared() override { return gShared; }

    SurfaceSettings Settings() override
    {
        SurfaceSettings s;
        if (gConfig == nullptr) return s;
        s.meshMipLevels = gConfig->meshMipLevels;
        s.bumpAmplitude = gConfig->bumpAmplitude > 0.0f ? gConfig->bumpAmplitude
                                                        : kDefaultBumpAmplitude;
        s.normalMaps = gConfig->normalMaps;
        s.bumpMaps = gConfig->bumpMaps;
        s.specularMaps = gConfig->specularMaps;
        s.emissiveMaps = gConfig->emissiveMaps;
        s.mfdFilter = gConfig->mfdFilter;
        s.mfdTransparency = gConfig->mfdTransparency;
        // Frames are drawn on the host's thread until the render thread exists; then GPU
        // work of host requests is queued (the lock below joins it).
        s.twoThreaded = false;
        return s;
    }

    SurfaceLayer Layer() override
    {
        SurfaceLayer layer;
        if (gConfig != nullptr) {
            layer.width = gConfig->renderWidth;
            layer.height = gConfig->renderHeight;
        }
        if (gScene == nullptr) return layer;
        const SceneTargets& t = gScene->Targets();
        layer.texture = t.layerTexture.Get();
        layer.target = t.layerTarget.Get();
        layer.view = t.layerView.Get();
        layer.gdiSurface = t.layerSurface.Get();
        return layer;
    }

    ID3D11RenderTargetView* MainTarget() override
    {
        return gScene ? gScene->Targets().sceneTarget.Get() : nullptr;
    }

    void WriteLog(const char* text) override { vdxWriteLog(text); }
    void SplashMessage(const char* text, uint32_t kind) override
    {
        if (gClient != nullptr) gClient->SplashMessage(text, kind);
    }

    // The render thread's lock does not exist yet: frames are single-threaded.
    void EnterSceneLock() override {}
    void LeaveSceneLock() override {}
    void NoteLayerAccess() override { ++layerAccesses; }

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

    D3D11Surface* MfdSurface(int index) override
    {
        return gClient ? SurfaceOf(gClient->GetMFDSurface(index)) : nullptr;
    }

    unsigned layerAccesses = 0;
};

std::unique_ptr<ClientSurfaceHost> surfaceHost;
std::unique_ptr<TextureManager> textureManager;
std::unique_ptr<PanelRenderer> panelRenderer;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Life with the render window
// ---------------------------------------------------------------------------------------------

HRESULT CreateClientTextureManager()
{
    if (!surfaceHost) surfaceHost = std::make_unique<ClientSurfaceHost>();
    textureManager = std::make_unique<TextureManager>(surfaceHost.get());
    gTextureManager = textureManager.get();
    return textureManager->CreateBlitPipeline();
}

HRESULT CreateClientPanelRenderer()
{
    if (!surfaceHost || !textureManager) return E_FAIL;
    panelRenderer = std::make_unique<PanelRenderer>(surfaceHost.get(), textureManager.get());
    gPanelRenderer = panelRenderer.get();
    return panelRenderer->Create();
}

void ReleaseClientSurfaceManagers()
{
    gPanelRenderer = nullptr;
    panelRenderer.reset();
    gTextureManager = nullptr;
    textureManager.reset();
    if (surfaceHost) surfaceHost->layerAccesses = 0;
}

// ---------------------------------------------------------------------------------------------
// Per frame
// ---------------------------------------------------------------------------------------------

bool RenderClientPanel(SURFHANDLE* surfaces, MESHHANDLE mesh, const MATRIX3& transform)
{
    if (!panelRenderer || mesh == nullptr) return true;
    const unsigned count = vdxMeshGroupCount(mesh);
    std::vector<MESHGROUP*> groups;
    groups.reserve(count);
    for (unsigned i = 0; i < count; ++i) groups.push_back(vdxMeshGroup(mesh, i));
    return panelRenderer->RenderPanelGroups(surfaces, groups.data(), count, transform);
}

void NoteClientLayerAccess()
{
    if (surfaceHost) ++surfaceHost->layerAccesses;
}

void ComposeClientLayer()
{
    if (!panelRenderer || !surfaceHost) return;
    panelRenderer->ComposeLayer(surfaceHost->layerAccesses);
    surfaceHost->layerAccesses = 0;
}
