// vObject.cpp: the state every visual keeps of its host object, both sides of it, and the dots
// that stand for far objects.
#include "scene/vObject.h"

#include "client/D3D11Helpers.h"
#include "client/SharedStates.h"
#include "scene/BillBoardEffect.h"
#include "scene/Scene.h"
#include "scene/VisualMath.h"
#include "sdk/VandrelAPI.h"

#include <cmath>
#include <cstring>

StarState gStarState;

namespace {

// The aperture the frame is drawn with (the update pass of a frame runs before its render side
// is copied, so this is the last frame's; 0 before the first frame).
double RenderAperture() { return gScene ? gScene->RenderCamera().aperture : 0.0; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------------------------

vObject::vObject(OBJHANDLE o, Services& services) : object(o), services(services)
{
    objectType = vdxGetObjectType(object);
    vdxGetObjectName(object, name, int(sizeof(name)));
    name[sizeof(name) - 1] = '\0';
    size = vdxGetSize(object);
}

// ---------------------------------------------------------------------------------------------
// Both sides of the state (host thread)
// ---------------------------------------------------------------------------------------------

void vObject::Update()
{
    VECTOR3 global = {};
    VECTOR3 camera = {};
    vdxGetGlobalPos(object, global);
    vdxCameraGlobalPos(camera);
    positionUpdate = {global.x, global.y, global.z};
    relativeUpdate = {global.x - camera.x, global.y - camera.y, global.z - camera.z};
    cameraDistanceUpdate = std::sqrt(relativeUpdate.x * relativeUpdate.x +
                                     relativeUpdate.y * relativeUpdate.y +
                                     relativeUpdate.z * relativeUpdate.z);
    const double renderHeight = double(services.Layer().height);
    apparentSize = ::ApparentSize(size, cameraDistanceUpdate, renderHeight, RenderAperture());
    active = IsActive(apparentSize);

    if (!active) {
        // A dot needs only where the object is: the rest of the render side keeps its last
        // values.
        positionRender = positionUpdate;
        cameraDistanceRender = cameraDistanceUpdate;
        relativeRender = relativeUpdate;
        return;
    }
    const double fromStar =
        std::sqrt(global.x * global.x + global.y * global.y + global.z * global.z);
    if (fromStar > 0) {
        sunDirectionUpdate = D3DXVECTOR4(float(global.x / fromStar), float(global.y / fromStar),
                                         float(global.z / fromStar), 1.0f);
    } else {
        sunDirectionUpdate = D3DXVECTOR4(0, 0, 0, 1);  // the star itself
    }
    vdxGetRotationMatrix(object, rotationUpdate);
    const MATRIX3& r = rotationUpdate;
    // The host's columns are the object's axes: they become the rows of the world matrix.
    worldUpdate = D3DXMATRIX(float(r.m11), float(r.m21), float(r.m31), 0.0f,
                             float(r.m12), float(r.m22), float(r.m32), 0.0f,
                             float(r.m13), float(r.m23), float(r.m33), 0.0f,
                             float(relativeUpdate.x), float(relativeUpdate.y),
                             float(relativeUpdate.z), 1.0f);
}

void vObject::CommitFrame()
{
    cameraDistanceRender = cameraDistanceUpdate;
    relativeRender = relativeUpdate;
    positionRender = positionUpdate;
    rotationRender = rotationUpdate;
    sunDirectionRender = sunDirectionUpdate;
    worldRender = worldUpdate;
    CheckResolution();
}

void vObject::Render() {}

// ---------------------------------------------------------------------------------------------
// Dots (render side)
// ---------------------------------------------------------------------------------------------

bool vObject::BeginDots(Services& services)
{
    const SharedStates* shared = services.Shared();
    ID3D11DeviceContext* context = services.Context();
    if (!context || !shared || !gBillBoard || !gBillBoard->Complete()) return false;
    context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
    context->IASetInputLayout(gBillBoard->layout.Get());
    const UINT stride = kBillBoardStride, offset = 0;
    ID3D11Buffer* quad = gBillBoard->quad.Get();
    context->IASetVertexBuffers(0, 1, &quad, &stride, &offset);
    context->VSSetShader(gBillBoard->vertexShader.Get(), nullptr, 0);
    context->GSSetShader(nullptr, nullptr, 0);
    context->PSSetShader(gBillBoard->pixelShader.Get(), nullptr, 0);
    // Without "star.dds" the view is none and the dots sample nothing: they do not show.
    ID3D11ShaderResourceView* view = gBillBoard->starView;
    context->PSSetShaderResources(0, 1, &view);
    // The sun's sampler, so that dots do not depend on what the last 2D draw left bound.
    ID3D11SamplerState* sampler = shared->linearWrapSampler.Get();
    context->PSSetSamplers(0, 1, &sampler);
    ID3D11Buffer* matrix = shared->matrixBuffer.Get();
    context->VSSetConstantBuffers(0, 1, &matrix);
    ID3D11Buffer* colour = shared->colourBuffer.Get();
    context->PSSetConstantBuffers(0, 1, &colour);
    const float factor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    context->OMSetBlendState(shared->blendAlphaRGB.Get(), factor, 0xFFFFFFFF);
    context->OMSetDepthStencilState(shared->depthOff.Get(), 0);
    return true;
}

void vObject::DrawDot()
{
    const SharedStates* shared = services.Shared();
    ID3D11DeviceContext* context = services.Context();
    if (!context || !shared || !gScene) return;
    const DotPlacement dot = PlaceDot(relativeRender, cameraDistanceRender, size,
                                      double(services.Layer().height), RenderAperture());
    if (!dot.visible) return;
    // The world matrix's last column is 0: the quad lies at infinite depth, in the direction
    // of the object.
    const D3DXMATRIX world = DirectedWorld(dot.direction, dot.position, dot.scale);
    const D3DXMATRIX transform = world * gScene->RenderCamera().viewProjection;
    WriteConstants(context, shared->matrixBuffer.Get(), &transform, sizeof(transform));
    const float b = float(DotBrightness(positionRender, gStarState.position, relativeRender));
    const float colour[4] = {b, b, b, 1.0f};
    WriteConstants(context, shared->colourBuffer.Get(), colour, sizeof(colour));
    context->Draw(4, 0);
}
