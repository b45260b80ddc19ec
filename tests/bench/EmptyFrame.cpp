// empty_frame: the reference of the frame benchmarks, a bare Direct3D 11 program that clears
// and presents a window's back buffer FRAMES times. "empty_frame WIDTH HEIGHT FRAMES"; its whole
// runs are timed from outside like the host's, so that start-up costs cancel out.
#include <windows.h>

#include <d3d11.h>
#include <dxgi.h>
#include <wrl/client.h>

#include <cstdio>
#include <cstdlib>

using Microsoft::WRL::ComPtr;

namespace {

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM w, LPARAM l)
{
    return DefWindowProcA(window, message, w, l);
}

// Empties the queue and returns at once when nothing waits; a blocking GetMessage would stall the
// frame loop.
void PumpMessages()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::printf("usage: empty_frame WIDTH HEIGHT FRAMES\n");
        return 2;
    }
    const int width = std::atoi(argv[1]);
    const int height = std::atoi(argv[2]);
    const int frames = std::atoi(argv[3]);
    // atoi gives 0 for text that is no number, so a bad width or height is refused here. Zero
    // frames is valid: the program sets everything up and exits, which measures start-up alone.
    if (width < 16 || height < 16 || frames < 0) return 2;

    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "CorvaneEmptyFrame";
    RegisterClassA(&windowClass);
    RECT rect = {0, 0, width, height};
    // Grows the rectangle by borders and caption, so that the client area, not the window, has the
    // size of the back buffer. Left and top turn negative, hence the differences passed as width
    // and height.
    AdjustWindowRect(&rect, WS_OVERLAPPEDWINDOW, FALSE);
    HWND window = CreateWindowA("CorvaneEmptyFrame", "empty frame", WS_OVERLAPPEDWINDOW, 0, 0,
                                rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr,
                                windowClass.hInstance, nullptr);
    if (!window) return 1;
    ShowWindow(window, SW_SHOW);

    DXGI_SWAP_CHAIN_DESC desc = {};
    desc.BufferDesc.Width = UINT(width);
    desc.BufferDesc.Height = UINT(height);
    desc.BufferDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.SampleDesc.Count = 1;
    desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    desc.BufferCount = 1;
    desc.OutputWindow = window;
    desc.Windowed = TRUE;
    desc.SwapEffect = DXGI_SWAP_EFFECT_DISCARD;
    ComPtr<ID3D11Device> device;
    ComPtr<ID3D11DeviceContext> context;
    ComPtr<IDXGISwapChain> swapChain;
    // With this one level in the list, device creation fails on hardware below 11_0 and the
    // program exits with 1, which frame_benchmark reports as a failed run.
    const D3D_FEATURE_LEVEL levels[] = {D3D_FEATURE_LEVEL_11_0};
    if (FAILED(D3D11CreateDeviceAndSwapChain(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, levels,
                                             1, D3D11_SDK_VERSION, &desc, &swapChain, &device,
                                             nullptr, &context))) {
        return 1;
    }
    ComPtr<ID3D11Texture2D> backBuffer;
    ComPtr<ID3D11RenderTargetView> target;
    if (FAILED(swapChain->GetBuffer(0, IID_PPV_ARGS(&backBuffer))) ||
        FAILED(device->CreateRenderTargetView(backBuffer.Get(), nullptr, &target))) {
        return 1;
    }
    const float sky[4] = {0.24f, 0.38f, 0.67f, 1.0f};
    for (int frame = 0; frame < frames; ++frame) {
        // Pumped once per frame so that the window keeps answering the system during a long run.
        PumpMessages();
        ID3D11RenderTargetView* view = target.Get();
        context->OMSetRenderTargets(1, &view, nullptr);
        context->ClearRenderTargetView(view, sky);
        // Sync interval 0 does not wait for the vertical blank; with 1, a 60 Hz display would hold
        // each frame to about 16.7 ms and hide its real cost.
        swapChain->Present(0, 0);
    }
    DestroyWindow(window);
    return 0;
}
