// ClientConfig.h: the configuration record: the stored items of "Corvane.cfg", the settings
// the client derives from them (sample mode, samplers), the device selection and the render
// size. One instance, owned by the client, reached through gConfig; used on the host's thread.
#pragma once

#include "client/ConfigItems.h"
#include "client/GraphicsDevice.h"

class ClientConfig : public DeviceSelection {
public:
    // The constructed values. No file access.
    ClientConfig();
    ~ClientConfig();

    // The stored items take their defaults, with the device's anti-aliasing modes.
    void SetDefaults(ID3D11Device* device);
    // Reads "Corvane.cfg" from the working folder (writes the defaults first when it is
    // missing or broken); called once, after the device set-up.
    void ReadFile(ID3D11Device* device);
    void WriteFile();
    // The client's settings from the stored items; a multisample pair the device cannot render
    // falls back to one sample.
    void Apply(ID3D11Device* device);
    // The render window's client size; a zero is taken as one.
    void SetRenderSize(unsigned width, unsigned height) { render = RenderSizeOf(width, height); }

    // One host log line with the stored items as they are held, and one with the
    // anti-aliasing mode and render size in use.
    void LogItems() const;
    void LogRenderMode() const;

    ConfigItems items;
    ClientSettings settings;
    RenderSize render;
    bool fullscreen = false;  // the host's video settings asked for a full screen
};

extern ClientConfig* gConfig;
