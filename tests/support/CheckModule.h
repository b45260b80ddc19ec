// CheckModule.h: the entry points of a check module, a test DLL whose graphics client derives
// from Corvane and writes what a test reads into the host's log. The host loads it from
// Modules\ like the real client; the module registers one client object of ClientClass (made
// with the module's instance) on InitModule and takes it back on ExitModule or detach.
//
// Use once at file scope, after the class: CORVANE_CHECK_MODULE(MyCheckClient)
#pragma once

#include <windows.h>

#include <new>

#define CORVANE_CHECK_MODULE(ClientClass)                                                     \
    namespace {                                                                               \
    ClientClass* gCheckClient = nullptr;                                                      \
    }                                                                                         \
    extern "C" __declspec(dllexport) void InitModule(HINSTANCE module)                        \
    {                                                                                         \
        auto* client = new (std::nothrow) ClientClass(module);                                \
        if (!client) return;                                                                  \
        if (vdxRegisterGraphicsClient(client)) {                                              \
            gCheckClient = client;                                                            \
        } else {                                                                              \
            delete client;                                                                    \
        }                                                                                     \
    }                                                                                         \
    extern "C" __declspec(dllexport) bool ExitModule(HINSTANCE)                               \
    {                                                                                         \
        if (!gCheckClient) return false;                                                      \
        const bool result = vdxUnregisterGraphicsClient(gCheckClient);                        \
        gCheckClient = nullptr;                                                               \
        return result;                                                                        \
    }                                                                                         \
    extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)                  \
    {                                                                                         \
        if (reason == DLL_PROCESS_ATTACH) InitLib(instance);                                  \
        if (reason == DLL_PROCESS_DETACH) ExitModule(instance);                               \
        return TRUE;                                                                          \
    }
