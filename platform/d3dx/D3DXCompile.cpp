// Shader compilation from a file, D3DX 11 style, through d3dcompiler.
#include "platform/d3dx/D3DXCompile.h"

#include <windows.h>
#include <wrl/client.h>

namespace {

// Wide paths up to this length (NUL included); the client's shader paths are short and
// relative to the host's working folder.
constexpr int kPathCapacity = 1024;

HRESULT Finish(HRESULT hr, HRESULT* result)
{
    if (result) *result = hr;
    return hr;
}

// ANSI (the process code page) to UTF-16, NUL-terminated. False when it does not convert or
// does not fit.
bool WidenPath(const char* file, wchar_t (&out)[kPathCapacity])
{
    const int n = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, file, -1, out, kPathCapacity);
    return n > 0;
}

bool FileMissing(const wchar_t* path)
{
    if (GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES) return false;
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

} // namespace

HRESULT D3DX11CompileFromFileA(const char* file, const D3D_SHADER_MACRO* defines,
                               ID3DInclude* include, const char* function, const char* profile,
                               UINT flags1, UINT flags2, ID3DX11ThreadPump* pump,
                               ID3DBlob** shader, ID3DBlob** errors, HRESULT* result)
{
    if (shader) *shader = nullptr;
    if (errors) *errors = nullptr;
    if (pump) return Finish(E_NOTIMPL, result);
    if (!file || !profile || !shader) return Finish(E_INVALIDARG, result);

    wchar_t path[kPathCapacity];
    if (!WidenPath(file, path)) return Finish(E_INVALIDARG, result);
    // Answered here rather than by the compiler, so that every compiler gives the same result
    // and no error text for a file that is not there.
    if (FileMissing(path)) return Finish(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), result);

    Microsoft::WRL::ComPtr<ID3DBlob> errorText;
    const HRESULT hr = D3DCompileFromFile(path, defines, include, function, profile, flags1,
                                          flags2, shader, &errorText);
    if (errors) *errors = errorText.Detach();
    return Finish(hr, result);
}
