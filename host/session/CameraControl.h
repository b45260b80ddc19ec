// CameraControl.h: the camera as the host itself drives it: a scenario's camera paths, flown a
// frame at a time, and the camera keys of a window run (the motion is host/world/CameraKeys.h).
// Key messages arrive here only after the client's RenderWndProc passed them on, so a client
// keeps every key it uses (Corvane keeps F11). Host thread only.
#pragma once

#include <windows.h>

namespace host {

struct CameraPathSpec;

// The camera at the path's pose of this frame, over the path's body; false when that body is
// missing (logged).
bool FlyCameraPath(const CameraPathSpec& path, int frame);

// A key message that reached the host's window procedure. In a window run (--window) the
// arrows, Page Up, Page Down and Ctrl are held and released, F1 toggles the labels and C
// switches between the external view and the focus vessel's cockpit; headless runs ignore
// them. True when the key is one of these.
bool CameraKeyMessage(UINT message, WPARAM key, LPARAM flags);

// Forgets the held keys (the window lost the keyboard, or a run begins), logging where the
// camera got to.
void ReleaseCameraKeys();

// Once a frame, after the world moved: moves the camera by the keys held, for dt seconds.
// True when they moved it (a camera path then gives way).
bool ApplyCameraKeys(double dt);

}  // namespace host
