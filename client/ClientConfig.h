// ClientConfig.h: the configuration record: the stored items of "Corvane.cfg" and the values
// derived from them (ConfigSettings), the device selection, the render size. One instance,
// owned by the client, reached through gConfig; used on the host's thread.
#pragma once

#include "client/ConfigItems.h"
#include "client/GraphicsDevice.h"

class ClientConfig : public ConfigSettings, public DeviceSelection {
public:
    // The constructed values; reads the host's ambient level. No file access.
    ClientConfig();
    ~ClientConfig();

    // The stored items take their defaults, with the device's anti-aliasing modes.
    void SetDefaults(ID3D11Device* device);
    // Reads "Corvane.cfg" from the working folder (writes the defaults first when it is
    // missing or broken); called once, after the device set-up.
    void ReadFile(ID3D11Device* device);
    void WriteFile();
    // The derived fields from the stored items; a multisample pair the device cannot render
    // falls back to one sample.
    void Apply(ID3D11Device* device);

    // One host log line with the stored items as they are held, and one with the
    // anti-aliasing mode and render size in use.
    void LogItems() const;
    void LogRenderMode() const;
};

extern ClientConfig* gConfig;
// The host's ambient light level (configuration parameter 14) / 256.
extern float gAmbientLevel;
