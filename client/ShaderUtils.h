// ShaderUtils.h: how every effect of the client is compiled from its source file, and the
// report shown when a compilation fails.
//
// An effect's source is "Modules\D3D11Shaders\" + file, relative to the host's working folder;
// each entry point is compiled on its own with the device's profile and the shared compile
// flags. A failure shows the compiler's text and the error-trace box, writes a log line, and
// leaves that shader none: the owner then skips the draws that need it.
#pragma once

#include "client/SharedStates.h"

#include <d3d11.h>
#include <d3dcompiler.h>
#include <wrl/client.h>

#include <string>

using Microsoft::WRL::ComPtr;

// Compiles entry `entry` of `file` for `profile` with flags | 0x8800, no macros, no include
// handler. Returns the result, also stored in *result when given.
HRESULT CompileShader(const char* file, const char* entry, const char* profile, UINT flags,
                      ID3DBlob** code, ID3DBlob** errors, HRESULT* result);

// Nothing for a success. A failure: the error text (when there is one) in a box without owner
// or caption, which then releases it, and the error-trace box (file "D3D11Utils", line 11).
void ReportCompileError(HRESULT result, ComPtr<ID3DBlob>& errors);

// The path of an effect source: "Modules\D3D11Shaders\" + file.
std::string EffectPath(const char* file);

// Builds the shaders of one effect by the convention above.
class EffectBuilder {
public:
    EffectBuilder(ID3D11Device* device, const ShaderProfiles& profiles);

    // The vertex shader and, when layout is given, its input layout from the same code.
    HRESULT Vertex(const char* file, const char* entry, const D3D11_INPUT_ELEMENT_DESC* elements,
                   UINT elementCount, ComPtr<ID3D11VertexShader>& shader,
                   ComPtr<ID3D11InputLayout>* layout);
    HRESULT Geometry(const char* file, const char* entry, ComPtr<ID3D11GeometryShader>& shader);
    HRESULT Pixel(const char* file, const char* entry, ComPtr<ID3D11PixelShader>& shader);

private:
    // The code of one entry, reported and logged when it failed (code none).
    HRESULT Compile(const char* file, const char* entry, const char* profile,
                    ComPtr<ID3DBlob>& code);

    ID3D11Device* device;  // borrowed
    ShaderProfiles profiles;
};
