// ConfigWindow.cpp: the configuration window's classes, its making from the option table, the
// procedures of the window and its pages, and OK and Cancel.
#include "dialog/ConfigWindow.h"

#include "dialog/TypedText.h"
#include "dialog/VideoTab.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr COLORREF kWindowColour = RGB(245, 245, 245);
constexpr COLORREF kPageColour = RGB(240, 240, 240);
constexpr size_t kEditTextMax = 31;  // an edit's text is read into 32 characters

// ---------------------------------------------------------------------------------------------
// Procedures: plain functions that reach the window object through the video tab
// ---------------------------------------------------------------------------------------------

LRESULT CALLBACK ConfigProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A window procedure gets no object pointer, so the window object is reached through the
    // global tab. While there is no tab, messages get the system's default handling.
    if (gVideoTab) return gVideoTab->Config().WindowMessage(w, message, wParam, lParam);
    return DefWindowProcA(w, message, wParam, lParam);
}

// One instance per page, so the procedure itself tells PageMessage which page it serves and no
// data has to be stored with the window handle.
template <ConfigPage page>
LRESULT CALLBACK PageProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (gVideoTab) return gVideoTab->Config().PageMessage(page, w, message, wParam, lParam);
    return DefWindowProcA(w, message, wParam, lParam);
}

// Indexed together with kPageClassNames and pages, so the order must follow the ConfigPage values
// 0 to 2.
constexpr WNDPROC kPageProcs[kConfigPageCount] = {
    PageProc<ConfigPage::General>, PageProc<ConfigPage::Vessel>, PageProc<ConfigPage::Planets>};

bool RegisterWindowClass(const char* name, WNDPROC procedure, HBRUSH background,
                         HINSTANCE module)
{
    WNDCLASSA wc = {};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = procedure;
    wc.hInstance = module;
    wc.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = background;
    wc.lpszClassName = name;
    // A class that already exists counts as registered. It then keeps the procedure and background
    // it was first registered with.
    return RegisterClassA(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

HWND MakeChild(HWND parent, const char* className, const char* caption, DWORD style, int x,
               int y, int width, int height, int id, HINSTANCE module)
{
    // For a child window the menu argument carries the control id, so the style must contain
    // WS_CHILD. The id is widened to pointer size before the cast.
    HWND child = CreateWindowExA(0, className, caption, style, x, y, width, height, parent,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), module,
                                 nullptr);
    // The font is a stock object, so nobody has to delete it.
    if (child) SendMessageA(child, WM_SETFONT, WPARAM(GetStockObject(DEFAULT_GUI_FONT)), TRUE);
    return child;
}

int PageIndex(ConfigPage page) { return static_cast<int>(page); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Life
// ---------------------------------------------------------------------------------------------

ConfigWindow::ConfigWindow(DialogConfig& config, HWND owner, HINSTANCE module)
    : config(config), owner(owner), module(module)
{
}

ConfigWindow::~ConfigWindow()
{
    // The window goes first, because a class cannot be unregistered while a window of it still
    // exists.
    if (window) DestroyWindow(window);
    window = nullptr;
    UnregisterClasses();
}

bool ConfigWindow::RegisterClasses()
{
    if (registered) return true;
    windowBrush = CreateSolidBrush(kWindowColour);
    pageBrush = CreateSolidBrush(kPageColour);
    registered = RegisterWindowClass(kConfigClassName, ConfigProc, windowBrush, module);
    for (int i = 0; i < kConfigPageCount; ++i) {
        // After the first failure the remaining classes are not tried, and the rollback below
        // removes those already made, so a later Open starts again from nothing.
        registered = registered &&
                     RegisterWindowClass(kPageClassNames[i], kPageProcs[i], pageBrush, module);
    }
    if (!registered) UnregisterClasses();
    return registered;
}

void ConfigWindow::UnregisterClasses()
{
    // Unregistering a name that was never registered merely fails, so this also serves after a
    // partial registration or when the window was never opened.
    UnregisterClassA(kConfigClassName, module);
    for (const char* name : kPageClassNames) UnregisterClassA(name, module);
    if (windowBrush) DeleteObject(windowBrush);
    if (pageBrush) DeleteObject(pageBrush);
    windowBrush = nullptr;
    pageBrush = nullptr;
    registered = false;
}

// ---------------------------------------------------------------------------------------------
// Opening
// ---------------------------------------------------------------------------------------------

void ConfigWindow::Open()
{
    // A second Open while the window is up neither re-reads the file nor disturbs the edits in
    // progress.
    if (window) return;
    // The window shows the file as it is now, not as it was when the client started.
    config.ReadFileAndApply();
    if (!RegisterClasses()) return;
    // The member is set only when this call returns, so messages sent during creation still find
    // it null and get default handling in WindowMessage.
    window = CreateWindowExA(WS_EX_CLIENTEDGE, kConfigClassName, kConfigTitle,
                             WS_POPUPWINDOW | WS_VISIBLE | WS_DLGFRAME | WS_MINIMIZEBOX, 400, 100,
                             370, 550, owner, nullptr, module, nullptr);
    if (!window) return;
    MakeChild(window, "button", "OK", WS_CHILD | WS_VISIBLE, 110, 483, 115, 30, kOkButton, module);
    MakeChild(window, "button", "Cancel", WS_CHILD | WS_VISIBLE, 235, 483, 115, 30,
              kCancelButton, module);
    for (int i = 0; i < kConfigPageCount; ++i) {
        // Without the automatic check style a click does not change the button by itself; ShowPage
        // sets all three. The tops come to 5, 40 and 75.
        MakeChild(window, "button", kPageButtonCaptions[i],
                  WS_CHILD | WS_VISIBLE | BS_PUSHLIKE | BS_CHECKBOX, 5, 5 + 35 * i, 100, 30,
                  kPageButtons[i], module);
    }
    for (int i = 0; i < kConfigPageCount; ++i) {
        // The pages share one rectangle and are made without WS_VISIBLE, so none appears until
        // ShowPage picks one.
        pages[i] = CreateWindowExA(WS_EX_CLIENTEDGE, kPageClassNames[i], "", WS_CHILD | WS_BORDER,
                                   110, 5, 245, 473, window, nullptr, module, nullptr);
        if (pages[i]) MakeControls(static_cast<ConfigPage>(i), pages[i]);
    }
    ShowPage(ConfigPage::General);
    // The copy must be taken after the file is read and before the controls are filled:
    // FillControls reads its values from it, and the edits' change notifications write into it.
    working.Start(config.Items());
    FillControls();
}

void ConfigWindow::MakeControls(ConfigPage page, HWND pageWindow)
{
    // The whole table is walked for each page. Controls are made in table order.
    for (const ControlSpec& c : ConfigControls()) {
        if (c.page != page) continue;
        DWORD style = WS_CHILD | WS_VISIBLE;
        const char* className = "button";
        switch (c.kind) {
        case ControlKind::GroupBox: style |= BS_GROUPBOX; break;
        case ControlKind::Combo:
            className = "combobox";
            style |= CBS_DROPDOWNLIST;
            break;
        case ControlKind::Edit:
            className = "edit";
            style |= WS_BORDER;
            break;
        // Two lines when the caption is wider than the box beside its "?" button.
        case ControlKind::Check: style |= BS_CHECKBOX | BS_MULTILINE; break;
        case ControlKind::Help: break;
        }
        HWND control = MakeChild(pageWindow, className, c.caption ? c.caption : "", style, c.x,
                                 c.y, c.width, c.height, c.id, module);
        if (!control) continue;
        // The list is unsorted, so an entry's position in the table is its selection index, and
        // that index is the value stored in the item. Reordering entries would change the meaning
        // of stored values.
        for (const char* entry : c.entries) SendMessageA(control, CB_ADDSTRING, 0, LPARAM(entry));
    }
}

void ConfigWindow::FillControls()
{
    const ConfigItems& items = working.Items();
    HWND general = pages[PageIndex(ConfigPage::General)];
    // The names of the entries actually held, whatever count the file gave.
    SendDlgItemMessageA(general, kAAModeCombo, CB_RESETCONTENT, 0, 0);
    for (const AAModeEntry& mode : items.aaModes) {
        // One character more than the stored array, so a name that fills the array without a
        // terminator still ends in one.
        char name[sizeof(mode.name) + 1] = {};
        std::memcpy(name, mode.name, strnlen(mode.name, sizeof(mode.name)));
        SendDlgItemMessageA(general, kAAModeCombo, CB_ADDSTRING, 0, LPARAM(name));
    }
    // A value without an entry leaves the list without a selection.
    for (const ControlSpec& c : ConfigControls()) {
        if (c.kind != ControlKind::Combo) continue;
        const int value = items.*c.item;
        // The anti-aliasing list must already be filled here, or its index would find no entry.
        // With three entries, 2 selects the last, while 3 or -1 selects nothing. Setting a
        // selection this way raises no CBN_SELCHANGE, so the working copy keeps the value.
        SendDlgItemMessageA(pages[PageIndex(c.page)], c.id, CB_SETCURSEL,
                            value >= 0 ? WPARAM(value) : WPARAM(-1), 0);
    }
    // Writing a text raises the edit's change notification, which scans it into the copy.
    for (const ControlSpec& c : ConfigControls()) {
        if (c.kind != ControlKind::Edit) continue;
        // The longest int, -2147483648, takes 11 characters and a terminator, so 16 are enough.
        char text[16];
        std::snprintf(text, sizeof(text), "%d", items.*c.item);
        SetDlgItemTextA(pages[PageIndex(c.page)], c.id, text);
    }
    for (const ControlSpec& c : ConfigControls()) {
        if (c.kind != ControlKind::Check) continue;
        CheckDlgButton(pages[PageIndex(c.page)], c.id,
                       items.*c.item != 0 ? BST_CHECKED : BST_UNCHECKED);
    }
}

void ConfigWindow::ShowPage(ConfigPage page)
{
    for (int i = 0; i < kConfigPageCount; ++i) {
        const bool shown = i == PageIndex(page);
        if (pages[i]) {
            // Hidden pages are disabled as well, so their controls take no input.
            EnableWindow(pages[i], shown ? TRUE : FALSE);
            ShowWindow(pages[i], shown ? SW_SHOW : SW_HIDE);
        }
        CheckDlgButton(window, kPageButtons[i], shown ? BST_CHECKED : BST_UNCHECKED);
    }
}

void ConfigWindow::Close()
{
    // DestroyWindow sends WM_DESTROY before it returns, so WindowMessage has normally cleared the
    // window and page handles by the next line.
    if (window) DestroyWindow(window);
    window = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------------------------------

LRESULT ConfigWindow::WindowMessage(HWND w, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!window || w != window) return DefWindowProcA(w, message, wParam, lParam);
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        const int id = LOWORD(wParam);
        if (id == kOkButton) {
            // The commit must come before the write, because WriteFileAndApply works from the
            // stored items and not from the working copy.
            working.CommitTo(config.Items());
            config.WriteFileAndApply();
            Close();
            return 1;
        }
        if (id == kCancelButton) {
            Close();
            return 1;
        }
        if (const ConfigPage* page = PageOfButton(id)) {
            ShowPage(*page);
            return 1;
        }
    }
    if (message == WM_DESTROY) {
        // The close box ends here too: the working copy is dropped, as by Cancel.
        window = nullptr;
        // The system destroys the pages along with their parent, so only the handles are dropped.
        // Late page messages then fail the test in PageMessage.
        for (HWND& p : pages) p = nullptr;
        return 1;
    }
    return DefWindowProcA(w, message, wParam, lParam);
}

LRESULT ConfigWindow::PageMessage(ConfigPage page, HWND w, UINT message, WPARAM wParam,
                                  LPARAM lParam)
{
    // Only commands from the current window's own page are handled; during creation and after
    // destruction everything goes to the default procedure.
    if (message != WM_COMMAND || !window || w != pages[PageIndex(page)]) {
        return DefWindowProcA(w, message, wParam, lParam);
    }
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    const ControlSpec* control = FindConfigControl(page, id);
    // For a control's notification lParam is the control's handle; it is zero for menu and
    // accelerator commands, which are passed on below.
    HWND item = reinterpret_cast<HWND>(lParam);
    if (!control || !item) return DefWindowProcA(w, message, wParam, lParam);
    ControlInput input;
    switch (control->kind) {
    case ControlKind::Combo:
        // Other notifications of a known control leave the switch and end in the default
        // procedure.
        if (code != CBN_SELCHANGE) break;
        // With nothing selected this gives CB_ERR, which is -1, the negative value that
        // ControlInput uses for none.
        input.selection = int(SendMessageA(item, CB_GETCURSEL, 0, 0));
        working.Take(*control, input);
        return 1;
    case ControlKind::Edit: {
        if (code != EN_CHANGE) break;
        char text[kEditTextMax + 1] = {};
        const int got = GetWindowTextA(item, text, int(sizeof(text)));
        // A text that does not scan gives the edit's last number again.
        uint16_t& last = lastScanned[id];
        // A failed scan leaves the number untouched: after "12", clearing the edit still gives 12.
        // A fraction is cut off, so "7.9" gives 7, and only the low 16 bits stay, so "70000" gives
        // 70000 - 65536 = 4464.
        ScanEditedNumber(text, got > 0 ? size_t(got) : 0, last);
        input.scanned = last;
        working.Take(*control, input);
        return 1;
    }
    case ControlKind::Check: {
        if (code != BN_CLICKED) break;
        // The box does not toggle itself, so this reads the state before the click. Take answers
        // with the state to show, which keeps box and item in step.
        input.checkedNow = IsDlgButtonChecked(w, id) == BST_CHECKED;
        const bool now = working.Take(*control, input);
        CheckDlgButton(w, id, now ? BST_CHECKED : BST_UNCHECKED);
        return 1;
    }
    case ControlKind::Help:
        if (code != BN_CLICKED) break;
        // The box runs its own message loop, so this call returns only once the user has dismissed
        // it.
        MessageBoxA(w, control->help, "Help", MB_OK);
        return 1;
    case ControlKind::GroupBox: break;
    }
    return DefWindowProcA(w, message, wParam, lParam);
}
