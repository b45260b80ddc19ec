// PadEffect.h: the GPU resources that every D3D11Pad shares: the effect D3D11Pad.fx with its
// input layout, the dynamic vertex and index buffers that grow to what a draw needs, the two
// ellipse rings, the constant buffers and the one-texel target of pixel writes. One per render
// window, owned with the other effects of the visual classes (VisualClasses).
#pragma once

#include "sketchpad/PadGeometry.h"
#include "client/Services.h"

#include <d3d11.h>
#include <wrl/client.h>

#include <cstdint>

using Microsoft::WRL::ComPtr;

constexpr const char* kPadEffectFile = "D3D11Pad.fx";
constexpr uint32_t kPadFirstVertexCapacity = 34;
constexpr uint32_t kPadFirstIndexCapacity = 96;

// The vertex constant buffer (b0, 80 bytes): D3DX-order projection and the shape rectangle.
struct PadShapeConstants {
    float projection[16];
    ShapeRect shape;
};
static_assert(sizeof(PadShapeConstants) == 80);

// The pixel constant buffer (b0, 32 bytes).
struct PadColourConstants {
    float colour[4];
    int32_t dash;
    int32_t reserved[3];
};
static_assert(sizeof(PadColourConstants) == 32);

struct PadEffect {
    ComPtr<ID3D11InputLayout> layout;  // POSITION float3, from VS_Ellipse
    ComPtr<ID3D11VertexShader> ellipseShader;
    ComPtr<ID3D11VertexShader> wideRectShader;
    ComPtr<ID3D11VertexShader> lineShader;
    ComPtr<ID3D11VertexShader> fillShader;  // compiled, never drawn with
    ComPtr<ID3D11PixelShader> drawShader;
    ComPtr<ID3D11PixelShader> fillPixelShader;

    ComPtr<ID3D11Buffer> vertices;  // dynamic, PadVertex
    uint32_t vertexCapacity = 0;
    ComPtr<ID3D11Buffer> indices;   // dynamic, 16-bit
    uint32_t indexCapacity = 0;
    ComPtr<ID3D11Buffer> smallRing;  // immutable, 17 vertices
    ComPtr<ID3D11Buffer> largeRing;  // immutable, 65 vertices
    ComPtr<ID3D11Buffer> shapeConstants;
    ComPtr<ID3D11Buffer> colourConstants;
    // What the constant buffers hold: an upload of the same values is skipped, because a
    // write to a buffer that a queued draw still reads can make the device wait for it.
    PadShapeConstants shapeHeld = {};
    PadColourConstants colourHeld = {};
    bool shapeValid = false;
    bool colourValid = false;

    // One texel of the last target format written by DrawPixel, made on first use.
    ComPtr<ID3D11Texture2D> pixelTexture;
    ComPtr<ID3D11RenderTargetView> pixelTarget;
    DXGI_FORMAT pixelFormat = DXGI_FORMAT_UNKNOWN;

    // True when every shader, the layout and the buffers exist.
    bool Complete() const;
};

// Shaders through the host's compile convention, then the buffers. Returns the first failure;
// what failed stays none and the draws that need it are skipped.
HRESULT CreatePadEffect(Services& services, PadEffect& effect);
void ReleasePadEffect(PadEffect& effect);

// Copies count vertices (indices) into the dynamic buffer with a discarding map, re-creating
// it for exactly count first when it holds fewer. False when there is nothing to draw from.
bool UploadPadVertices(ID3D11Device* device, ID3D11DeviceContext* context, PadEffect& effect,
                       const PadVertex* vertices, uint32_t count);
bool UploadPadIndices(ID3D11Device* device, ID3D11DeviceContext* context, PadEffect& effect,
                      const uint16_t* indices, uint32_t count);

// Uploads to the constant buffers unless they already hold these values.
void SetPadShape(ID3D11DeviceContext* context, PadEffect& effect, const PadShapeConstants& values);
void SetPadColour(ID3D11DeviceContext* context, PadEffect& effect, const PadColourConstants& values);

// The one-texel render target of the given format (re-made when the format changes).
HRESULT PixelTargetFor(ID3D11Device* device, PadEffect& effect, DXGI_FORMAT format);
