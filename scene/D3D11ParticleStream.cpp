// D3D11ParticleStream.cpp: particle streams of vessels and the resources they draw with.
#include "scene/D3D11ParticleStream.h"

#include "client/D3D11Helpers.h"
#include "client/ShaderUtils.h"
#include "platform/d3dx/LiveObjects.h"
#include "scene/Scene.h"
#include "scene/VesselVisual.h"
#include "sdk/VandrelAPI.h"
#include "surface/D3D11Surface.h"
#include "surface/TextureManager.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

// Moves the particles of exhaust and reentry streams with simulation time and draws them, and the
// shadows of diffuse ones on the ground. A stream's Update first ages its particles in the base
// class, then moves them with the wind and emits new ones while its source is active. Drawing is
// bracketed: BeginParticles or BeginParticleShadows binds the common state, Render or RenderShadow
// adds a stream's constants, texture and vertices, and EndParticles undoes what would disturb
// later draws. The streams share one effect, one vertex buffer and one vertex array, so their
// draws must not overlap.
ParticleEffect* gParticleEffect = nullptr;
// Read when ExhaustStream::Update emits, not when shadows are drawn, so a change affects the
// particles emitted from then on.
bool D3D11ParticleStream::shadowsEnabled = true;

namespace {

constexpr const char* kParticleFile = "ParticleStream.fx";
constexpr const char* kDefaultTexture = "contrail1.dds";

Double3 Add(const Double3& a, const Double3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Double3 Sub(const Double3& a, const Double3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Double3 Scale(const Double3& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Length(const Double3& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
Double3 Of(const VECTOR3& v) { return {v.x, v.y, v.z}; }
// A zero vector, or one whose length is not a number, comes back as zero instead of being divided.
// Callers that need a real direction must test for that, as Render does.
Double3 Unit(const Double3& a)
{
    const double l = Length(a);
    return l > 0 ? Scale(a, 1.0 / l) : Double3{0, 0, 0};
}

// Object frame to global (the host's rotation, for column vectors).
Double3 Rotate(const MATRIX3& r, const VECTOR3& v)
{
    return {r.m11 * v.x + r.m12 * v.y + r.m13 * v.z, r.m21 * v.x + r.m22 * v.y + r.m23 * v.z,
            r.m31 * v.x + r.m32 * v.y + r.m33 * v.z};
}

// The four elements of a particle vertex; per vertex for the points, per instance for the
// quads made without a geometry shader.
void ParticleElements(D3D11_INPUT_ELEMENT_DESC (&e)[4], bool instanced)
{
    // Formats and offsets must follow the memory layout of ParticleVertex, which DrawVertices
    // copies raw into the buffer: position at 0, size at 12, alpha at 16, texture index at 20.
    const DXGI_FORMAT formats[4] = {DXGI_FORMAT_R32G32B32_FLOAT, DXGI_FORMAT_R32_FLOAT,
                                    DXGI_FORMAT_R32_FLOAT, DXGI_FORMAT_R32_UINT};
    const UINT offsets[4] = {0, 12, 16, 20};
    for (int i = 0; i < 4; ++i) {
        e[i] = D3D11_INPUT_ELEMENT_DESC{};
        e[i].SemanticName = i == 0 ? "POSITION" : "TEXCOORD";
        e[i].SemanticIndex = i == 0 ? 0 : UINT(i - 1);
        e[i].Format = formats[i];
        e[i].InputSlot = 0;
        e[i].AlignedByteOffset = offsets[i];
        e[i].InputSlotClass =
            instanced ? D3D11_INPUT_PER_INSTANCE_DATA : D3D11_INPUT_PER_VERTEX_DATA;
        // With a rate of 1 the input moves to the next particle once per instance, so the four
        // corners of a quad read the same record. Direct3D 11 requires 0 for per-vertex data.
        e[i].InstanceDataStepRate = instanced ? 1 : 0;
    }
}

// The geometry shader without the compile convention's boxes: on a device whose compiler
// cannot take it, its absence only chooses the other path.
HRESULT QuietGeometryShader(Services& services, ComPtr<ID3D11GeometryShader>& shader)
{
    ID3D11Device* device = services.Device();
    const SharedStates* shared = services.Shared();
    if (!device || !shared || shared->profiles.geometry[0] == '\0') return E_FAIL;
    const std::string path = EffectPath(kParticleFile);
    ComPtr<ID3DBlob> code, errors;
    HRESULT result = E_FAIL;
    CompileShader(path.c_str(), "GS_Particle", shared->profiles.geometry, 0, &code, &errors,
                  &result);
    // Success without bytecode is turned into a failure too, so the caller can choose the drawing
    // path by this one result.
    if (FAILED(result) || !code) return FAILED(result) ? result : E_FAIL;
    result = device->CreateGeometryShader(code->GetBufferPointer(), code->GetBufferSize(),
                                          nullptr, &shader);
    if (SUCCEEDED(result)) TrackLiveObject(shader.Get());
    return result;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The effect
// ---------------------------------------------------------------------------------------------

HRESULT CreateParticleEffect(Services& services, TextureManager& textures,
                             ParticleEffect& effect)
{
    ID3D11Device* device = services.Device();
    if (device == nullptr || services.Shared() == nullptr) return E_FAIL;
    effect.services = &services;
    effect.textures = &textures;
    // The result is not treated as an error. Without this texture, TextureView gives none for the
    // streams that have no texture of their own.
    effect.defaultTexture = textures.Loader().LoadTexture(kDefaultTexture, 0);

    const HRESULT gs = QuietGeometryShader(services, effect.billboardGS);
    HRESULT hr = S_OK;
    D3D11_INPUT_ELEMENT_DESC elements[4];
    if (SUCCEEDED(gs)) {
        ParticleElements(elements, false);
        hr = services.VertexShader(kParticleFile, "VS_Particle", elements, 4, effect.pointVS,
                                   effect.pointLayout);
    }
    // The geometry shader and the point vertex shader are of use only together, so the failure of
    // either one selects the instanced quads. hr is overwritten here: the first path failing does
    // not fail the effect when the second one works.
    if (FAILED(gs) || FAILED(hr)) {
        effect.billboardGS.Reset();
        ParticleElements(elements, true);
        hr = services.VertexShader(kParticleFile, "VS_ParticleQuad", elements, 4, effect.quadVS,
                                   effect.instanceLayout);
    }
    char line[160];
    std::snprintf(line, sizeof line,
                  effect.GeometryPath()
                      ? "Corvane: particle streams are drawn through the geometry shader"
                      : "Corvane: no geometry shader on this device (0x%08lX): particle streams "
                        "are drawn as instanced quads by the vertex shader",
                  static_cast<unsigned long>(gs));
    services.WriteLog(line);

    // Keeps the first failure as the result. The argument is evaluated before the call, so the
    // resources that follow are still attempted after a failure, and an effect may end up partly
    // filled. BeginPipeline, Render and RenderShadow therefore ask Complete() before drawing.
    auto keep = [&hr](HRESULT r) {
        if (SUCCEEDED(hr)) hr = r;
    };
    keep(services.PixelShader(kParticleFile, "PS_Particle_D", effect.diffusePS));
    keep(services.PixelShader(kParticleFile, "PS_Particle_E", effect.emissivePS));
    keep(services.PixelShader(kParticleFile, "PS_Particle_S", effect.shadowPS));
    // Room for the largest single draw, the same count as gVertices. Streams reuse it in turn,
    // since each draw discards the previous contents.
    keep(CreateDynamicBuffer(device, D3D11_BIND_VERTEX_BUFFER,
                             UINT(kMaxParticles * sizeof(ParticleVertex)), effect.vertices));
    // Every stream writes its own frame values between draws: a discarding map each time.
    keep(CreateDynamicConstantBuffer(device, sizeof(ParticleFrameConstants), effect.frame));
    return hr;
}

void ReleaseParticleEffect(ParticleEffect& effect)
{
    effect.frame.Reset();
    effect.vertices.Reset();
    effect.shadowPS.Reset();
    effect.emissivePS.Reset();
    effect.diffusePS.Reset();
    effect.instanceLayout.Reset();
    effect.quadVS.Reset();
    effect.billboardGS.Reset();
    effect.pointLayout.Reset();
    effect.pointVS.Reset();
    // The texture is held by the manager's registry, so it must be handed back rather than just
    // dropped. Clearing the pointer afterwards makes a second call skip this step.
    if (effect.defaultTexture && effect.textures) {
        effect.textures->Registry().ReleaseSurface(effect.defaultTexture);
    }
    effect.defaultTexture = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------------------------

D3D11ParticleStream::D3D11ParticleStream(vdx::GraphicsClient* owner, PARTICLESTREAMSPEC* spec,
                                         OBJHANDLE hostVessel, Services& services,
                                         bool isReentry)
    : vdx::ParticleStream(owner, spec), services(services), reentry(isReentry),
      vessel(hostVessel)
{
    params = MakeStreamParams(spec);
    // Both clocks start at the current simulation time, so the first Update does not count the
    // time before the stream existed.
    time = vdxGetSimTime();
    clock.last = time;
    clock.interval = 0.1;
    vesselInterface = vessel ? vdxGetVesselInterface(vessel) : nullptr;
    // The spec's texture only when it is a surface the manager holds; none (the back buffer's
    // handle) and anything else take the default.
    D3D11Surface* surface = spec ? SurfaceOf(spec->tex) : nullptr;
    if (surface && gTextureManager && gTextureManager->Registry().IsHeldSurface(surface)) {
        texture = surface;
    }
    FindVisuals();
}

D3D11ParticleStream::~D3D11ParticleStream() = default;

// The stream's own texture comes first, then the default. A surface of its own without a texture
// behind it gives null and does not fall back. Render binds the null view as it is, and Direct3D
// 11 shaders read zeros from it.
ID3D11ShaderResourceView* D3D11ParticleStream::TextureView() const
{
    D3D11Surface* s = texture;
    if (!s && gParticleEffect) s = gParticleEffect->defaultTexture;
    return s && s->Texture() ? s->GetShaderView() : nullptr;
}

// The vessel's visual may not exist yet when the stream is made, so Update tries again until it is
// found. Once found, the pointer is kept without further checks, and ForgetVessel has to clear it
// before the visual goes away.
void D3D11ParticleStream::FindVisuals()
{
    if (!visual && vessel && gScene) visual = gScene->FindVesselVisual(vessel);
}

// Cuts the stream off from its vessel while leaving its particles. With no interface and no body,
// later updates still age them but no longer move them with the wind or emit new ones, and
// clearing the vessel keeps FindVisuals from looking it up again.
void D3D11ParticleStream::ForgetVessel()
{
    visual = nullptr;
    vesselInterface = nullptr;
    vessel = nullptr;
    body = nullptr;
    bodyVisual = nullptr;
}

Double3 D3D11ParticleStream::WindAt(const Double3& global) const
{
    if (!body || !bodyVisual) return {0, 0, 0};
    double longitude = 0, latitude = 0, radius = 0;
    vdxGlobalToEqu(body, VECTOR3{global.x, global.y, global.z}, longitude, latitude, radius);
    VECTOR3 wind = {0, 0, 0};
    // The host is given a height above the body's mean radius: a point 6371500 m from the centre
    // of a body of size 6371000 m is asked for at 500 m.
    if (!vdxGetWindVector(body, longitude, latitude, radius - bodyVisual->Size(), 3, &wind)) {
        return {0, 0, 0};
    }
    const Double3 w = Of(wind);
    // A wind that is not finite would spread into the particle positions and stay there, so it
    // counts as calm.
    return std::isfinite(w.x) && std::isfinite(w.y) && std::isfinite(w.z) ? w : Double3{0, 0, 0};
}

// ---------------------------------------------------------------------------------------------
// Update
// ---------------------------------------------------------------------------------------------

void D3D11ParticleStream::Update()
{
    FindVisuals();
    // The simulation time that passed since the last update, not the host's last step: a
    // frame drawn again (a capture's redraw; in two-thread mode a frame the render thread
    // prepares before the host has stepped) moves nothing.
    const double now = vdxGetSimTime();
    step = now - time;
    // Time set back from 100 to 90 gives a step of 0, not -10. The stored time still becomes 90,
    // so the next update at 90.1 moves the particles by 0.1.
    if (!std::isfinite(step) || step < 0) step = 0;
    time = now;
    // Found anew on every update because the vessel's reference body can change. The two pointers
    // are kept as a pair, both set or both null, so later code can test bodyVisual and then use
    // body.
    body = nullptr;
    bodyVisual = nullptr;
    if (!particles.Empty() && vesselInterface) {
        body = vesselInterface->GetSurfaceRef();
        bodyVisual = body && gScene ? gScene->FindBodyVisual(body) : nullptr;
        if (!bodyVisual) body = nullptr;
    }
    // Ageing comes before the derived classes emit, so a new particle is not aged by a step that
    // passed before it existed.
    AgeParticles(params, step, random, particles);
}

ExhaustStream::ExhaustStream(vdx::GraphicsClient* owner, PARTICLESTREAMSPEC* spec,
                             OBJHANDLE hostVessel, const double* level, const VECTOR3& position,
                             const VECTOR3& direction, Services& services)
    : D3D11ParticleStream(owner, spec, hostVessel, services, false)
{
    Attach(hostVessel, position, direction, level);
}

// Differs from the constructor above in the Attach overload that its pointer arguments select.
ExhaustStream::ExhaustStream(vdx::GraphicsClient* owner, PARTICLESTREAMSPEC* spec,
                             OBJHANDLE hostVessel, const double* level, const VECTOR3* position,
                             const VECTOR3* direction, Services& services)
    : D3D11ParticleStream(owner, spec, hostVessel, services, false)
{
    Attach(hostVessel, position, direction, level);
}

void ExhaustStream::Update()
{
    D3D11ParticleStream::Update();
    if (!particles.Empty() && bodyVisual) {
        BodyFrame frame;
        frame.centre = bodyVisual->RenderPosition();
        // Rounded through float, as in the altitude below and in RenderShadow, so that the three
        // places agree on where the surface lies.
        frame.radius = double(float(bodyVisual->Size()));
        frame.mass = vdxGetMass(body);
        // One pressure sample serves the whole stream, taken at the newest particle.
        const double distance = Length(Sub(frame.centre, particles.Newest().position));
        ATMPARAM atm = {0, 0, 0};
        vdxGetPlanetAtmParams(body, distance, &atm);
        frame.pressure = std::isfinite(atm.p) ? atm.p : 0;
        // The wind is sampled at the two ends of the stream, not at each particle, so the number
        // of host queries does not grow with the stream.
        const Double3 w0 = WindAt(particles.Oldest().position);
        const Double3 w1 = WindAt(particles.Newest().position);
        MoveExhaustParticles(params, frame, w0, w1, step, random, particles);
    }

    const double* level = AttachedLevel();
    const VECTOR3* direction = AttachedDirection();
    const VECTOR3* position = AttachedPosition();
    if (level && *level > 0 && vesselInterface && visual && direction && position) {
        // The opacity is the product of an air density term and a throttle term, so either one at
        // zero stops the emission.
        const double a = params.atmosphere(vesselInterface->GetAtmDensity()) *
                         params.level(*level);
        if (a > 0) {
            VECTOR3 v = {0, 0, 0};
            vesselInterface->GetGlobalVel(v);
            const MATRIX3& rotation = visual->RenderRotation();
            EmissionInput in;
            in.time = time;
            in.opacity = a;
            in.airspeed = vesselInterface->GetAirspeed();
            in.vesselVelocity = Of(v);
            // The exhaust leaves against the attached direction: direction (0, 0, 1) with a
            // velocity of 2000 gives (0, 0, -2000) in the vessel's frame before the rotation.
            in.ejection = Scale(Rotate(rotation, *direction), -params.velocity);
            in.source = Add(Rotate(rotation, *position), visual->RenderPosition());
            in.shadows = false;
            if (params.diffuse && shadowsEnabled) {
                // Shadows only close to the ground: the vessel larger than 1 % of its height.
                const OBJHANDLE below = vesselInterface->GetSurfaceRef();
                const vObject* belowVisual = below && gScene ? gScene->FindBodyVisual(below)
                                                             : nullptr;
                if (belowVisual) {
                    const double altitude =
                        Length(Sub(visual->RenderPosition(), belowVisual->RenderPosition())) -
                        double(float(belowVisual->Size()));
                    // A vessel of size 20 casts particle shadows while it is lower than 2000 m.
                    in.shadows = visual->Size() > 0.01 * altitude;
                }
            }
            EmitParticles(params, in, clock, random, particles);
            // Leaves before the reset below, which would overwrite the clock that EmitParticles
            // has just worked with.
            return;
        }
    }
    // Not emitting: the clock follows, so that the stream starts afresh when it can again.
    clock.last = time;
}

ReentryStream::ReentryStream(vdx::GraphicsClient* owner, PARTICLESTREAMSPEC* spec,
                             OBJHANDLE hostVessel, Services& services)
    : D3D11ParticleStream(owner, spec, hostVessel, services, true)
{
    // The stream sits at the vessel's origin without a direction. Its level is its own member:
    // Update checks that a level is attached but takes the opacity from the air flow.
    Attach(hostVessel, VECTOR3{0, 0, 0}, VECTOR3{0, 0, 0}, &ownLevel);
}

void ReentryStream::Update()
{
    D3D11ParticleStream::Update();
    // Dynamic pressure grows with the square of the airspeed, so this product grows with its cube:
    // twice the speed in the same air gives eight times the flux.
    const double flux =
        vesselInterface ? vesselInterface->GetAirspeed() * vesselInterface->GetDynPressure() : 0;
    if (!particles.Empty() && bodyVisual) {
        const Double3 w0 = WindAt(particles.Oldest().position);
        const Double3 w1 = WindAt(particles.Newest().position);
        MoveReentryParticles(params, w0, w1, step, particles);
    }
    // A zero, negative or non-finite flux goes straight to 0 without reaching the atmosphere
    // mapping. Emission then needs an opacity above 0.01, so a barely visible trail is not
    // started.
    const double a = std::isfinite(flux) && flux > 0 ? params.atmosphere(flux) : 0;
    if (a > 0.01 && vesselInterface && visual && AttachedLevel()) {
        VECTOR3 v = {0, 0, 0};
        vesselInterface->GetGlobalVel(v);
        EmissionInput in;
        in.time = time;
        in.opacity = a;
        in.airspeed = vesselInterface->GetAirspeed();
        in.vesselVelocity = Of(v);
        in.source = visual->RenderPosition();
        in.reentry = true;
        // The wind at the vessel; without a body below, the air moves with the vessel.
        const OBJHANDLE below = vesselInterface->GetSurfaceRef();
        const vObject* belowVisual = below && gScene ? gScene->FindBodyVisual(below) : nullptr;
        if (belowVisual) {
            // WindAt reads these two members, and the base update leaves them null while the
            // stream has no particles. Without setting them here, the first particles would be
            // emitted as if the air were calm.
            body = below;
            bodyVisual = belowVisual;
            in.wind = WindAt(in.source);
        } else {
            in.wind = in.vesselVelocity;
        }
        EmitParticles(params, in, clock, random, particles);
        return;
    }
    clock.last = time;
}

// ---------------------------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------------------------

namespace {

// Binds what does not change from stream to stream. On false nothing has been bound, so the caller
// must not go on to draw.
bool BeginPipeline(Services& services, bool shadows)
{
    ParticleEffect* e = gParticleEffect;
    const SharedStates* shared = services.Shared();
    ID3D11DeviceContext* context = services.Context();
    if (!e || !e->Complete() || !shared || !context) return false;
    ID3D11Buffer* frame = e->frame.Get();
    ID3D11Buffer* colour = shared->colourBuffer.Get();
    const UINT stride = sizeof(ParticleVertex), offset = 0;
    ID3D11Buffer* vertices = e->vertices.Get();
    context->IASetVertexBuffers(0, 1, &vertices, &stride, &offset);
    // The stage that builds the quads also reads the frame constants: the geometry shader for
    // points, the vertex shader for instances. In the second case the geometry stage is cleared,
    // or a shader left there would still run.
    if (e->GeometryPath()) {
        context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_POINTLIST);
        context->IASetInputLayout(e->pointLayout.Get());
        context->VSSetShader(e->pointVS.Get(), nullptr, 0);
        context->GSSetShader(e->billboardGS.Get(), nullptr, 0);
        context->GSSetConstantBuffers(0, 1, &frame);
    } else {
        context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
        context->IASetInputLayout(e->instanceLayout.Get());
        context->VSSetShader(e->quadVS.Get(), nullptr, 0);
        context->GSSetShader(nullptr, nullptr, 0);
        context->VSSetConstantBuffers(0, 1, &frame);
    }
    context->PSSetConstantBuffers(0, 1, &colour);
    // One shadow shader serves all streams and is set here. For the particles themselves, Render
    // picks the diffuse or the emissive shader per stream.
    if (shadows) context->PSSetShader(e->shadowPS.Get(), nullptr, 0);
    ID3D11SamplerState* sampler = shared->linearWrapSampler.Get();
    context->PSSetSamplers(0, 1, &sampler);
    const float factor[4] = {1, 1, 1, 0};
    context->OMSetBlendState(shared->blendAlphaRGB.Get(), factor, 0xFFFFFFFF);
    // Particles are tested against depth without writing it, so overlapping translucent quads do
    // not cut holes in each other. Shadows lie on the body's surface sphere and are drawn without
    // depth.
    context->OMSetDepthStencilState(
        shadows ? shared->depthOff.Get() : shared->depthTestNoWrite.Get(), 0);
    context->RSSetState(shared->rasterSolidCullBack.Get());
    return true;
}

// Uploads count vertices and draws them by the effect's path.
void DrawVertices(ID3D11DeviceContext* context, const ParticleVertex* vertices, unsigned count)
{
    ParticleEffect* e = gParticleEffect;
    // The count must not exceed kMaxParticles: it is not checked here, and both callers stop their
    // loops at that limit.
    if (count == 0) return;
    D3D11_MAPPED_SUBRESOURCE mapped = {};
    // Discarding hands out fresh memory, so draws already queued for earlier streams keep their
    // own vertices.
    if (FAILED(context->Map(e->vertices.Get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped))) return;
    std::memcpy(mapped.pData, vertices, count * sizeof(ParticleVertex));
    context->Unmap(e->vertices.Get(), 0);
    // Three particles are three points on the first path, and three instances of a four-vertex
    // strip on the second.
    if (e->GeometryPath()) {
        context->Draw(count, 0);
    } else {
        context->DrawInstanced(4, count, 0, 0);
    }
}

// The vertex buffer's CPU side, shared by all streams (drawn one after the other).
ParticleVertex gVertices[kMaxParticles];

}  // namespace

bool D3D11ParticleStream::BeginParticles(Services& services)
{
    return BeginPipeline(services, false);
}

bool D3D11ParticleStream::BeginParticleShadows(Services& services)
{
    return BeginPipeline(services, true);
}

void D3D11ParticleStream::EndParticles(Services& services)
{
    // A geometry shader left bound would run for whatever is drawn next, and a point or strip
    // topology would misread triangle lists. The other states stay as they are for the next user
    // to set.
    if (ID3D11DeviceContext* context = services.Context()) {
        context->GSSetShader(nullptr, nullptr, 0);
        context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    }
}

void D3D11ParticleStream::Render()
{
    // Cleared before the early return, so a stream that draws nothing does not report the count of
    // an earlier frame.
    lastVertexCount = 0;
    ParticleEffect* e = gParticleEffect;
    ID3D11DeviceContext* context = services.Context();
    const SharedStates* shared = services.Shared();
    if (particles.Empty() || !e || !e->Complete() || !context || !shared || !gScene) return;
    const CameraRenderSide& camera = gScene->RenderCamera();

    ParticleFrameConstants frame = {};
    frame.viewProjection = camera.viewProjection;
    frame.mode = 0;
    for (float& f : frame.cornerLight) f = 1;
    if (params.diffuse) {
        // The star's light falls along the direction from the star to the vessel.
        Double3 light = visual ? Unit(visual->RenderPosition())
                               : Unit(particles.Newest().position);
        const Double3 facing = Unit(Sub(particles.Newest().position, camera.position));
        D3DXVECTOR3 u = ToFloat3(light);
        D3DXVECTOR3 w = ToFloat3(facing);
        // With the camera exactly at the newest particle there is no viewing direction, so the z
        // axis stands in for it.
        if (D3DXVec3LengthSq(&w) == 0) w = D3DXVECTOR3(0, 0, 1);
        CornerLightFactors(u, w, frame.cornerLight);
        context->PSSetShader(e->diffusePS.Get(), nullptr, 0);
    } else {
        // Reentry particles are tinted orange by lowering green to 0.7 and blue to 0.5, while
        // exhaust stays white. The buffer is the shared one that BeginPipeline bound to the pixel
        // shader, so it must be written again for each emissive stream.
        const float colour[4] = {1, reentry ? 0.7f : 1.0f, reentry ? 0.5f : 1.0f, 1};
        WriteConstants(context, shared->colourBuffer.Get(), colour, sizeof colour);
        context->PSSetShader(e->emissivePS.Get(), nullptr, 0);
    }
    WriteConstants(context, e->frame.Get(), &frame, sizeof frame);

    unsigned n = 0;
    for (const Particle& p : particles.Items()) {
        if (n >= kMaxParticles) break;
        // The subtraction is done in double precision and only the small difference becomes float.
        // At 1.5e11 m from the star, neighbouring float values are about 16 km apart.
        const Double3 r = Sub(p.position, camera.position);
        gVertices[n++] = ParticleVertex{float(r.x), float(r.y), float(r.z), float(p.size),
                                        float(DrawnAlpha(params, p, time)), p.texture};
    }
    ID3D11ShaderResourceView* view = TextureView();
    context->PSSetShaderResources(0, 1, &view);
    DrawVertices(context, gVertices, n);
    lastVertexCount = n;
}

void D3D11ParticleStream::RenderShadow(const vObject& planet)
{
    ParticleEffect* e = gParticleEffect;
    ID3D11DeviceContext* context = services.Context();
    // The body must be the one found by the last Update, so a stream casts shadows on that body
    // and on no other. Emissive streams cast none.
    if (!params.diffuse || particles.Empty() || !bodyVisual || bodyVisual != &planet || !e ||
        !e->Complete() || !context || !gScene) {
        return;
    }
    const CameraRenderSide& camera = gScene->RenderCamera();
    const Double3 centre = bodyVisual->RenderPosition();
    const double radius = double(float(bodyVisual->Size()));
    const Particle& first = particles.Oldest();
    // The direction at the oldest particle serves the whole stream, since the star is so far away
    // that its rays are nearly parallel there.
    const Double3 d = Unit(first.position);  // away from the star
    const Double3 rel = Sub(first.position, centre);
    // Beyond the body's centre plane, as seen from the star, there is no sunlit ground below. With
    // the centre at x = 100, a particle at x = 90 gives -10 and goes on, while one at x = 110
    // gives 10 and ends here.
    if (d.x * rel.x + d.y * rel.y + d.z * rel.z > 0) return;
    Double3 hit;
    if (!ShadowHit(first.position, d, centre, radius, hit)) return;

    ParticleFrameConstants frame = {};
    frame.viewProjection = camera.viewProjection;
    frame.mode = 1;
    for (float& f : frame.cornerLight) f = 1;
    // One downward direction, taken where the oldest particle's ray meets the surface, is used for
    // all shadow quads of the stream.
    const Double3 down = Scale(Unit(Sub(hit, centre)), -1.0);
    frame.shadowDirection[0] = float(down.x);
    frame.shadowDirection[1] = float(down.y);
    frame.shadowDirection[2] = float(down.z);
    WriteConstants(context, e->frame.Get(), &frame, sizeof frame);

    unsigned n = 0;
    for (const Particle& p : particles.Items()) {
        if (!(p.flags & kCastsShadow)) continue;
        Double3 h;
        if (!ShadowHit(p.position, d, centre, radius, h)) break;
        const Double3 r = Sub(h, camera.position);
        gVertices[n++] = ParticleVertex{float(r.x), float(r.y), float(r.z), float(p.size),
                                        float(DrawnAlpha(params, p, time)), p.texture};
        // Checked after the write, unlike in Render: the loop ends as soon as the array is full,
        // so the next index stays within it.
        if (n >= kMaxParticles) break;
    }
    ID3D11ShaderResourceView* view = TextureView();
    context->PSSetShaderResources(0, 1, &view);
    // The count may be 0 when no particle carries the shadow flag; DrawVertices then returns
    // without touching the buffer.
    DrawVertices(context, gVertices, n);
}
