// Platform test: the Direct3D 11 device, the HLSL compiler, GDI on DXGI surfaces and a
// presented swap chain all work here, each proven by pixels read back.
#include <d3d11.h>
#include <d3dcompiler.h>
#include <dxgi.h>
#include <windows.h>
#include <wrl/client.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

using Microsoft::WRL::ComPtr;

namespace {

// Side in pixels of the offscreen targets. Read-back pixels are indexed as y * kSize + x, so the
// probe points and the GDI rectangle in the tests have to stay below it.
constexpr UINT kSize = 64;

struct Device {
    ComPtr<ID3D11Device> device;
    ComPtr<ID3D11DeviceContext> context;
    D3D_FEATURE_LEVEL level = {};
};

// Takes the first adapter the factory lists and has no software fallback: without an adapter the
// enumeration's error is returned and `out` keeps its empty state.
HRESULT CreateDeviceOnAdapter0(Device& out)
{
    ComPtr<IDXGIFactory1> factory;
    HRESULT hr = CreateDXGIFactory1(__uuidof(IDXGIFactory1), &factory);
    if (FAILED(hr)) return hr;
    ComPtr<IDXGIAdapter1> adapter;
    hr = factory->EnumAdapters1(0, &adapter);
    if (FAILED(hr)) return hr;
    // Tried in this order, so the device gets the highest of the three levels that the adapter
    // supports.
    const D3D_FEATURE_LEVEL levels[] = {D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_10_1,
                                        D3D_FEATURE_LEVEL_10_0};
    // An explicit adapter requires D3D_DRIVER_TYPE_UNKNOWN; naming a hardware type beside it makes
    // the call fail. The BGRA flag asks for support of the channel order that the GDI test draws
    // in.
    return D3D11CreateDevice(adapter.Get(), D3D_DRIVER_TYPE_UNKNOWN, nullptr,
                             D3D11_CREATE_DEVICE_BGRA_SUPPORT, levels, ARRAYSIZE(levels),
                             D3D11_SDK_VERSION, &out.device, &out.level, &out.context);
}

class Platform : public ::testing::Test {
protected:
    // Runs before each test, so every test has a fresh device and no leftover pipeline state. A
    // fatal failure here makes googletest skip the test body, which is why the bodies use the
    // device without checking it.
    void SetUp() override { ASSERT_HRESULT_SUCCEEDED(CreateDeviceOnAdapter0(d)); }

    // A failed creation is recorded but not fatal, and a null pointer is returned. Callers
    // therefore assert the texture before they use it.
    ComPtr<ID3D11Texture2D> MakeTarget(DXGI_FORMAT format, UINT miscFlags)
    {
        D3D11_TEXTURE2D_DESC desc = {};
        desc.Width = kSize;
        desc.Height = kSize;
        desc.MipLevels = 1;
        desc.ArraySize = 1;
        desc.Format = format;
        desc.SampleDesc.Count = 1;
        desc.Usage = D3D11_USAGE_DEFAULT;
        desc.BindFlags = D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE;
        desc.MiscFlags = miscFlags;
        ComPtr<ID3D11Texture2D> texture;
        EXPECT_HRESULT_SUCCEEDED(d.device->CreateTexture2D(&desc, nullptr, &texture));
        return texture;
    }

    // Copies a texture through a staging texture; returns its pixels as 32-bit words.
    std::vector<uint32_t> ReadBack(ID3D11Texture2D* texture)
    {
        D3D11_TEXTURE2D_DESC desc = {};
        texture->GetDesc(&desc);
        // The GPU's default textures cannot be mapped for this read, hence the staging copy.
        // Staging resources accept no bind flags, and the GDI flag must go too; size and format
        // stay equal, as CopyResource needs.
        desc.Usage = D3D11_USAGE_STAGING;
        desc.BindFlags = 0;
        desc.MiscFlags = 0;
        desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
        ComPtr<ID3D11Texture2D> staging;
        std::vector<uint32_t> pixels;
        // Failures give an empty vector, which the callers catch by comparing its size with kSize
        // * kSize.
        if (FAILED(d.device->CreateTexture2D(&desc, nullptr, &staging))) return pixels;
        d.context->CopyResource(staging.Get(), texture);
        D3D11_MAPPED_SUBRESOURCE mapped = {};
        // Without the do-not-wait flag, Map blocks until the GPU has finished the copy and the
        // drawing queued before it, so no separate flush or fence is needed.
        if (FAILED(d.context->Map(staging.Get(), 0, D3D11_MAP_READ, 0, &mapped))) return pixels;
        pixels.resize(desc.Width * desc.Height);
        for (UINT y = 0; y < desc.Height; ++y) {
            // Rows are copied one by one because RowPitch may be larger than the 64 * 4 = 256
            // bytes of pixels; one big copy would then shear the image. The 4 assumes a 32-bit
            // format.
            std::memcpy(&pixels[y * desc.Width],
                        static_cast<const uint8_t*>(mapped.pData) + y * mapped.RowPitch,
                        desc.Width * 4);
        }
        d.context->Unmap(staging.Get(), 0);
        return pixels;
    }

    Device d;
};

TEST_F(Platform, DeviceOnAdapter0HasLevel10OrHigher)
{
    // Feature level constants grow with the level, so a plain comparison works, and the zero that
    // Device starts with would fail it.
    EXPECT_GE(d.level, D3D_FEATURE_LEVEL_10_0);
    EXPECT_NE(d.context.Get(), nullptr);
}

// Compiles the quad from disk in one profile pair and draws it into a 64 x 64 target cleared
// to green. Returns the read-back pixels (R8G8B8A8: red in the low byte).
struct DrawCase {
    // The profiles also set the demand on the device: shader model 5 code is accepted only from
    // feature level 11_0 on, while the 4_0 pair runs on level 10_0 as well.
    const char* vsProfile;
    const char* psProfile;
};

// Joins the device fixture with a parameter, so each profile pair draws on a device of its own.
class PlatformDraw : public Platform, public ::testing::WithParamInterface<DrawCase> {};

TEST_P(PlatformDraw, QuadFromDiskDrawsExpectedColours)
{
    ComPtr<ID3DBlob> vsCode, psCode, errors;
    // The path is relative, so the test must run in the directory that holds quad.fx. With no
    // include handler, the shader must not include other files. `errors` may stay null, which the
    // message allows for.
    ASSERT_HRESULT_SUCCEEDED(D3DCompileFromFile(L"quad.fx", nullptr, nullptr, "VS_Quad",
                                                GetParam().vsProfile, 0, 0, &vsCode, &errors))
        << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
    ASSERT_HRESULT_SUCCEEDED(D3DCompileFromFile(L"quad.fx", nullptr, nullptr, "PS_Quad",
                                                GetParam().psProfile, 0, 0, &psCode, &errors))
        << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");

    ComPtr<ID3D11VertexShader> vs;
    ComPtr<ID3D11PixelShader> ps;
    ASSERT_HRESULT_SUCCEEDED(d.device->CreateVertexShader(vsCode->GetBufferPointer(),
                                                          vsCode->GetBufferSize(), nullptr, &vs));
    ASSERT_HRESULT_SUCCEEDED(d.device->CreatePixelShader(psCode->GetBufferPointer(),
                                                         psCode->GetBufferSize(), nullptr, &ps));

    // A tint with alpha 0 leaves the shader's own colours.
    const float tint[4] = {0, 0, 0, 0};
    D3D11_BUFFER_DESC cbDesc = {};
    // Constant buffers must be a multiple of 16 bytes long; four floats are exactly 16.
    cbDesc.ByteWidth = sizeof(tint);
    cbDesc.Usage = D3D11_USAGE_DEFAULT;
    cbDesc.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
    D3D11_SUBRESOURCE_DATA cbData = {};
    cbData.pSysMem = tint;
    ComPtr<ID3D11Buffer> cb;
    ASSERT_HRESULT_SUCCEEDED(d.device->CreateBuffer(&cbDesc, &cbData, &cb));

    ComPtr<ID3D11Texture2D> target = MakeTarget(DXGI_FORMAT_R8G8B8A8_UNORM, 0);
    ASSERT_TRUE(target);
    ComPtr<ID3D11RenderTargetView> rtv;
    ASSERT_HRESULT_SUCCEEDED(d.device->CreateRenderTargetView(target.Get(), nullptr, &rtv));

    const float green[4] = {0, 1, 0, 1};
    d.context->ClearRenderTargetView(rtv.Get(), green);
    D3D11_VIEWPORT vp = {};
    vp.Width = kSize;
    vp.Height = kSize;
    // The rest of the viewport stays zero, but a MaxDepth of 0 would squeeze all depths into a
    // single value.
    vp.MaxDepth = 1;
    d.context->RSSetViewports(1, &vp);
    d.context->OMSetRenderTargets(1, rtv.GetAddressOf(), nullptr);
    d.context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    d.context->VSSetShader(vs.Get(), nullptr, 0);
    d.context->PSSetShader(ps.Get(), nullptr, 0);
    d.context->PSSetConstantBuffers(0, 1, cb.GetAddressOf());
    // No input layout or vertex buffer is bound, so the vertex shader has to produce the six
    // corners of the two triangles by itself.
    d.context->Draw(6, 0);

    std::vector<uint32_t> px = ReadBack(target.Get());
    ASSERT_EQ(px.size(), kSize * kSize);
    auto at = [&](int x, int y) { return px[y * kSize + x]; };
    // The clear colour is stored as bytes 00 FF 00 FF, which a little-endian word reads as
    // 0xFF00FF00. This probe and the one at (60, 60) show that the quad does not fill the target.
    EXPECT_EQ(at(2, 2), 0xFF00FF00u) << "outside the quad: the clear colour";
    // The two probes lie 12 pixels to either side of x = 32, well clear of the seam between the
    // colours.
    EXPECT_EQ(at(20, 32), 0xFF0000FFu) << "left half of the quad: red";
    EXPECT_EQ(at(44, 32), 0xFFFF0000u) << "right half of the quad: blue";
    EXPECT_EQ(at(60, 60), 0xFF00FF00u);
}

// The same picture is expected from both pairs, so a difference points to the compiler profile and
// not to the drawing code.
INSTANTIATE_TEST_SUITE_P(Profiles, PlatformDraw,
                         ::testing::Values(DrawCase{"vs_4_0", "ps_4_0"},
                                           DrawCase{"vs_5_0", "ps_5_0"}));

TEST_F(Platform, GdiFillOnDxgiSurfaceIsReadBack)
{
    // IDXGISurface1::GetDC works only on a texture made with the GDI-compatible flag, which in
    // turn calls for a BGRA render target.
    ComPtr<ID3D11Texture2D> texture =
        MakeTarget(DXGI_FORMAT_B8G8R8A8_UNORM, D3D11_RESOURCE_MISC_GDI_COMPATIBLE);
    ASSERT_TRUE(texture);
    ComPtr<ID3D11RenderTargetView> rtv;
    ASSERT_HRESULT_SUCCEEDED(d.device->CreateRenderTargetView(texture.Get(), nullptr, &rtv));
    const float black[4] = {0, 0, 0, 1};
    d.context->ClearRenderTargetView(rtv.Get(), black);

    ComPtr<IDXGISurface1> surface;
    ASSERT_HRESULT_SUCCEEDED(texture.As(&surface));
    HDC dc = nullptr;
    // FALSE keeps the present contents. With TRUE they could be discarded, and the checks for
    // black outside the rectangle would mean nothing.
    ASSERT_HRESULT_SUCCEEDED(surface->GetDC(FALSE, &dc));
    // FillRect leaves out the right and bottom edges: columns 10 to 29 and rows 20 to 39 are
    // painted, so (29, 39) is the last orange pixel and (30, 40) is still black.
    RECT rect = {10, 20, 30, 40};
    HBRUSH brush = CreateSolidBrush(RGB(255, 128, 0));
    EXPECT_NE(FillRect(dc, &rect, brush), 0);
    DeleteObject(brush);
    // The DC has to be given back before Direct3D uses the texture again, here in the copy made by
    // ReadBack. A null rectangle marks the whole surface as changed.
    ASSERT_HRESULT_SUCCEEDED(surface->ReleaseDC(nullptr));

    std::vector<uint32_t> px = ReadBack(texture.Get());
    ASSERT_EQ(px.size(), kSize * kSize);
    // The top byte is masked off because GDI does not maintain alpha. In this layout red is the
    // high colour byte, so RGB(255, 128, 0) reads as 0xFF8000.
    auto rgb = [&](int x, int y) { return px[y * kSize + x] & 0x00FFFFFFu; };  // B8G8R8A8
    EXPECT_EQ(rgb(10, 20), 0xFF8000u) << "top-left corner of the rectangle";
    EXPECT_EQ(rgb(29, 39), 0xFF8000u) << "bottom-right corner of the rectangle";
    EXPECT_EQ(rgb(30, 40), 0x000000u) << "just outside the rectangle";
    EXPECT_EQ(rgb(5, 5), 0x000000u);
}

// A window with a swap chain, cleared and presented, then captured with plain GDI.
TEST_F(Platform, PresentedFrameIsCapturedWithBitBlt)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "PlatformTestWindow";
    RegisterClassA(&wc);
    RECT frame = {0, 0, 160, 120};
    // Enlarges the rectangle by the borders and caption, so that the client area, not the whole
    // window, is asked to be 160 x 120.
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    HWND hwnd = CreateWindowA(wc.lpszClassName, "platform test", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                              0, 0, frame.right - frame.left, frame.bottom - frame.top, nullptr,
                              nullptr, wc.hInstance, nullptr);
    ASSERT_NE(hwnd, nullptr);
    RECT client = {};
    GetClientRect(hwnd, &client);
    // The system may grant another size, so the swap chain, the bitmap and the probes all use the
    // measured one. A client rectangle starts at (0, 0), which makes right and bottom its width
    // and height.
    const int w = client.right, h = client.bottom;
    ASSERT_GT(w, 0);
    ASSERT_GT(h, 0);

    ComPtr<IDXGIDevice> dxgiDevice;
    ASSERT_HRESULT_SUCCEEDED(d.device.As(&dxgiDevice));
    ComPtr<IDXGIAdapter> adapter;
    ASSERT_HRESULT_SUCCEEDED(dxgiDevice->GetAdapter(&adapter));
    ComPtr<IDXGIFactory> factory;
    // The swap chain must come from the factory that the device's adapter belongs to; a newly
    // created factory would not do, so the chain is walked back from the device.
    ASSERT_HRESULT_SUCCEEDED(adapter->GetParent(__uuidof(IDXGIFactory), &factory));

    DXGI_SWAP_CHAIN_DESC desc = {};
    desc.BufferDesc.Width = w;
    desc.BufferDesc.Height = h;
    desc.BufferDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.BufferDesc.RefreshRate = {60, 1};
    desc.SampleDesc.Count = 1;
    desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    desc.BufferCount = 1;
    desc.OutputWindow = hwnd;
    desc.Windowed = TRUE;
    // After Present the back buffer's contents are undefined in this mode, so the loop below
    // clears it again before every frame.
    desc.SwapEffect = DXGI_SWAP_EFFECT_DISCARD;
    ComPtr<IDXGISwapChain> swapChain;
    ASSERT_HRESULT_SUCCEEDED(factory->CreateSwapChain(d.device.Get(), &desc, &swapChain));
    ComPtr<ID3D11Texture2D> backBuffer;
    ASSERT_HRESULT_SUCCEEDED(swapChain->GetBuffer(0, __uuidof(ID3D11Texture2D), &backBuffer));
    ComPtr<ID3D11RenderTargetView> rtv;
    ASSERT_HRESULT_SUCCEEDED(d.device->CreateRenderTargetView(backBuffer.Get(), nullptr, &rtv));

    HDC windowDC = GetDC(hwnd);
    HDC memDC = CreateCompatibleDC(windowDC);
    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof(bmi.bmiHeader);
    bmi.bmiHeader.biWidth = w;
    // A negative height makes the bitmap top-down, so that row 0 is the top one and y * w + x
    // finds a pixel. Rows of 32-bit pixels need no padding.
    bmi.bmiHeader.biHeight = -h;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(memDC, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(dib, nullptr);
    HGDIOBJ old = SelectObject(memDC, dib);
    // The memory belongs to the bitmap, so this pointer is valid only until `dib` is deleted.
    const uint32_t* px = static_cast<const uint32_t*>(bits);

    // A new window can capture black until it is mapped: pump, present and capture again,
    // for at most about two seconds. 0.2, 0.4, 0.8 are bytes 51, 102, 204 (DIB: 0x00RRGGBB).
    const float colour[4] = {0.2f, 0.4f, 0.8f, 1.0f};
    const uint32_t expected = 0x3366CCu;
    for (int attempt = 0; attempt < 100; ++attempt) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        d.context->ClearRenderTargetView(rtv.Get(), colour);
        ASSERT_HRESULT_SUCCEEDED(swapChain->Present(0, 0));
        EXPECT_NE(BitBlt(memDC, 0, 0, w, h, windowDC, 0, 0, SRCCOPY), 0);
        // GDI may batch calls, so the copy has to be completed before its memory is read directly.
        GdiFlush();
        // Even a match on the first pass is followed by a second, so at least two frames are
        // presented and captured.
        if (attempt >= 1 && (px[(h / 2) * w + w / 2] & 0xFFFFFFu) == expected) break;
        Sleep(20);
    }
    // Judges the last capture, so running out of attempts fails here. The corners show that the
    // frame fills the whole client area and not just its middle.
    EXPECT_EQ(px[(h / 2) * w + w / 2] & 0xFFFFFFu, expected) << "centre pixel";
    EXPECT_EQ(px[1 * w + 1] & 0xFFFFFFu, expected) << "corner pixel";
    EXPECT_EQ(px[(h - 1) * w + (w - 1)] & 0xFFFFFFu, expected) << "opposite corner pixel";
    // The old bitmap goes back first, because GDI cannot delete one that is still selected into a
    // DC.
    SelectObject(memDC, old);
    DeleteObject(dib);
    DeleteDC(memDC);
    ReleaseDC(hwnd, windowDC);
    DestroyWindow(hwnd);
}

}  // namespace
