// BlitPipeline.h: the effect "Blit.fx" and its buffers, and the one draw it makes: a source
// rectangle drawn into a target rectangle, with a colour key or as a plain copy, and the
// conversion draw of a file texture into a GDI-capable surface. Owned by the TextureManager.
#pragma once

#include "client/ConstantBlocks.h"
#include "client/Services.h"
#include "client/SharedStates.h"
#include "surface/SurfaceRules.h"

#include <d3d11.h>
#include <wrl/client.h>

using Microsoft::WRL::ComPtr;

// The pixel shader's modes (the float at offset 12 of its constant block).
constexpr float kBlitModeKeyed = 1.0f;
constexpr float kBlitModeConvert = 2.0f;
constexpr float kBlitModeCopy = 3.0f;

// The key of a colour-keyed draw: texels whose red, green and blue equal it are not written.
struct BlitKey {
    bool keyed = false;
    ColourFloats colour;
};

// A draw's target (its render target view) or source (its shader view), with its size.
struct BlitSide {
    ID3D11RenderTargetView* target = nullptr;
    ID3D11ShaderResourceView* view = nullptr;
    SurfaceSize size;
};

class BlitPipeline {
public:
    // Shaders, input layout, vertex and index buffers, the two constant buffers.
    HRESULT Create(Services& services);
    void Release();
    bool Ready() const { return ready; }

    // `source` of the source side drawn into `target` of the target side. Point sampling when
    // both widths are equal, linear otherwise; blending off; no depth. False when a view or
    // the pipeline is missing.
    bool DrawQuad(ID3D11DeviceContext* context, const SharedStates& shared, const BlitSide& to,
                  Rect target, const BlitSide& from, Rect source, const BlitKey& key);
    // The whole source over the whole target with point sampling and the conversion mode.
    bool DrawConversion(ID3D11DeviceContext* context, const SharedStates& shared,
                        const BlitSide& to, const BlitSide& from);
    // Four vertices of the blit space (0..1 over the target, origin top left) textured with
    // the source as it is, with the given sampler and blend state, over the whole target.
    bool DrawVertices(ID3D11DeviceContext* context, const SharedStates& shared,
                      const BlitSide& to, const BlitSide& from, const BlitVertex (&vertices)[4],
                      ID3D11SamplerState* sampler, ID3D11BlendState* blend);

private:
    bool Draw(ID3D11DeviceContext* context, const SharedStates& shared, const BlitSide& to,
              const BlitSide& from, const BlitVertex (&vertices)[4], float mode,
              const ColourFloats& key, ID3D11SamplerState* sampler, SurfaceSize viewport,
              ID3D11BlendState* blend = nullptr);

    ComPtr<ID3D11InputLayout> layout;
    ComPtr<ID3D11VertexShader> vertexShader;
    ComPtr<ID3D11PixelShader> pixelShader;
    ComPtr<ID3D11Buffer> vertexBuffer;    // 4 x 16 bytes, dynamic
    ComPtr<ID3D11Buffer> indexBuffer;     // 0, 1, 2, 0, 2, 3
    ComPtr<ID3D11Buffer> matrixBuffer;    // VS b0, 64 bytes: the blit matrix, made with it
    // PS b1, 16 bytes: key R, G, B, mode; one buffer per value (ConstantBlocks says why)
    ConstantBlocks pixelBlocks;
    ID3D11Device* blocksDevice = nullptr;  // borrowed: the device the pipeline was made on
    bool ready = false;
};
