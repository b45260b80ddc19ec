// CelSphereEffect.h: the "CelSphere.fx" program that the stars, grids and constellation lines
// share (and the vessels' bounding boxes): its input layout, vertex program, the two pixel
// programs, and its two constant buffers. One per render window, made and released in the
// visual classes' order (VisualClasses); drawn on the thread that renders.
//
// Both constant buffers change between the draws of one frame, so they are dynamic and
// written with Map(WRITE_DISCARD) (WriteConstants): an update of a buffer that a queued draw
// still reads would wait for the queue on this stack.
#pragma once

#include "client/D3D11Helpers.h"
#include "client/Services.h"
#include "platform/math/D3DXMath.h"

#include <d3d11.h>
#include <wrl/client.h>

struct CelSphereEffect {
    Microsoft::WRL::ComPtr<ID3D11InputLayout> layout;  // POSITION float3, COLOR float
    Microsoft::WRL::ComPtr<ID3D11VertexShader> vertexShader;
    Microsoft::WRL::ComPtr<ID3D11PixelShader> starShader;
    Microsoft::WRL::ComPtr<ID3D11PixelShader> lineShader;
    Microsoft::WRL::ComPtr<ID3D11Buffer> matrixBuffer;  // VS b0, 64 bytes, dynamic
    Microsoft::WRL::ComPtr<ID3D11Buffer> colourBuffer;  // PS b1, 16 bytes, dynamic

    bool Complete() const
    {
        return layout && vertexShader && starShader && lineShader && matrixBuffer &&
               colourBuffer;
    }
};

// The vertex stride of stars and lines.
constexpr unsigned kCelSphereStride = 16;

// Everything of the program; the first failure is the result (the rest is still tried, and
// what failed stays none).
HRESULT CreateCelSphereEffect(Services& services, CelSphereEffect& effect);
void ReleaseCelSphereEffect(CelSphereEffect& effect);

// Binds the layout, the vertex program and both constant buffers (VS b0, PS b1).
void BindCelSphereEffect(ID3D11DeviceContext* context, const CelSphereEffect& effect);
// The program's buffers are written with the client's WriteConstants (D3D11Helpers.h).

// The program of the current render window, none between render windows.
extern CelSphereEffect* gCelSphere;
