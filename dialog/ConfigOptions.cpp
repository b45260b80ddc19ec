// ConfigOptions.cpp: the pages, controls and help texts of the configuration window, and the
// working copy. Pure code.
#include "dialog/ConfigOptions.h"

namespace {

using K = ControlKind;
using P = ConfigPage;

// ---------------------------------------------------------------------------------------------
// Entries and help texts
// ---------------------------------------------------------------------------------------------

constexpr const char* kThreadingEntries[] = {"Single - Threaded"};
// The position of an entry is the number stored: WorkingCopy::Take writes the combo's selection
// straight into the item, so picking "D3D11Pad only" stores 2. Reordering or inserting entries
// would change the meaning of values already stored; the same holds for the lists below.
constexpr const char* kSketchpadEntries[] = {"GDI only", "D3D11Pad for back buffer only",
                                             "D3D11Pad only"};
// Stores 0 for point and 1 for linear filtration.
constexpr const char* kMfdFilterEntries[] = {"Point filtration", "Linear filtration"};
// Stores 0, 1 or 2. The number is the choice, not the count of mip maps: "4 mip maps" is stored as
// 1.
constexpr const char* kMipMapEntries[] = {"No mip maps", "4 mip maps", "Full mip map chain"};
// Shared by the vessel and the planet filter combos, so a change here affects both pages. The
// stored value is the position and not the degree: "Anisotropic x8" is 3.
constexpr const char* kFilterEntries[] = {"None (point)", "Linear", "Anisotropic x4",
                                          "Anisotropic x8", "Anisotropic x16"};

// Adjacent literals are joined by the compiler, so each piece must carry its own space at the
// join; \n starts a new line in the shown text.
constexpr const char* kThreadingHelp =
    "In singlethreaded mode Vandrel waits while Corvane perform rendering of a scene and can "
    "proceed only after scene was rendered.\nThe 2-threaded mode allows Vandrel thread to "
    "perform its calculations on one CPU core, while rendering is being performed on another "
    "CPU core. Frequent usage of 2-D drawings can reduce benefit from 2-threaded mode.";
constexpr const char* kAntialiasingHelp =
    "Antialising modes that current GPU supports. CSAA modes available for NVidia cards only.";
constexpr const char* kSketchpadHelp =
    "GDI only - setting force usage of GDI even for back buffer.\n\nD3D11Pad only - force "
    "usage of hardware-accelerated sketchpad for any surface.(except direct GetDC calls).This "
    "setting allows maximum performance, but some old MFDs(which can directly use GDI DC) will "
    "not work correctly.\n\nD3D11Pad for back buffer only - alows GDI usage only for MFDs.\n\n"
    "Debug string, markers and HUD works through D3D11Pad regardless user's choice.";
constexpr const char* kMipMapHelp =
    "Mip maps allows a texture appear better from distance. Full mip map chain usege is "
    "recommended.";
constexpr const char* kMeshFilterHelp =
    "Texture filtration of vessel textures and normal/bump/specular/emissive maps. Recommended "
    "setting - Anisotropic x8 or x16.";
constexpr const char* kNormalMapHelp =
    "Normal maps store normal vectors in RGB image. They should be used for creation of bumpy "
    "surfaces without addition of vertices.\nSupported formats: DXT1/3/5, R8G8B8, R8G8B8A8 .dds "
    "files. Alpha channel not used. ";
constexpr const char* kBumpMapHelp =
    "Bump maps are heightmaps of a surface. Lower(inner) parts are darker, higher(outer) parts "
    "are lighter.\nSupported formats: DXT1/3/5, L8, R8G8B8, R8G8B8A8 and other .dds files. Only "
    "first color channel is used.";
constexpr const char* kSpecularMapHelp =
    "Specular maps store specular color in RGB components and specular power in alpha channel. "
    "Specular maps should be used for surfaces that has different specular color and/or "
    "specular power.\nSupported formats: DXT5, R8G8B8A8 .dds files. Alpha channel required.";
constexpr const char* kEmissiveMapHelp =
    "Emissive maps store emissive color and should be used for hot or light emitting parts of "
    "vessel surface.\nSupported formats: DXT 1/3/5, R8G8B8 and R8G8B8A8 .dds files. DXT1 "
    "recommended.";
constexpr const char* kPlanetFilterHelp = "Texture filtration mode for planet textures.";

// ---------------------------------------------------------------------------------------------
// The controls, page by page
// ---------------------------------------------------------------------------------------------

constexpr std::span<const char* const> kNone = {};

// One row per control, grouped by page. The item is a pointer to an int member of ConfigItems, the
// value the control edits; group boxes and help buttons have none, and only help buttons carry a
// help text. Group boxes may share an id (9202 stands three times on the Vessel page, 9204 on two
// pages), but the ids of all other controls are unique across the table and must stay so, since
// the look-ups below depend on it. The anti-aliasing combo has no entries here, so its list must
// be filled from elsewhere.
constexpr ControlSpec kControls[] = {
    // General
    {9102, K::GroupBox, P::General, 5, 5, 220, 50, "Threading", kNone, nullptr, nullptr},
    {9101, K::Combo, P::General, 10, 27, 177, 40, nullptr, kThreadingEntries,
     &ConfigItems::threading, nullptr},
    {9113, K::Help, P::General, 190, 27, 30, 20, "?", kNone, nullptr, kThreadingHelp},
    {9104, K::GroupBox, P::General, 5, 55, 220, 50, "Anti-Aliasing", kNone, nullptr, nullptr},
    {9103, K::Combo, P::General, 10, 77, 177, 40, nullptr, kNone, &ConfigItems::selectedAAMode,
     nullptr},
    {9114, K::Help, P::General, 190, 77, 30, 20, "?", kNone, nullptr, kAntialiasingHelp},
    {9106, K::GroupBox, P::General, 5, 110, 220, 50, "Sketchpad mode", kNone, nullptr, nullptr},
    {9105, K::Combo, P::General, 10, 132, 177, 40, nullptr, kSketchpadEntries,
     &ConfigItems::sketchpadMode, nullptr},
    {9115, K::Help, P::General, 190, 132, 30, 20, "?", kNone, nullptr, kSketchpadHelp},
    {9108, K::GroupBox, P::General, 5, 165, 190, 50, "MFD texture filter", kNone, nullptr,
     nullptr},
    {9107, K::Combo, P::General, 10, 187, 180, 40, nullptr, kMfdFilterEntries,
     &ConfigItems::mfdFilter, nullptr},
    {9112, K::GroupBox, P::General, 5, 220, 190, 50, "MFD transparency (%)", kNone, nullptr,
     nullptr},
    {9111, K::Edit, P::General, 10, 242, 50, 22, "90", kNone, &ConfigItems::mfdTransparency,
     nullptr},

    // Vessel
    {9202, K::GroupBox, P::Vessel, 5, 5, 230, 120, "General texture settings", kNone, nullptr,
     nullptr},
    {9202, K::GroupBox, P::Vessel, 10, 20, 220, 50, "Mip mapping", kNone, nullptr, nullptr},
    {9201, K::Combo, P::Vessel, 15, 42, 177, 40, nullptr, kMipMapEntries,
     &ConfigItems::meshMipMaps, nullptr},
    {9224, K::Help, P::Vessel, 195, 42, 30, 20, "?", kNone, nullptr, kMipMapHelp},
    {9204, K::GroupBox, P::Vessel, 10, 70, 220, 50, "Texture filtration", kNone, nullptr,
     nullptr},
    {9203, K::Combo, P::Vessel, 15, 92, 177, 40, nullptr, kFilterEntries,
     &ConfigItems::meshTextureFilter, nullptr},
    {9223, K::Help, P::Vessel, 195, 92, 30, 20, "?", kNone, nullptr, kMeshFilterHelp},
    {9202, K::GroupBox, P::Vessel, 5, 130, 230, 137, "Extended vessel texture mapping", kNone,
     nullptr, nullptr},
    {9205, K::Check, P::Vessel, 10, 145, 190, 30, "Enable normal maps (_norm.dds)", kNone,
     &ConfigItems::meshNormalMaps, nullptr},
    {9206, K::Help, P::Vessel, 200, 150, 30, 20, "?", kNone, nullptr, kNormalMapHelp},
    {9208, K::Check, P::Vessel, 10, 175, 190, 30, "Enable bump maps (_bump.dds)", kNone,
     &ConfigItems::meshBumpMaps, nullptr},
    {9209, K::Help, P::Vessel, 200, 180, 30, 20, "?", kNone, nullptr, kBumpMapHelp},
    {9211, K::Check, P::Vessel, 10, 205, 190, 30, "Enable specular maps (_spec.dds)", kNone,
     &ConfigItems::meshSpecularMaps, nullptr},
    {9212, K::Help, P::Vessel, 200, 210, 30, 20, "?", kNone, nullptr, kSpecularMapHelp},
    {9214, K::Check, P::Vessel, 10, 235, 190, 30, "Enable emissive maps (_ems.dds)", kNone,
     &ConfigItems::meshEmissiveMaps, nullptr},
    {9215, K::Help, P::Vessel, 200, 240, 30, 20, "?", kNone, nullptr, kEmissiveMapHelp},

    // Planets
    {9204, K::GroupBox, P::Planets, 5, 5, 220, 50, "Planet Texture filtration", kNone, nullptr,
     nullptr},
    {9305, K::Combo, P::Planets, 10, 27, 177, 40, nullptr, kFilterEntries,
     &ConfigItems::planetTextureFilter, nullptr},
    {9306, K::Help, P::Planets, 190, 27, 30, 20, "?", kNone, nullptr, kPlanetFilterHelp},
    // As wide as the frame above it, so that its caption is not cut.
    {9304, K::GroupBox, P::Planets, 5, 55, 220, 50, "Tile loading frequency (10-200 Hz)", kNone,
     nullptr, nullptr},
    {9303, K::Edit, P::Planets, 10, 77, 50, 22, "50", kNone, &ConfigItems::tileLoadingFrequency,
     nullptr},
};

// Runs parallel to kPageButtons: the page at an index belongs to the button at the same index, so
// both must be changed together. PageOfButton hands out pointers into this array, which stay valid
// because it has static storage.
constexpr ConfigPage kPagesOfButtons[kConfigPageCount] = {P::General, P::Vessel, P::Planets};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Look-ups
// ---------------------------------------------------------------------------------------------

std::span<const ControlSpec> ConfigControls() { return kControls; }

const ControlSpec* FindConfigControl(ConfigPage page, int id)
{
    // Walks the table in order and returns the first match, as a pointer into the table that stays
    // valid for the whole run.
    for (const ControlSpec& c : kControls) {
        // Group boxes are left out because their ids repeat and they hold no value. Asking for
        // 9202 on the Vessel page thus gives null, while 9201 there gives the mip map combo.
        if (c.page == page && c.id == id && c.kind != K::GroupBox) return &c;
    }
    return nullptr;
}

const char* HelpTextOf(int buttonId)
{
    for (const ControlSpec& c : kControls) {
        // No page is needed, as the help buttons' ids are unique over all pages. 9206 gives the
        // normal map text; 9205, the check box beside it, is not a help button and gives null.
        if (c.kind == K::Help && c.id == buttonId) return c.help;
    }
    return nullptr;
}

const ConfigPage* PageOfButton(int buttonId)
{
    // The result is a pointer so that null can say the id is no page button; a plain ConfigPage
    // would have no value to spare for that.
    for (int i = 0; i < kConfigPageCount; ++i) {
        if (kPageButtons[i] == buttonId) return &kPagesOfButtons[i];
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// The working copy
// ---------------------------------------------------------------------------------------------

bool WorkingCopy::Take(const ControlSpec& control, const ControlInput& input)
{
    // Carries one control's input into the working copy. The result matters only for a check box,
    // where it is the new state to show; every other path returns false. Controls without an item,
    // such as group boxes and help buttons, end here.
    if (!control.item) return false;
    // Selects the member that the table names within this copy's items, so one method serves all
    // controls. Only the copy changes here.
    int& item = items.*control.item;
    switch (control.kind) {
    case K::Combo:
        // A stored value with no entry (a "Threading" of 1) keeps its value until the user
        // picks an entry.
        if (input.selection >= 0) item = input.selection;
        return false;
    // The number is stored just as it was scanned; this step applies no range to it.
    case K::Edit: item = input.scanned; return false;
    case K::Check: {
        // checkedNow is the state before the click, so the new state is its opposite. With
        // checkedNow true the item becomes 0 and false is returned; with false it becomes 1 and
        // true is returned, so the caller can set the box to match.
        const bool now = !input.checkedNow;
        item = now ? 1 : 0;
        return now;
    }
    // Already stopped by the item test above; listed so that the switch names every kind without a
    // default, which lets a compiler warn when a new kind is not handled.
    case K::GroupBox:
    case K::Help: return false;
    }
    // Reached only by a kind outside the listed values.
    return false;
}
