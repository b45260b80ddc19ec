// D3D11ParticleStream.h: the particle streams the host asks for (engine exhaust, contrails,
// reentry plasma): ExhaustStream and ReentryStream over their base D3D11ParticleStream, which
// the host sees as its vdx::ParticleStream; and the process-wide resources they draw with
// ("ParticleStream.fx", the shared vertex buffer of 3000 particles, the frame buffer and the
// default texture "contrail1.dds"), made and released in the visual classes' order.
//
// Where the device compiles the geometry shader, a particle is one point that GS_Particle
// turns into its billboard; where it does not (Wine's compiler), VS_ParticleQuad makes the
// same four corners from the particle buffer bound as instance data. The choice is made once,
// when the effect is made, and logged.
//
// Threads: constructed on the host's thread (inside SceneLock in two-thread mode); Update,
// Render and RenderShadow run on the thread that renders, in the scene's passes.
#pragma once

#include "client/Services.h"
#include "scene/ParticleRules.h"
#include "sdk/ParticleStream.h"

#include <d3d11.h>
#include <wrl/client.h>

class D3D11Surface;
class TextureManager;
class VESSEL;
class VesselVisual;
class vObject;

struct ParticleEffect {
    Microsoft::WRL::ComPtr<ID3D11VertexShader> pointVS;  // VS_Particle, for the geometry shader
    Microsoft::WRL::ComPtr<ID3D11InputLayout> pointLayout;
    Microsoft::WRL::ComPtr<ID3D11GeometryShader> billboardGS;  // none without geometry shaders
    Microsoft::WRL::ComPtr<ID3D11VertexShader> quadVS;  // VS_ParticleQuad
    Microsoft::WRL::ComPtr<ID3D11InputLayout> instanceLayout;  // the same 24 bytes per instance
    Microsoft::WRL::ComPtr<ID3D11PixelShader> diffusePS, emissivePS, shadowPS;
    Microsoft::WRL::ComPtr<ID3D11Buffer> vertices;  // 3000 x 24 bytes, dynamic
    Microsoft::WRL::ComPtr<ID3D11Buffer> frame;     // 96 bytes, dynamic: ParticleFrame
    // "contrail1.dds", held by the texture manager; none when the file is missing.
    D3D11Surface* defaultTexture = nullptr;
    Services* services = nullptr;        // borrowed
    TextureManager* textures = nullptr;  // borrowed

    // Points through the geometry shader, or instanced quads without it.
    bool GeometryPath() const { return billboardGS && pointVS && pointLayout; }
    bool Complete() const
    {
        return (GeometryPath() || (quadVS && instanceLayout)) && diffusePS && emissivePS &&
               shadowPS && vertices && frame;
    }
};

// The constant buffer of ParticleStream.fx at GS (and VS) b0.
struct ParticleFrameConstants {
    D3DXMATRIX viewProjection;
    float cornerLight[4];
    uint32_t mode;  // 0 normal, 1 shadow
    float shadowDirection[3];
};
static_assert(sizeof(ParticleFrameConstants) == 96);

// Everything, the geometry shader tried quietly first (its absence is no error: the path
// without it is taken and logged). The result is the first failure of what both paths need.
HRESULT CreateParticleEffect(Services& services, TextureManager& textures,
                             ParticleEffect& effect);
void ReleaseParticleEffect(ParticleEffect& effect);

// The particle effect of the current render window, none between render windows.
extern ParticleEffect* gParticleEffect;

class D3D11ParticleStream : public vdx::ParticleStream {
public:
    // spec may be none (the default spec); vessel is the host's vessel the stream follows.
    D3D11ParticleStream(vdx::GraphicsClient* client, PARTICLESTREAMSPEC* spec, OBJHANDLE vessel,
                        Services& services, bool reentry);
    ~D3D11ParticleStream() override;

    // Render side, in the scene's passes.
    virtual void Update();
    virtual void Render();
    virtual void RenderShadow(const vObject& planet);

    // Pipeline set-ups before a series of Render or RenderShadow; false (nothing bound) when
    // the effect is incomplete. EndParticles unbinds the geometry shader.
    static bool BeginParticles(Services& services);
    static bool BeginParticleShadows(Services& services);
    static void EndParticles(Services& services);
    // The process-wide switch of the diffuse streams' shadows (on at start).
    static void SetShadowsEnabled(bool on) { shadowsEnabled = on; }

    // The host's vessel is going: the stream forgets it and stops emitting; its particles
    // live on and fade.
    void ForgetVessel();
    OBJHANDLE HostVessel() const { return vessel; }
    const VesselVisual* Visual() const { return visual; }

    // Read by tests and the benchmark.
    const ParticleList& Particles() const { return particles; }
    const StreamParams& Params() const { return params; }
    bool Diffuse() const { return params.diffuse; }
    bool Reentry() const { return reentry; }
    ID3D11ShaderResourceView* TextureView() const;
    // The vertices of the last Render, camera-relative (for the pictures' checks).
    unsigned LastVertexCount() const { return lastVertexCount; }

protected:
    // The vessel's visual, looked up again while missing; the body below and its visual.
    void FindVisuals();
    // The wind at a global point over the body below (zero without one).
    Double3 WindAt(const Double3& global) const;

    Services& services;
    StreamParams params;
    ParticleList particles;
    ParticleRandom random{1};
    EmissionClock clock;
    double time = 0;  // simulation time of the last Update (s)
    double step = 0;  // its step (s)
    bool reentry = false;
    double ownLevel = 1.0;  // reentry streams attach their own level

    OBJHANDLE vessel = nullptr;
    const VESSEL* vesselInterface = nullptr;
    VesselVisual* visual = nullptr;  // the scene's, cleared when the vessel goes
    OBJHANDLE body = nullptr;        // the vessel's surface reference
    const vObject* bodyVisual = nullptr;
    D3D11Surface* texture = nullptr;  // the spec's surface, or the default
    unsigned lastVertexCount = 0;

    static bool shadowsEnabled;
};

class ExhaustStream final : public D3D11ParticleStream {
public:
    // Fixed streams: position and direction (vessel frame) by value; tracked: by reference.
    ExhaustStream(vdx::GraphicsClient* client, PARTICLESTREAMSPEC* spec, OBJHANDLE vessel,
                  const double* level, const VECTOR3& position, const VECTOR3& direction,
                  Services& services);
    ExhaustStream(vdx::GraphicsClient* client, PARTICLESTREAMSPEC* spec, OBJHANDLE vessel,
                  const double* level, const VECTOR3* position, const VECTOR3* direction,
                  Services& services);
    void Update() override;
};

class ReentryStream final : public D3D11ParticleStream {
public:
    ReentryStream(vdx::GraphicsClient* client, PARTICLESTREAMSPEC* spec, OBJHANDLE vessel,
                  Services& services);
    void Update() override;
};
