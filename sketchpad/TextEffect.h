// TextEffect.h: the GPU resources that every D3D11Text shares: the effect D3D11Text.fx with its
// input layout, the vertex buffer of one line of text, the index buffer of its quads and the
// constant buffers. One per render window, owned with the other effects of the visual classes
// (VisualClasses).
#pragma once

#include "client/ConstantBlocks.h"
#include "client/D3D11Helpers.h"
#include "client/Services.h"
#include "sketchpad/TextLayout.h"

#include <d3d11.h>
#include <wrl/client.h>

#include <cstring>
#include <vector>

using Microsoft::WRL::ComPtr;

constexpr const char* kTextEffectFile = "D3D11Text.fx";

// The vertex and index buffers hold a batch of queued lines (up to 4096 glyph quads, within
// 16-bit vertex numbers), and so also any single line of 250 glyphs and its box.
constexpr UINT kTextQuads = 4096;
constexpr UINT kTextIndexQuads = 4096;
constexpr UINT kTextVertexBytes = kTextQuads * 4 * sizeof(TextVertex);  // 262144
constexpr UINT kTextIndexCount = kTextIndexQuads * 6 + 12;              // 24588

// A dynamic constant buffer of the text effect with the values it holds. The renderers have
// their own (of the client's matrix layout) rather than the client's shared one, so that an
// upload of the values the buffer already holds can be skipped.
struct HeldConstants {
    ComPtr<ID3D11Buffer> buffer;
    float held[16] = {};
    bool valid = false;

    void Set(ID3D11DeviceContext* context, const float* values, size_t count)
    {
        if (valid && std::memcmp(held, values, count * sizeof(float)) == 0) return;
        if (FAILED(WriteConstants(context, buffer.Get(), values, count * sizeof(float)))) return;
        std::memcpy(held, values, count * sizeof(float));
        valid = true;
    }
};

struct TextEffect {
    ComPtr<ID3D11InputLayout> layout;  // POSITION float2, TEXCOORD float2
    ComPtr<ID3D11VertexShader> vertexShader;
    ComPtr<ID3D11PixelShader> fillShader;
    ComPtr<ID3D11PixelShader> fontShader;
    ComPtr<ID3D11Buffer> vertices;
    ComPtr<ID3D11Buffer> indices;
    // Where the next draw's vertices go in vertices: the buffer is written on from the last
    // draw's end (its older vertices stay for the draws that read them) and discarded only
    // when the next ones do not fit.
    UINT nextVertex = kTextQuads * 4;
    HeldConstants transform;    // VS b0, 64 bytes
    // PS b1, 16 bytes: the glyph colour with the text alpha, or the box colour; one buffer
    // per value (ConstantBlocks says why).
    ConstantBlocks colours;

    // Lines queued by the sketchpads (D3D11Text::Queue) and not drawn yet: glyph quads of one
    // renderer's atlas in one colour and transform, for one target.
    std::vector<TextVertex> queued;
    const class D3D11Text* queuedBy = nullptr;
    ID3D11RenderTargetView* queuedTarget = nullptr;  // borrowed: bound while the pad lives
    float queuedColour[4] = {};
    float queuedTransform[16] = {};
    // The target pixels the queued glyphs can touch: their quads' box and a pixel around it.
    float queuedBox[4] = {};  // x0, y0, x1, y1

    // Writes count vertices (at most kTextQuads * 4) where the draw can read them; the first
    // vertex's number in vertices, or -1 when the buffer could not be written.
    int WriteVertices(ID3D11DeviceContext* context, const TextVertex* data, size_t count);

    bool Complete() const
    {
        return layout && vertexShader && fillShader && fontShader && vertices && indices &&
               transform.buffer;
    }
};

// Shaders through the compile convention, then the buffers. Returns the first failure; what
// failed stays none and the text is then not drawn.
HRESULT CreateTextEffect(Services& services, TextEffect& effect);
