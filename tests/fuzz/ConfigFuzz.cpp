// The configuration file on any text, read through an in-memory item file with the host's
// line rules: the items read, the settings the client and the surfaces derive from them, and
// a write and re-read that must give the same items (the file the client writes reads back).
#include "client/ConfigFile.h"
#include "client/ConfigItems.h"
#include "surface/SurfaceSettings.h"
#include "tests/client/TextItemFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool SameItems(const ConfigItems& a, const ConfigItems& b)
{
    if (a.aaModes.size() != b.aaModes.size()) return false;
    for (size_t i = 0; i < a.aaModes.size(); ++i) {
        if (std::strcmp(a.aaModes[i].name, b.aaModes[i].name) != 0 ||
            a.aaModes[i].count != b.aaModes[i].count ||
            a.aaModes[i].quality != b.aaModes[i].quality) {
            return false;
        }
    }
    return a.threading == b.threading && a.selectedAAMode == b.selectedAAMode &&
           a.sketchpadMode == b.sketchpadMode && a.mfdFilter == b.mfdFilter &&
           a.mfdTransparency == b.mfdTransparency && a.meshMipMaps == b.meshMipMaps &&
           a.meshTextureFilter == b.meshTextureFilter && a.meshNormalMaps == b.meshNormalMaps &&
           a.meshBumpMaps == b.meshBumpMaps && a.meshSpecularMaps == b.meshSpecularMaps &&
           a.meshEmissiveMaps == b.meshEmissiveMaps &&
           a.planetTextureFilter == b.planetTextureFilter &&
           a.tileLoadingFrequency == b.tileLoadingFrequency;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The adapter here: 4 samples with one quality level.
    const std::vector<AAModeEntry> detected = SupportedAAModes({0, 1, 0, 0});
    configtest::TextItemFile file(std::string(reinterpret_cast<const char*>(data), size));
    // Half the inputs cannot be rewritten, as a read-only file.
    file.writable = (size & 1) == 0;
    ConfigItems items;
    ReadConfigFile(file, detected, items);
    ClientSettingsOf(items, [](int count, int quality) { return count == 4 && quality == 0; });
    SurfaceSettingsOf(items);

    configtest::TextItemFile written;
    WriteConfigFile(written, items);
    ConfigItems again;
    ReadConfigFile(written, detected, again);
    if (!SameItems(items, again)) std::abort();
    return 0;
}
