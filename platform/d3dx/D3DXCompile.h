// Shader compilation from a source file with the D3DX 11 calling convention, on top of
// d3dcompiler's D3DCompileFromFile (the system has no d3dx11 DLL to link).
#pragma once

#include <d3dcompiler.h>

// Asynchronous compilation through a thread pump is not offered: the pump must be null.
struct ID3DX11ThreadPump;

// Compiles entry point `function` of the HLSL file `file` (an ANSI path) for `profile`.
// defines and include go to the compiler as they are (null: no macros; no include handler, so
// an #include fails). On success *shader holds the byte code; *errors (if given) receives the
// compiler's text, also with warnings. The result is returned and also written to *result.
//
// Results besides the compiler's own: 0x80070002 for a missing file or folder (no error
// text); E_INVALIDARG for a null file, profile or shader pointer or a path longer than 1023
// characters; E_NOTIMPL for a non-null pump.
HRESULT D3DX11CompileFromFileA(const char* file, const D3D_SHADER_MACRO* defines,
                               ID3DInclude* include, const char* function, const char* profile,
                               UINT flags1, UINT flags2, ID3DX11ThreadPump* pump,
                               ID3DBlob** shader, ID3DBlob** errors, HRESULT* result);
