// TestDevice.h: the device fixture of the tests that draw: a Direct3D 11 device made in the
// test with the client's shared states, a GDI-capable 2D layer and a main target, shaders
// compiled from the runtime tree's Modules\D3D11Shaders by the client's convention (profile of
// the feature level, flags 0x8800), read-back of textures, and the client's services over all
// of it with a record of what the code under test asked for.
#pragma once

#include "client/Services.h"
#include "client/SharedStates.h"
#include "platform/dds/ImageCodec.h"

#include <d3d11.h>
#include <dxgi.h>
#include <wrl/client.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using Microsoft::WRL::ComPtr;

namespace corvane::test {

// A B8G8R8A8 texture with its render target and shader views and, when made GDI-capable, its
// GDI surface.
struct Canvas {
    ComPtr<ID3D11Texture2D> texture;
    ComPtr<ID3D11RenderTargetView> view;
    ComPtr<ID3D11ShaderResourceView> shaderView;
    ComPtr<IDXGISurface1> gdi;
    uint32_t width = 0, height = 0;
    bool fromFile = false;  // stands for a file texture: it must be made renderable first
    int dcOut = 0;          // device contexts handed out and not given back
};

HRESULT MakeCanvas(ID3D11Device* device, uint32_t w, uint32_t h, bool gdi, Canvas& canvas);

// A device on the first adapter with the levels the client asks for (11_0, 10_1, 10_0) and
// BGRA support.
HRESULT MakeTestDevice(ComPtr<ID3D11Device>& device, ComPtr<ID3D11DeviceContext>& context);

// The pixels of level 0 of a texture as 0xAARRGGBB (B8G8R8A8 bytes), row by row; empty when
// it cannot be read.
std::vector<uint32_t> ReadPixels(ID3D11Device* device, ID3D11DeviceContext* context,
                                 ID3D11Texture2D* texture);

// Level `level` of a texture of any format with tight rows (of blocks for BC data), through a
// staging copy of the whole texture (a staging texture of a small BC level alone cannot be
// made); empty when it cannot be read.
std::vector<uint8_t> ReadLevel(ID3D11Device* device, ID3D11DeviceContext* context,
                               ID3D11Texture2D* texture, UINT level);
// The same level decoded to RGBA8; empty when it cannot be read or decoded.
dds::Rgba8Image ReadDecoded(ID3D11Device* device, ID3D11DeviceContext* context,
                            ID3D11Texture2D* texture, UINT level);

// The services over a device made in the test. The stored items are the file's defaults with
// every extended map off; the host has the configuration parameters a test puts in
// configParams, no others.
class TestServices : public virtual Services {
public:
    TestServices();

    // Device, shared states, a GDI-capable layer and a main target of w x h.
    HRESULT Create(uint32_t layerWidth, uint32_t layerHeight);

    ID3D11Device* Device() override { return device.Get(); }
    ID3D11DeviceContext* Context() override { return context.Get(); }
    const SharedStates* Shared() override { return &shared; }
    HRESULT VertexShader(const char* file, const char* entry,
                         const D3D11_INPUT_ELEMENT_DESC* elements, UINT elementCount,
                         ComPtr<ID3D11VertexShader>& shader,
                         ComPtr<ID3D11InputLayout>& layout) override;
    HRESULT PixelShader(const char* file, const char* entry,
                        ComPtr<ID3D11PixelShader>& shader) override;
    SurfaceLayer Layer() override;
    ID3D11RenderTargetView* MainTarget() override { return main.view.Get(); }
    void NoteLayerAccess() override { ++layerAccesses; }
    const ConfigItems& Items() override { return items; }
    const void* ConfigParam(int number) override
    {
        return number >= 0 && number < 32 ? configParams[number] : nullptr;
    }
    SURFHANDLE MfdSurface(int index) override
    {
        return index >= 0 && index < 11 ? mfds[index] : nullptr;
    }
    // "Textures\" + name under the test's working folder, when that file exists.
    bool TexturePath(const char* name, std::string& path) override;
    // The host has no objects: no parameters.
    bool ObjectParam(OBJHANDLE, int, void*) override { return false; }
    void WriteLog(const char* text) override { log.emplace_back(text); }
    void SplashMessage(const char* text, uint32_t kind) override
    {
        splash.emplace_back(text, kind);
    }
    // The lines of `constellations`, as many as fit; `constellationAnswer`, when set, is
    // answered instead of the count written (a host that claims more than it wrote).
    unsigned ConstellationLines(unsigned maxCount, ConstellationLine* lines) override;
    bool TwoThreaded() override { return twoThreaded; }
    void EnterSceneLock() override { ++lockDepth; ++lockEntries; }
    void LeaveSceneLock() override { --lockDepth; }

    // --- test side ---------------------------------------------------------------------------
    std::vector<uint32_t> Read(const Canvas& canvas);
    bool LogHas(const std::string& text) const;

    ComPtr<ID3D11Device> device;
    ComPtr<ID3D11DeviceContext> context;
    SharedStates shared;
    Canvas layer;  // GDI-capable
    Canvas main;   // not GDI-capable
    ConfigItems items;
    SURFHANDLE mfds[11] = {};
    bool twoThreaded = false;
    std::vector<float> constellations;  // four floats a line
    long long constellationAnswer = -1;
    const void* configParams[32] = {};  // by number; none unless a test sets it

    std::vector<std::string> log;
    std::vector<std::pair<std::string, uint32_t>> splash;
    int lockDepth = 0;
    int lockEntries = 0;
    int layerAccesses = 0;
};

}  // namespace corvane::test
