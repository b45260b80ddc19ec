// ConfigOptions.h: the configuration window as data: its pages, every control with its place,
// caption or entries, the stored item it edits and the help text of its "?" button, and the
// working copy that the controls edit until OK. Pure code: no windows.h, so the table is
// checked without a window and the window code only walks it.
#pragma once

#include "client/ConfigItems.h"

#include <cstddef>
#include <cstdint>
#include <span>

// ---------------------------------------------------------------------------------------------
// Pages and controls
// ---------------------------------------------------------------------------------------------

enum class ConfigPage : int { General = 0, Vessel = 1, Planets = 2 };
constexpr int kConfigPageCount = 3;

enum class ControlKind : int {
    GroupBox,  // a frame with a caption
    Combo,     // a drop-down list; the item is the selected entry's index
    Edit,      // a number; the item is the scanned value's low 16 bits
    Check,     // a check box that the page toggles itself; the item is 1 or 0
    Help,      // a "?" push button that shows a help text
};

// One control of a page. Coordinates are pixels in the page's client area.
struct ControlSpec {
    int id;
    ControlKind kind;
    ConfigPage page;
    int x, y, width, height;
    const char* caption;              // group boxes, check boxes, an edit's initial text
    std::span<const char* const> entries;  // combo boxes; empty for the anti-aliasing list
    int ConfigItems::*item;           // what combo boxes, edits and check boxes edit
    const char* help;                 // "?" buttons: the text of their box
};

// Every control of the three pages, page by page in the order they are made.
std::span<const ControlSpec> ConfigControls();

// The control with this id that edits an item or shows help, on `page`; none when the page
// has no such control (group boxes share ids and are never looked up).
const ControlSpec* FindConfigControl(ConfigPage page, int id);

// The help text of a "?" button, none for any other id.
const char* HelpTextOf(int buttonId);

// The combo box whose entries are the anti-aliasing modes held by the configuration.
constexpr int kAAModeCombo = 9103;

// ---------------------------------------------------------------------------------------------
// The window itself
// ---------------------------------------------------------------------------------------------

constexpr int kOkButton = 9000;
constexpr int kCancelButton = 9001;
constexpr int kPageButtons[kConfigPageCount] = {9003, 9004, 9005};  // General, Vessel, Planets
constexpr const char* kPageButtonCaptions[kConfigPageCount] = {"General", "Vessel", "Planets"};
constexpr const char* kPageClassNames[kConfigPageCount] = {"General_cfg", "Vessel_cfg",
                                                           "Planet_cfg"};
constexpr const char* kConfigClassName = "Config";
constexpr const char* kConfigTitle = "Corvane configuration";

// The page a page button shows; none for any other id.
const ConfigPage* PageOfButton(int buttonId);

// ---------------------------------------------------------------------------------------------
// The working copy
// ---------------------------------------------------------------------------------------------

// What a control gives when it is used.
struct ControlInput {
    int selection = -1;       // combo boxes: the selected entry, negative for none
    bool checkedNow = false;  // check boxes: the state before the click
    uint16_t scanned = 0;     // edits: the last number scanned from the text
};

// The items as the window edits them: a copy of the stored items made when the window opens,
// changed control by control, and copied back only by OK. Items that no control shows (the
// mode list and its count) pass through unchanged.
class WorkingCopy {
public:
    void Start(const ConfigItems& stored) { items = stored; }
    // The item the control edits takes what the control gives. A combo box without a
    // selection leaves its item alone. Returns the check state to show for a check box.
    bool Take(const ControlSpec& control, const ControlInput& input);
    void CommitTo(ConfigItems& stored) const { stored = items; }
    const ConfigItems& Items() const { return items; }

private:
    ConfigItems items;
};
