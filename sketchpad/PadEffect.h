// PadEffect.h: the GPU resources that every D3D11Pad shares: the effect D3D11Pad.fx with its
// input layout, the dynamic vertex buffer that grows to what a batch of shapes needs, the
// dynamic constant buffers and the two ellipse rings. One per render window, owned with the
// other effects of the visual classes (VisualClasses).
#pragma once

#include "sketchpad/PadColour.h"
#include "sketchpad/PadGeometry.h"
#include "client/ConstantBlocks.h"
#include "client/Services.h"

#include <d3d11.h>
#include <wrl/client.h>

#include <cstdint>
#include <vector>

using Microsoft::WRL::ComPtr;

constexpr const char* kPadEffectFile = "D3D11Pad.fx";
constexpr uint32_t kPadFirstVertexCapacity = 256;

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

    ComPtr<ID3D11Buffer> vertices;  // dynamic, PadVertex in target pixels
    uint32_t vertexCapacity = 0;
    // Dynamic, written with discarding maps; what it holds is kept, and an upload of the same
    // values is skipped (the pads of one size share their projection).
    ComPtr<ID3D11Buffer> shapeConstants;
    PadShapeConstants shapeHeld = {};
    bool shapeValid = false;

    // Pixel constant buffers of the colours and dash flags drawn with, one each, made when a
    // value is first drawn and never written again (ConstantBlocks says why): the colours of a
    // page repeat from frame to frame, so the draws of a frame only bind buffers.
    ConstantBlocks colours;

    // The unit rings of ellipses (EllipseRing), placed in each shape's rectangle on the CPU.
    std::vector<PadVertex> smallRing;  // 17 vertices
    std::vector<PadVertex> largeRing;  // 65 vertices

    // True when every shader, the layout and the buffers exist.
    bool Complete() const;
};

// Shaders through the host's compile convention, then the buffers. Returns the first failure;
// what failed stays none and the draws that need it are skipped.
HRESULT CreatePadEffect(Services& services, PadEffect& effect);
void ReleasePadEffect(PadEffect& effect);

// Copies count vertices into the dynamic buffer with a discarding map, re-creating it for
// exactly count first when it holds fewer. False when there is nothing to draw from.
bool UploadPadVertices(ID3D11Device* device, ID3D11DeviceContext* context, PadEffect& effect,
                       const PadVertex* vertices, uint32_t count);

// The pixel constant buffer of this colour and dash flag (none when it cannot be made).
ID3D11Buffer* PadColourBuffer(ID3D11Device* device, PadEffect& effect, const PadColour& colour,
                              bool dash);

// Uploads to the vertex constant buffer unless it already holds these values.
void SetPadShape(ID3D11DeviceContext* context, PadEffect& effect, const PadShapeConstants& values);
