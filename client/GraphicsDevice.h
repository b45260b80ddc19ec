// GraphicsDevice.h: choice of the display adapter, creation of the Direct3D 11 device and its
// immediate context, and the multisample modes the device supports. The device is made once
// for the life of the module, on the host's thread.
#pragma once

#include "client/ConfigItems.h"
#include "client/DeviceNames.h"
#include "sdk/VandrelTypes.h"

#include <d3d11.h>
#include <dxgi.h>
#include <wrl/client.h>

#include <vector>

using Microsoft::WRL::ComPtr;

// One (adapter, output) pair of the device list; the output is none when the machine has an
// adapter without outputs and the device is made on that adapter alone.
struct DeviceEntry {
    char name[kDeviceNameSize] = {};
    ComPtr<IDXGIAdapter1> adapter;
    ComPtr<IDXGIOutput> output;
};

// What the device set-up chose, kept in the configuration record.
struct DeviceSelection {
    ComPtr<IDXGIAdapter1> adapter;
    DXGI_MODE_DESC displayMode = {};
    D3D_FEATURE_LEVEL featureLevel = {};
    DXGI_FORMAT backBufferFormat = DXGI_FORMAT_R8G8B8A8_UNORM;
    int windowWidth = 0;   // the host's video window size, not used for drawing
    int windowHeight = 0;
    std::vector<DeviceEntry> devices;
    std::vector<DXGI_MODE_DESC> displayModes;  // of the chosen output, B8G8R8A8
};

// The process-wide graphics objects, owned by the client.
struct GraphicsObjects {
    ComPtr<IDXGIFactory1> factory;
    ComPtr<ID3D11Device> device;
    ComPtr<ID3D11DeviceContext> context;
};

// Enumerates the (adapter, output) pairs, corrects the host's device and mode indices in
// place, and creates the device on the chosen adapter (levels 11_0, 10_1, 10_0, BGRA support).
// A failed creation shows "Device creation failed.\n" ("Critical error.") owned by `owner` and
// returns the failure; the objects are then none.
HRESULT SetupDevice(VideoSettings& videoSettings, DeviceSelection& selection,
                    GraphicsObjects& graphics, HWND owner);

// The quality levels of the back-buffer format for 2, 4, 6 and 8 samples.
MultisampleLevels QueryMultisampleLevels(ID3D11Device* device);

// The supported anti-aliasing list of the device (No AA first).
std::vector<AAModeEntry> DetectAntialiasing(ID3D11Device* device);

// The device can render the back-buffer format with `count` samples at `quality`.
bool IsMultisampleSupported(ID3D11Device* device, int count, int quality);
