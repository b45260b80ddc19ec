// ModuleEntry.cpp: the module's exported entry points and its start-up code. The host calls
// them by their undecorated names on its own thread.
#include "client/Corvane.h"

#include <new>

namespace {

HINSTANCE gModuleInstance = nullptr;
Corvane* gModuleClient = nullptr;  // the registered client; the host owns it once unregistered

}  // namespace

// ---------------------------------------------------------------------------------------------
// Exports
// ---------------------------------------------------------------------------------------------

extern "C" __declspec(dllexport) void InitModule(HINSTANCE module)
{
    gModuleInstance = module;
    Corvane* client = nullptr;
    try {
        client = new Corvane(module);
    } catch (const std::bad_alloc&) {
        vdxWriteLog("Corvane: out of memory, the client was not created");
        return;
    }
    if (vdxRegisterGraphicsClient(client)) {
        gModuleClient = client;
    } else {
        delete client;
        gModuleClient = nullptr;
    }
}

extern "C" __declspec(dllexport) bool ExitModule(HINSTANCE)
{
    if (!gModuleClient) return false;
    // The host decides when an unregistered client is deleted.
    const bool result = vdxUnregisterGraphicsClient(gModuleClient);
    gModuleClient = nullptr;
    return result;
}

extern "C" __declspec(dllexport) int GetModuleVersion()
{
    static const int version = Date2Int("Aug 30 2010");
    return version;
}

extern "C" __declspec(dllexport) const char* ModuleDate() { return "Jan 12 2012"; }

// ---------------------------------------------------------------------------------------------
// Start-up code
// ---------------------------------------------------------------------------------------------

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        InitLib(instance);
    } else if (reason == DLL_PROCESS_DETACH) {
        ExitModule(instance);
    }
    return TRUE;
}
