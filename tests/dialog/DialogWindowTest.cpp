// VideoTab and ConfigWindow on real windows made in the test: a tab with the host's controls
// (numbers as the host gives them), a configuration over records of the test with display
// modes it chooses (empty lists, a rate with denominator 0) that no machine's DXGI reports,
// and an in-memory "Corvane.cfg".
#include "dialog/ConfigWindow.h"
#include "dialog/VideoTab.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------------------------------------
// Fixture: the host's side
// ---------------------------------------------------------------------------------------------

class TestConfig : public DialogConfig {
public:
    DeviceSelection selection;
    ConfigItems items;
    bool fullscreen = false;
    std::map<std::string, std::vector<DisplayModeRecord>> modesByDevice;
    ConfigItems file;  // "Corvane.cfg"
    // The two counters show when the file is touched: once for each opening of the window, and on
    // OK but not on Cancel.
    int reads = 0;
    int writes = 0;

    DeviceSelection& Selection() override { return selection; }
    ConfigItems& Items() override { return items; }
    bool& Fullscreen() override { return fullscreen; }
    std::vector<DisplayModeRecord> DisplayModes(const DeviceEntry& entry) override
    {
        // A device without an entry in the map gets an empty list, which operator[] creates on the
        // spot.
        return modesByDevice[entry.name];
    }
    void ReadFileAndApply() override
    {
        ++reads;
        // Reading replaces the items in memory completely, so a test that wants to see a value in
        // the window has to put it into the file.
        items = file;
    }
    void WriteFileAndApply() override
    {
        ++writes;
        file = items;
    }
};

// Both flags are set so that the mode passes the list's filter; the tests here vary just the size
// and the rate.
DisplayModeRecord Mode(uint32_t w, uint32_t h, uint32_t num, uint32_t den)
{
    DisplayModeRecord m;
    m.width = w;
    m.height = h;
    m.refreshNumerator = num;
    m.refreshDenominator = den;
    m.progressive = true;
    m.scalingUnspecified = true;
    return m;
}

DeviceEntry Device(const char* name)
{
    DeviceEntry d;
    std::snprintf(d.name, sizeof(d.name), "%s", name);
    return d;
}

// The window procedure is a plain function, so it finds the object under test through this
// pointer. It is null whenever no tab object may receive messages, and it has to be cleared before
// the object is destroyed.
VideoTab* gTabUnderTest = nullptr;

LRESULT CALLBACK TabProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Messages sent while the tab window is being created arrive before any object exists and go
    // to the default procedure.
    if (gTabUnderTest && w == gTabUnderTest->TabWindow()) {
        const LRESULT r = gTabUnderTest->HandleMessage(message, wParam, lParam);
        // A result other than 0 means handled. With 0 the default procedure still runs, so the tab
        // can look at a message without swallowing it.
        if (r != 0) return r;
    }
    return DefWindowProcA(w, message, wParam, lParam);
}

class Dialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = TabProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "DialogTestTab";
        RegisterClassA(&wc);
        // Never shown: the controls work and notify the same way.
        tab = CreateWindowExA(0, "DialogTestTab", "", WS_OVERLAPPEDWINDOW, 0, 0, 420, 408,
                              nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(tab, nullptr);
        // The host's controls must exist before Open, because initialising looks them up by number
        // and fills them.
        for (int id : {1019, 1024, 1025}) Make("combobox", CBS_DROPDOWNLIST | WS_VSCROLL, id);
        for (int id : {1020, 1021, 1034, 1035, 1036}) Make("button", BS_AUTORADIOBUTTON, id);
        for (int id : {1026, 1027, 1033, 1037, 1188}) Make("button", BS_AUTOCHECKBOX, id);
        for (int id : {1031, 1032}) Make("edit", ES_AUTOHSCROLL, id);

        config.selection.devices = {Device("Adapter A"), Device("Adapter B")};
        config.modesByDevice["Adapter A"] = {Mode(640, 480, 60, 1), Mode(800, 600, 60, 0),
                                             Mode(1024, 768, 60000, 1001)};
        config.modesByDevice["Adapter B"] = {Mode(1280, 1024, 75, 1)};
        config.file.aaModes = {AAModeEntry{"No AA", 1, 0}, AAModeEntry{"MSAA x4", 4, 0}};
        config.file.supportedAAModes = 2;
        // The items start equal to the file, as if it had already been read, while the read
        // counter stays at 0.
        config.items = config.file;
        settings.width = 1280;
        settings.height = 720;
        // Index 2 is Adapter A's last mode, 1024 x 768. It is out of range for Adapter B, which
        // has one mode.
        settings.modeIndex = 2;
    }

    void TearDown() override
    {
        // The order matters: the pointer goes first so that the messages of the destruction reach
        // no dead object, then the object while its tab window still exists, then the window. A
        // class cannot be unregistered while a window of it is left.
        gTabUnderTest = nullptr;
        page.reset();
        if (tab) DestroyWindow(tab);
        UnregisterClassA("DialogTestTab", GetModuleHandleA(nullptr));
    }

    void Make(const char* cls, DWORD style, int id)
    {
        // For a child window the menu parameter carries the control's number.
        CreateWindowExA(0, cls, "", WS_CHILD | WS_VISIBLE | style, 0, 0, 100, 100, tab,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                        GetModuleHandleA(nullptr), nullptr);
    }

    // The client's first message: the object made and initialised.
    void Open()
    {
        page = std::make_unique<VideoTab>(config, settings, tab, GetModuleHandleA(nullptr));
        // The pointer is set between construction and initialising, so that notifications raised
        // while the controls are filled already reach the object.
        gTabUnderTest = page.get();
        page->Initialise();
    }

    std::string Text(int id) const
    {
        char text[256] = {};
        GetDlgItemTextA(tab, id, text, sizeof text);
        return text;
    }
    bool Checked(int id) const { return IsDlgButtonChecked(tab, id) == BST_CHECKED; }
    bool Enabled(int id) const { return IsWindowEnabled(GetDlgItem(tab, id)) != FALSE; }
    int Selection(int id) const { return int(SendDlgItemMessageA(tab, id, CB_GETCURSEL, 0, 0)); }
    std::vector<std::string> Entries(int id) const
    {
        std::vector<std::string> entries;
        // A missing control answers 0 and an error answers -1; in both cases the loop does not run
        // and the list is empty.
        const int count = int(SendDlgItemMessageA(tab, id, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            char text[128] = {};
            SendDlgItemMessageA(tab, id, CB_GETLBTEXT, WPARAM(i), LPARAM(text));
            entries.push_back(text);
        }
        return entries;
    }
    // A person's choice of a list entry, and a click.
    void Pick(int id, int entry)
    {
        // CB_SETCURSEL does not notify the parent as a person's choice does, so CBN_SELCHANGE is
        // sent by hand. An entry out of range clears the selection, and the notification is still
        // sent.
        SendDlgItemMessageA(tab, id, CB_SETCURSEL, WPARAM(entry), 0);
        SendMessageA(tab, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), LPARAM(GetDlgItem(tab, id)));
    }
    void Click(int id) { SendDlgItemMessageA(tab, id, BM_CLICK, 0, 0); }
    // Setting the text of a single-line edit raises EN_CHANGE, so this acts like typing the whole
    // text at once.
    void Type(int id, const char* text) { SetDlgItemTextA(tab, id, text); }

    TestConfig config;
    VideoSettings settings = {};
    HWND tab = nullptr;
    std::unique_ptr<VideoTab> page;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// The video tab
// ---------------------------------------------------------------------------------------------

TEST_F(Dialog, FirstStepFillsTheHostsControlsFromTheSettings)
{
    // The settings have to be filled before Open, because initialising reads them.
    settings.check1037 = 1;
    settings.check1027 = 1;
    Open();
    EXPECT_EQ(Entries(1019), (std::vector<std::string>{"Adapter A", "Adapter B"}));
    EXPECT_EQ(Selection(1019), 0);
    // The mode with denominator 0 is listed with rate 0; 59.94 Hz shows as 60.
    EXPECT_EQ(Entries(1024), (std::vector<std::string>{"640 x 480 60 Hz", "800 x 600 0 Hz",
                                                       "1024 x 768 60 Hz"}));
    EXPECT_EQ(Selection(1024), 2);
    // The item data is width and height packed as in the mode list, here for the second entry.
    EXPECT_EQ(SendDlgItemMessageA(tab, 1024, CB_GETITEMDATA, 1, 0), LRESULT((800 << 16) | 600));
    EXPECT_EQ(Entries(1025), (std::vector<std::string>{"32"}));
    EXPECT_FALSE(Enabled(1025));
    EXPECT_TRUE(Checked(1033)) << "1280 x 720 is 16:9";
    EXPECT_TRUE(Checked(1036));
    EXPECT_FALSE(Checked(1034));
    EXPECT_TRUE(Checked(1037));
    EXPECT_TRUE(Checked(1027));
    EXPECT_EQ(Text(1026), "");
    EXPECT_EQ(Text(1031), "1280");
    EXPECT_EQ(Text(1032), "720");
    // Windowed: the size is editable, the full-screen choices are not, nor is the radio.
    EXPECT_TRUE(Checked(1021));
    EXPECT_FALSE(Enabled(1020));
    EXPECT_TRUE(Enabled(1031));
    EXPECT_FALSE(Enabled(1024));
    EXPECT_FALSE(Enabled(1037));
    // The fixture does not make this control: the tab adds it to the host's page itself.
    HWND button = GetDlgItem(tab, 9038);
    ASSERT_NE(button, nullptr);
    char caption[64] = {};
    GetWindowTextA(button, caption, sizeof caption);
    EXPECT_STREQ(caption, "Corvane Configuration");
}

TEST_F(Dialog, SizeFitsAndAspectDetectionByTable)
{
    struct Case {
        int w, h;
        bool keep;
        int radio;
    };
    // 1280 x 1024 matches no ratio, so the lock is off and the 4:3 radio is chosen as the
    // fallback. 1024 x 768 selects the same radio, but with the lock on.
    const Case cases[] = {{1280, 720, true, 1036}, {1680, 1050, true, 1035},
                          {1280, 1024, false, 1034}, {1024, 768, true, 1034}};
    for (const Case& c : cases) {
        settings.width = c.w;
        settings.height = c.h;
        Open();
        EXPECT_EQ(Checked(1033), c.keep) << c.w << "x" << c.h;
        EXPECT_TRUE(Checked(c.radio)) << c.w << "x" << c.h;
        EXPECT_EQ(settings.width, c.w) << "initialising changes nothing";
        EXPECT_EQ(settings.height, c.h);
        // The old object and its button are removed before the next Open, so that each case starts
        // with the host's controls alone. The pointer is cleared first, as in TearDown.
        gTabUnderTest = nullptr;
        page.reset();
        DestroyWindow(GetDlgItem(tab, 9038));
    }
    settings.width = 1280;
    settings.height = 720;
    Open();
    Click(1035);  // 16:10
    Type(1031, "1280");
    EXPECT_EQ(Text(1032), "800");
    Click(1034);  // 4:3
    // 1000 * 3 / 4 = 750. The fitted height goes to the settings as well as to the edit, without
    // waiting for the tab to close.
    Type(1031, "1000");
    EXPECT_EQ(Text(1032), "750");
    EXPECT_EQ(settings.height, 750);
    Click(1036);
    // The fit works in the other direction too: a typed height of 720 gives 720 * 16 / 9 = 1280 as
    // the width.
    Type(1032, "720");
    EXPECT_EQ(Text(1031), "1280");
    EXPECT_EQ(settings.width, 1280);
    // Typed beyond the int range: saturated, and the pair settles.
    Type(1031, "99999999999");
    EXPECT_EQ(Text(1032), std::to_string(int64_t{INT_MAX} * 9 / 16));
    // The edit being typed in keeps its text and is not rewritten as 2147483647; just the other
    // edit is fitted.
    EXPECT_EQ(Text(1031), "99999999999");
    // Without the lock the edits are left as typed, and closing takes both texts.
    Click(1033);
    ASSERT_FALSE(Checked(1033));
    Type(1031, "640");
    Type(1032, "123abc");
    EXPECT_EQ(Text(1032), "123abc");
    EXPECT_EQ(Text(1031), "640");
    page->StoreSettings();
    EXPECT_EQ(settings.width, 640);
    EXPECT_EQ(settings.height, 123);
    // On closing, the texts are read again by their leading digits: the long number saturates and
    // a text without digits counts as 0.
    Type(1031, "99999999999");
    Type(1032, "none");
    page->StoreSettings();
    EXPECT_EQ(settings.width, INT_MAX);
    EXPECT_EQ(settings.height, 0);
}

TEST_F(Dialog, DeviceModeAndWindowModeReachTheSettingsOnClose)
{
    Open();
    Pick(1019, 1);
    EXPECT_EQ(settings.deviceIndex, 1);
    EXPECT_EQ(Entries(1024), (std::vector<std::string>{"1280 x 1024 75 Hz"}));
    // Mode index 2 does not exist on Adapter B, so the list falls back to its first entry.
    EXPECT_EQ(Selection(1024), 0);
    EXPECT_EQ(settings.modeIndex, 2) << "untouched until a mode is picked or the tab closes";
    Pick(1019, 0);
    Pick(1024, 1);
    EXPECT_EQ(settings.modeIndex, 1);
    // The full-screen radio is disabled; the settings say full screen only if they did.
    EXPECT_FALSE(Enabled(1020));
    Click(1021);
    EXPECT_TRUE(Checked(1021));
    page->StoreSettings();
    EXPECT_EQ(settings.fullscreen, 0);
    EXPECT_EQ(settings.deviceIndex, 0);
    EXPECT_EQ(settings.modeIndex, 1);
}

TEST_F(Dialog, FullscreenCheckBoxTogglesTheClientsFlag)
{
    settings.fullscreen = 1;
    Open();
    EXPECT_TRUE(Checked(1020));
    EXPECT_TRUE(Enabled(1027));
    EXPECT_TRUE(Enabled(1024));
    EXPECT_FALSE(Enabled(1031));
    // The client's flag is separate from the settings' full-screen value, so it is set by hand
    // before the first click.
    config.fullscreen = true;
    Click(1027);
    EXPECT_FALSE(config.fullscreen);
    EXPECT_EQ(settings.check1027, 0);
    // The automatic check box ticks itself on the click, but the flag has just gone from true to
    // false. The box has to show the flag's new value, so it ends up clear.
    EXPECT_FALSE(Checked(1027));
    Click(1027);
    EXPECT_TRUE(config.fullscreen);
    EXPECT_EQ(settings.check1027, 1);
    // Windowed from here on: the client reports it, and the full-screen choices go grey.
    Click(1021);
    EXPECT_FALSE(config.fullscreen);
    EXPECT_FALSE(Enabled(1024));
    EXPECT_TRUE(Enabled(1031));
}

TEST_F(Dialog, EmptyModeListThenCloseKeepsTheModeIndex)
{
    config.modesByDevice["Adapter A"] = {};
    settings.modeIndex = 7;
    Open();
    EXPECT_TRUE(Entries(1024).empty());
    EXPECT_EQ(Selection(1024), CB_ERR);
    Pick(1024, 0);  // nothing to pick
    page->StoreSettings();
    // Without a selection there is no mode to store, so the 7 stays although it fits no list;
    // CB_ERR must not end up in the settings.
    EXPECT_EQ(settings.modeIndex, 7);
    // No device list either: both indices stay.
    config.selection.devices.clear();
    settings.deviceIndex = 3;
    gTabUnderTest = nullptr;
    page.reset();
    DestroyWindow(GetDlgItem(tab, 9038));
    Open();
    page->StoreSettings();
    EXPECT_EQ(settings.deviceIndex, 3);
    EXPECT_EQ(settings.modeIndex, 7);
}

TEST_F(Dialog, ButtonFollowsTheTabsSize)
{
    Open();
    struct Case {
        int w, h, x, y;
    };
    // The first case moves the button by half of the extra 200 x 100, to 7 + 100 and 305 + 50. The
    // second must bring it back, and the third must not push it past the base place.
    const Case cases[] = {{620, 508, 107, 355}, {420, 408, 7, 305}, {300, 300, 7, 305}};
    for (const Case& c : cases) {
        // The size is that of the whole window with its frame, and the expected places are worked
        // out from it. The client area is smaller and would give other numbers.
        SetWindowPos(tab, nullptr, 0, 0, c.w, c.h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        RECT r = {};
        GetWindowRect(GetDlgItem(tab, 9038), &r);
        POINT p = {r.left, r.top};
        ScreenToClient(tab, &p);
        EXPECT_EQ(p.x, c.x) << c.w << "x" << c.h;
        EXPECT_EQ(p.y, c.y) << c.w << "x" << c.h;
        EXPECT_EQ(r.right - r.left, 407);
    }
}

// ---------------------------------------------------------------------------------------------
// The configuration window
// ---------------------------------------------------------------------------------------------

namespace {

// The pages are in the order General, Vessel, Planets. The handles stay null when the window is
// not open, so the tests check the window before using a page.
struct Pages {
    HWND window = nullptr;
    HWND page[3] = {};
};

Pages FindConfigWindow()
{
    Pages p;
    p.window = FindWindowA("Config", "Corvane configuration");
    if (!p.window) return p;
    const char* classes[] = {"General_cfg", "Vessel_cfg", "Planet_cfg"};
    for (int i = 0; i < 3; ++i) p.page[i] = FindWindowExA(p.window, nullptr, classes[i], nullptr);
    return p;
}

void PickIn(HWND page, int id, int entry)
{
    SendDlgItemMessageA(page, id, CB_SETCURSEL, WPARAM(entry), 0);
    SendMessageA(page, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), LPARAM(GetDlgItem(page, id)));
}

}  // namespace

TEST_F(Dialog, ConfigWindowEditsACopyThatOnlyOkWrites)
{
    // This is set in the file and not in the items, so the window can know it only by reading the
    // file on opening.
    config.file.threading = 1;  // no entry shows it
    config.file.mfdTransparency = 90;
    Open();
    Click(9038);
    EXPECT_EQ(config.reads, 1) << "the file is read when the window opens";
    Pages p = FindConfigWindow();
    ASSERT_NE(p.window, nullptr);
    ASSERT_NE(p.page[2], nullptr);
    EXPECT_TRUE(IsWindowVisible(p.page[0]));
    EXPECT_FALSE(IsWindowVisible(p.page[1]));
    EXPECT_EQ(IsDlgButtonChecked(p.window, 9003), BST_CHECKED);
    EXPECT_EQ(SendDlgItemMessageA(p.page[0], 9101, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(SendDlgItemMessageA(p.page[0], 9103, CB_GETCOUNT, 0, 0), 2);
    // The lists of pages not yet shown are already filled, so a page can be checked and edited
    // while it is hidden.
    EXPECT_EQ(SendDlgItemMessageA(p.page[2], 9305, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(IsDlgButtonChecked(p.page[1], 9205), BST_CHECKED);

    Click(9038);
    EXPECT_EQ(config.reads, 1) << "a second click does nothing while the window is open";

    PickIn(p.page[0], 9103, 1);
    // The first text scans as 85. The empty one does not scan and must not reset the number to 0,
    // so 85 is what OK writes.
    SetDlgItemTextA(p.page[0], 9111, "85.9");
    SetDlgItemTextA(p.page[0], 9111, "");  // no number: the last one stays
    SendDlgItemMessageA(p.page[1], 9214, BM_CLICK, 0, 0);
    EXPECT_EQ(IsDlgButtonChecked(p.page[1], 9214), BST_CHECKED);
    SetDlgItemTextA(p.page[2], 9303, "-1");
    SendDlgItemMessageA(p.window, 9004, BM_CLICK, 0, 0);
    EXPECT_TRUE(IsWindowVisible(p.page[1]));
    EXPECT_FALSE(IsWindowVisible(p.page[0]));
    EXPECT_EQ(config.items.selectedAAMode, 0) << "nothing is stored before OK";

    // The click is sent and not posted, so the window is closed and the file written by the time
    // the call returns.
    SendDlgItemMessageA(p.window, 9000, BM_CLICK, 0, 0);
    EXPECT_EQ(FindWindowA("Config", nullptr), nullptr);
    EXPECT_EQ(config.writes, 1);
    EXPECT_EQ(config.file.selectedAAMode, 1);
    EXPECT_EQ(config.file.mfdTransparency, 85);
    EXPECT_EQ(config.file.meshEmissiveMaps, 1);
    EXPECT_EQ(config.file.tileLoadingFrequency, 65535);
    EXPECT_EQ(config.file.threading, 1) << "kept: the single entry was never picked";
}

TEST_F(Dialog, CancelCloseBoxAndAFileWithoutModes)
{
    Open();
    Click(9038);
    Pages p = FindConfigWindow();
    ASSERT_NE(p.window, nullptr);
    PickIn(p.page[0], 9105, 0);
    // This scans as 65535 in the working copy, which Cancel drops along with the sketchpad choice.
    SetDlgItemTextA(p.page[0], 9111, "1e30");
    SendDlgItemMessageA(p.window, 9001, BM_CLICK, 0, 0);
    EXPECT_EQ(FindWindowA("Config", nullptr), nullptr);
    EXPECT_EQ(config.writes, 0);
    EXPECT_EQ(config.items.sketchpadMode, 1);

    // The close box drops the copy too; the window can be opened again and re-reads the file.
    config.file.aaModes.clear();  // a file that was invalid twice holds no modes
    // The number claims nine modes while the list holds none. The combo box must be filled from
    // the list itself, or it would read past its end.
    config.file.supportedAAModes = 9;
    Click(9038);
    p = FindConfigWindow();
    ASSERT_NE(p.window, nullptr);
    EXPECT_EQ(config.reads, 2);
    EXPECT_EQ(SendDlgItemMessageA(p.page[0], 9103, CB_GETCOUNT, 0, 0), 0);
    SetDlgItemTextA(p.page[0], 9111, "nan");  // no number: the one scanned at opening stays
    SendDlgItemMessageA(p.window, 9000, BM_CLICK, 0, 0);
    EXPECT_EQ(config.writes, 1);
    // 90 is the value read from the file at this opening. The 65535 typed before Cancel must not
    // show up again.
    EXPECT_EQ(config.file.mfdTransparency, 90);
    EXPECT_TRUE(config.file.aaModes.empty());
    Click(9038);
    p = FindConfigWindow();
    ASSERT_NE(p.window, nullptr);
    PickIn(p.page[1], 9201, 0);
    SendMessageA(p.window, WM_CLOSE, 0, 0);
    EXPECT_EQ(FindWindowA("Config", nullptr), nullptr);
    EXPECT_EQ(config.writes, 1);
    EXPECT_EQ(config.items.meshMipMaps, 2);
    // The window is left open on purpose, so that the destruction of the tab object has something
    // to close.
    Click(9038);
    EXPECT_NE(FindWindowA("Config", nullptr), nullptr);
    // The client's end takes its window with it.
    gTabUnderTest = nullptr;
    page.reset();
    EXPECT_EQ(FindWindowA("Config", nullptr), nullptr);
}
