// ShaderUtils.cpp: shader compilation from the effect files, the compile error report and the
// effect convention.
#include "client/ShaderUtils.h"

#include "platform/d3dx/D3DXCompile.h"
#include "platform/d3dx/DXTrace.h"
#include "platform/d3dx/LiveObjects.h"
#include "sdk/VandrelAPI.h"

#include <cstdio>

namespace {

// Turns shader source files in the effect folder into Direct3D shader objects. The Vertex,
// Geometry and Pixel methods of EffectBuilder share one path: Compile builds the file path and
// produces bytecode, the device makes the shader from it, and the result is registered as a live
// object. Compile errors are shown and logged inside Compile, creation errors are logged by the
// stage method, and either way the caller gets the failed HRESULT.
constexpr const char* kEffectFolder = "Modules\\D3D11Shaders\\";

void LogMissingShader(const char* file, const char* entry, HRESULT hr)
{
    // A longer text is cut at 255 characters plus the terminator. Null names become "?" because %s
    // must not be given a null pointer.
    char line[256];
    std::snprintf(line, sizeof(line),
                  "Shader %s of %s not built (hr=0x%08lX): its draws are skipped",
                  entry ? entry : "?", file ? file : "?", static_cast<unsigned long>(hr));
    vdxWriteLog(line);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Compilation and report
// ---------------------------------------------------------------------------------------------

HRESULT CompileShader(const char* file, const char* entry, const char* profile, UINT flags,
                      ID3DBlob** code, ID3DBlob** errors, HRESULT* result)
{
    // The caller's flags are added to kShaderCompileFlags and cannot remove any of them. No thread
    // pump is passed, so compilation has finished and result can be read on return.
    return D3DX11CompileFromFileA(file, nullptr, nullptr, entry, profile,
                                  flags | kShaderCompileFlags, 0, nullptr, code, errors, result);
}

// On failure the error blob is used up: it is shown, then released, leaving the caller's pointer
// empty. On success the function returns at once, so warnings in the blob are not shown.
void ReportCompileError(HRESULT result, ComPtr<ID3DBlob>& errors)
{
    if (SUCCEEDED(result)) return;
    if (errors) {
        const char* text = static_cast<const char*>(errors->GetBufferPointer());
        const SIZE_T size = errors->GetBufferSize();
        // The compiler's text ends with a NUL; a blob that does not is shown up to its size.
        std::string shown(text, size > 0 && text[size - 1] == '\0' ? size - 1 : size);
        // Modal: the calling thread waits here until the box is closed.
        MessageBoxA(nullptr, shown.c_str(), nullptr, MB_OK);
        errors.Reset();
    }
    // Reached with or without a blob, so a failure that produced no compiler text still has its
    // HRESULT reported.
    DXTraceA("D3D11Utils", 11, result, "D3DX11CompileFromFile", true);
}

// The path is relative, so it depends on the process's current directory. A null file gives the
// folder alone.
std::string EffectPath(const char* file) { return std::string(kEffectFolder) + (file ? file : ""); }

// ---------------------------------------------------------------------------------------------
// Effect convention
// ---------------------------------------------------------------------------------------------

EffectBuilder::EffectBuilder(ID3D11Device* d, const ShaderProfiles& p) : device(d), profiles(p) {}

HRESULT EffectBuilder::Compile(const char* file, const char* entry, const char* profile,
                               ComPtr<ID3DBlob>& code)
{
    const std::string path = EffectPath(file);
    ComPtr<ID3DBlob> errors;
    // Starts as a failure, so a call that never writes result is not taken for a success. The
    // return value of CompileShader is not looked at; result alone decides.
    HRESULT result = E_FAIL;
    CompileShader(path.c_str(), entry, profile, 0, &code, &errors, &result);
    // The stage methods dereference code whenever this method succeeds, so success without a blob
    // is turned into a failure.
    if (SUCCEEDED(result) && !code) result = E_FAIL;
    ReportCompileError(result, errors);
    if (FAILED(result)) {
        code.Reset();
        LogMissingShader(file, entry, result);
    }
    return result;
}

// layout is optional: it is made only when both layout and elements are given, and only after the
// shader itself was created.
HRESULT EffectBuilder::Vertex(const char* file, const char* entry,
                              const D3D11_INPUT_ELEMENT_DESC* elements, UINT elementCount,
                              ComPtr<ID3D11VertexShader>& shader, ComPtr<ID3D11InputLayout>* layout)
{
    if (!device) return E_POINTER;
    ComPtr<ID3DBlob> code;
    HRESULT hr = Compile(file, entry, profiles.vertex, code);
    if (FAILED(hr)) return hr;
    hr = device->CreateVertexShader(code->GetBufferPointer(), code->GetBufferSize(), nullptr,
                                    &shader);
    if (SUCCEEDED(hr) && layout && elements) {
        // The layout is checked against the input signature in the vertex shader's bytecode, so it
        // must be made while code is alive. &*layout goes through ComPtr's address operator, which
        // releases an old layout and yields the raw pointer slot; layout alone would be a pointer
        // to the ComPtr.
        hr = device->CreateInputLayout(elements, elementCount, code->GetBufferPointer(),
                                       code->GetBufferSize(), &*layout);
        if (SUCCEEDED(hr)) TrackLiveObject(layout->Get());
    }
    TrackLiveObject(shader.Get());
    // Covers shader and layout creation only. A compile failure has returned earlier, already
    // logged, so no failure is logged twice.
    if (FAILED(hr)) LogMissingShader(file, entry, hr);
    return hr;
}

// Same steps as Vertex with the geometry profile, but no input layout, which belongs to the vertex
// stage alone.
HRESULT EffectBuilder::Geometry(const char* file, const char* entry,
                                ComPtr<ID3D11GeometryShader>& shader)
{
    if (!device) return E_POINTER;
    ComPtr<ID3DBlob> code;
    HRESULT hr = Compile(file, entry, profiles.geometry, code);
    if (FAILED(hr)) return hr;
    hr = device->CreateGeometryShader(code->GetBufferPointer(), code->GetBufferSize(), nullptr,
                                      &shader);
    TrackLiveObject(shader.Get());
    if (FAILED(hr)) LogMissingShader(file, entry, hr);
    return hr;
}

HRESULT EffectBuilder::Pixel(const char* file, const char* entry, ComPtr<ID3D11PixelShader>& shader)
{
    if (!device) return E_POINTER;
    ComPtr<ID3DBlob> code;
    // The profile must belong to the pixel stage, as CreatePixelShader rejects bytecode compiled
    // for another stage.
    HRESULT hr = Compile(file, entry, profiles.pixel, code);
    if (FAILED(hr)) return hr;
    hr = device->CreatePixelShader(code->GetBufferPointer(), code->GetBufferSize(), nullptr,
                                   &shader);
    TrackLiveObject(shader.Get());
    if (FAILED(hr)) LogMissingShader(file, entry, hr);
    return hr;
}
