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

// What the rest of the client reads: the derived values, the render size, and the items.
struct ConfigSettings {
    int sampleCount = 1;
    int sampleQuality = 0;
    unsigned renderWidth = 0;   // the render window's client size (pixels)
    unsigned renderHeight = 0;
    int sketchpadMode = 1;
    int meshMipLevels = 0;      // 0: the full chain
    int tileFrequency = 50;     // Hz
    int mfdFilter = 1;
    bool fullscreen = false;
    bool threaded = false;
    bool normalMaps = false;
    bool bumpMaps = false;
    bool specularMaps = false;
    bool emissiveMaps = false;
    bool preloadTiles = false;  // never set
    float aspect = 0.0f;        // render width / render height
    float mfdTransparency = 0.9f;
    float bumpAmplitude = 0.0f; // bump-map slope; the client's record sets 4, no file item
    unsigned meshFilter = kFilterLinear;
    unsigned planetFilter = kFilterLinear;
    unsigned meshAnisotropy = 1;
    unsigned planetAnisotropy = 1;
    ConfigItems items;
};

// A multisample pair (count, quality) that the device can render.
using MultisamplePredicate = std::function<bool(int count, int quality)>;

// Turns the stored items into the derived fields. A selected mode that is outside the held
// entries or that the device cannot render falls back to one sample (selection 0 in memory).
void ApplyItems(ConfigSettings& settings, const MultisamplePredicate& supported);

// Filter and anisotropy of a filter item (0 .. 4); other values give linear filtering and
// leave the anisotropy as it was.
void FilterFromItem(int item, unsigned& filter, unsigned& anisotropy);

// Stores the render size; a width or height of 0 is taken as 1 so that no aspect ratio, swap
// chain or depth buffer is ever made from a zero (a minimised window).
void SetRenderSize(ConfigSettings& settings, unsigned width, unsigned height);
