// ConfigItems.h: the stored items of "Corvane.cfg", their defaults and the values derived from
// them, and the anti-aliasing mode table. Pure code: no windows.h, no Direct3D, so every rule
// here is tested without a device.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Anti-aliasing modes
// ---------------------------------------------------------------------------------------------

// One mode entry of the file and of the supported list: name of at most 15 characters.
struct AAModeEntry {
    char name[16];
    int32_t count;
    int32_t quality;
};
static_assert(sizeof(AAModeEntry) == 24);

// Quality levels that the device reports for the back-buffer format with 2, 4, 6, 8 samples.
struct MultisampleLevels {
    unsigned samples2 = 0, samples4 = 0, samples6 = 0, samples8 = 0;
};

// The rows of the built-in table that these levels support, in table order; "No AA" first.
std::vector<AAModeEntry> SupportedAAModes(const MultisampleLevels& levels);

// ---------------------------------------------------------------------------------------------
// Stored items
// ---------------------------------------------------------------------------------------------

// The items of "Corvane.cfg", as read and written; the defaults are the file's defaults except
// the mode count, which is 0 until the device has been asked (SetDefaults fills the modes).
struct ConfigItems {
    int threading = 0;
    int supportedAAModes = 0;
    int selectedAAMode = 0;
    int sketchpadMode = 1;
    int mfdFilter = 1;
    int mfdTransparency = 90;  // percent
    int meshMipMaps = 2;
    int meshTextureFilter = 4;
    int meshNormalMaps = 1;
    int meshBumpMaps = 0;
    int meshSpecularMaps = 0;
    int meshEmissiveMaps = 0;
    int planetTextureFilter = 1;
    int tileLoadingFrequency = 50;  // Hz
    std::vector<AAModeEntry> aaModes;  // the entries actually held
};

// The stored items take their defaults; the mode list becomes the detected one, selection 0.
void SetDefaultItems(ConfigItems& items, const std::vector<AAModeEntry>& detectedModes);

// The corrections made after reading: out-of-range values of the validated items take their
// fallbacks, and a selected mode outside the held entries becomes 0 (in memory only).
void CorrectItems(ConfigItems& items);

// A mode count the reader accepts (1 .. 9).
bool IsValidAAModeCount(int count);

// ---------------------------------------------------------------------------------------------
// Derived settings
// ---------------------------------------------------------------------------------------------

// Texture filters as D3D11_FILTER values (checked against the Direct3D header where it is
// included).
enum : unsigned {
    kFilterPoint = 0x00,
    kFilterLinear = 0x15,
    kFilterAnisotropic = 0x55,
};

// What the client itself derives from the items: the anti-aliasing mode it renders with, the
// thread mode asked for and the samplers of meshes and planets. Each subsystem derives its own
// settings from the items with a function of its own.
struct ClientSettings {
    int sampleCount = 1;
    int sampleQuality = 0;
    bool threaded = false;
    unsigned meshFilter = kFilterLinear;
    unsigned planetFilter = kFilterLinear;
    unsigned meshAnisotropy = 1;
    unsigned planetAnisotropy = 1;
    bool preloadTiles = false;  // never set
};

// The render window's client size (pixels) and its aspect ratio.
struct RenderSize {
    unsigned width = 0;
    unsigned height = 0;
    float aspect = 0.0f;  // width / height
};

// A multisample pair (count, quality) that the device can render.
using MultisamplePredicate = std::function<bool(int count, int quality)>;

// The client's settings of the items. A selected mode that is outside the held entries or that
// the device cannot render falls back to one sample, and the selection becomes 0 in memory.
ClientSettings ClientSettingsOf(ConfigItems& items, const MultisamplePredicate& supported);

// Filter and anisotropy of a filter item (0 .. 4); other values give linear filtering and
// leave the anisotropy as it was.
void FilterFromItem(int item, unsigned& filter, unsigned& anisotropy);

// A width or height of 0 is taken as 1, so that no aspect ratio, swap chain or depth buffer is
// ever made from a zero (a minimised window).
RenderSize RenderSizeOf(unsigned width, unsigned height);
