// LaunchDialog.cpp: the launch dialog's windows, the host's controls on the video tab, the
// forwarding of the tab's messages to the client, and the dialog events of a scenario.
#include "host/session/LaunchDialog.h"

#include "host/api/ClientAccess.h"
#include "host/session/HostLog.h"
#include "host/session/HostRuntime.h"
#include "host/session/RenderWindow.h"
#include "host/session/Screenshot.h"
#include "host/session/Watchdog.h"

#include <commctrl.h>

#include <cstdio>
#include <vector>

namespace host {

namespace {

constexpr const char* kDialogClass = "VandrelLaunchDialog";
constexpr const char* kTabClass = "VandrelVideoTab";
constexpr const char* kDialogTitle = "Vandrel launch";
// There is no WS_VISIBLE here, so the dialog stays hidden until ShowBeforeRun shows it. Layout
// passes the same style to AdjustWindowRect; with a different one there, the client area would
// come out the wrong size.
constexpr DWORD kDialogStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
// IDOK is 1, so a scenario's click event on control 1 presses Launch just as a person would.
constexpr int kLaunchButton = IDOK;
constexpr int kNoId = -1;  // labels and frames

// The video tab's size as a launch dialog gives it; the client centres its button in what a
// larger tab has beyond this.
constexpr int kTabWidth = 420;
constexpr int kTabHeight = 408;
constexpr int kMargin = 8;
constexpr int kStripHeader = 26;  // the tab strip's row of tabs
constexpr int kButtonRow = 40;    // the Launch button below the strip

// ---------------------------------------------------------------------------------------------
// Procedures
// ---------------------------------------------------------------------------------------------

LaunchDialog* DialogOf(HWND window)
{
    // Null until WM_NCCREATE has stored the object; the procedures then fall back to the default
    // handling.
    return reinterpret_cast<LaunchDialog*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

// Both procedures find their LaunchDialog in the window's user data. CreateWindowExA passes `this`
// as the creation parameter, and WM_NCCREATE is the first message that carries it. The messages
// arrive before CreateWindowExA returns, while the members still hold null, so the window handle
// is passed on as an argument.
LRESULT CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    if (LaunchDialog* d = DialogOf(window)) {
        return d->DialogMessage(window, message, wParam, lParam);
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK TabProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    if (LaunchDialog* d = DialogOf(window)) return d->TabMessage(window, message, wParam, lParam);
    return DefWindowProcA(window, message, wParam, lParam);
}

// Registers both window classes once per process. The flag is set only when both succeed, and
// later calls then return at once.
bool RegisterClasses()
{
    static bool registered = false;
    if (registered) return true;
    INITCOMMONCONTROLSEX controls = {};
    controls.dwSize = sizeof controls;
    // The tab control's class comes from the common controls library and must be registered before
    // Make creates the strip.
    controls.dwICC = ICC_TAB_CLASSES;
    InitCommonControlsEx(&controls);
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DialogProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kDialogClass;
    registered = RegisterClassExA(&wc) != 0;
    // The same structure serves for the second class; only the procedure and the name differ.
    wc.lpfnWndProc = TabProc;
    wc.lpszClassName = kTabClass;
    registered = registered && RegisterClassExA(&wc) != 0;
    if (!registered)
        Log().Printf("host: error: cannot register the launch dialog's classes (error %lu)",
                     GetLastError());
    return registered;
}

// The position is relative to the parent's client area. For a combo box the height includes the
// dropped list, which is why the lists on the video tab are given 100 or 200.
HWND MakeControl(HWND parent, const char* className, const char* text, DWORD style, int x,
                 int y, int width, int height, int id)
{
    // For a child window the menu argument carries the control's number, which GetDlgCtrlID and
    // WM_COMMAND report later.
    HWND control = CreateWindowExA(0, className, text, WS_CHILD | WS_VISIBLE | style, x, y, width,
                                   height, parent,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                   GetModuleHandleA(nullptr), nullptr);
    // A new control starts with the old system font. The stock font belongs to the system, so
    // nobody has to delete it.
    if (control) SendMessageA(control, WM_SETFONT, WPARAM(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    return control;
}

// ---------------------------------------------------------------------------------------------
// Finding controls: on the dialog, then in the windows it owns (a client's own windows)
// ---------------------------------------------------------------------------------------------

struct Search {
    int id;
    HWND visible = nullptr;  // the first visible control with the id
    HWND any = nullptr;      // the first one at all
};

// EnumChildWindows also visits children of children, so the controls on the tab are found from the
// dialog. IsWindowVisible is true only if the parents are visible too, so a control on a hidden
// page counts as hidden.
BOOL CALLBACK MatchControl(HWND child, LPARAM param)
{
    auto& s = *reinterpret_cast<Search*>(param);
    if (GetDlgCtrlID(child) != s.id) return TRUE;
    if (!s.any) s.any = child;
    if (!s.visible && IsWindowVisible(child)) s.visible = child;
    return TRUE;
}

// Follows the whole chain of owners: a window owned by a window that the dialog owns counts as
// well.
bool OwnedBy(HWND window, HWND owner)
{
    for (HWND o = GetWindow(window, GW_OWNER); o; o = GetWindow(o, GW_OWNER)) {
        if (o == owner) return true;
    }
    return false;
}

struct OwnedWindows {
    HWND owner;
    std::vector<HWND> windows;
};

// EnumWindows lists the top-level windows of other programs too, so the process is compared before
// the chain of owners is walked.
BOOL CALLBACK CollectOwned(HWND window, LPARAM param)
{
    auto& o = *reinterpret_cast<OwnedWindows*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid == GetCurrentProcessId() && OwnedBy(window, o.owner)) o.windows.push_back(window);
    return TRUE;
}

// The windows the control is looked for in, in order: the dialog and the windows it owns.
std::vector<HWND> SearchRoots(HWND dialog)
{
    OwnedWindows owned{dialog, {}};
    EnumWindows(CollectOwned, reinterpret_cast<LPARAM>(&owned));
    // The dialog goes first so that its own controls win over equally numbered ones in the owned
    // windows. The list is built anew for each search, since the client may open or close windows
    // between events.
    owned.windows.insert(owned.windows.begin(), dialog);
    return owned.windows;
}

// A visible control with the id wins over a hidden one (pages of a window share numbers).
HWND FindControl(HWND dialog, int id)
{
    // The first hidden match is kept while the search goes on. If number 1024 is hidden on the
    // dialog but visible in an owned window, the owned window's control is returned; if it is
    // visible nowhere, the hidden one is, and Usable can then say that it is hidden.
    HWND hidden = nullptr;
    for (HWND root : SearchRoots(dialog)) {
        Search s{id};
        EnumChildWindows(root, MatchControl, reinterpret_cast<LPARAM>(&s));
        if (s.visible) return s.visible;
        if (!hidden) hidden = s.any;
    }
    return hidden;
}

struct TitleSearch {
    const std::string* title;
    HWND found = nullptr;
};

// Looks through all visible top-level windows of this process, owned by the dialog or not. The
// title must match exactly, including case.
BOOL CALLBACK MatchTitle(HWND window, LPARAM param)
{
    auto& s = *reinterpret_cast<TitleSearch*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid != GetCurrentProcessId() || !IsWindowVisible(window)) return TRUE;
    char title[256] = {};
    GetWindowTextA(window, title, sizeof title);
    if (*s.title != title) return TRUE;
    // Returning FALSE ends the enumeration, so the first match wins.
    s.found = window;
    return FALSE;
}

// ---------------------------------------------------------------------------------------------
// What a control shows
// ---------------------------------------------------------------------------------------------

std::string TextOf(HWND window)
{
    const int length = GetWindowTextLengthA(window);
    if (length <= 0) return {};
    std::vector<char> text(static_cast<size_t>(length) + 1);
    // The reported length can be larger than the text really is, so the string is cut to the count
    // actually copied.
    const int got = GetWindowTextA(window, text.data(), length + 1);
    return std::string(text.data(), static_cast<size_t>(got > 0 ? got : 0));
}

std::string ClassOf(HWND window)
{
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

bool IsToggleButton(HWND window)
{
    if (lstrcmpiA(ClassOf(window).c_str(), "Button") != 0) return false;
    // The button type is a number in the low bits, not a set of flags, so it is masked and
    // compared whole. Push buttons and group boxes share the class "Button" and are excluded here.
    const LONG type = GetWindowLongA(window, GWL_STYLE) & BS_TYPEMASK;
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON ||
           type == BS_AUTORADIOBUTTON || type == BS_3STATE || type == BS_AUTO3STATE;
}

bool IsComboBox(HWND window) { return lstrcmpiA(ClassOf(window).c_str(), "ComboBox") == 0; }

// The length is asked for first because CB_GETLBTEXT takes no buffer size. An index outside the
// list gives CB_ERR and so an empty string.
std::string ComboEntry(HWND combo, int index)
{
    const LRESULT length = SendMessageA(combo, CB_GETLBTEXTLEN, WPARAM(index), 0);
    if (length == CB_ERR || length < 0) return {};
    std::vector<char> text(static_cast<size_t>(length) + 1);
    SendMessageA(combo, CB_GETLBTEXT, WPARAM(index), LPARAM(text.data()));
    return text.data();
}

// One line: class, text, enabled and visible states, check state, list entries.
std::string Describe(HWND control)
{
    std::string line = ClassOf(control);
    // A combo box shows its text through its entries and selection instead, for example: ComboBox,
    // enabled, visible, entries [A | B], selected 1.
    if (!IsComboBox(control)) line += " \"" + TextOf(control) + "\"";
    line += IsWindowEnabled(control) ? ", enabled" : ", disabled";
    line += IsWindowVisible(control) ? ", visible" : ", hidden";
    if (IsToggleButton(control)) {
        line += SendMessageA(control, BM_GETCHECK, 0, 0) == BST_CHECKED ? ", checked"
                                                                         : ", unchecked";
    }
    if (IsComboBox(control)) {
        const int count = int(SendMessageA(control, CB_GETCOUNT, 0, 0));
        line += ", entries [";
        for (int i = 0; i < count; ++i) {
            if (i > 0) line += " | ";
            line += ComboEntry(control, i);
        }
        // CB_GETCURSEL gives a negative value when nothing is selected, logged as "none".
        const int selected = int(SendMessageA(control, CB_GETCURSEL, 0, 0));
        line += "], selected " + (selected >= 0 ? std::to_string(selected) : std::string("none"));
    }
    return line;
}

// One log line for typed text: line breaks as \n.
std::string Quoted(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) out += c == '\n' ? std::string("\\n") : std::string(1, c);
    return out + "\"";
}

// ---------------------------------------------------------------------------------------------
// A person's actions
// ---------------------------------------------------------------------------------------------

// A control that a person could use now, or none with the reason logged.
HWND Usable(HWND dialog, const DialogEvent& e, const char* action)
{
    // An unusable control is only logged: the callers return without acting, and the exit status
    // of the run is not touched.
    HWND control = FindControl(dialog, e.control);
    const char* why = nullptr;
    if (!control)
        why = "no such control";
    else if (!IsWindowVisible(control))
        why = "it is hidden";
    else if (!IsWindowEnabled(control))
        why = "it is disabled";
    if (!why) return control;
    Log().Printf("host: dialog: cannot %s control %d: %s", action, e.control, why);
    return nullptr;
}

void Click(HWND dialog, const DialogEvent& e)
{
    // SendMessageA returns only after the parent has handled the click, so the next event sees its
    // effects. A click on Launch sets `launched` this way and ends the event loop in
    // ShowBeforeRun.
    HWND control = Usable(dialog, e, "click");
    if (!control) return;
    Log().Printf("host: dialog: click %d", e.control);
    // The mouse's press and release: the button notifies its parent (and an automatic check
    // box or radio button changes its state) as it does for a real click.
    SendMessageA(control, BM_CLICK, 0, 0);
}

// Chooses by position when the event's entry is 0 or more, otherwise by text.
void Pick(HWND dialog, const DialogEvent& e)
{
    HWND control = Usable(dialog, e, "pick in");
    if (!control) return;
    if (!IsComboBox(control)) {
        Log().Printf("host: dialog: cannot pick in control %d: it is not a list", e.control);
        return;
    }
    const int count = int(SendMessageA(control, CB_GETCOUNT, 0, 0));
    int entry = e.entry;
    if (entry < 0) {
        // Starting at -1 searches from the top of the list. The whole entry must match, but case
        // is ignored. No match gives a negative result, which the range check below catches.
        entry = int(SendMessageA(control, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(e.text.c_str())));
    }
    // Valid entries run from 0 to count - 1: with 3 entries, entry 3 is refused. The log names
    // what the scenario asked for, the number or the text.
    if (entry < 0 || entry >= count) {
        Log().Printf("host: dialog: control %d has no entry %s (%d entries)", e.control,
                     e.entry >= 0 ? std::to_string(e.entry).c_str() : Quoted(e.text).c_str(),
                     count);
        return;
    }
    Log().Printf("host: dialog: pick %d entry %d %s", e.control, entry,
                 Quoted(ComboEntry(control, entry)).c_str());
    // A choice from the list: the selection changes and the list tells its parent.
    SendMessageA(control, CB_SETCURSEL, WPARAM(entry), 0);
    // CB_SETCURSEL does not notify the parent by itself, so the notification is sent by hand, with
    // the control's number in the low word and the code in the high word. For a list on the video
    // tab the parent is the tab, which passes it to the client.
    SendMessageA(GetParent(control), WM_COMMAND, MAKEWPARAM(e.control, CBN_SELCHANGE),
                 LPARAM(control));
}

// Typing 800 makes the edit hold 8, then 80, then 800, so its parent also has to deal with the
// unfinished values.
void Type(HWND dialog, const DialogEvent& e)
{
    HWND control = Usable(dialog, e, "type into");
    if (!control) return;
    Log().Printf("host: dialog: type %d %s", e.control, Quoted(e.text).c_str());
    // The whole text selected, then replaced key by key: the edit reports each change.
    SetFocus(control);
    // From 0 to -1 selects everything; the first character then replaces the old text.
    SendMessageA(control, EM_SETSEL, 0, -1);
    // Empty text has no first character to replace the selection, so a backspace deletes it.
    if (e.text.empty()) SendMessageA(control, WM_CHAR, VK_BACK, 1);
    // The cast keeps characters above 127 from turning into negative values when they are widened.
    for (char c : e.text) SendMessageA(control, WM_CHAR, WPARAM(static_cast<unsigned char>(c)), 1);
}

// Uses FindControl and not Usable, so hidden and disabled controls can be described too. It only
// reads the control's state.
void Inspect(HWND dialog, const DialogEvent& e)
{
    HWND control = FindControl(dialog, e.control);
    if (!control) {
        Log().Printf("host: dialog: control %d: none", e.control);
        return;
    }
    Log().Printf("host: dialog: control %d: %s", e.control, Describe(control).c_str());
}

// Draws the window and its children now, and gives the window system a moment to show them.
void Settle(HWND window)
{
    // RDW_UPDATENOW paints before the call returns. Messages are handled both before and after the
    // pause, so that work posted during the pause is done before the capture.
    RedrawWindow(window, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    PumpMessages();
    Sleep(30);
    PumpMessages();
}

// Captures the dialog, or the window whose title the event's text gives. False means that
// capturing or writing failed and ends the run with kExitHost; a title that matches no window is
// logged and counts as success.
bool Screenshot(HWND dialog, const DialogEvent& e, const std::string& path)
{
    HWND target = dialog;
    if (!e.text.empty()) {
        TitleSearch s{&e.text};
        EnumWindows(MatchTitle, reinterpret_cast<LPARAM>(&s));
        target = s.found;
        if (!target) {
            Log().Printf("host: dialog: no visible window %s to capture", Quoted(e.text).c_str());
            return true;
        }
    }
    Capture capture;
    std::string error;
    // An all-black picture is taken as a window not yet on the screen and tried again. There are
    // at most 13 captures (attempts 0 to 12), about a second of waiting in all; the last one is
    // kept even if it is black.
    for (int attempt = 0;; ++attempt) {
        Settle(target);
        if (!CaptureWindow(target, capture, error)) {
            Log().Printf("host: error: screenshot of the dialog: %s", error.c_str());
            return false;
        }
        if (!capture.AllBlack() || attempt == 12) break;
        Sleep(50);
    }
    if (!WritePng(capture, path, error)) {
        Log().Printf("host: error: screenshot of the dialog: %s", error.c_str());
        return false;
    }
    char full[MAX_PATH] = {};
    // The result is 0 on failure and the needed size when the buffer is too small. In both cases
    // the path is logged as it was given.
    DWORD n = GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
    Log().Printf("host: screenshot written: %s", n > 0 && n < MAX_PATH ? full : path.c_str());
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The dialog
// ---------------------------------------------------------------------------------------------

LaunchDialog::~LaunchDialog() { Destroy(); }

// May be called repeatedly: the handles are null afterwards, and a later Make would build the
// dialog again.
void LaunchDialog::Destroy()
{
    // Cleared first, so the messages that DestroyWindow sends to the tab no longer reach the
    // client.
    forwarding = false;
    if (dialog && IsWindow(dialog)) DestroyWindow(dialog);
    if (Runtime().client) vdx::VdxHostAccess::SetVideoTab(*Runtime().client, nullptr);
    dialog = tabStrip = tab = nullptr;
}

// Everything follows from the tab's size. For 420 x 408 the strip is 436 x 442 and the dialog's
// client area 452 x 490, with the tab at (16, 34) inside the strip.
void LaunchDialog::Layout(int tabWidth, int tabHeight)
{
    const int stripWidth = tabWidth + 2 * kMargin;
    const int stripHeight = tabHeight + kStripHeader + kMargin;
    RECT frame = {0, 0, stripWidth + 2 * kMargin, stripHeight + kMargin + kButtonRow};
    AdjustWindowRect(&frame, kDialogStyle, FALSE);
    // AdjustWindowRect moves the left and top edges below zero, so the outer size is the
    // difference of the edges, not right and bottom alone.
    SetWindowPos(dialog, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(tabStrip, nullptr, kMargin, kMargin, stripWidth, stripHeight,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    // The tab is a sibling of the strip, not its child, so it has to lie above it to be seen.
    SetWindowPos(tab, HWND_TOP, 2 * kMargin, kMargin + kStripHeader, tabWidth, tabHeight,
                 SWP_NOACTIVATE);
    if (HWND launch = GetDlgItem(dialog, kLaunchButton)) {
        // The button's right edge lines up with the strip's: at the default size x is 344, and 344
        // + 100 = 8 + 436.
        SetWindowPos(launch, nullptr, stripWidth + kMargin - 100, stripHeight + 2 * kMargin + 6,
                     100, 26, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// The host's controls, with the numbers the client drives, filled from the video settings.
void LaunchDialog::MakeTabControls()
{
    const VideoSettings& v = vdx::VdxHostAccess::Settings(*Runtime().client);
    const DWORD list = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_GROUP;
    const DWORD check = BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP;
    const DWORD edit = WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP | WS_GROUP;
    // Only the first radio button of a set carries WS_GROUP. Checking one automatically clears the
    // others up to the next control with that style, so the control after each set must have it as
    // well.
    auto radio = [](bool first) { return DWORD(BS_AUTORADIOBUTTON | (first ? WS_GROUP : 0)); };

    MakeControl(tab, "static", "Device", SS_LEFT, 10, 13, 70, 18, kNoId);
    MakeControl(tab, "combobox", "", list, 86, 10, 324, 200, 1019);
    MakeControl(tab, "button", "Full screen", radio(true), 86, 40, 110, 20, 1020);
    MakeControl(tab, "button", "Window", radio(false), 206, 40, 110, 20, 1021);

    MakeControl(tab, "button", "Full screen", BS_GROUPBOX | WS_GROUP, 6, 68, 408, 84, kNoId);
    MakeControl(tab, "static", "Display mode", SS_LEFT, 16, 91, 80, 18, kNoId);
    // The lists 1019, 1024 and 1025 are left empty here; the host adds no entries to them.
    MakeControl(tab, "combobox", "", list, 100, 88, 200, 200, 1024);
    MakeControl(tab, "static", "Colour depth", SS_LEFT, 16, 121, 80, 18, kNoId);
    MakeControl(tab, "combobox", "", list, 100, 118, 60, 100, 1025);
    MakeControl(tab, "button", "Page flip", check, 170, 120, 110, 20, 1026);
    MakeControl(tab, "button", "Vertical sync", check, 290, 120, 110, 20, 1027);

    MakeControl(tab, "button", "Window", BS_GROUPBOX | WS_GROUP, 6, 160, 408, 110, kNoId);
    MakeControl(tab, "static", "Width", SS_LEFT, 16, 185, 40, 18, kNoId);
    MakeControl(tab, "edit", "", edit, 60, 182, 70, 22, 1031);
    MakeControl(tab, "static", "Height", SS_LEFT, 150, 185, 40, 18, kNoId);
    MakeControl(tab, "edit", "", edit, 194, 182, 70, 22, 1032);
    MakeControl(tab, "button", "Keep the aspect ratio", check, 16, 214, 180, 20, 1033);
    MakeControl(tab, "button", "4:3", radio(true), 36, 240, 70, 20, 1034);
    MakeControl(tab, "button", "16:10", radio(false), 116, 240, 70, 20, 1035);
    MakeControl(tab, "button", "16:9", radio(false), 196, 240, 70, 20, 1036);

    MakeControl(tab, "button", "Stencil buffer", check, 10, 372, 190, 20, 1037);
    MakeControl(tab, "button", "Force windowed DX", check, 210, 372, 190, 20, 1188);

    CheckDlgButton(tab, v.fullscreen ? 1020 : 1021, BST_CHECKED);
    CheckDlgButton(tab, 1037, v.check1037 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(tab, 1188, v.check1188 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(tab, 1026, v.check1026 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(tab, 1027, v.check1027 ? BST_CHECKED : BST_UNCHECKED);
    // Unlike the boxes above, the aspect ratio choice does not come from the settings: 4:3 is
    // always checked at first.
    CheckDlgButton(tab, 1034, BST_CHECKED);
    char number[16];
    std::snprintf(number, sizeof number, "%d", static_cast<int>(v.width));
    SetDlgItemTextA(tab, 1031, number);
    std::snprintf(number, sizeof number, "%d", static_cast<int>(v.height));
    SetDlgItemTextA(tab, 1032, number);
}

// Builds the dialog once and returns true at once on later runs. It needs a registered client,
// which ShowBeforeRun checks beforehand. The sizes given at creation are provisional; Layout sets
// the real ones.
bool LaunchDialog::Make()
{
    if (dialog) return true;
    if (!RegisterClasses()) return false;
    HINSTANCE instance = GetModuleHandleA(nullptr);
    // WS_EX_CONTROLPARENT, here and on the tab, lets keyboard navigation go down into the child
    // windows.
    dialog = CreateWindowExA(WS_EX_CONTROLPARENT, kDialogClass, kDialogTitle, kDialogStyle, 0, 0,
                             200, 200, nullptr, nullptr, instance, this);
    if (!dialog) {
        Log().Printf("host: error: cannot create the launch dialog (error %lu)", GetLastError());
        return false;
    }
    // WS_CLIPSIBLINGS keeps the strip from painting over the tab that lies on top of it.
    tabStrip = MakeControl(dialog, WC_TABCONTROLA, "", WS_CLIPSIBLINGS, 0, 0, 10, 10, kNoId);
    TCITEMA item = {};
    item.mask = TCIF_TEXT;
    // The item's text pointer is not const, so the title needs a writable array.
    char video[] = "Video";
    item.pszText = video;
    SendMessageA(tabStrip, TCM_INSERTITEMA, 0, LPARAM(&item));
    MakeControl(dialog, "button", "Launch", BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 0, 10, 10,
                kLaunchButton);
    tab = CreateWindowExA(WS_EX_CONTROLPARENT, kTabClass, "", WS_CHILD | WS_VISIBLE, 0, 0,
                          kTabWidth, kTabHeight, dialog, nullptr, instance, this);
    if (!tab) {
        Log().Printf("host: error: cannot create the video tab (error %lu)", GetLastError());
        Destroy();
        return false;
    }
    // Done while `forwarding` is still false: the notifications caused by filling the controls get
    // the default handling and do not reach the client.
    MakeTabControls();
    Layout(kTabWidth, kTabHeight);
    // From here on the tab is the client's: every message goes to VideoTabMessage.
    vdx::VdxHostAccess::SetVideoTab(*Runtime().client, tab);
    forwarding = true;
    // Windows sends WM_INITDIALOG only to real dialog boxes, so this plain window gets it by hand.
    // The client must already have the tab and `forwarding` must be on, or the message would not
    // reach it.
    SendMessageA(tab, WM_INITDIALOG, 0, 0);
    Log().Write("host: launch dialog made");
    return true;
}

// One showing goes through these steps: make, show, play events, wait for Launch in a window run,
// CloseVideoTab, log the settings, hide. Without a client there is nothing to show and the run
// goes on.
int LaunchDialog::ShowBeforeRun(int run, const std::string& shotDir)
{
    HostRuntime& rt = Runtime();
    if (!rt.client) return kExitOk;
    TheWatchdog().Progress("the launch dialog");
    if (!Make()) return kExitHost;
    // Reset after Make, so WM_INITDIALOG and whatever came between two runs are not in this
    // showing's count.
    launched = false;
    forwarded = 0;
    ShowWindow(dialog, SW_SHOWNORMAL);
    UpdateWindow(dialog);
    shownMs = GetTickCount64();
    Log().Printf("host: launch dialog shown before run %d", run);

    int status = kExitOk;
    const std::vector<DialogEvent>& events = rt.scenario.launchDialog.events;
    char stage[64];
    for (size_t i = 0; i < events.size() && status == kExitOk && !launched; ++i) {
        const DialogEvent& e = events[i];
        // An event with run 0 is played before every run, any other only before its own.
        if (e.run != 0 && e.run != run) continue;
        std::snprintf(stage, sizeof stage, "launch dialog, event %zu", i);
        TheWatchdog().Progress(stage);
        PumpMessages();
        using K = DialogEvent::Kind;
        switch (e.kind) {
        case K::Click: Click(dialog, e); break;
        case K::Pick: Pick(dialog, e); break;
        case K::Type: Type(dialog, e); break;
        case K::Inspect: Inspect(dialog, e); break;
        case K::Resize:
            Log().Printf("host: dialog: video tab resized to %d x %d", e.width, e.height);
            Layout(e.width, e.height);
            break;
        case K::Screenshot: {
            // A new window needs a moment on the screen before it can be read.
            while (GetTickCount64() - shownMs < 250) {
                PumpMessages();
                Sleep(10);
            }
            char name[64];
            // The number is the event's place in the whole list, skipped events included: the
            // event at index 5 before run 2 gives run2-dialog05.png.
            std::snprintf(name, sizeof name, "run%d-dialog%02zu.png", run, i);
            if (!Screenshot(dialog, e, shotDir + "\\" + name)) status = kExitHost;
            break;
        }
        case K::Log: Log().Printf("scenario: %s", e.text.c_str()); break;
        case K::Launch: launched = true; break;
        }
        PumpMessages();
        // Handling messages can unregister the client, so the pointer is read again after each
        // event and before each later use.
        if (!rt.client) break;
    }
    // A person launches when ready; a headless run launches after its last event.
    if (!rt.options.headless) {
        while (!launched && rt.client && PumpMessages()) Sleep(10);
    }
    if (rt.client) {
        TheWatchdog().Progress("CloseVideoTab");
        // The client is told before the settings are read, so the log shows them with any change
        // it makes while closing.
        rt.client->CloseVideoTab();
        const VideoSettings& v = vdx::VdxHostAccess::Settings(*rt.client);
        Log().Printf("host: launch dialog closed before run %d (%u messages of the video tab to "
                     "the client): video settings fullscreen %u, device %d, mode %d, window "
                     "%d x %d, check boxes 1037 %u, 1188 %u, 1026 %u, 1027 %u",
                     run, forwarded, v.fullscreen, static_cast<int>(v.deviceIndex),
                     static_cast<int>(v.modeIndex), static_cast<int>(v.width),
                     static_cast<int>(v.height), v.check1037, v.check1188, v.check1026,
                     v.check1027);
    }
    // Only hidden, with `forwarding` left on: the tab's messages still reach the client while the
    // run goes on.
    ShowWindow(dialog, SW_HIDE);
    PumpMessages();
    return status;
}

// ---------------------------------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------------------------------

LRESULT LaunchDialog::DialogMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    // Only controls directly on the dialog report here; those on the video tab notify the tab.
    // ShowBeforeRun's loops check `launched` after each round of messages.
    case WM_COMMAND:
        if (LOWORD(wParam) == kLaunchButton && HIWORD(wParam) == BN_CLICKED) {
            launched = true;
            return 0;
        }
        break;
    // The default handling of WM_CLOSE would destroy the window, so the message must not get that
    // far.
    case WM_CLOSE:
        // Closing the dialog launches as it stands; the window stays for the next run.
        launched = true;
        return 0;
    default: break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT LaunchDialog::TabMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    vdx::GraphicsClient* client = Runtime().client;
    // While the tab is being created `tab` is still null and `forwarding` is off, so those
    // messages take the default path, as do all messages once the client is gone.
    if (forwarding && client && window == tab) {
        ++forwarded;
        // A result other than 0 says the client handled the message; 0 leaves it to the
        // window's default handling, as a dialog procedure's FALSE does.
        const LRESULT result = client->VideoTabMessage(window, message, wParam, lParam);
        if (result != 0) return result;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace host
