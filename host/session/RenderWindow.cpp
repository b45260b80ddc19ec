// RenderWindow.cpp: the render window's class, procedure and message pump.
#include "host/session/RenderWindow.h"

#include "host/session/CameraControl.h"
#include "host/session/HostLog.h"
#include "host/session/HostRuntime.h"
#include "sdk/GraphicsClient.h"

namespace host {

namespace {

constexpr const char* kWindowClass = "VandrelRenderWindow";
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

LRESULT CALLBACK RenderWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* client = reinterpret_cast<vdx::GraphicsClient*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    // Only the registered client gets messages: after it is gone the window falls back.
    if (client && client == Runtime().client)
        return client->RenderWndProc(window, message, wParam, lParam);
    return DefaultRenderWndProc(window, message, wParam, lParam);
}

bool RegisterWindowClass()
{
    static bool registered = false;
    if (registered) return true;
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = RenderWindowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.hbrBackground = nullptr;  // the client draws every pixel
    wc.lpszClassName = kWindowClass;
    registered = RegisterClassExA(&wc) != 0;
    if (!registered)
        Log().Printf("host: error: cannot register the render window class (error %lu)",
                     GetLastError());
    return registered;
}

}  // namespace

HWND CreateRenderWindow(vdx::GraphicsClient* client, int width, int height)
{
    if (!RegisterWindowClass()) return nullptr;
    RECT frame = {0, 0, width, height};
    AdjustWindowRect(&frame, kWindowStyle, FALSE);
    HWND window = CreateWindowExA(0, kWindowClass, "Vandrel", kWindowStyle, 0, 0,
                                  frame.right - frame.left, frame.bottom - frame.top, nullptr,
                                  nullptr, GetModuleHandleA(nullptr), client);
    if (!window) {
        Log().Printf("host: error: cannot create the render window (error %lu)", GetLastError());
        return nullptr;
    }
    // The window manager may place the frame elsewhere: keep the client area on the screen.
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE);
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    return window;
}

void DestroyRenderWindow(HWND window)
{
    if (window && IsWindow(window)) DestroyWindow(window);
}

LRESULT DefaultRenderWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CLOSE:
        // The run ends after this frame; the window is destroyed with the render window.
        if (!Runtime().closeRequested) Log().Write("host: render window closed");
        Runtime().closeRequested = true;
        return 0;
    case WM_ERASEBKGND: return 1;
    case WM_KEYDOWN:
    case WM_KEYUP:
        // The keys the client passes on reach the host; the log shows which. In a window run
        // some of them drive the camera.
        Log().Printf("host: key %s 0x%02X", message == WM_KEYDOWN ? "down" : "up",
                     static_cast<unsigned>(wParam & 0xFF));
        CameraKeyMessage(message, wParam, lParam);
        return 0;
    case WM_KILLFOCUS:
        ReleaseCameraKeys();
        return DefWindowProcA(window, message, wParam, lParam);
    case WM_SYSKEYUP: return 0;
    default: return DefWindowProcA(window, message, wParam, lParam);
    }
}

bool PumpMessages()
{
    MSG msg;
    for (int i = 0; i < 4096 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        if (msg.message == WM_QUIT) return false;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return true;
}

void SendKey(HWND window, unsigned virtualKey, bool down, bool up)
{
    if (!window) return;
    UINT scan = MapVirtualKeyA(virtualKey, 0 /* MAPVK_VK_TO_VSC */);
    LPARAM downParam = 1 | (static_cast<LPARAM>(scan & 0xFF) << 16);
    LPARAM upParam = downParam | (LPARAM(1) << 30) | (LPARAM(1) << 31);
    if (down) SendMessageA(window, WM_KEYDOWN, virtualKey, downParam);
    if (up) SendMessageA(window, WM_KEYUP, virtualKey, upParam);
}

}  // namespace host
