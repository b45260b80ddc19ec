// RenderWindow.h: the host's render window. Its procedure forwards every message to the
// graphics client's RenderWndProc; the base GraphicsClient::RenderWndProc does the default
// handling (DefaultRenderWndProc). Host thread only.
#pragma once

#include <windows.h>

namespace vdx {
class GraphicsClient;
}

namespace host {

// A window whose client area is width x height, at the top left of the screen, shown.
// None on failure (logged).
HWND CreateRenderWindow(vdx::GraphicsClient* client, int width, int height);
void DestroyRenderWindow(HWND window);

// Close: marks the run as closed by the user; keys: logged, and in a window run the camera
// keys (CameraControl.h); the rest: DefWindowProc.
LRESULT DefaultRenderWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Dispatches the thread's pending messages (at most a few thousand, so that a window that
// keeps posting cannot stall the frame loop). False when WM_QUIT was seen.
bool PumpMessages();

// Sends the key's messages to the window procedure, as the keyboard would.
void SendKey(HWND window, unsigned virtualKey, bool down, bool up);

}  // namespace host
