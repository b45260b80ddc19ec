// The sketchpad tests' PadHost: device, canvases, shaders, read-back.
#include "pad_fixture.h"

#include "platform/d3dx/d3dx_compile.h"
#include "sketchpad/D3D11Pad.h"
#include "sketchpad/D3D11Text.h"
#include "sketchpad/DrawingTools.h"

#include <cstring>

namespace {

std::string EffectFile(const char* file) { return std::string(CORVANE_SHADERS_DIR) + "/" + file; }

// A failed compile is recorded as a non-fatal test failure carrying the compiler's own text, and
// the HRESULT still goes back so the caller can stop before it reads an empty code blob.
HRESULT Compile(const char* file, const char* entry, const char* profile, UINT flags,
                ComPtr<ID3DBlob>& code)
{
    ComPtr<ID3DBlob> errors;
    const HRESULT hr = D3DX11CompileFromFileA(EffectFile(file).c_str(), nullptr, nullptr, entry,
                                              profile, flags, 0, nullptr, &code, &errors, nullptr);
    if (FAILED(hr)) {
        // The error blob can be null on failure, for instance when the file could not be opened,
        // so it is tested before its text is used.
        ADD_FAILURE() << file << " " << entry << ": "
                      << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "no text");
    }
    return hr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Canvases
// ---------------------------------------------------------------------------------------------

HRESULT MakeCanvas(ID3D11Device* device, uint32_t w, uint32_t h, Canvas& c)
{
    D3D11_TEXTURE2D_DESC desc = {};
    desc.Width = w;
    desc.Height = h;
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
    desc.SampleDesc.Count = 1;
    desc.Usage = D3D11_USAGE_DEFAULT;
    desc.BindFlags = D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET;
    // GDI access is granted only to a BGRA texture that is also a render target, so this flag
    // depends on the format and bind flags above; without it the GetDC in AcquireDC would fail.
    desc.MiscFlags = D3D11_RESOURCE_MISC_GDI_COMPATIBLE;
    HRESULT hr = device->CreateTexture2D(&desc, nullptr, &c.texture);
    if (SUCCEEDED(hr)) hr = device->CreateRenderTargetView(c.texture.Get(), nullptr, &c.view);
    if (SUCCEEDED(hr)) hr = c.texture.As(&c.gdi);
    c.width = w;
    c.height = h;
    return hr;
}

// Adding a handle a second time destroys its earlier canvas. The map holds pointers, so the
// returned reference survives further insertions and ends only when its own entry is replaced or
// removed.
Canvas& TestPadHost::AddSurface(SURFHANDLE s, uint32_t w, uint32_t h)
{
    auto canvas = std::make_unique<Canvas>();
    EXPECT_HRESULT_SUCCEEDED(MakeCanvas(device.Get(), w, h, *canvas));
    Canvas& c = *canvas;
    surfaces[s] = std::move(canvas);
    return c;
}

void TestPadHost::Clear(Canvas& canvas, uint32_t argb)
{
    // The clear colour is given as red, green, blue, alpha whatever the texture's byte order:
    // 0xFF8000FF becomes {0.502, 0, 1, 1}.
    const float colour[4] = {((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f,
                             (argb & 0xFF) / 255.0f, (argb >> 24) / 255.0f};
    context->ClearRenderTargetView(canvas.view.Get(), colour);
}

// The canvas has default usage and cannot be mapped, so its pixels go through a staging copy. An
// empty vector means that the copy could not be made or mapped.
std::vector<uint32_t> TestPadHost::Read(const Canvas& canvas)
{
    std::vector<uint32_t> pixels;
    D3D11_TEXTURE2D_DESC desc = {};
    canvas.texture->GetDesc(&desc);
    desc.Usage = D3D11_USAGE_STAGING;
    // A staging texture may carry no bind flags, and the GDI flag needs a render target, so both
    // are cleared from the copied description or creation would fail.
    desc.BindFlags = 0;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    desc.MiscFlags = 0;
    ComPtr<ID3D11Texture2D> staging;
    if (FAILED(device->CreateTexture2D(&desc, nullptr, &staging))) return pixels;
    context->CopyResource(staging.Get(), canvas.texture.Get());
    D3D11_MAPPED_SUBRESOURCE mapped = {};
    if (FAILED(context->Map(staging.Get(), 0, D3D11_MAP_READ, 0, &mapped))) return pixels;
    pixels.resize(size_t(desc.Width) * desc.Height);
    // Rows are copied singly because the driver may pad them: a 100 pixel row holds 400 bytes, yet
    // RowPitch may be larger. Each B, G, R, A quadruple reads as 0xAARRGGBB on a little-endian
    // machine.
    for (UINT y = 0; y < desc.Height; ++y) {
        std::memcpy(pixels.data() + size_t(y) * desc.Width,
                    static_cast<const uint8_t*>(mapped.pData) + size_t(y) * mapped.RowPitch,
                    size_t(desc.Width) * 4);
    }
    context->Unmap(staging.Get(), 0);
    return pixels;
}

// ---------------------------------------------------------------------------------------------
// Device and effects
// ---------------------------------------------------------------------------------------------

HRESULT TestPadHost::Create(uint32_t w, uint32_t h)
{
    // Highest first: device creation takes the first level in this list that the hardware
    // supports.
    const D3D_FEATURE_LEVEL levels[] = {D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_10_1,
                                        D3D_FEATURE_LEVEL_10_0};
    HRESULT hr = D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr,
                                   D3D11_CREATE_DEVICE_BGRA_SUPPORT, levels, ARRAYSIZE(levels),
                                   D3D11_SDK_VERSION, &device, nullptr, &context);
    if (FAILED(hr)) return hr;
    // The shared states come before the pad and text set-up, since VertexShader and PixelShader
    // take their profiles and compile flags from them.
    if (FAILED(hr = CreateSharedStates(device.Get(), 1, shared))) return hr;
    if (FAILED(hr = MakeCanvas(device.Get(), w, h, layer))) return hr;
    if (FAILED(hr = D3D11Pad::GlobalInit(this))) return hr;
    return D3D11Text::GlobalInit(this);
}

HRESULT TestPadHost::VertexShader(const char* file, const char* entry,
                                  const D3D11_INPUT_ELEMENT_DESC* elements, UINT elementCount,
                                  ComPtr<ID3D11VertexShader>& shader,
                                  ComPtr<ID3D11InputLayout>& layout)
{
    ComPtr<ID3DBlob> code;
    HRESULT hr = Compile(file, entry, shared.profiles.vertex, shared.compileFlags, code);
    if (FAILED(hr)) return hr;
    hr = device->CreateVertexShader(code->GetBufferPointer(), code->GetBufferSize(), nullptr, &shader);
    // Without elements only the shader is made and the layout is left as it was.
    if (FAILED(hr) || !elements) return hr;
    // The layout is checked against the input signature in the compiled vertex shader, so the code
    // blob must still be alive here.
    return device->CreateInputLayout(elements, elementCount, code->GetBufferPointer(),
                                     code->GetBufferSize(), &layout);
}

HRESULT TestPadHost::PixelShader(const char* file, const char* entry,
                                 ComPtr<ID3D11PixelShader>& shader)
{
    ComPtr<ID3DBlob> code;
    const HRESULT hr = Compile(file, entry, shared.profiles.pixel, shared.compileFlags, code);
    if (FAILED(hr)) return hr;
    return device->CreatePixelShader(code->GetBufferPointer(), code->GetBufferSize(), nullptr, &shader);
}

namespace {

TestPadHost* gHost = nullptr;

// Everything made on the device goes before the program ends: D3D11 objects released from
// static destructors would outlive the runtime.
class PadEnvironment : public ::testing::Environment {
public:
    void TearDown() override
    {
        // Users go before what they use: the font cache's renderers, then the text and pad
        // globals, and last the host that owns the device.
        ReleaseFontCache();
        D3D11Text::GlobalExit();
        D3D11Pad::GlobalExit();
        delete gHost;
        gHost = nullptr;
    }
};

::testing::Environment* const gEnvironment =
    ::testing::AddGlobalTestEnvironment(new PadEnvironment);

}  // namespace

TestPadHost& PadTestHost()
{
    // The pointer is set before Create runs, so a failed set-up is reported once and later callers
    // get the same incomplete host without another attempt.
    if (!gHost) {
        gHost = new TestPadHost;
        EXPECT_HRESULT_SUCCEEDED(gHost->Create(128, 96)) << "the test's device and effects";
    }
    return *gHost;
}

// ---------------------------------------------------------------------------------------------
// Surfaces
// ---------------------------------------------------------------------------------------------

bool TestPadHost::IsSurface(SURFHANDLE s) { return !s || surfaces.count(s) != 0; }

bool TestPadHost::IsFromFile(SURFHANDLE s)
{
    const auto found = surfaces.find(s);
    return found != surfaces.end() && found->second->fromFile;
}

// The canvas already has its render target view, so only the flag changes; from then on
// SurfaceTarget returns a real target. The counter also rises for a canvas that was not from a
// file.
bool TestPadHost::MakeRenderable(SURFHANDLE s)
{
    const auto found = surfaces.find(s);
    if (found == surfaces.end()) return false;
    found->second->fromFile = false;
    ++madeRenderable;
    return true;
}

// An unknown handle or a file texture gives an empty target.
PadTarget TestPadHost::SurfaceTarget(SURFHANDLE s)
{
    const auto found = surfaces.find(s);
    if (found == surfaces.end() || found->second->fromFile) return {};
    return found->second->Target();
}

// A null handle means the 2D layer. Each success must be paired with one ReleaseSurfaceDC for the
// same handle.
HDC TestPadHost::AcquireDC(SURFHANDLE s)
{
    Canvas* c = &layer;
    if (s) {
        const auto found = surfaces.find(s);
        if (found == surfaces.end()) return nullptr;
        c = found->second.get();
    }
    // The device must have finished with the texture before GDI reads it.
    ID3D11RenderTargetView* none = nullptr;
    // The previous binding is not restored, so later drawing must set its target again.
    context->OMSetRenderTargets(1, &none, nullptr);
    HDC dc = nullptr;
    // FALSE keeps the present pixels, so GDI draws over them.
    if (!c->gdi || FAILED(c->gdi->GetDC(FALSE, &dc))) return nullptr;
    ++c->dcOut;
    // The lock is entered only once a DC exists, so a failed call leaves lockDepth unchanged.
    if (twoThreaded) EnterSceneLock();
    return dc;
}

void TestPadHost::ReleaseSurfaceDC(SURFHANDLE s)
{
    Canvas* c = &layer;
    if (s) {
        const auto found = surfaces.find(s);
        if (found == surfaces.end()) return;
        c = found->second.get();
    }
    // A release with no DC out stops here, before it could lower dcOut or lockDepth below zero.
    if (c->dcOut == 0) return;
    c->gdi->ReleaseDC(nullptr);
    --c->dcOut;
    // twoThreaded must have the value it had at AcquireDC, or lockDepth no longer balances.
    if (twoThreaded) LeaveSceneLock();
}

bool TestPadHost::LogHas(const std::string& text) const
{
    for (const std::string& line : log) {
        if (line.find(text) != std::string::npos) return true;
    }
    return false;
}

// Only the records and settings return to their defaults; the device, the layer, the added
// surfaces and their dcOut counts stay.
void TestPadHost::ResetRecords()
{
    log.clear();
    lockDepth = lockEntries = layerAccesses = queueRuns = madeRenderable = 0;
    mode = 2;
    twoThreaded = false;
    hud = nullptr;
}
