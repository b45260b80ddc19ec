// ClientDialogConfig.h: the client's side of the dialog: its configuration record, the file
// through the host's item-file functions and the device for applying it. Host user-interface
// thread only.
#pragma once

#include "dialog/DialogConfig.h"

class ClientConfig;

class ClientDialogConfig final : public DialogConfig {
public:
    // Both are borrowed; the device may be none (a failed device creation), and the
    // configuration is then applied without multisampling.
    ClientDialogConfig(ClientConfig& config, ID3D11Device* device);

    DeviceSelection& Selection() override;
    ConfigItems& Items() override;
    bool& Fullscreen() override;
    std::vector<DisplayModeRecord> DisplayModes(const DeviceEntry& entry) override;
    void ReadFileAndApply() override;
    void WriteFileAndApply() override;

private:
    ClientConfig& config;
    ID3D11Device* device;
};
