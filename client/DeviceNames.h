// DeviceNames.h: the names of the (adapter, output) entries of the device list and the
// validation of the host's indices into the device and mode lists. Pure code.
#pragma once

#include <cstddef>

constexpr std::size_t kDeviceNameSize = 128;  // 127 characters and the NUL
constexpr std::size_t kDescriptionMax = 128;  // DXGI and monitor descriptions (UTF-16 units)

// The adapter's description followed directly by the monitor's, both narrowed from UTF-16
// (characters outside ASCII become '?'), cut at 127 characters. Either description is read up
// to its NUL or kDescriptionMax units, whichever comes first; a null monitor description (the
// monitor query failed) gives the adapter's name alone.
void BuildDeviceName(const wchar_t* adapter, const wchar_t* monitor,
                     char (&name)[kDeviceNameSize]);

// The host's index when it lies in 0 .. count - 1, else 0 (also for an empty list, where the
// caller must then not index).
int ValidIndexOrZero(int index, std::size_t count);
