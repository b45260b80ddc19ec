// LaunchDialog.h: the host's launch dialog, shown before each simulation run when the scenario
// asks for it. It has one tab, Video, whose window belongs to the graphics client: every
// message of that window goes to the client's VideoTabMessage, and CloseVideoTab is called
// when the dialog closes for the run. The host plays the scenario's dialog events on it (as a
// person would click, pick and type), captures it and the client's windows, and logs the
// video settings that the run then uses.
//
// The dialog is a plain window of the host's own class, not a dialog box: the headless
// watchdog answers top-level dialog boxes. It is made once, hidden while a run goes on and
// destroyed before the module unloads, so that the client's tab window stays the same window.
// Host thread only.
#pragma once

#include <windows.h>

#include <string>

namespace host {

class LaunchDialog {
public:
    LaunchDialog() = default;
    ~LaunchDialog();
    LaunchDialog(const LaunchDialog&) = delete;
    LaunchDialog& operator=(const LaunchDialog&) = delete;

    // Shows the dialog before run `run` (made on first use), plays that run's events, and
    // closes it (in a window run: when the user presses Launch). Returns an exit status:
    // kExitOk, or kExitHost when the dialog cannot be made or a screenshot cannot be written.
    int ShowBeforeRun(int run, const std::string& shotDir);
    // Destroys the dialog with the client's windows that it owns; the client's tab is gone.
    void Destroy();

    // The procedures' work.
    LRESULT DialogMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT TabMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    bool Make();
    void Layout(int tabWidth, int tabHeight);
    void MakeTabControls();

    HWND dialog = nullptr;
    HWND tabStrip = nullptr;  // the tab control with its one "Video" tab
    HWND tab = nullptr;       // the client's video tab
    bool forwarding = false;  // the tab's messages go to the client
    bool launched = false;    // Launch was pressed (or the dialog closed) in this showing
    unsigned forwarded = 0;   // messages passed to the client in this showing
    unsigned long long shownMs = 0;
};

}  // namespace host
