// VideoTab.cpp: the video tab's controls, its messages, and the settings stored when the host
// closes it.
#include "dialog/VideoTab.h"

#include "dialog/ConfigWindow.h"
#include "dialog/TypedText.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

// Set by the constructor and cleared by the destructor, so it is null outside the life of a tab
// object.
VideoTab* gVideoTab = nullptr;

using namespace video_tab;

namespace {

// The edits are read with room for 126 characters when a fit reads them, 31 when the settings
// are stored.
constexpr size_t kFitTextMax = 126;
// Must not exceed kFitTextMax, which sizes the buffer in ReadNumber.
constexpr size_t kStoreTextMax = 31;

// Sixteen characters hold the longest value, "-2147483648", and its NUL. Writing to an edit raises
// EN_CHANGE before the call returns, so a caller must have its own state ready first.
void SetNumberText(HWND tab, int id, int32_t value)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%d", static_cast<int>(value));
    SetDlgItemTextA(tab, id, text);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------------------------

VideoTab::VideoTab(DialogConfig& config, VideoSettings& videoSettings, HWND tab, HINSTANCE module)
    : config(config), videoSettings(videoSettings), tab(tab), module(module),
      configWindow(std::make_unique<ConfigWindow>(config, tab, module))
{
    // Runs after the member initialisers, so gVideoTab does not yet point here while the
    // ConfigWindow is being constructed.
    gVideoTab = this;
}

VideoTab::~VideoTab()
{
    // The configuration window's procedures reach this object: it goes first.
    configWindow.reset();
    // Leaves the pointer alone if another tab object has taken it over since.
    if (gVideoTab == this) gVideoTab = nullptr;
}

void VideoTab::Initialise()
{
    aspect = 0;
    // Empties both lists, so it has to run before FillModeList, which only appends.
    FillDeviceList();
    // CB_SETCURSEL sends no CBN_SELCHANGE, so SelectDevice does not run and the mode list is
    // filled explicitly below.
    SendDlgItemMessageA(tab, kDeviceList, CB_SETCURSEL, WPARAM(videoSettings.deviceIndex), 0);
    FillModeList();
    // The setting is a position in the enumeration, not in the list, and has to be translated. If
    // the stored mode was filtered out, no entry is selected.
    if (std::optional<int> entry = EntryOfModeIndex(modeEntries, videoSettings.modeIndex)) {
        SendDlgItemMessageA(tab, kModeList, CB_SETCURSEL, WPARAM(*entry), 0);
    }

    SetDlgItemTextA(tab, kCheck1037, "");
    SetChecked(kCheck1037, videoSettings.check1037 != 0);

    // Has to precede the two size texts at the end, whose notifications read the keep-aspect box
    // and the aspect index set here.
    DetectAspectFromSettings();

    SetChecked(kCheck1188, false);
    SetChecked(kCheck1026, false);
    SetDlgItemTextA(tab, kCheck1026, "");
    SetDlgItemTextA(tab, kCheck1027, "");
    SetDlgItemTextA(tab, kCheck1188, "");
    SetChecked(kCheck1026, videoSettings.check1026 != 0);
    SetChecked(kCheck1027, videoSettings.check1027 != 0);
    SetChecked(kCheck1188, videoSettings.check1188 != 0);

    Enable(kColourDepth, false);
    SendDlgItemMessageA(tab, kColourDepth, CB_RESETCONTENT, 0, 0);
    SendDlgItemMessageA(tab, kColourDepth, CB_ADDSTRING, 0, LPARAM("32"));
    SendDlgItemMessageA(tab, kColourDepth, CB_SETCURSEL, 0, 0);

    // EnableForMode below enables 1026 and 1027 again for fullscreen; the other three stay
    // disabled.
    for (int id : {kFullscreen, kCheck1188, kCheck1027, kCheck1026, kCheck1037}) Enable(id, false);

    const bool fullscreen = videoSettings.fullscreen != 0;
    SetChecked(kFullscreen, fullscreen);
    SetChecked(kWindowed, !fullscreen);
    EnableForMode(fullscreen);

    // The position is provisional: MoveConfigButton sets the real one on WM_WINDOWPOSCHANGED. For
    // a child window the menu argument carries the control number, which WM_COMMAND later reports.
    // The button is created without WS_VISIBLE so that it gets its font before it is shown.
    HWND button = CreateWindowExA(0, "button", "Corvane Configuration", WS_CHILD, 5, 310,
                                  kConfigButtonWidth, kConfigButtonHeight, tab,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(kConfigButton)),
                                  module, nullptr);
    if (button) {
        SendMessageA(button, WM_SETFONT, WPARAM(GetStockObject(DEFAULT_GUI_FONT)), TRUE);
        ShowWindow(button, SW_SHOW);
        EnableWindow(button, TRUE);
    }

    // Each text raises the edit's change notification, which comes back here as a message
    // of the tab: with the aspect ratio kept, the second fit finds the pair consistent.
    SetNumberText(tab, kWidth, videoSettings.width);
    // With the aspect kept, the line above may already have stored a fitted height through
    // FitHeightToWidth, and that is the value written here.
    SetNumberText(tab, kHeight, videoSettings.height);
}

// ---------------------------------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------------------------------

LRESULT VideoTab::HandleMessage(UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG: return 1;
    case WM_WINDOWPOSCHANGED: MoveConfigButton(); return 0;
    case WM_COMMAND: break;
    default: return 0;
    }
    // WM_COMMAND carries the control number in the low word of wParam and the notification code in
    // the high word.
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (id == kDeviceList && code == CBN_SELCHANGE) {
        SelectDevice();
        return 0;
    }
    if (code == BN_CLICKED) {
        switch (id) {
        case kFullscreen: SetWindowMode(true); return 1;
        case kWindowed: SetWindowMode(false); return 1;
        // The same click arrives when the box is cleared; FitHeightToWidth then returns at its own
        // check.
        case kKeepAspect: FitHeightToWidth(); return 1;
        case kAspect4x3:
        case kAspect4x3 + 1:
        case kAspect4x3 + 2:
            // Relies on the three radio buttons having consecutive numbers in the order of
            // kAspectRatios: 1036 - 1034 gives 2, which is 16:9.
            aspect = id - kAspect4x3;
            FitHeightToWidth();
            return 1;
        case kCheck1026:
        case kCheck1188: return 1;
        case kCheck1027: ToggleClientFullscreen(); return 1;
        case kConfigButton:
            // A click while the configuration window is open does nothing, so Open is not called
            // twice.
            if (!configWindow->IsOpen()) configWindow->Open();
            return 1;
        default: return 0;
        }
    }
    if (id == kModeList && code == CBN_SELCHANGE) {
        const int selection = int(SendDlgItemMessageA(tab, kModeList, CB_GETCURSEL, 0, 0));
        if (std::optional<int> index = ModeIndexOfEntry(modeEntries, selection)) {
            videoSettings.modeIndex = *index;
        }
        return 1;
    }
    // The edit that changed leads and the other follows. Writing the follower raises its own
    // EN_CHANGE, which runs the opposite fit; that one finds the pair consistent and writes
    // nothing.
    if (code == EN_CHANGE && id == kWidth) {
        FitHeightToWidth();
        return 1;
    }
    if (code == EN_CHANGE && id == kHeight) {
        FitWidthToHeight();
        return 1;
    }
    return 0;
}

void VideoTab::StoreSettings()
{
    // A list without a selection (CB_ERR, an empty list) leaves its index as it was.
    const int device = int(SendDlgItemMessageA(tab, kDeviceList, CB_GETCURSEL, 0, 0));
    if (device >= 0) videoSettings.deviceIndex = device;
    const int entry = int(SendDlgItemMessageA(tab, kModeList, CB_GETCURSEL, 0, 0));
    if (std::optional<int> index = ModeIndexOfEntry(modeEntries, entry)) {
        videoSettings.modeIndex = *index;
    }
    videoSettings.fullscreen = Checked(kFullscreen) ? 1 : 0;
    videoSettings.check1026 = Checked(kCheck1026) ? 1 : 0;
    videoSettings.check1027 = Checked(kCheck1027) ? 1 : 0;
    videoSettings.check1188 = Checked(kCheck1188) ? 1 : 0;
    videoSettings.check1037 = Checked(kCheck1037) ? 1 : 0;
    // The edits have the last word over sizes stored by the fits. An edit without digits stores 0.
    videoSettings.width = ReadNumber(kWidth, kStoreTextMax);
    videoSettings.height = ReadNumber(kHeight, kStoreTextMax);
}

// ---------------------------------------------------------------------------------------------
// Devices and modes
// ---------------------------------------------------------------------------------------------

const DeviceEntry* VideoTab::DeviceAt(int index) const
{
    const std::vector<DeviceEntry>& devices = config.Selection().devices;
    // The pointer returned below refers into the configuration's own vector, so it must not be
    // kept across a change to the device list.
    if (index < 0 || static_cast<size_t>(index) >= devices.size()) return nullptr;
    return &devices[static_cast<size_t>(index)];
}

void VideoTab::FillDeviceList()
{
    SendDlgItemMessageA(tab, kDeviceList, CB_RESETCONTENT, 0, 0);
    SendDlgItemMessageA(tab, kModeList, CB_RESETCONTENT, 0, 0);
    for (const DeviceEntry& d : config.Selection().devices) {
        SendDlgItemMessageA(tab, kDeviceList, CB_ADDSTRING, 0, LPARAM(d.name));
    }
}

void VideoTab::FillModeList()
{
    // Goes by the stored index, not the list's selection, so a caller must update
    // videoSettings.deviceIndex first. An index without a device leaves the modes and entries
    // empty.
    const DeviceEntry* device = DeviceAt(videoSettings.deviceIndex);
    modes = device ? config.DisplayModes(*device) : std::vector<DisplayModeRecord>{};
    modeEntries = ModeListEntries(modes);
    for (const ModeListEntry& e : modeEntries) {
        const LRESULT at = SendDlgItemMessageA(tab, kModeList, CB_ADDSTRING, 0, LPARAM(e.text));
        // CB_ADDSTRING answers a negative number on failure. ModeIndexOfEntry looks entries up by
        // list position, so the combo box has to keep them in the order added here.
        if (at >= 0) SendDlgItemMessageA(tab, kModeList, CB_SETITEMDATA, WPARAM(at), e.itemData);
    }
}

void VideoTab::SelectDevice()
{
    const int selection = int(SendDlgItemMessageA(tab, kDeviceList, CB_GETCURSEL, 0, 0));
    const DeviceEntry* device = DeviceAt(selection);
    if (!device) return;
    // Stored before FillModeList, which reads it to find the device.
    videoSettings.deviceIndex = selection;
    config.Selection().adapter = device->adapter;
    SendDlgItemMessageA(tab, kModeList, CB_RESETCONTENT, 0, 0);
    FillModeList();
    // Selecting by message raises no notification, so videoSettings.modeIndex keeps its old value
    // until a mode is picked or StoreSettings reads the list.
    SendDlgItemMessageA(tab, kModeList, CB_SETCURSEL, 0, 0);
}

// ---------------------------------------------------------------------------------------------
// Window mode and size
// ---------------------------------------------------------------------------------------------

void VideoTab::SetChecked(int id, bool checked) const
{
    CheckDlgButton(tab, id, checked ? BST_CHECKED : BST_UNCHECKED);
}

void VideoTab::Enable(int id, bool enabled) const
{
    if (HWND control = Control(id)) EnableWindow(control, enabled ? TRUE : FALSE);
}

int32_t VideoTab::ReadNumber(int id, size_t maxCharacters) const
{
    char text[kFitTextMax + 1] = {};
    // The size passed counts the NUL and the result does not, hence the + 1 here and the plain
    // limit in the next line. The zeroed buffer and a count of 0 make an empty edit read as 0.
    const UINT got = GetDlgItemTextA(tab, id, text, int(maxCharacters + 1));
    return ParseLeadingInteger(text, std::min<size_t>(got, maxCharacters));
}

void VideoTab::EnableForMode(bool fullscreen)
{
    // The size controls serve windowed mode, and the mode list with its two check boxes serves
    // fullscreen, so one group is enabled while the other is disabled.
    for (int id : {kKeepAspect, kWidth, kHeight, kAspect4x3, kAspect4x3 + 1, kAspect4x3 + 2}) {
        Enable(id, !fullscreen);
    }
    for (int id : {kModeList, kCheck1026, kCheck1027}) Enable(id, fullscreen);
}

void VideoTab::SetWindowMode(bool fullscreen)
{
    // The host's setting, the configuration's flag and the two buttons hold the same choice and
    // have to change together.
    videoSettings.fullscreen = fullscreen ? 1 : 0;
    config.Fullscreen() = fullscreen;
    SetChecked(kFullscreen, fullscreen);
    SetChecked(kWindowed, !fullscreen);
    EnableForMode(fullscreen);
}

void VideoTab::ToggleClientFullscreen()
{
    // A reference, so the flip lands in the configuration itself. The new state comes from that
    // flag, which SetWindowMode also writes, and the check box is then made to agree with it.
    bool& fullscreen = config.Fullscreen();
    fullscreen = !fullscreen;
    videoSettings.check1027 = fullscreen ? 1 : 0;
    SetChecked(kCheck1027, fullscreen);
}

void VideoTab::DetectAspectFromSettings()
{
    // Uses the settings because Initialise calls this before the edits are filled. Without a match
    // the box is cleared and 4:3 is selected.
    const std::optional<int> match = DetectAspect(videoSettings.width, videoSettings.height);
    SetChecked(kKeepAspect, match.has_value());
    aspect = match.value_or(0);
    CheckRadioButton(tab, kAspect4x3, kAspect4x3 + 2, kAspect4x3 + aspect);
}

void VideoTab::FitHeightToWidth()
{
    if (!Checked(kKeepAspect)) return;
    const int32_t w = ReadNumber(kWidth, kFitTextMax);
    const int32_t h = ReadNumber(kHeight, kFitTextMax);
    // The leading :: picks the free function; the member of the same name would hide it.
    if (std::optional<int32_t> height = ::FitHeightToWidth(w, h, aspect)) {
        // Stored before the text is written, since that write re-enters this object through
        // FitWidthToHeight. With 1280 typed at 16:9 the height becomes 720, and the re-entered fit
        // finds 1280 * 9 / 16 = 720 and stops.
        videoSettings.height = *height;
        SetNumberText(tab, kHeight, *height);
    }
}

void VideoTab::FitWidthToHeight()
{
    if (!Checked(kKeepAspect)) return;
    const int32_t w = ReadNumber(kWidth, kFitTextMax);
    const int32_t h = ReadNumber(kHeight, kFitTextMax);
    // The mirror case: 600 typed at 4:3 gives a width of 800, and the notification that follows
    // finds 600 * 4 / 3 = 800.
    if (std::optional<int32_t> width = ::FitWidthToHeight(w, h, aspect)) {
        videoSettings.width = *width;
        SetNumberText(tab, kWidth, *width);
    }
}

void VideoTab::MoveConfigButton()
{
    RECT r = {};
    // The rectangle is in screen coordinates, so only its extents are used.
    GetWindowRect(tab, &r);
    const ButtonPlace place =
        ConfigButtonPlace(std::abs(int(r.right - r.left)), std::abs(int(r.bottom - r.top)));
    // The tab can be moved before Initialise has made the button; there is then nothing to place.
    if (HWND button = Control(kConfigButton)) {
        MoveWindow(button, place.x, place.y, kConfigButtonWidth, kConfigButtonHeight, TRUE);
    }
}
