// HostRuntime.cpp: the one instance of the host process's state, made on first use.
#include "host/session/HostRuntime.h"

namespace host {

HostRuntime& Runtime()
{
    static HostRuntime runtime;
    return runtime;
}

}  // namespace host
