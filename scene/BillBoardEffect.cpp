// BillBoardEffect.cpp: creation and release of the billboard program.
#include "scene/BillBoardEffect.h"

#include "client/D3D11Helpers.h"
#include "surface/TextureManager.h"

#include <iterator>

// Builds and tears down what is needed to draw a textured star billboard: a texture with its view,
// a shader pair with input layout, and a fixed four-vertex quad. Both functions work on the effect
// passed in and leave this pointer alone.
BillBoardEffect* gBillBoard = nullptr;

namespace {

constexpr const char* kBillBoardFile = "SimpleBillBoard.fx";
constexpr const char* kStarTexture = "star.dds";

// Position (x, y, z) and texture coordinates (u, v): a square in the local y-z plane that
// faces along local x, drawn as a triangle strip.
constexpr float kQuad[4][5] = {
    {0, -1, 1, 0, 0},
    {0, 1, 1, 0, 1},
    {0, -1, -1, 1, 0},
    {0, 1, -1, 1, 1},
};
// Five floats per vertex, 20 bytes, must match the stride constant.
static_assert(sizeof(kQuad[0]) == kBillBoardStride);

}  // namespace

HRESULT CreateBillBoardEffect(Services& services, TextureManager& textures,
                              BillBoardEffect& effect)
{
    ID3D11Device* device = services.Device();
    if (device == nullptr || services.Shared() == nullptr) return E_FAIL;
    effect.starTexture = textures.Loader().LoadTexture(kStarTexture, 0);
    // A texture that fails to load does not fail creation; the view is simply not set here.
    if (effect.starTexture && effect.starTexture->Texture()) {
        effect.starView = effect.starTexture->GetShaderView();
    }

    // These offsets must follow kQuad: u starts after three floats, at byte 12.
    const D3D11_INPUT_ELEMENT_DESC elements[] = {
        VertexElement("POSITION", DXGI_FORMAT_R32G32B32_FLOAT, 0),
        VertexElement("TEXCOORD", DXGI_FORMAT_R32G32_FLOAT, 12),
    };
    HRESULT hr = services.VertexShader(kBillBoardFile, "VS_BillBoard", elements,
                                       UINT(std::size(elements)), effect.vertexShader,
                                       effect.layout);
    // Each step runs only if the previous one succeeded. The first failure code is returned, and
    // whatever was already stored stays in effect.
    if (SUCCEEDED(hr))
        hr = services.PixelShader(kBillBoardFile, "PS_BillBoard", effect.pixelShader);
    if (SUCCEEDED(hr)) {
        hr = CreateImmutableBuffer(device, D3D11_BIND_VERTEX_BUFFER, sizeof(kQuad), kQuad,
                                   effect.quad);
    }
    return hr;
}

void ReleaseBillBoardEffect(TextureManager& textures, BillBoardEffect& effect)
{
    effect.quad.Reset();
    effect.pixelShader.Reset();
    effect.vertexShader.Reset();
    effect.layout.Reset();
    // The view came from the star surface, so it is dropped before that surface is released.
    effect.starView = nullptr;
    if (effect.starTexture) textures.Registry().ReleaseSurface(effect.starTexture);
    // Cleared so that a repeated call does not release the surface twice.
    effect.starTexture = nullptr;
}
