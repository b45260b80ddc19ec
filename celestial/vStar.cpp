// vStar.cpp: the Sun's billboard, its effects and the star state it publishes.
#include "celestial/vStar.h"

#include "celestial/SunMath.h"
#include "client/Corvane.h"
#include "client/ShaderUtils.h"
#include "client/SharedStates.h"
#include "scene/BillBoardEffect.h"
#include "scene/CameraMath.h"
#include "scene/Scene.h"
#include "sdk/VandrelAPI.h"
#include "surface/D3D11Surface.h"
#include "surface/TextureManager.h"

#include <iterator>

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
static_assert(sizeof(kQuad[0]) == kBillBoardStride);

BillBoardEffect billboard;

HRESULT CreateQuad(ID3D11Device* device, ComPtr<ID3D11Buffer>& buffer)
{
    return CreateBuffer(device, sizeof(kQuad), D3D11_USAGE_IMMUTABLE, D3D11_BIND_VERTEX_BUFFER, 0,
                        kQuad, buffer);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Effects (once per render window)
// ---------------------------------------------------------------------------------------------

HRESULT vStar::CreateSunEffects()
{
    ReleaseSunEffects();
    if (!gDevice || !gShared) return E_FAIL;
    if (gTextureManager) {
        billboard.starTexture = gTextureManager->LoadTexture(kStarTexture, 0);
        if (billboard.starTexture && billboard.starTexture->Texture()) {
            billboard.starView = billboard.starTexture->GetShaderView();
        }
    }

    const D3D11_INPUT_ELEMENT_DESC elements[] = {
        VertexElement("POSITION", DXGI_FORMAT_R32G32B32_FLOAT, 0),
        VertexElement("TEXCOORD", DXGI_FORMAT_R32G32_FLOAT, 12),
    };
    EffectBuilder builder(gDevice, gShared->profiles);
    HRESULT hr = builder.Vertex(kBillBoardFile, "VS_BillBoard", elements, UINT(std::size(elements)),
                                billboard.vertexShader, &billboard.layout);
    if (SUCCEEDED(hr)) hr = builder.Pixel(kBillBoardFile, "PS_BillBoard", billboard.pixelShader);
    if (SUCCEEDED(hr)) hr = CreateQuad(gDevice, billboard.quad);
    gBillBoard = &billboard;
    return hr;
}

void vStar::ReleaseSunEffects()
{
    gBillBoard = nullptr;
    billboard.quad.Reset();
    billboard.pixelShader.Reset();
    billboard.vertexShader.Reset();
    billboard.layout.Reset();
    billboard.starView = nullptr;
    // The manager destroys it once the deferred release has run, or with itself.
    if (billboard.starTexture && gTextureManager) {
        gTextureManager->ReleaseSurface(billboard.starTexture);
    }
    billboard.starTexture = nullptr;
}

// ---------------------------------------------------------------------------------------------
// The visual
// ---------------------------------------------------------------------------------------------

vStar::vStar(OBJHANDLE star) : vObject(star), radius(vdxGetSize(star)) {}

void vStar::CommitFrame()
{
    Update();
    vObject::CommitFrame();
    gStarState.position = positionUpdate;
    gStarState.radius = size;
}

void vStar::Render()
{
    const SharedStates* shared = gShared;
    if (!gContext || !shared || !gScene || !billboard.starView || !billboard.Complete()) return;
    const SunBillboard sun = PlaceSun(relativeRender, radius, kFarPlane);
    if (!sun.visible) return;

    ID3D11DeviceContext* context = gContext;
    const D3DXMATRIX transform = sun.world * gScene->RenderCamera().viewProjection;
    context->UpdateSubresource(shared->matrixBuffer.Get(), 0, nullptr, &transform, 0, 0);
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    context->UpdateSubresource(shared->colourBuffer.Get(), 0, nullptr, white, 0, 0);

    context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
    context->IASetInputLayout(billboard.layout.Get());
    const UINT stride = kBillBoardStride, offset = 0;
    ID3D11Buffer* quad = billboard.quad.Get();
    context->IASetVertexBuffers(0, 1, &quad, &stride, &offset);
    context->VSSetShader(billboard.vertexShader.Get(), nullptr, 0);
    context->GSSetShader(nullptr, nullptr, 0);
    ID3D11Buffer* matrix = shared->matrixBuffer.Get();
    context->VSSetConstantBuffers(0, 1, &matrix);
    context->PSSetShader(billboard.pixelShader.Get(), nullptr, 0);
    ID3D11Buffer* colour = shared->colourBuffer.Get();
    context->PSSetConstantBuffers(0, 1, &colour);
    ID3D11ShaderResourceView* view = billboard.starView;
    context->PSSetShaderResources(0, 1, &view);
    ID3D11SamplerState* sampler = shared->linearWrapSampler.Get();
    context->PSSetSamplers(0, 1, &sampler);
    const float factor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    context->OMSetBlendState(shared->blendAlphaRGB.Get(), factor, 0xFFFFFFFF);
    context->Draw(4, 0);
}
