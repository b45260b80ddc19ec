// HorizonHaze.cpp: a planet's horizon haze.
#include "planet/HorizonHaze.h"

#include "planet/PlanetEffect.h"
#include "planet/vPlanet.h"
#include "scene/Scene.h"
#include "sdk/VandrelAPI.h"

namespace {

// Carries a planet's haze from the host's parameters to the draw calls. The constructor reads the
// parameters once into a HazeSetup, with ObjectParam supplying a default when the host has no
// value; Update copies the frame's rotation and position, and Render derives the Sun's direction
// from them, lets HazeRing build the vertices and hands them to Draw. Effect and buffers are
// reached through gHazeEffect, so GlobalInit has to run before Render can show anything.
template <typename T>
T ObjectParam(Services& services, OBJHANDLE object, int number, T fallback)
{
    T value = fallback;
    if (!services.ObjectParam(object, number, &value)) return fallback;
    return value;
}

}  // namespace

HorizonHaze::HorizonHaze(const vPlanet& owner, Services& services)
    : owner(owner), services(services)
{
    const OBJHANDLE planet = owner.Object();
    HazeParams in;
    in.radius = owner.Size();
    const ATMCONST* atmosphere = vdxGetPlanetAtmConstants(planet);
    in.hasAtmosphere = atmosphere != nullptr;
    if (atmosphere) in.horizonAltitude = atmosphere->horizonalt;
    double colour[3] = {1, 1, 1};
    // The colour goes through a local array, so a failed read leaves the white defaults of
    // HazeParams untouched.
    if (services.ObjectParam(planet, OBJPRM_PLANET_HAZECOLOUR, colour))
        for (int i = 0; i < 3; ++i) in.colour[i] = colour[i];
    in.density = ObjectParam<double>(services, planet, OBJPRM_PLANET_HAZEDENSITY, 1.0);
    in.extent = ObjectParam<double>(services, planet, OBJPRM_PLANET_HAZEEXTENT, 0.0);
    in.clouds = ObjectParam<bool>(services, planet, OBJPRM_PLANET_HASCLOUDS, false);
    in.shift = ObjectParam<double>(services, planet, OBJPRM_PLANET_HAZESHIFT, 0.0);
    in.cloudAltitude = ObjectParam<double>(services, planet, OBJPRM_PLANET_CLOUDALT, 0.0);
    setup = HazeSetupOf(in);
}

HRESULT HorizonHaze::GlobalInit(Services& services, HazeEffect& effect)
{
    // Releasing first lets the same effect be initialised again.
    GlobalExit(effect);
    const HRESULT hr = CreateHazeEffect(services, effect);
    // The pointer is set even when creation failed; Render's Complete() test then keeps the haze
    // from being drawn.
    gHazeEffect = &effect;
    return hr;
}

void HorizonHaze::GlobalExit(HazeEffect& effect)
{
    // Only the current effect is unhooked, so releasing one window's set leaves another's in use.
    if (gHazeEffect == &effect) gHazeEffect = nullptr;
    ReleaseHazeEffect(effect);
}

void HorizonHaze::Update()
{
    const MATRIX3& r = owner.RenderRotation();
    const double rows[3][3] = {{r.m11, r.m12, r.m13}, {r.m21, r.m22, r.m23},
                               {r.m31, r.m32, r.m33}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) rotation[i][j] = rows[i][j];
    position = owner.RenderPosition();
}

void HorizonHaze::Render(const D3DXMATRIX& world, int pass)
{
    // Draw dereferences these globals without testing them, so this check is its precondition.
    if (!gHazeEffect || !gHazeEffect->Complete() || !gPlanetEffects || !gScene) return;
    // The Sun (the global origin) seen from the planet, in its frame: R^T (-position), in
    // planet radii.
    const double k = setup.radius > 0 ? 1.0 / setup.radius : 1.0;
    // Summing over the first index applies the transpose, which takes global to planet axes. With
    // no rotation and the planet at (2 radii, 0, 0) the result is (-2, 0, 0). BuildHaze normalises
    // it, so its length does not matter.
    const Double3 toSun = {
        -k * (rotation[0][0] * position.x + rotation[1][0] * position.y +
              rotation[2][0] * position.z),
        -k * (rotation[0][1] * position.x + rotation[1][1] * position.y +
              rotation[2][1] * position.z),
        -k * (rotation[0][2] * position.x + rotation[1][2] * position.y +
              rotation[2][2] * position.z)};
    HazeDraw draw;
    if (!BuildHaze(setup, world, toSun, pass, draw)) return;
    Draw(draw);
    // The ring must be drawn before MakeHazeDisc, which overwrites the outer vertices in the same
    // HazeDraw.
    if (pass == 1) {
        MakeHazeDisc(setup, draw);
        Draw(draw);
    }
}

void HorizonHaze::Draw(const HazeDraw& draw)
{
    ID3D11DeviceContext* context = services.Context();
    if (!context) return;
    const HazeEffect& e = *gHazeEffect;
    const PlanetStates& states = gPlanetEffects->states;
    // The vertex buffer is shared, so after a failed write it may still hold another planet's ring
    // or the previous draw's; nothing is drawn then.
    if (!WriteDynamicBuffer(context, e.vertices.Get(), draw.vertices, sizeof(draw.vertices)))
        return;
    HazeTransformBuffer transform = {};
    D3DXMatrixMultiply(&transform.worldViewProjection, &draw.frame,
                       &gScene->RenderCamera().viewProjection);
    WriteDynamicBuffer(context, e.transform.Get(), transform);

    context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
    context->IASetInputLayout(e.layout.Get());
    context->VSSetShader(e.vertexShader.Get(), nullptr, 0);
    // Unbinds any geometry shader an earlier draw left on the context.
    context->GSSetShader(nullptr, nullptr, 0);
    context->PSSetShader(e.pixelShader.Get(), nullptr, 0);
    const float factor[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    context->OMSetBlendState(states.alphaBlend.Get(), factor, 0xFFFFFFFF);
    context->OMSetDepthStencilState(states.noDepth.Get(), 0);
    context->RSSetState(states.solidCullNone.Get());
    ID3D11Buffer* buffer = e.transform.Get();
    context->VSSetConstantBuffers(0, 1, &buffer);
    ID3D11Buffer* vertices = e.vertices.Get();
    const UINT stride = sizeof(HazeVertex), offset = 0;
    context->IASetVertexBuffers(0, 1, &vertices, &stride, &offset);
    // The 16-bit format matches the uint16_t values HazeIndices writes.
    context->IASetIndexBuffer(e.indices.Get(), DXGI_FORMAT_R16_UINT, 0);
    // A strip of 258 indices makes 256 triangles, two for each of the 128 segments.
    context->DrawIndexed(kHazeIndexCount, 0, 0);
}
