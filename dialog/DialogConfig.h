// DialogConfig.h: what the launch dialog's video page and the configuration window take from
// the client: the device list of the device set-up, the stored items of "Corvane.cfg", the
// fullscreen flag the client reports, the display modes of a device entry, and the reading
// and writing of the file. The client implements it over its configuration record
// (ClientDialogConfig); tests give one over records and an item file of their own.
//
// Host user-interface thread only.
#pragma once

#include "client/ConfigItems.h"
#include "client/GraphicsDevice.h"
#include "dialog/VideoPageRules.h"

#include <vector>

class DialogConfig {
public:
    virtual ~DialogConfig() = default;

    // The (adapter, output) entries and the chosen adapter of the device set-up.
    virtual DeviceSelection& Selection() = 0;
    // The stored items as the client holds them.
    virtual ConfigItems& Items() = 0;
    // The fullscreen flag that the client reports to the host.
    virtual bool& Fullscreen() = 0;
    // The modes that the entry's output reports for B8G8R8A8, in enumeration order; empty for
    // an entry without output or a failed enumeration.
    virtual std::vector<DisplayModeRecord> DisplayModes(const DeviceEntry& entry) = 0;
    // "Corvane.cfg" into the stored items, then the client's settings from them.
    virtual void ReadFileAndApply() = 0;
    // The stored items into "Corvane.cfg", then the client's settings from them.
    virtual void WriteFileAndApply() = 0;
};
