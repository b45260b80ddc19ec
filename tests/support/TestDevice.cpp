// TestDevice.cpp: the tests' device, canvases, shaders and read-back.
#include "tests/support/TestDevice.h"

#include "celestial/CelestialGeometry.h"
#include "client/D3D11Helpers.h"
#include "platform/d3dx/D3DXCompile.h"
#include "platform/dds/DdsFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace corvane::test {

namespace {

std::string EffectFile(const char* file)
{
    return std::string(CORVANE_SHADERS_FROM_TESTS) + "/" + file;
}

// A compile error marks the running test as failed, with the file, the entry point and the
// compiler's text, and does not stop it. The caller still has to check the returned code.
HRESULT Compile(const char* file, const char* entry, const char* profile, UINT flags,
                ComPtr<ID3DBlob>& code)
{
    ComPtr<ID3DBlob> errors;
    const HRESULT hr = D3DX11CompileFromFileA(EffectFile(file).c_str(), nullptr, nullptr, entry,
                                              profile, flags, 0, nullptr, &code, &errors, nullptr);
    if (FAILED(hr)) {
        // The error blob can be null, for instance when the file was not found, so its text is
        // read behind a check.
        ADD_FAILURE() << file << " " << entry << ": "
                      << (errors ? static_cast<const char*>(errors->GetBufferPointer())
                                 : "no text");
    }
    return hr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Device, canvases, read-back
// ---------------------------------------------------------------------------------------------

HRESULT MakeCanvas(ID3D11Device* device, uint32_t w, uint32_t h, bool gdi, Canvas& c)
{
    // The canvas is bound both as a render target and as a shader resource, since tests draw into
    // it and may sample it afterwards. Direct3D ties the GDI flag to a BGRA format and to render
    // target binding, so these settings belong together.
    const D3D11_TEXTURE2D_DESC desc =
        TextureDesc(w, h, DXGI_FORMAT_B8G8R8A8_UNORM,
                    D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET,
                    gdi ? D3D11_RESOURCE_MISC_GDI_COMPATIBLE : 0);
    HRESULT hr = CreateTexture(device, desc, nullptr, 0, c.texture);
    // Later steps run while hr is a success, so the code returned is that of the first failure.
    // The width and height are stored in either case.
    if (SUCCEEDED(hr)) hr = device->CreateRenderTargetView(c.texture.Get(), nullptr, &c.view);
    if (SUCCEEDED(hr)) {
        hr = device->CreateShaderResourceView(c.texture.Get(), nullptr, &c.shaderView);
    }
    if (SUCCEEDED(hr) && gdi) hr = c.texture.As(&c.gdi);
    c.width = w;
    c.height = h;
    return hr;
}

HRESULT MakeTestDevice(ComPtr<ID3D11Device>& device, ComPtr<ID3D11DeviceContext>& context)
{
    // Direct3D tries the levels in this order and takes the first one the hardware supports, so
    // the highest comes first. BGRA support is requested below because the canvases use that
    // format and share it with GDI.
    const D3D_FEATURE_LEVEL levels[] = {D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_10_1,
                                        D3D_FEATURE_LEVEL_10_0};
    return D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr,
                             D3D11_CREATE_DEVICE_BGRA_SUPPORT, levels, ARRAYSIZE(levels),
                             D3D11_SDK_VERSION, &device, nullptr, &context);
}

// Reads the top mip level of a texture with four bytes a pixel into rows without gaps. A null
// texture or a failed call gives an empty vector.
std::vector<uint32_t> ReadPixels(ID3D11Device* device, ID3D11DeviceContext* context,
                                 ID3D11Texture2D* texture)
{
    std::vector<uint32_t> pixels;
    if (texture == nullptr) return pixels;
    D3D11_TEXTURE2D_DESC desc = {};
    // The description is copied from the source, because a copy needs matching formats and sizes.
    // What a staging texture may not have, bind flags and the GDI flag, is then cleared.
    texture->GetDesc(&desc);
    // One level is enough here, as the copy below takes subresource 0 alone.
    desc.MipLevels = 1;
    desc.Usage = D3D11_USAGE_STAGING;
    desc.BindFlags = 0;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    desc.MiscFlags = 0;
    ComPtr<ID3D11Texture2D> staging;
    if (FAILED(device->CreateTexture2D(&desc, nullptr, &staging))) return pixels;
    context->CopySubresourceRegion(staging.Get(), 0, 0, 0, 0, texture, 0, nullptr);
    D3D11_MAPPED_SUBRESOURCE mapped = {};
    // Map with READ waits until the GPU has finished the copy, so no separate flush or query is
    // needed.
    if (FAILED(context->Map(staging.Get(), 0, D3D11_MAP_READ, 0, &mapped))) return pixels;
    pixels.resize(size_t(desc.Width) * desc.Height);
    // Rows are copied one by one because the driver may pad them. A row 3 pixels wide holds 12
    // bytes, while RowPitch may well be larger.
    for (UINT y = 0; y < desc.Height; ++y) {
        std::memcpy(pixels.data() + size_t(y) * desc.Width,
                    static_cast<const uint8_t*>(mapped.pData) + size_t(y) * mapped.RowPitch,
                    size_t(desc.Width) * 4);
    }
    context->Unmap(staging.Get(), 0);
    return pixels;
}

// Returns the raw bytes of one mip level in the texture's own format, rows packed without gaps. It
// is empty on a null texture or a failed call.
std::vector<uint8_t> ReadLevel(ID3D11Device* device, ID3D11DeviceContext* context,
                               ID3D11Texture2D* texture, UINT level)
{
    std::vector<uint8_t> bytes;
    if (texture == nullptr) return bytes;
    D3D11_TEXTURE2D_DESC desc = {};
    // MipLevels is kept, unlike in ReadPixels, because CopyResource demands two textures with the
    // same levels and sizes.
    texture->GetDesc(&desc);
    desc.Usage = D3D11_USAGE_STAGING;
    desc.BindFlags = 0;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    desc.MiscFlags = 0;
    ComPtr<ID3D11Texture2D> staging;
    if (FAILED(device->CreateTexture2D(&desc, nullptr, &staging))) return bytes;
    context->CopyResource(staging.Get(), texture);
    D3D11_MAPPED_SUBRESOURCE mapped = {};
    // The level serves as the subresource index, which for a texture array means the first slice.
    if (FAILED(context->Map(staging.Get(), level, D3D11_MAP_READ, 0, &mapped))) return bytes;
    const dds::DxgiFormat format = dds::DxgiFormat(uint32_t(desc.Format));
    const dds::LevelPitch pitch =
        dds::PitchOf(format, dds::MipEdge(desc.Width, level), dds::MipEdge(desc.Height, level));
    // Block-compressed formats store rows of blocks, so the row count comes from the pitches and
    // not from the height. A row pitch of 16 and a slice pitch of 32 make 2 rows, though 8 lines
    // of pixels. A zero pitch gives no rows instead of a division by zero.
    const size_t rows = pitch.rowPitch ? pitch.slicePitch / pitch.rowPitch : 0;
    bytes.resize(pitch.slicePitch);
    for (size_t row = 0; row < rows; ++row) {
        // The source advances by the driver's pitch and the target by the packed one.
        std::memcpy(bytes.data() + row * pitch.rowPitch,
                    static_cast<const uint8_t*>(mapped.pData) + row * mapped.RowPitch,
                    pitch.rowPitch);
    }
    context->Unmap(staging.Get(), level);
    return bytes;
}

// Builds on ReadLevel and decodes its bytes into an RGBA image, so tests can compare colours
// without regard to the texture's format. A null texture gives a default image.
dds::Rgba8Image ReadDecoded(ID3D11Device* device, ID3D11DeviceContext* context,
                            ID3D11Texture2D* texture, UINT level)
{
    dds::Rgba8Image image;
    if (texture == nullptr) return image;
    D3D11_TEXTURE2D_DESC desc = {};
    texture->GetDesc(&desc);
    const std::vector<uint8_t> bytes = ReadLevel(device, context, texture, level);
    const uint32_t w = dds::MipEdge(desc.Width, level), h = dds::MipEdge(desc.Height, level);
    const dds::DxgiFormat format = dds::DxgiFormat(uint32_t(desc.Format));
    // The pitch comes from the same PitchOf call that ReadLevel packs its rows by, so the two
    // agree. The bytes are passed by pointer and stay alive until the function returns.
    dds::DecodeImage({format, w, h, bytes.data(), bytes.size(), dds::PitchOf(format, w, h).rowPitch},
                     image);
    return image;
}

// ---------------------------------------------------------------------------------------------
// Services
// ---------------------------------------------------------------------------------------------

TestServices::TestServices()
{
    items.meshNormalMaps = 0;
}

// Must succeed before the other methods that need the device. The steps build on one another and
// the first failure ends them. The layer canvas is made for GDI, the main one is not.
HRESULT TestServices::Create(uint32_t w, uint32_t h)
{
    HRESULT hr = MakeTestDevice(device, context);
    if (FAILED(hr)) return hr;
    if (FAILED(hr = CreateSharedStates(device.Get(), 1, shared))) return hr;
    if (FAILED(hr = MakeCanvas(device.Get(), w, h, true, layer))) return hr;
    return MakeCanvas(device.Get(), w, h, false, main);
}

HRESULT TestServices::VertexShader(const char* file, const char* entry,
                                   const D3D11_INPUT_ELEMENT_DESC* elements, UINT elementCount,
                                   ComPtr<ID3D11VertexShader>& shader,
                                   ComPtr<ID3D11InputLayout>& layout)
{
    ComPtr<ID3DBlob> code;
    // The profile and the compile flags come from the shared states, which Create fills for the
    // device at hand.
    HRESULT hr = Compile(file, entry, shared.profiles.vertex, shared.compileFlags, code);
    if (FAILED(hr)) return hr;
    hr = device->CreateVertexShader(code->GetBufferPointer(), code->GetBufferSize(), nullptr,
                                    &shader);
    // Without elements the layout is left untouched, which suits a vertex shader that reads no
    // vertex buffer.
    if (FAILED(hr) || !elements) return hr;
    // Direct3D checks the elements against the input signature in the bytecode, so the layout is
    // made from the same code as the shader.
    return device->CreateInputLayout(elements, elementCount, code->GetBufferPointer(),
                                     code->GetBufferSize(), &layout);
}

HRESULT TestServices::PixelShader(const char* file, const char* entry,
                                  ComPtr<ID3D11PixelShader>& shader)
{
    ComPtr<ID3DBlob> code;
    const HRESULT hr = Compile(file, entry, shared.profiles.pixel, shared.compileFlags, code);
    if (FAILED(hr)) return hr;
    return device->CreatePixelShader(code->GetBufferPointer(), code->GetBufferSize(), nullptr,
                                     &shader);
}

// Hands out plain pointers, while the canvas keeps the references. The result is valid as long as
// the layer canvas exists and is not made anew.
SurfaceLayer TestServices::Layer()
{
    SurfaceLayer l;
    l.texture = layer.texture.Get();
    l.target = layer.view.Get();
    l.view = layer.shaderView.Get();
    l.gdiSurface = layer.gdi.Get();
    l.width = layer.width;
    l.height = layer.height;
    return l;
}

std::vector<uint32_t> TestServices::Read(const Canvas& canvas)
{
    return ReadPixels(device.Get(), context.Get(), canvas.texture.Get());
}

// Looks in the Textures folder under the working directory. A null or empty name, a missing file
// and a folder give false, and path is written only on success.
bool TestServices::TexturePath(const char* name, std::string& path)
{
    if (!name || !*name) return false;
    const std::string relative = std::string("Textures\\") + name;
    const DWORD attributes = GetFileAttributesA(relative.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    char full[MAX_PATH] = {};
    const DWORD length = GetFullPathNameA(relative.c_str(), MAX_PATH, full, nullptr);
    // 0 means failure, and a length of MAX_PATH or more means that the buffer was too small.
    if (length == 0 || length >= MAX_PATH) return false;
    path = full;
    return true;
}

bool TestServices::LogHas(const std::string& text) const
{
    for (const std::string& line : log) {
        if (line.find(text) != std::string::npos) return true;
    }
    return false;
}

unsigned TestServices::ConstellationLines(unsigned maxCount, ConstellationLine* lines)
{
    // Four consecutive values make one line and an incomplete rest is ignored: 10 values give 2
    // lines.
    const size_t available = constellations.size() / 4;
    // A null target counts as room for none, so nothing is written. With 2 lines available and a
    // maxCount of 1, one is written.
    const size_t written = std::min<size_t>(available, lines ? maxCount : 0);
    // memcpy may not be given a null pointer even for zero bytes, hence the check.
    if (written > 0) {
        std::memcpy(static_cast<void*>(lines), constellations.data(),
                    written * sizeof(ConstellationLine));
    }
    // A test can set an answer of 0 or more to be returned in place of the true count, to see how
    // the caller copes with a number that does not match what was written. A negative value leaves
    // the true count.
    return constellationAnswer >= 0 ? unsigned(constellationAnswer) : unsigned(written);
}

}  // namespace corvane::test
