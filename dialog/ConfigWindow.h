// ConfigWindow.h: the client's configuration window, "Corvane configuration": a popup owned by
// the video tab with three pages (General, Vessel, Planets) whose controls edit a working copy
// of the stored items. OK writes the copy back, writes "Corvane.cfg" and applies it; Cancel,
// or the caption's close box, drops it. Every option has a "?" button with a help box.
// Plain windows of the client's own classes, laid out from the option table.
//
// Modeless; held by the VideoTab for the client's life. Host user-interface thread only.
#pragma once

#include "dialog/ConfigOptions.h"
#include "dialog/DialogConfig.h"

#include <windows.h>

#include <map>

class ConfigWindow {
public:
    // The configuration is borrowed; owner is the video tab (the window's owner is then the
    // tab's top-level window).
    ConfigWindow(DialogConfig& config, HWND owner, HINSTANCE module);
    // Destroys the window if it is open, then unregisters the classes: their procedures are in
    // this module.
    ~ConfigWindow();
    ConfigWindow(const ConfigWindow&) = delete;
    ConfigWindow& operator=(const ConfigWindow&) = delete;

    bool IsOpen() const { return window != nullptr; }
    // Re-reads "Corvane.cfg", opens the window on the General page and fills the controls.
    void Open();

    // The procedures' work, for the window and for one page.
    LRESULT WindowMessage(HWND w, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT PageMessage(ConfigPage page, HWND w, UINT message, WPARAM wParam, LPARAM lParam);

private:
    bool RegisterClasses();
    void UnregisterClasses();
    void MakeControls(ConfigPage page, HWND pageWindow);
    void FillControls();
    void ShowPage(ConfigPage page);
    void Close();

    DialogConfig& config;
    HWND owner;
    HINSTANCE module;
    HWND window = nullptr;
    HWND pages[kConfigPageCount] = {};
    WorkingCopy working;
    // Each edit's last scanned number (0 before any scan), kept while the client lives.
    std::map<int, uint16_t> lastScanned;
    bool registered = false;
    HBRUSH windowBrush = nullptr;
    HBRUSH pageBrush = nullptr;
};
