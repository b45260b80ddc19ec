// LayerEffects.h: the pipeline objects of a planet's layers beside its ground: the haze effect
// of "Planet_Haze.fx" with the haze ring's shared vertex and index buffers, the cloud effects
// of "Planet_Clouds.fx" and "Planet_CloudsShadow.fx" (drawn on the surface effect's planet
// layout), and the ring effect of "Planet_Ring.fx". Their states are the planet states and the
// scene's shared ones.
//
// One set per render window, made after the tile managers' resources and released after them
// (VisualClasses); drawn with on the thread that renders.
#pragma once

#include "client/Services.h"
#include "planet/LayerConstants.h"

#include <d3d11.h>
#include <wrl/client.h>

using Microsoft::WRL::ComPtr;

// Constant buffers that change between draws are dynamic and written with Map(WRITE_DISCARD):
// on this stack UpdateSubresource of a buffer a queued draw still reads waits for the queue.

struct HazeEffect {
    ComPtr<ID3D11VertexShader> vertexShader;  // "VS_Haze"
    ComPtr<ID3D11InputLayout> layout;         // HazeVertex, 32 bytes
    ComPtr<ID3D11PixelShader> pixelShader;    // "PS_Haze"
    ComPtr<ID3D11Buffer> transform;           // VS b0, HazeTransformBuffer
    ComPtr<ID3D11Buffer> vertices;            // 256 HazeVertex, rewritten before each draw
    ComPtr<ID3D11Buffer> indices;             // immutable, the strip's 258 R16 indices

    bool Complete() const;
};

struct CloudEffect {
    ComPtr<ID3D11VertexShader> cloudVertexShader;    // "VS_Clouds"
    ComPtr<ID3D11PixelShader> cloudPixelShaders[2];  // "PS_Clouds_0", "PS_Clouds_1" (detail)
    ComPtr<ID3D11VertexShader> shadowVertexShader;   // "VS_CloudsShadow"
    ComPtr<ID3D11PixelShader> shadowPixelShaders[2];
    ComPtr<ID3D11Buffer> light;      // VS b0 of the clouds, CloudLightBuffer
    ComPtr<ID3D11Buffer> shadowFog;  // VS b0 of the shadows, CloudShadowFogBuffer
    ComPtr<ID3D11Buffer> transform;  // VS b1 of both, CloudTransformBuffer
    ComPtr<ID3D11Buffer> detail;     // PS b0 of the "_1" programs, CloudDetailBuffer
    ComPtr<ID3D11SamplerState> clampSampler;  // s0: linear, CLAMP, anisotropy 4
    ComPtr<ID3D11SamplerState> wrapSampler;   // s1: linear, WRAP, anisotropy 4

    bool Complete() const;
};

struct RingEffect {
    ComPtr<ID3D11VertexShader> vertexShader;  // "VS_Ring"
    ComPtr<ID3D11InputLayout> layout;         // RingVertex, 20 bytes
    ComPtr<ID3D11PixelShader> pixelShader;    // "PS_Ring"
    ComPtr<ID3D11Buffer> transform;           // VS b0, RingTransformBuffer
    ComPtr<ID3D11Buffer> normal;              // PS b0, RingNormalBuffer
    ComPtr<ID3D11SamplerState> sampler;       // s0: linear, WRAP, anisotropy 4

    bool Complete() const;
};

// Each compiles its programs by the client's convention (a failure is reported there) and
// makes its layout, buffers and samplers; the first failure is returned, the rest still made.
HRESULT CreateHazeEffect(Services& services, HazeEffect& effect);
void ReleaseHazeEffect(HazeEffect& effect);
HRESULT CreateCloudEffect(Services& services, CloudEffect& effect);
void ReleaseCloudEffect(CloudEffect& effect);
HRESULT CreateRingEffect(Services& services, RingEffect& effect);
void ReleaseRingEffect(RingEffect& effect);

// The effects of the current render window, none between render windows (each set by its
// owner's GlobalInit and cleared by its GlobalExit).
extern HazeEffect* gHazeEffect;
extern CloudEffect* gCloudEffect;
extern RingEffect* gRingEffect;
