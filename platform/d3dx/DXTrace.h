// The error-trace routine of the DirectX SDK as the client's utilities use it: a failed
// result is written to the debugger output, and optionally shown in a message box that offers
// to break into the debugger.
#pragma once

#include <windows.h>

// Writes "file(line): message hr=NAME (0x........)" to the debugger output; with box set,
// shows "Unexpected error encountered" (yes/no) with file, line, error code and the calling
// text, and breaks into the debugger on yes. file and message may be null. Returns hr.
HRESULT DXTraceA(const char* file, unsigned line, HRESULT hr, const char* message, bool box);

// Where the routine's output goes, process-wide. A message box blocks a headless run, so
// tests replace the three with their own to capture the text and choose the answer. A null
// member stands for the system function (OutputDebugStringA, MessageBoxA without an owner,
// DebugBreak). Set before the routine is used by another thread.
struct DXTraceOutputs {
    void (*debugOutput)(const char* text) = nullptr;
    int (*messageBox)(const char* text, const char* caption, UINT type) = nullptr;
    void (*debugBreak)() = nullptr;
};

// Installs outputs and returns the ones they replace.
DXTraceOutputs SetDXTraceOutputs(const DXTraceOutputs& outputs);
