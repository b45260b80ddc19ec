// ClientConfig.cpp: the configuration record and its item file, which goes through the host's
// item-file functions in the working folder.
#include "client/ClientConfig.h"

#include "client/ConfigFile.h"
#include "client/Corvane.h"
#include "sdk/VandrelAPI.h"

#include <cstdio>

ClientConfig* gConfig = nullptr;
float gAmbientLevel = 0.0f;

static_assert(kFilterPoint == unsigned{D3D11_FILTER_MIN_MAG_MIP_POINT});
static_assert(kFilterLinear == unsigned{D3D11_FILTER_MIN_MAG_MIP_LINEAR});
static_assert(kFilterAnisotropic == unsigned{D3D11_FILTER_ANISOTROPIC});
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
        std::FILE* f = std::fopen(kConfigFileName, "r");
        if (!f) return false;
        std::fclose(f);
        return true;
    }
    bool CreateEmpty() override
    {
        std::FILE* f = std::fopen(kConfigFileName, "w");
        if (!f) return false;
        std::fclose(f);
        return true;
    }
    bool Open(ItemAccess access) override
    {
        file = vdxOpenFile(kConfigFileName, static_cast<FileAccessMode>(access), ROOT);
        return file != nullptr;
    }
    void Close(ItemAccess access) override
    {
        if (file) vdxCloseFile(file, static_cast<FileAccessMode>(access));
        file = nullptr;
    }
    bool ReadInt(const char* key, int& value) override
    {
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

float AmbientLevelOfHost()
{
    if (!gClient) return 0.0f;
    const auto* level = static_cast<const uint32_t*>(gClient->GetConfigParam(CFGPRM_AMBIENTLEVEL));
    return level ? static_cast<float>(*level) / 256.0f : 0.0f;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The record
// ---------------------------------------------------------------------------------------------

ClientConfig::ClientConfig()
{
    gAmbientLevel = AmbientLevelOfHost();
}

ClientConfig::~ClientConfig() = default;

void ClientConfig::SetDefaults(ID3D11Device* device)
{
    SetDefaultItems(items, DetectAntialiasing(device));
}

void ClientConfig::ReadFile(ID3D11Device* device)
{
    HostItemFile file;
    ReadConfigFile(file, DetectAntialiasing(device), items);
}

void ClientConfig::WriteFile()
{
    HostItemFile file;
    WriteConfigFile(file, items);
}

void ClientConfig::Apply(ID3D11Device* device)
{
    ApplyItems(*this, [device](int count, int quality) {
        return IsMultisampleSupported(device, count, quality);
    });
}
