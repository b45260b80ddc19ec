// ClientDialogConfig.cpp: the dialog's configuration over the client's record, and the display
// modes of an output as DXGI lists them.
#include "dialog/ClientDialogConfig.h"

#include "client/ClientConfig.h"

ClientDialogConfig::ClientDialogConfig(ClientConfig& config, ID3D11Device* device)
    : config(config), device(device)
{
}

DeviceSelection& ClientDialogConfig::Selection() { return config; }

ConfigItems& ClientDialogConfig::Items() { return config.items; }

bool& ClientDialogConfig::Fullscreen() { return config.fullscreen; }

std::vector<DisplayModeRecord> ClientDialogConfig::DisplayModes(const DeviceEntry& entry)
{
    std::vector<DisplayModeRecord> records;
    if (!entry.output) return records;
    // The count first, then the array; a list that changed in between is read as it came.
    UINT count = 0;
    if (FAILED(entry.output->GetDisplayModeList(DXGI_FORMAT_B8G8R8A8_UNORM, 0, &count, nullptr)) ||
        count == 0) {
        return records;
    }
    std::vector<DXGI_MODE_DESC> modes(count);
    if (FAILED(entry.output->GetDisplayModeList(DXGI_FORMAT_B8G8R8A8_UNORM, 0, &count,
                                                modes.data()))) {
        return records;
    }
    modes.resize(count);
    for (const DXGI_MODE_DESC& m : modes) {
        DisplayModeRecord r;
        r.width = m.Width;
        r.height = m.Height;
        r.refreshNumerator = m.RefreshRate.Numerator;
        r.refreshDenominator = m.RefreshRate.Denominator;
        r.progressive = m.ScanlineOrdering == DXGI_MODE_SCANLINE_ORDER_PROGRESSIVE;
        r.scalingUnspecified = m.Scaling == DXGI_MODE_SCALING_UNSPECIFIED;
        records.push_back(r);
    }
    return records;
}

void ClientDialogConfig::ReadFileAndApply()
{
    config.ReadFile(device);
    config.Apply(device);
}

void ClientDialogConfig::WriteFileAndApply()
{
    config.WriteFile();
    config.Apply(device);
}
