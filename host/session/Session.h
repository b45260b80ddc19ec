// Session.h: one process's work: load the scenario and the graphics client module, drive the
// simulation runs (render window, visuals, frames, timeline, screenshots) and unload.
#pragma once

#include "host/session/Options.h"

namespace host {

// Returns the process's exit status (ExitStatus).
int RunSession(const HostOptions& options);

}  // namespace host
