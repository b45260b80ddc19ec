// PlanetaryRing.cpp: a planet's rings.
#include "planet/PlanetaryRing.h"

#include "client/D3D11Helpers.h"
#include "planet/PlanetEffect.h"
#include "planet/PlanetFiles.h"
#include "planet/PlanetTextures.h"
#include "planet/vPlanet.h"
#include "scene/Scene.h"

#include <algorithm>
#include <string>

// Builds what a planet's rings need once, then draws one half-ring per Render call. The
// constructor makes a mesh per resolution index and loads the images; a part that cannot be made
// is left empty, and drawing goes on without it or skips the mesh. Update copies the rotation axis
// from the owner, and Render combines it with the planet's world matrix, so Update has to run
// first in a frame. The shaders and constant buffers come from gRingEffect, which GlobalInit sets
// and every ring shares; until it is complete nothing is drawn.
PlanetaryRing::PlanetaryRing(const vPlanet& owner, Services& services, double innerRadius,
                             double outerRadius)
    : owner(owner), services(services), inner(float(innerRadius)), outer(float(outerRadius))
{
    ID3D11Device* device = services.Device();
    for (int r = 0; r < kRingResolutions && device; ++r) {
        const RingMeshData data = BuildRingMesh(RingSectors(r), innerRadius, outerRadius);
        Mesh& mesh = meshes[r];
        // Empty indices mean BuildRingMesh refused the radii. If only the index buffer fails, the
        // vertex buffer already exists; resetting the mesh drops it, and Render skips this
        // resolution.
        if (data.indices.empty() ||
            FAILED(CreateImmutableBuffer(device, D3D11_BIND_VERTEX_BUFFER,
                                         UINT(data.vertices.size() * sizeof(RingVertex)),
                                         data.vertices.data(), mesh.vertices)) ||
            FAILED(CreateImmutableBuffer(device, D3D11_BIND_INDEX_BUFFER,
                                         UINT(data.indices.size() * sizeof(uint16_t)),
                                         data.indices.data(), mesh.indices))) {
            mesh = Mesh();
            continue;
        }
        mesh.indexCount = UINT(data.indices.size());
    }

    // A name that does not fit, a missing archive or a short one leave fewer images.
    char file[kPlanetFileNameBuffer];
    std::string path;
    if (!device || !ComposePlanetFileName(owner.Name(), "_ring.tex", file, sizeof(file)) ||
        !services.TexturePath(file, path))
        return;
    ID3D11ShaderResourceView* views[kRingResolutions] = {};
    const int made = LoadTextureArchive(device, path.c_str(), kRingResolutions, views);
    // Attach takes over the reference that LoadTextureArchive detached, without adding one. Failed
    // images leave no gaps, so the first imageCount entries are all set.
    for (int i = 0; i < made && i < kRingResolutions; ++i) images[i].Attach(views[i]);
    imageCount = std::clamp(made, 0, kRingResolutions);
}

PlanetaryRing::~PlanetaryRing() = default;

HRESULT PlanetaryRing::GlobalInit(Services& services, RingEffect& effect)
{
    // Releases whatever the set held before, so a second call on the same set starts from nothing.
    GlobalExit(effect);
    const HRESULT hr = CreateRingEffect(services, effect);
    // Set even when creation failed; Render's Complete() test keeps a partial set from being used.
    gRingEffect = &effect;
    return hr;
}

void PlanetaryRing::GlobalExit(RingEffect& effect)
{
    // Another window's set may be the current one by now, and releasing this one must not unset
    // it.
    if (gRingEffect == &effect) gRingEffect = nullptr;
    ReleaseRingEffect(effect);
}

void PlanetaryRing::Update()
{
    const MATRIX3& r = owner.RenderRotation();
    // The second column is where the rotation takes the planet's own y axis, (0, 1, 0).
    axis = {r.m12, r.m22, r.m32};
}

void PlanetaryRing::Render(const D3DXMATRIX& world, int res, int pass)
{
    ID3D11DeviceContext* context = services.Context();
    if (!context || !gRingEffect || !gRingEffect->Complete() || !gPlanetEffects || !gScene)
        return;
    // imageCount is fixed after construction, so the image changes only with the resolution. With
    // two images, resolution 2 draws the 16-sector mesh with image 1.
    if (res != resolution) {
        resolution = res;
        imageIndex = RingImageIndex(res, imageCount);
    }
    const Mesh& mesh = meshes[std::clamp(res, 0, kRingResolutions - 1)];
    if (!mesh.vertices || !mesh.indices) return;
    const RingEffect& e = *gRingEffect;
    const PlanetStates& states = gPlanetEffects->states;

    RingTransformBuffer transform = {};
    transform.world = RingWorld(world, axis, owner.RenderRelative(), pass);
    transform.viewProjection = gScene->RenderCamera().viewProjection;
    WriteDynamicBuffer(context, e.transform.Get(), transform);
    RingNormalBuffer normal = {};
    // Read from the finished ring matrix, so it must follow RingWorld. Both passes give the same
    // normal, because pass 0 turns the ring about its axis and leaves the axis row alone.
    RingPlaneNormal(transform.world, normal.normal);
    for (int i = 0; i < 3; ++i) normal.sunDirection[i] = owner.Lighting().sunDirection[i];
    normal.innerRadius = inner;
    normal.outerRadius = outer;
    WriteDynamicBuffer(context, e.normal.Get(), normal);

    context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    context->IASetInputLayout(e.layout.Get());
    context->VSSetShader(e.vertexShader.Get(), nullptr, 0);
    context->GSSetShader(nullptr, nullptr, 0);
    context->PSSetShader(e.pixelShader.Get(), nullptr, 0);
    ID3D11Buffer* vsBuffer = e.transform.Get();
    context->VSSetConstantBuffers(0, 1, &vsBuffer);
    ID3D11Buffer* psBuffer = e.normal.Get();
    context->PSSetConstantBuffers(0, 1, &psBuffer);
    ID3D11Buffer* vertices = mesh.vertices.Get();
    const UINT stride = sizeof(RingVertex), offset = 0;
    context->IASetVertexBuffers(0, 1, &vertices, &stride, &offset);
    context->IASetIndexBuffer(mesh.indices.Get(), DXGI_FORMAT_R16_UINT, 0);
    // Without an image a null view is still bound, so that slot 0 does not keep the texture of an
    // earlier draw.
    ID3D11ShaderResourceView* view = imageIndex >= 0 ? images[imageIndex].Get() : nullptr;
    context->PSSetShaderResources(0, 1, &view);
    ID3D11SamplerState* sampler = e.sampler.Get();
    context->PSSetSamplers(0, 1, &sampler);
    const float factor[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    context->OMSetBlendState(states.alphaBlend.Get(), factor, 0xFFFFFFFF);
    context->OMSetDepthStencilState(states.noDepth.Get(), 0);
    // The annulus is flat and is seen from either side of the equator, so neither face may be
    // culled.
    context->RSSetState(states.solidCullNone.Get());
    context->DrawIndexed(mesh.indexCount, 0, 0);
}
