// BillBoardEffect.h: the billboard program of "SimpleBillBoard.fx" and the glow texture
// "star.dds", shared by the Sun, the dots of far bodies, and the flames and beacons of
// vessels. One per render window, made and released in the Sun's place of the visual classes'
// order (VisualClasses); drawn on the thread that renders.
#pragma once

#include "client/Services.h"

#include <d3d11.h>
#include <wrl/client.h>

class D3D11Surface;
class TextureManager;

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

// "star.dds" from the texture manager (a missing file is not an error: what the billboard
// draws is then not shown), the program, its input layout and the quad.
HRESULT CreateBillBoardEffect(Services& services, TextureManager& textures,
                              BillBoardEffect& effect);
// Everything goes; the texture goes back to the manager, which destroys it after the deferred
// release.
void ReleaseBillBoardEffect(TextureManager& textures, BillBoardEffect& effect);

// The billboard program of the current render window, none between render windows.
extern BillBoardEffect* gBillBoard;

// The vertex stride of the billboard quad.
constexpr unsigned kBillBoardStride = 20;
