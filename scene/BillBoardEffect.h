// BillBoardEffect.h: the billboard program of "SimpleBillBoard.fx" and the glow texture
// "star.dds", shared by the Sun, the dots of far bodies, and the flames and beacons of
// vessels. Made with the Sun's effects once per render window (celestial/vStar) and released
// with them; drawn on the thread that renders.
#pragma once

#include <d3d11.h>
#include <wrl/client.h>

class D3D11Surface;

struct BillBoardEffect {
    Microsoft::WRL::ComPtr<ID3D11InputLayout> layout;  // POSITION float3, TEXCOORD float2
    Microsoft::WRL::ComPtr<ID3D11VertexShader> vertexShader;
    Microsoft::WRL::ComPtr<ID3D11PixelShader> pixelShader;
    Microsoft::WRL::ComPtr<ID3D11Buffer> quad;  // 4 vertices of 20 bytes, a triangle strip
    // "star.dds", held by the TextureManager; its view is none when the file is missing.
    D3D11Surface* starTexture = nullptr;
    ID3D11ShaderResourceView* starView = nullptr;

    bool Complete() const { return layout && vertexShader && pixelShader && quad; }
};

// The billboard program of the current render window, none between render windows.
extern BillBoardEffect* gBillBoard;

// The vertex stride of the billboard quad.
constexpr unsigned kBillBoardStride = 20;
