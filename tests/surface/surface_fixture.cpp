// The test's SurfaceHost: device, shared states, layer, shaders, read-back.
#include "surface_fixture.h"

#include "platform/d3dx/d3dx_compile.h"

#include <cstring>

namespace {

// Direct3D accepts the GDI flag only on a B8G8R8A8 texture that can also be a render target; the
// format and bind flags here meet both conditions. The layer asks for the flag, the main target
// does not.
HRESULT MakeTarget(ID3D11Device* device, uint32_t w, uint32_t h, bool gdi,
                   ComPtr<ID3D11Texture2D>& texture)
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
    desc.MiscFlags = gdi ? D3D11_RESOURCE_MISC_GDI_COMPATIBLE : 0;
    return device->CreateTexture2D(&desc, nullptr, &texture);
}

std::string EffectFile(const char* file)
{
    return std::string(CORVANE_SHADERS_DIR) + "/" + file;
}

}  // namespace

// Builds in order of need: device, shared states, profiles, layer, main target. The first failure
// returns its HRESULT and leaves what was made before it in the members. VertexShader and
// PixelShader compile with the profiles set here, so neither may run before Create succeeds.
HRESULT TestSurfaceHost::Create(uint32_t w, uint32_t h)
{
    // Tried from highest to lowest; the device gets the first one the hardware offers.
    const D3D_FEATURE_LEVEL levels[] = {D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_10_1,
                                        D3D_FEATURE_LEVEL_10_0};
    HRESULT hr = D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr,
                                   D3D11_CREATE_DEVICE_BGRA_SUPPORT, levels, ARRAYSIZE(levels),
                                   D3D11_SDK_VERSION, &device, nullptr, &context);
    if (FAILED(hr)) return hr;
    hr = CreateSharedStates(device.Get(), 1, shared);
    if (FAILED(hr)) return hr;
    shared.profiles = ProfilesForLevel(device->GetFeatureLevel());
    layerWidth = w;
    layerHeight = h;
    if (FAILED(hr = MakeTarget(device.Get(), w, h, true, layerTexture))) return hr;
    if (FAILED(hr = device->CreateRenderTargetView(layerTexture.Get(), nullptr, &layerTarget))) return hr;
    if (FAILED(hr = device->CreateShaderResourceView(layerTexture.Get(), nullptr, &layerView))) return hr;
    // IDXGISurface1 has the GetDC that GDI drawing needs, and that call works only on a texture
    // made with the GDI flag.
    if (FAILED(hr = layerTexture.As(&layerSurface))) return hr;
    if (FAILED(hr = MakeTarget(device.Get(), w, h, false, mainTexture))) return hr;
    return device->CreateRenderTargetView(mainTexture.Get(), nullptr, &mainTarget);
}

// Hands out borrowed pointers: Get() adds no reference, so the host's ComPtrs must outlive their
// use.
SurfaceLayer TestSurfaceHost::Layer()
{
    SurfaceLayer layer;
    layer.texture = layerTexture.Get();
    layer.target = layerTarget.Get();
    layer.view = layerView.Get();
    layer.gdiSurface = layerSurface.Get();
    layer.width = layerWidth;
    layer.height = layerHeight;
    return layer;
}

HRESULT TestSurfaceHost::VertexShader(const char* file, const char* entry,
                                      const D3D11_INPUT_ELEMENT_DESC* elements, UINT elementCount,
                                      ComPtr<ID3D11VertexShader>& shader,
                                      ComPtr<ID3D11InputLayout>& layout)
{
    ComPtr<ID3DBlob> code, errors;
    HRESULT hr = D3DX11CompileFromFileA(EffectFile(file).c_str(), nullptr, nullptr, entry,
                                        shared.profiles.vertex, shared.compileFlags, 0, nullptr,
                                        &code, &errors, nullptr);
    if (FAILED(hr)) {
        // errors can be null, for example when the file could not be opened, hence the empty
        // string. ADD_FAILURE marks the test as failed without leaving this method, so the caller
        // still gets the HRESULT.
        ADD_FAILURE() << file << " " << entry << ": "
                      << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
        return hr;
    }
    hr = device->CreateVertexShader(code->GetBufferPointer(), code->GetBufferSize(), nullptr, &shader);
    if (FAILED(hr)) return hr;
    // Direct3D checks the elements against the input signature in the vertex shader's bytecode, so
    // code is needed until here.
    return device->CreateInputLayout(elements, elementCount, code->GetBufferPointer(),
                                     code->GetBufferSize(), &layout);
}

HRESULT TestSurfaceHost::PixelShader(const char* file, const char* entry,
                                     ComPtr<ID3D11PixelShader>& shader)
{
    ComPtr<ID3DBlob> code, errors;
    HRESULT hr = D3DX11CompileFromFileA(EffectFile(file).c_str(), nullptr, nullptr, entry,
                                        shared.profiles.pixel, shared.compileFlags, 0, nullptr,
                                        &code, &errors, nullptr);
    if (FAILED(hr)) {
        ADD_FAILURE() << file << " " << entry << ": "
                      << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
        return hr;
    }
    return device->CreatePixelShader(code->GetBufferPointer(), code->GetBufferSize(), nullptr, &shader);
}

// Copies level 0 into a staging texture that the CPU can map. A null texture or a failed call
// gives an empty vector, so a caller must not index the result before knowing it has pixels.
std::vector<uint32_t> ReadPixels(ID3D11Device* device, ID3D11DeviceContext* context,
                                 ID3D11Texture2D* texture)
{
    std::vector<uint32_t> pixels;
    if (texture == nullptr) return pixels;
    D3D11_TEXTURE2D_DESC desc = {};
    texture->GetDesc(&desc);
    desc.MipLevels = 1;
    desc.Usage = D3D11_USAGE_STAGING;
    // A staging texture may have no bind flags, and the GDI flag copied from a layer's description
    // would make its creation fail.
    desc.BindFlags = 0;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    desc.MiscFlags = 0;
    ComPtr<ID3D11Texture2D> staging;
    if (FAILED(device->CreateTexture2D(&desc, nullptr, &staging))) return pixels;
    context->CopySubresourceRegion(staging.Get(), 0, 0, 0, 0, texture, 0, nullptr);
    D3D11_MAPPED_SUBRESOURCE mapped = {};
    if (FAILED(context->Map(staging.Get(), 0, D3D11_MAP_READ, 0, &mapped))) return pixels;
    pixels.resize(size_t(desc.Width) * desc.Height);
    // Rows are copied one at a time because RowPitch may be larger than Width * 4. Four bytes a
    // texel are assumed: the bytes 40 20 30 FF in B, G, R, A order read as 0xFF302040 on a
    // little-endian machine.
    for (UINT y = 0; y < desc.Height; ++y)
        std::memcpy(pixels.data() + size_t(y) * desc.Width,
                    static_cast<const uint8_t*>(mapped.pData) + size_t(y) * mapped.RowPitch,
                    size_t(desc.Width) * 4);
    context->Unmap(staging.Get(), 0);
    return pixels;
}
