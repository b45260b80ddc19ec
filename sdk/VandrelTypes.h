// VandrelTypes.h: the Vandrel plug-in interface's types together with the Windows header that
// its classes (module and window handles, device contexts, bitmaps, fonts) need. The records
// themselves are in VandrelRecords.h.
#pragma once

#include <windows.h>

#include "sdk/VandrelRecords.h"
