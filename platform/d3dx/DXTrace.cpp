// The DirectX SDK style error-trace routine: error names, debugger output, the debug offer.
#include "platform/d3dx/DXTrace.h"

#include <atomic>
#include <cstdio>

namespace {

// ---------------------------------------------------------------------------------------------
// Error names
// ---------------------------------------------------------------------------------------------

struct ErrorName {
    HRESULT code;
    const char* name;
};

// The results the client can meet: COM basics, missing files, the device and DXGI, and the
// D3DX-family codes of compilation and resource loading.
constexpr ErrorName kErrorNames[] = {
    {S_OK, "S_OK"},
    {S_FALSE, "S_FALSE"},
    {E_FAIL, "E_FAIL"},
    {E_INVALIDARG, "E_INVALIDARG"},
    {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
    {E_NOTIMPL, "E_NOTIMPL"},
    {E_NOINTERFACE, "E_NOINTERFACE"},
    {E_POINTER, "E_POINTER"},
    {E_UNEXPECTED, "E_UNEXPECTED"},
    {HRESULT(0x80070002), "ERROR_FILE_NOT_FOUND"},
    {HRESULT(0x80070003), "ERROR_PATH_NOT_FOUND"},
    {D3D11_ERROR_FILE_NOT_FOUND, "D3D11_ERROR_FILE_NOT_FOUND"},
    {D3D11_ERROR_TOO_MANY_UNIQUE_STATE_OBJECTS, "D3D11_ERROR_TOO_MANY_UNIQUE_STATE_OBJECTS"},
    {D3D11_ERROR_TOO_MANY_UNIQUE_VIEW_OBJECTS, "D3D11_ERROR_TOO_MANY_UNIQUE_VIEW_OBJECTS"},
    {D3D11_ERROR_DEFERRED_CONTEXT_MAP_WITHOUT_INITIAL_DISCARD,
     "D3D11_ERROR_DEFERRED_CONTEXT_MAP_WITHOUT_INITIAL_DISCARD"},
    {DXGI_ERROR_INVALID_CALL, "DXGI_ERROR_INVALID_CALL"},
    {DXGI_ERROR_NOT_FOUND, "DXGI_ERROR_NOT_FOUND"},
    {DXGI_ERROR_MORE_DATA, "DXGI_ERROR_MORE_DATA"},
    {DXGI_ERROR_UNSUPPORTED, "DXGI_ERROR_UNSUPPORTED"},
    {DXGI_ERROR_DEVICE_REMOVED, "DXGI_ERROR_DEVICE_REMOVED"},
    {DXGI_ERROR_DEVICE_HUNG, "DXGI_ERROR_DEVICE_HUNG"},
    {DXGI_ERROR_DEVICE_RESET, "DXGI_ERROR_DEVICE_RESET"},
    {DXGI_ERROR_WAS_STILL_DRAWING, "DXGI_ERROR_WAS_STILL_DRAWING"},
    {DXGI_ERROR_DRIVER_INTERNAL_ERROR, "DXGI_ERROR_DRIVER_INTERNAL_ERROR"},
    {DXGI_ERROR_NONEXCLUSIVE, "DXGI_ERROR_NONEXCLUSIVE"},
    {DXGI_ERROR_NOT_CURRENTLY_AVAILABLE, "DXGI_ERROR_NOT_CURRENTLY_AVAILABLE"},
    {DXGI_ERROR_ACCESS_LOST, "DXGI_ERROR_ACCESS_LOST"},
    {HRESULT(0x8876086C), "D3DERR_INVALIDCALL"},
    {HRESULT(0x8876021C), "D3DERR_WASSTILLDRAWING"},
    {HRESULT(0x88760B59), "D3DX11_ERR_INVALID_DATA"},
};

// The name of hr, else the system's text for it (one line), else "Unknown".
void FormatErrorName(HRESULT hr, char* out, size_t size)
{
    // The table is searched before the system is asked, so a listed code gets its symbolic name
    // instead of a sentence; the first match wins.
    for (const ErrorName& entry : kErrorNames)
        if (entry.code == hr) {
            std::snprintf(out, size, "%s", entry.name);
            return;
        }
    // IGNORE_INSERTS leaves placeholders such as %1 in the text as they are, since no arguments
    // are passed to fill them. The call returns the character count without the terminator, or 0
    // on failure.
    const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, DWORD(hr), 0, out, DWORD(size), nullptr);
    size_t length = (n > 0 && n < size) ? n : 0;
    // System messages usually end in a line break, which would split the one-line trace, so
    // trailing breaks and spaces are cut. Text made of nothing else ends up with length 0 and
    // falls to "Unknown".
    while (length > 0 && (out[length - 1] == '\r' || out[length - 1] == '\n' ||
                          out[length - 1] == ' '))
        --length;
    if (length == 0) {
        std::snprintf(out, size, "Unknown");
        return;
    }
    // length is below size here, so the terminator stays inside the buffer.
    out[length] = '\0';
}

// ---------------------------------------------------------------------------------------------
// Outputs
// ---------------------------------------------------------------------------------------------

void SystemDebugOutput(const char* text) { OutputDebugStringA(text); }

int SystemMessageBox(const char* text, const char* caption, UINT type)
{
    return MessageBoxA(nullptr, text, caption, type);
}

void SystemDebugBreak() { DebugBreak(); }

// These three pointers are never null: they start at the system functions, and SetDXTraceOutputs
// puts those back for a null member. DXTraceA therefore calls them without a check.
std::atomic<void (*)(const char*)> gDebugOutput{SystemDebugOutput};
std::atomic<int (*)(const char*, const char*, UINT)> gMessageBox{SystemMessageBox};
std::atomic<void (*)()> gDebugBreak{SystemDebugBreak};

} // namespace

// ---------------------------------------------------------------------------------------------
// Trace routine
// ---------------------------------------------------------------------------------------------

DXTraceOutputs SetDXTraceOutputs(const DXTraceOutputs& outputs)
{
    // Each exchange is atomic on its own, but the three together are not, so a trace running at
    // the same time could meet a mix of old and new outputs. The returned members are real
    // function pointers, and passing them back restores the earlier state.
    DXTraceOutputs previous;
    previous.debugOutput =
        gDebugOutput.exchange(outputs.debugOutput ? outputs.debugOutput : SystemDebugOutput);
    previous.messageBox =
        gMessageBox.exchange(outputs.messageBox ? outputs.messageBox : SystemMessageBox);
    previous.debugBreak =
        gDebugBreak.exchange(outputs.debugBreak ? outputs.debugBreak : SystemDebugBreak);
    return previous;
}

// hr comes back unchanged on each path, so a caller can trace and return a result in one
// expression.
HRESULT DXTraceA(const char* file, unsigned line, HRESULT hr, const char* message, bool box)
{
    // File and message come from callers and may be of any length: each is cut to a share of
    // the buffers, so the error code always survives.
    char lineText[16];
    std::snprintf(lineText, sizeof(lineText), "%u", line);
    char name[200];
    FormatErrorName(hr, name, sizeof(name));
    char errorText[256];
    // For E_FAIL this gives "E_FAIL (0x80004005)". With a name of at most 199 characters the text
    // needs at most 212, so the code is not cut off.
    std::snprintf(errorText, sizeof(errorText), "%s (0x%.8lx)", name, (unsigned long)hr);
    const bool hasMessage = message && message[0] != '\0';

    // Stays empty without a file, so the output line then begins with the message or with "hr=".
    char where[300] = "";
    if (file) std::snprintf(where, sizeof(where), "%.260s(%s): ", file, lineText);
    char output[1280];
    // The longest parts add up to 274 + 600 + 1 + 3 + 212 + 1 = 1091 characters, which fits in
    // 1280. Raising one of the precision limits means checking this sum again.
    std::snprintf(output, sizeof(output), "%s%.600s%shr=%s\n", where, hasMessage ? message : "",
                  hasMessage ? " " : "", errorText);
    gDebugOutput.load()(output);
    if (!box) return hr;

    char calling[640] = "";
    // Ends with its own line break so that the question in the box starts on a new line; when
    // there is no message, the whole line disappears.
    if (hasMessage) std::snprintf(calling, sizeof(calling), "Calling: %.600s\n", message);
    char text[1280];
    std::snprintf(text, sizeof(text),
                  "File: %.260s\nLine: %s\nError Code: %s\n%sDo you want to debug the application?",
                  file ? file : "", lineText, errorText, calling);
    // The call does not return until the box is answered, and an answer other than yes skips the
    // break. Execution goes on to the return after a break that is continued.
    if (gMessageBox.load()(text, "Unexpected error encountered", MB_YESNO | MB_ICONERROR) == IDYES)
        gDebugBreak.load()();
    return hr;
}
