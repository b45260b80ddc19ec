// VideoTab.h: the client's side of the video tab of the host's launch dialog. The host passes
// every message of the tab here; the client drives the host's own controls on it (fixed
// numbers below) for the device, the display mode and the window size, keeps the host's
// videoSettings in step with them, and adds its "Corvane Configuration" button, which opens
// the configuration window.
//
// One instance per client, bound to the tab window it was made with, reached by the
// configuration window's procedures through gVideoTab. Host user-interface thread only.
#pragma once

#include "dialog/DialogConfig.h"
#include "dialog/VideoPageRules.h"
#include "sdk/VandrelRecords.h"

#include <windows.h>

#include <memory>
#include <vector>

class ConfigWindow;

// The host's controls on the video tab, and the client's button.
namespace video_tab {
constexpr int kDeviceList = 1019;
constexpr int kFullscreen = 1020;
constexpr int kWindowed = 1021;
constexpr int kModeList = 1024;
constexpr int kColourDepth = 1025;
constexpr int kCheck1026 = 1026;
constexpr int kCheck1027 = 1027;
constexpr int kWidth = 1031;
constexpr int kHeight = 1032;
constexpr int kKeepAspect = 1033;
constexpr int kAspect4x3 = 1034;  // 1035 16:10, 1036 16:9
constexpr int kCheck1037 = 1037;
constexpr int kCheck1188 = 1188;
constexpr int kConfigButton = 9038;
}  // namespace video_tab

class VideoTab {
public:
    // All borrowed: the configuration and the host's settings outlive the tab object; the tab
    // window is the host's.
    VideoTab(DialogConfig& config, VideoSettings& videoSettings, HWND tab, HINSTANCE module);
    ~VideoTab();
    VideoTab(const VideoTab&) = delete;
    VideoTab& operator=(const VideoTab&) = delete;

    // The first step: the host's controls filled and set from videoSettings, the button made,
    // and the window size written into the two edits.
    void Initialise();
    // One message of the tab; the result goes back to the host.
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // The controls into videoSettings, when the host closes the tab.
    void StoreSettings();

    HWND TabWindow() const { return tab; }
    ConfigWindow& Config() { return *configWindow; }

private:
    HWND Control(int id) const { return GetDlgItem(tab, id); }
    bool Checked(int id) const { return IsDlgButtonChecked(tab, id) == BST_CHECKED; }
    void SetChecked(int id, bool checked) const;
    void Enable(int id, bool enabled) const;
    int32_t ReadNumber(int id, size_t maxCharacters) const;

    void FillDeviceList();
    void FillModeList();
    void SelectDevice();
    void SetWindowMode(bool fullscreen);
    void EnableForMode(bool fullscreen);
    void DetectAspectFromSettings();
    void FitHeightToWidth();
    void FitWidthToHeight();
    void MoveConfigButton();
    void ToggleClientFullscreen();
    const DeviceEntry* DeviceAt(int index) const;

    DialogConfig& config;
    VideoSettings& videoSettings;
    HWND tab;
    HINSTANCE module;
    int aspect = 0;  // 0 4:3, 1 16:10, 2 16:9
    // The chosen device's modes as enumerated, and the entries of the mode list.
    std::vector<DisplayModeRecord> modes;
    std::vector<ModeListEntry> modeEntries;
    std::unique_ptr<ConfigWindow> configWindow;
};

// The one video tab object while it exists.
extern VideoTab* gVideoTab;
