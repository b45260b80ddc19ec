// PlanetEffect.h: the pipeline objects every planet layer draws with: the planet states
// (depth, rasterizer and blend states of the planet passes) and the surface effect of
// "Planet.fx" (its programs, the planet layout, its four constant buffers and two samplers).
// The haze, cloud and ring effects join them with their layers.
//
// One set per render window, made and released by the tile managers' global initialisation
// and shutdown (TileManager::GlobalInit / GlobalExit); drawn with on the thread that renders.
#pragma once

#include "client/ConstantBlocks.h"
#include "client/Services.h"
#include "planet/PlanetConstants.h"

#include <d3d11.h>
#include <wrl/client.h>

using Microsoft::WRL::ComPtr;

// All other fields of their descriptions are zero. Rasterizer states: clockwise front faces,
// no depth clipping (far planets are drawn compressed up to the far plane and beyond), no
// scissor, no multisampling or line antialiasing.
struct PlanetStates {
    ComPtr<ID3D11DepthStencilState> noDepth;      // no test, no writes, ALWAYS
    ComPtr<ID3D11DepthStencilState> depthAlways;  // test ALWAYS, writes ALL
    ComPtr<ID3D11RasterizerState> solidCullBack;
    ComPtr<ID3D11RasterizerState> wireCullBack;
    ComPtr<ID3D11RasterizerState> solidCullFront;
    ComPtr<ID3D11RasterizerState> solidCullNone;
    ComPtr<ID3D11RasterizerState> wireCullNone;
    ComPtr<ID3D11BlendState> noBlend;     // blending off; SRC_ALPHA / INV_SRC_ALPHA when on
    ComPtr<ID3D11BlendState> alphaBlend;  // the same with blending on
};

// Every state in the order above; the first failure is returned, the rest still made.
HRESULT CreatePlanetStates(ID3D11Device* device, PlanetStates& states);
void ReleasePlanetStates(PlanetStates& states);

// The surface effect. The pixel programs are indexed as the surface manager chooses them:
// 0 "PS_Planet_0" (no mask), 1 "PS_Planet_1" (mask), 2 "PS_Planet_2" (mask and water detail).
struct SurfaceEffect {
    ComPtr<ID3D11VertexShader> vertexShader;  // "VS_Planet"
    ComPtr<ID3D11InputLayout> layout;         // the planet layout, 40-byte vertices
    ComPtr<ID3D11PixelShader> pixelShaders[3];
    // Dynamic, written with Map(WRITE_DISCARD): on this stack UpdateSubresource of a buffer
    // that a queued draw still reads waits for the queue.
    ComPtr<ID3D11Buffer> light;      // VS b0, PlanetLightBuffer
    ComPtr<ID3D11Buffer> transform;  // VS b1, PlanetTransformBuffer
    // PS b0 (PlanetColourBuffer, a new value most frames) and b1 (PlanetTileFlagsBuffer, a few
    // values): one buffer per value, so that each tile's textures do not end the rasterizer's
    // batch (ConstantBlocks says why); a cache each, so that the colours do not lengthen the
    // search for the tiles' flags.
    ConstantBlocks colourBlocks;
    ConstantBlocks flagBlocks;
    ComPtr<ID3D11SamplerState> planetSampler;  // s0: "Planet texture filter", CLAMP
    ComPtr<ID3D11SamplerState> detailSampler;  // s1: linear, WRAP, anisotropy 4

    bool Complete() const;
};

// The input elements of the planet layout (also the clouds' and the background's).
constexpr UINT kPlanetLayoutElements = 4;
void PlanetLayout(D3D11_INPUT_ELEMENT_DESC (&elements)[kPlanetLayoutElements]);

// Compiles the programs by the client's convention and makes the layout, buffers and samplers
// (the planet sampler's filter and anisotropy from the stored "Planet texture filter"). A
// failed program is reported by the convention; the first failure is returned.
HRESULT CreateSurfaceEffect(Services& services, SurfaceEffect& effect);
void ReleaseSurfaceEffect(SurfaceEffect& effect);

// The effects of the current render window, none between render windows.
struct PlanetEffects {
    PlanetStates states;
    SurfaceEffect surface;
};
extern PlanetEffects* gPlanetEffects;

// Writes a whole dynamic buffer; false when it cannot be mapped.
bool WriteDynamicBuffer(ID3D11DeviceContext* context, ID3D11Buffer* buffer, const void* data,
                        size_t size);
template <typename Record>
bool WriteDynamicBuffer(ID3D11DeviceContext* context, ID3D11Buffer* buffer, const Record& data)
{
    return WriteDynamicBuffer(context, buffer, &data, sizeof(Record));
}
