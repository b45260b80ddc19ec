// Screenshot.h: PNG pictures of a window's client area, taken with GDI from the window's
// device context (what the screen shows after a frame was presented). Host thread.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace host {

// A window's client area: rows of 24-bit BGR pixels, top row first.
struct Capture {
    UINT width = 0;
    UINT height = 0;
    UINT stride = 0;  // bytes per row, a multiple of 4
    std::vector<BYTE> rows;

    bool AllBlack() const;
};

// Copies the window's client area as the screen shows it. False and a reason on failure.
bool CaptureWindow(HWND window, Capture& capture, std::string& error);

// Writes a capture as a 24-bit PNG (WIC). False and a reason on failure.
bool WritePng(const Capture& capture, const std::string& path, std::string& error);

// Makes the folder and its parents; false when it cannot.
bool MakeFolders(const std::string& path);

}  // namespace host
