// vStar.cpp: the Sun's billboard and the star state it publishes.
#include "celestial/vStar.h"

#include "celestial/SunMath.h"
#include "client/D3D11Helpers.h"
#include "client/SharedStates.h"
#include "scene/BillBoardEffect.h"
#include "scene/CameraMath.h"
#include "scene/Scene.h"
#include "sdk/VandrelAPI.h"

// ---------------------------------------------------------------------------------------------
// The visual
// ---------------------------------------------------------------------------------------------

vStar::vStar(OBJHANDLE star, Services& services)
    : vObject(star, services), radius(vdxGetSize(star))
{
}

// Update has to come first, because the base class's CommitFrame copies its results to the render
// side. Publishing last gives the other visuals the star state of this frame, not of the one
// before.
void vStar::CommitFrame()
{
    Update();
    vObject::CommitFrame();
    gStarState.position = positionUpdate;
    gStarState.radius = size;
}

void vStar::Render()
{
    const SharedStates* shared = services.Shared();
    ID3D11DeviceContext* context = services.Context();
    const BillBoardEffect* billboard = gBillBoard;
    // Every check stands before the first call on the context, so a missing resource leaves the
    // pipeline state as it was.
    if (!context || !shared || !gScene || !billboard || !billboard->starView ||
        !billboard->Complete())
        return;
    const SunBillboard sun = PlaceSun(relativeRender, radius, kFarPlane);
    // At distance zero there is no direction to face, so no world matrix could be built.
    if (!sun.visible) return;

    // Matrices are row-vector here, so the world transform stands to the left of the camera's.
    const D3DXMATRIX transform = sun.world * gScene->RenderCamera().viewProjection;
    WriteConstants(context, shared->matrixBuffer.Get(), &transform, sizeof(transform));
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    WriteConstants(context, shared->colourBuffer.Get(), white, sizeof(white));

    context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
    context->IASetInputLayout(billboard->layout.Get());
    const UINT stride = kBillBoardStride, offset = 0;
    ID3D11Buffer* quad = billboard->quad.Get();
    context->IASetVertexBuffers(0, 1, &quad, &stride, &offset);
    context->VSSetShader(billboard->vertexShader.Get(), nullptr, 0);
    // Context state outlasts a draw: a geometry shader left bound by an earlier one would run on
    // this square too.
    context->GSSetShader(nullptr, nullptr, 0);
    ID3D11Buffer* matrix = shared->matrixBuffer.Get();
    context->VSSetConstantBuffers(0, 1, &matrix);
    context->PSSetShader(billboard->pixelShader.Get(), nullptr, 0);
    ID3D11Buffer* colour = shared->colourBuffer.Get();
    context->PSSetConstantBuffers(0, 1, &colour);
    ID3D11ShaderResourceView* view = billboard->starView;
    context->PSSetShaderResources(0, 1, &view);
    ID3D11SamplerState* sampler = shared->linearWrapSampler.Get();
    context->PSSetSamplers(0, 1, &sampler);
    const float factor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    context->OMSetBlendState(shared->blendAlphaRGB.Get(), factor, 0xFFFFFFFF);
    // Four vertices as a strip make the square's two triangles, with no index buffer.
    context->Draw(4, 0);
}
