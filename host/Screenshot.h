// Screenshot.h: PNG pictures of a window's client area, taken with GDI from the window's
// device context (what the screen shows after a frame was presented). Host thread.
#pragma once

#include <windows.h>

#include <string>

namespace host {

// Writes the window's client area to path (24-bit PNG, WIC). False and a reason on failure.
bool CaptureWindowPng(HWND window, const std::string& path, std::string& error);

// Makes the folder and its parents; false when it cannot.
bool MakeFolders(const std::string& path);

}  // namespace host
