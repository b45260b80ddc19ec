// DeviceNames.cpp: device list names and index validation. Pure code.
#include "client/DeviceNames.h"

namespace {

// Appends up to kDescriptionMax units of text at name[length]; returns the new length.
std::size_t AppendNarrowed(const wchar_t* text, char (&name)[kDeviceNameSize], std::size_t length)
{
    if (!text) return length;
    for (std::size_t i = 0; i < kDescriptionMax && text[i] != L'\0'; ++i) {
        if (length + 1 >= kDeviceNameSize) break;
        const wchar_t c = text[i];
        name[length++] = (c > 0 && c < 0x80) ? static_cast<char>(c) : '?';
    }
    return length;
}

}  // namespace

void BuildDeviceName(const wchar_t* adapter, const wchar_t* monitor,
                     char (&name)[kDeviceNameSize])
{
    std::size_t length = AppendNarrowed(adapter, name, 0);
    length = AppendNarrowed(monitor, name, length);
    name[length] = '\0';
}

int ValidIndexOrZero(int index, std::size_t count)
{
    if (index < 0 || static_cast<std::size_t>(index) >= count) return 0;
    return index;
}
