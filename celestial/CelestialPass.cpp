// CelestialPass.cpp: the order of the sky's draws and the states they share.
#include "celestial/CelestialPass.h"

#include "client/SharedStates.h"

CelestialPass::CelestialPass(Services& services, const CelSphereEffect* effect)
    : services(services), sphere(std::make_unique<CelestialSphere>(services, effect))
{
}

void CelestialPass::Update(const CameraUpdateSide&, float, int) {}

void CelestialPass::Render(const CameraRenderSide& camera, uint32_t displayFlags,
                           const SkyState& sky)
{
    ID3D11DeviceContext* context = services.Context();
    const SharedStates* shared = services.Shared();
    if (context == nullptr || shared == nullptr) return;
    // The background is drawn alpha-blended from inside its sphere; the lines and stars draw
    // with the states it leaves, which are set here too, so that they draw alike without a
    // background. Depth is off for the whole pass (the scene's).
    const float factor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    context->OMSetBlendState(shared->blendAlphaRGB.Get(), factor, 0xFFFFFFFF);
    context->RSSetState(shared->rasterSolidCullFront.Get());
    const float colour[3] = {sky.colour.x, sky.colour.y, sky.colour.z};
    sphere->Render(camera.viewProjection, displayFlags, float(sky.brightness), colour);
}
