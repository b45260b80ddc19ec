// GraphicsDevice.cpp: adapter and output enumeration, monitor names, device creation and the
// multisample queries.
#include "client/GraphicsDevice.h"

#include <physicalmonitorenumerationapi.h>

namespace {

// Lists the (adapter, output) pairs, settles the host's device and mode choices against the lists
// found, creates the Direct3D 11 device and reports which sample counts it supports. SetupDevice
// runs in a fixed order: factory, device list, device index, that output's modes, mode index,
// device. Each index is corrected before it is used, and results go into the caller's records. The
// multisample functions take the finished device and query the same back-buffer format, so the
// detected levels and the check of a single mode agree.
constexpr DXGI_FORMAT kBackBufferFormat = DXGI_FORMAT_R8G8B8A8_UNORM;
constexpr DXGI_FORMAT kDisplayModeFormat = DXGI_FORMAT_B8G8R8A8_UNORM;

// ---------------------------------------------------------------------------------------------
// Enumeration
// ---------------------------------------------------------------------------------------------

// The description of the output's physical monitor, or false when the monitor query fails (it
// does on remote and virtual displays): nothing is then released.
bool MonitorDescription(HMONITOR monitor, wchar_t (&text)[kDescriptionMax + 1])
{
    PHYSICAL_MONITOR physical = {};
    if (!monitor || !GetPhysicalMonitorsFromHMONITOR(monitor, 1, &physical)) return false;
    // A description without a NUL fills text[0] to text[127], and the extra element text[128]
    // takes the terminator; a shorter one ends at its own NUL.
    for (size_t i = 0; i < kDescriptionMax; ++i) {
        text[i] = physical.szPhysicalMonitorDescription[i];
        if (text[i] == L'\0') break;
    }
    text[kDescriptionMax] = L'\0';
    // The query hands over a monitor handle that must be destroyed; the text is already copied by
    // then.
    DestroyPhysicalMonitors(1, &physical);
    return true;
}

DeviceEntry MakeEntry(const ComPtr<IDXGIAdapter1>& adapter, const DXGI_ADAPTER_DESC1& adapterDesc,
                      const ComPtr<IDXGIOutput>& output)
{
    DeviceEntry entry;
    entry.adapter = adapter;
    entry.output = output;
    wchar_t adapterText[kDescriptionMax + 1] = {};
    for (size_t i = 0; i < kDescriptionMax; ++i) adapterText[i] = adapterDesc.Description[i];
    wchar_t monitorText[kDescriptionMax + 1] = {};
    bool haveMonitor = false;
    DXGI_OUTPUT_DESC outputDesc = {};
    if (output && SUCCEEDED(output->GetDesc(&outputDesc))) {
        haveMonitor = MonitorDescription(outputDesc.Monitor, monitorText);
    }
    BuildDeviceName(adapterText, haveMonitor ? monitorText : nullptr, entry.name);
    return entry;
}

void EnumerateDevices(IDXGIFactory1* factory, std::vector<DeviceEntry>& devices)
{
    devices.clear();
    ComPtr<IDXGIAdapter1> adapter;
    for (UINT a = 0; SUCCEEDED(factory->EnumAdapters1(a, &adapter)); ++a) {
        DXGI_ADAPTER_DESC1 adapterDesc = {};
        adapter->GetDesc1(&adapterDesc);
        ComPtr<IDXGIOutput> output;
        for (UINT o = 0; SUCCEEDED(adapter->EnumOutputs(o, &output)); ++o) {
            // The entry holds its own references, so resetting the loop's pointers does not
            // release its objects. An adapter with two outputs gives two entries, one without
            // outputs gives none.
            devices.push_back(MakeEntry(adapter, adapterDesc, output));
            output.Reset();
        }
        adapter.Reset();
    }
}

// The chosen output's modes for the display format (count first, then the array).
void ListDisplayModes(IDXGIOutput* output, std::vector<DXGI_MODE_DESC>& modes)
{
    modes.clear();
    if (!output) return;
    UINT count = 0;
    if (FAILED(output->GetDisplayModeList(kDisplayModeFormat, 0, &count, nullptr)) || count == 0) {
        return;
    }
    modes.resize(count);
    // The modes can change between the two calls: a longer list makes this call fail and leaves
    // the result empty, a shorter one lowers count, and the second resize drops the unused tail.
    if (FAILED(output->GetDisplayModeList(kDisplayModeFormat, 0, &count, modes.data()))) {
        modes.clear();
        return;
    }
    modes.resize(count);
}

HRESULT CreateDeviceOn(IDXGIAdapter1* adapter, GraphicsObjects& graphics,
                       D3D_FEATURE_LEVEL& obtained)
{
    const D3D_FEATURE_LEVEL levels[] = {D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_10_1,
                                        D3D_FEATURE_LEVEL_10_0};
    // Direct3D requires the UNKNOWN driver type when an adapter is passed. The levels are tried in
    // array order, so obtained receives the highest listed one that works.
    return D3D11CreateDevice(adapter, D3D_DRIVER_TYPE_UNKNOWN, nullptr,
                             D3D11_CREATE_DEVICE_BGRA_SUPPORT, levels, ARRAYSIZE(levels),
                             D3D11_SDK_VERSION, &graphics.device, &obtained, &graphics.context);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Set-up
// ---------------------------------------------------------------------------------------------

HRESULT SetupDevice(VideoSettings& videoSettings, DeviceSelection& selection,
                    GraphicsObjects& graphics, HWND owner)
{
    HRESULT hr = CreateDXGIFactory1(__uuidof(IDXGIFactory1), &graphics.factory);
    if (SUCCEEDED(hr)) {
        EnumerateDevices(graphics.factory.Get(), selection.devices);
        // The corrected index is written back to the caller's settings: with three entries 5
        // becomes 0 and 2 stays. An empty list also gives 0, hence the empty test before indexing.
        videoSettings.deviceIndex =
            ValidIndexOrZero(videoSettings.deviceIndex, selection.devices.size());

        ComPtr<IDXGIAdapter1> adapter;
        ComPtr<IDXGIOutput> output;
        if (!selection.devices.empty()) {
            const DeviceEntry& chosen = selection.devices[videoSettings.deviceIndex];
            adapter = chosen.adapter;
            output = chosen.output;
        } else {
            // No (adapter, output) pair: the device is made on the first adapter without an
            // output, and there is no mode to choose.
            hr = graphics.factory->EnumAdapters1(0, &adapter);
        }

        ListDisplayModes(output.Get(), selection.displayModes);
        videoSettings.modeIndex =
            ValidIndexOrZero(videoSettings.modeIndex, selection.displayModes.size());
        // Cleared first, so that an empty mode list does not leave the mode of an earlier call.
        selection.displayMode = {};
        if (!selection.displayModes.empty()) {
            selection.displayMode = selection.displayModes[videoSettings.modeIndex];
        }
        selection.adapter = adapter;
        selection.windowWidth = videoSettings.width;
        selection.windowHeight = videoSettings.height;
        if (SUCCEEDED(hr)) hr = CreateDeviceOn(adapter.Get(), graphics, selection.featureLevel);
    }
    // Failures of the factory, the adapter lookup and the creation all end here. The adapter
    // lookup's error is still in hr because creation is skipped after it.
    if (FAILED(hr) || !graphics.device || !graphics.context) {
        graphics.device.Reset();
        graphics.context.Reset();
        MessageBoxA(owner, "Device creation failed.\n", "Critical error.", MB_OK);
        return FAILED(hr) ? hr : E_FAIL;
    }
    return S_OK;
}

// ---------------------------------------------------------------------------------------------
// Multisampling
// ---------------------------------------------------------------------------------------------

MultisampleLevels QueryMultisampleLevels(ID3D11Device* device)
{
    MultisampleLevels levels;
    if (!device) return levels;
    // A failed query counts as 0 quality levels, the same answer as for an unsupported sample
    // count.
    const auto query = [device](UINT samples) {
        UINT quality = 0;
        if (FAILED(device->CheckMultisampleQualityLevels(kBackBufferFormat, samples, &quality))) {
            return 0u;
        }
        return static_cast<unsigned>(quality);
    };
    levels.samples2 = query(2);
    levels.samples4 = query(4);
    levels.samples6 = query(6);
    levels.samples8 = query(8);
    return levels;
}

std::vector<AAModeEntry> DetectAntialiasing(ID3D11Device* device)
{
    return SupportedAAModes(QueryMultisampleLevels(device));
}

bool IsMultisampleSupported(ID3D11Device* device, int count, int quality)
{
    // One sample means no multisampling, so it is answered without the device, even a null one.
    if (count == 1) return quality == 0;
    if (!device || count < 1 || count > D3D11_MAX_MULTISAMPLE_SAMPLE_COUNT || quality < 0) {
        return false;
    }
    UINT levels = 0;
    if (FAILED(device->CheckMultisampleQualityLevels(kBackBufferFormat, static_cast<UINT>(count),
                                                     &levels))) {
        return false;
    }
    // Valid qualities are 0 to levels - 1: with 4 levels 3 passes and 4 does not, and 0 levels
    // rejects them all. The cast cannot wrap, since negative values returned earlier.
    return static_cast<UINT>(quality) < levels;
}
