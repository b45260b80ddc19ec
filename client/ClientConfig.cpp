// ClientConfig.cpp: the configuration record and its item file, which goes through the host's
// item-file functions in the working folder.
#include "client/ClientConfig.h"

#include "client/ConfigFile.h"
#include "sdk/VandrelAPI.h"

#include <cstdio>
#include <string>

// Null until the client's constructor points it at its record, and null again before that record
// is destroyed.
ClientConfig* gConfig = nullptr;

// ConfigItems.h spells out these numbers because it includes no Direct3D header. A value that
// differs stops the build here, where both sides are visible.
static_assert(kFilterPoint == unsigned{D3D11_FILTER_MIN_MAG_MIP_POINT});
static_assert(kFilterLinear == unsigned{D3D11_FILTER_MIN_MAG_MIP_LINEAR});
static_assert(kFilterAnisotropic == unsigned{D3D11_FILTER_ANISOTROPIC});
// ReadString hands the host a bare buffer without its size, so the buffer has to be as long as the
// host's own limit.
static_assert(kItemTextMax == VDX_ITEM_STRING_MAX);

namespace {

constexpr const char* kConfigFileName = "Corvane.cfg";

// ---------------------------------------------------------------------------------------------
// The host's item file
// ---------------------------------------------------------------------------------------------

class HostItemFile : public ItemFile {
public:
    bool Exists() override
    {
        // Opening for reading is the test, so a file that is there but cannot be read counts as
        // missing, and ReadConfigFile then tries to write the defaults.
        std::FILE* f = std::fopen(kConfigFileName, "r");
        if (!f) return false;
        std::fclose(f);
        return true;
    }
    bool CreateEmpty() override
    {
        // Mode "w" truncates. Mode entries of a longer earlier list would otherwise stay in the
        // file behind the new ones.
        std::FILE* f = std::fopen(kConfigFileName, "w");
        if (!f) return false;
        std::fclose(f);
        return true;
    }
    bool Open(ItemAccess access) override
    {
        // The value is cast straight to the host's type, so the enumerators of ItemAccess must
        // keep the host's numbers.
        file = vdxOpenFile(kConfigFileName, static_cast<FileAccessMode>(access), ROOT);
        return file != nullptr;
    }
    void Close(ItemAccess access) override
    {
        // The mode must be the one given to Open. Clearing the handle makes a second Close do
        // nothing; no destructor closes the file, so each successful Open needs its Close.
        if (file) vdxCloseFile(file, static_cast<FileAccessMode>(access));
        file = nullptr;
    }
    bool ReadInt(const char* key, int& value) override
    {
        // Without an open file the answer is false and value stays untouched, so the default
        // already in the record stands.
        return file && vdxReadItem_int(file, key, value);
    }
    bool ReadString(const char* key, char (&value)[kItemTextMax]) override
    {
        return file && vdxReadItem_string(file, key, value);
    }
    void WriteInt(const char* key, int value) override
    {
        if (file) vdxWriteItem_int(file, key, value);
    }
    void WriteString(const char* key, const char* value) override
    {
        if (file) vdxWriteItem_string(file, key, value);
    }
    void Log(const char* line) override { vdxWriteLog(line); }

private:
    FILEHANDLE file = nullptr;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// The record
// ---------------------------------------------------------------------------------------------

ClientConfig::ClientConfig() = default;

ClientConfig::~ClientConfig() = default;

void ClientConfig::SetDefaults(ID3D11Device* device)
{
    SetDefaultItems(items, DetectAntialiasing(device));
}

void ClientConfig::ReadFile(ID3D11Device* device)
{
    HostItemFile file;
    // The detected modes serve twice: as the default list, and as the replacement when the file's
    // mode count is invalid.
    ReadConfigFile(file, DetectAntialiasing(device), items);
}

void ClientConfig::WriteFile()
{
    HostItemFile file;
    WriteConfigFile(file, items);
}

void ClientConfig::Apply(ID3D11Device* device)
{
    // The items go in by non-const reference: a selection that cannot be used is set to 0 in the
    // record itself, so a later WriteFile stores that 0. The predicate is called only during this
    // call and does not outlive it.
    settings = ClientSettingsOf(items, [device](int count, int quality) {
        return IsMultisampleSupported(device, count, quality);
    });
}

// ---------------------------------------------------------------------------------------------
// Log lines
// ---------------------------------------------------------------------------------------------

void ClientConfig::LogItems() const
{
    std::string modes;
    for (const AAModeEntry& m : items.aaModes) {
        if (!modes.empty()) modes += "; ";
        modes += m.name;
    }
    char line[512];
    // Nine names of 15 characters with eight separators come to 151 characters. Should the line
    // still grow too long, snprintf cuts it at 511 and ends it with a NUL.
    std::snprintf(line, sizeof(line),
                  "Corvane: configuration: threading %d, AA modes %d [%s], selected %d, "
                  "sketchpad %d, MFD filter %d, MFD transparency %d, mesh mip maps %d, "
                  "mesh filter %d, maps %d %d %d %d, planet filter %d, tile frequency %d",
                  items.threading, static_cast<int>(items.aaModes.size()), modes.c_str(),
                  items.selectedAAMode, items.sketchpadMode, items.mfdFilter,
                  items.mfdTransparency, items.meshMipMaps, items.meshTextureFilter,
                  items.meshNormalMaps, items.meshBumpMaps, items.meshSpecularMaps,
                  items.meshEmissiveMaps, items.planetTextureFilter, items.tileLoadingFrequency);
    vdxWriteLog(line);
}

void ClientConfig::LogRenderMode() const
{
    const bool held = items.selectedAAMode >= 0 &&
                      items.selectedAAMode < static_cast<int>(items.aaModes.size());
    char line[256];
    // The sample count decides before the name does. After a fallback the selection is 0, and
    // entry 0 of a hand-edited file may carry a multisample name although one sample is in use.
    // The name is indexed only when held is true.
    std::snprintf(line, sizeof(line), "Corvane: render window %u x %u, %s (%d samples, quality %d)",
                  render.width, render.height,
                  held && settings.sampleCount != 1 ? items.aaModes[items.selectedAAMode].name
                                                    : "No AA",
                  settings.sampleCount, settings.sampleQuality);
    vdxWriteLog(line);
}
