// SharedStates.h: the state objects, constant buffers and shader profiles that every drawing
// part of the client shares during one render window.
#pragma once

#include <d3d11.h>
#include <wrl/client.h>

#include <cstddef>

using Microsoft::WRL::ComPtr;

constexpr std::size_t kProfileSize = 32;
constexpr unsigned kShaderCompileFlags = 0x8800;  // strictness, optimisation level 3

struct ShaderProfiles {
    char vertex[kProfileSize] = {};
    char geometry[kProfileSize] = {};
    char pixel[kProfileSize] = {};
};

// The profiles for a feature level: 4_0 for 10_0 and 10_1, 5_0 for 11_0 and above.
ShaderProfiles ProfilesForLevel(D3D_FEATURE_LEVEL level);

// A failed creation leaves its object none; draws that need it are skipped by their owners.
struct SharedStates {
    // Dynamic constant buffers, written with WriteConstants (a discarding map) only.
    ComPtr<ID3D11Buffer> matrixBuffer;       // 64 bytes
    ComPtr<ID3D11Buffer> twoMatrixBuffer;    // 128 bytes
    ComPtr<ID3D11Buffer> colourBuffer;       // 16 bytes
    ComPtr<ID3D11BlendState> blendOff;
    ComPtr<ID3D11BlendState> blendAlphaRGB;  // writes red, green and blue only
    ComPtr<ID3D11BlendState> blendColour;
    ComPtr<ID3D11RasterizerState> rasterSolidCullBack;
    ComPtr<ID3D11RasterizerState> rasterWireCullBack;
    ComPtr<ID3D11RasterizerState> rasterSolidCullFront;
    ComPtr<ID3D11RasterizerState> rasterSolidCullFront2;
    ComPtr<ID3D11RasterizerState> rasterSolidNoCull;
    ComPtr<ID3D11RasterizerState> rasterWireNoCull;
    ShaderProfiles profiles;
    unsigned compileFlags = kShaderCompileFlags;
    ComPtr<ID3D11SamplerState> pointWrapSampler;
    ComPtr<ID3D11SamplerState> linearWrapSampler;
    ComPtr<ID3D11SamplerState> linearClampSampler;
    ComPtr<ID3D11Texture2D> pixelTexture;         // 2 x 2, for single-pixel drawing
    ComPtr<ID3D11RenderTargetView> pixelTarget;
    ComPtr<ID3D11DepthStencilState> depthOff;
    ComPtr<ID3D11DepthStencilState> depthTestNoWrite;
};

// Creates every object in table order; returns the first failure (the other objects are still
// made), S_OK when all were.
HRESULT CreateSharedStates(ID3D11Device* device, int sampleCount, SharedStates& states);

// Releases every object.
void ReleaseSharedStates(SharedStates& states);

// The shared states of the current render window, none between render windows.
extern SharedStates* gShared;
