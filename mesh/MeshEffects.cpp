// MeshEffects.cpp: making and releasing the mesh effects, the frame state and the pipeline
// set-ups.
#include "mesh/MeshEffects.h"

#include "client/D3D11Helpers.h"

#include <cfloat>
#include <cstring>

// Makes the Direct3D objects that meshes are drawn with and turns a frame's camera and lights into
// bound pipeline state. Calls run in order: CreateMeshEffects, SetMeshFrame for a frame, a
// pipeline set-up before a batch, then the object and block writes between draws. Vertex constants
// are written into mapped dynamic buffers. Pixel constants take another path: WritePixelBlock gets
// a buffer for the value, keeps it in latestBlock and binds it to whichever slots the last set-up
// recorded in pixelSlots. Everything is shared through one MeshEffects, which borrows its
// services, textures, lights and planet.
MeshEffects* gMeshEffects = nullptr;

namespace {

constexpr UINT kLightBufferSize = 1184;
// The fog fields lie below this offset and the light records start at it, which leaves 1184 - 32 =
// 1152 bytes for records. SetupMeshPipeline copies without a check of its own and relies on the
// count that SetMeshFrame has limited.
constexpr UINT kLightRecordsOffset = 32;

// Returns the first failure of a series.
struct FirstFailure {
    HRESULT hr = S_OK;
    // A series of S_OK, E_FAIL, E_OUTOFMEMORY ends as E_FAIL. The caller does not stop at a
    // failure, so the objects after it are still made.
    void operator()(HRESULT next)
    {
        if (SUCCEEDED(hr) && FAILED(next)) hr = next;
    }
};

// One address mode serves all three axes. The anisotropy matters only when the filter is an
// anisotropic one; the plain linear samplers pass 1.
HRESULT MakeSampler(ID3D11Device* device, D3D11_FILTER filter, D3D11_TEXTURE_ADDRESS_MODE address,
                    UINT anisotropy, ComPtr<ID3D11SamplerState>& sampler)
{
    D3D11_SAMPLER_DESC desc = {};
    desc.Filter = filter;
    desc.AddressU = address;
    desc.AddressV = address;
    desc.AddressW = address;
    desc.MipLODBias = 0;
    desc.MaxAnisotropy = anisotropy;
    desc.ComparisonFunc = D3D11_COMPARISON_ALWAYS;
    desc.MinLOD = 0;
    // No upper limit on the mip level. Left at the zero of the cleared description, it would hold
    // sampling to the largest level.
    desc.MaxLOD = FLT_MAX;
    return device->CreateSamplerState(&desc, sampler.ReleaseAndGetAddressOf());
}

HRESULT MakeShadowStencil(ID3D11Device* device, ComPtr<ID3D11DepthStencilState>& state)
{
    // Each pixel is darkened once: the first shadow fragment marks the stencil, later ones of
    // the same shadow fail NOT_EQUAL 1.
    D3D11_DEPTH_STENCIL_DESC desc = {};
    // With the depth test off, the depth mask and function below have no effect and the depth-fail
    // operation is not reached; the stencil alone decides.
    desc.DepthEnable = FALSE;
    desc.DepthWriteMask = D3D11_DEPTH_WRITE_MASK_ALL;
    desc.DepthFunc = D3D11_COMPARISON_LESS_EQUAL;
    desc.StencilEnable = TRUE;
    // Bit 0 is the shadow mark; the masks keep the other stencil bits out of the test and
    // unchanged by the write.
    desc.StencilReadMask = 0x01;
    desc.StencilWriteMask = 0x01;
    desc.FrontFace.StencilFailOp = D3D11_STENCIL_OP_KEEP;
    desc.FrontFace.StencilDepthFailOp = D3D11_STENCIL_OP_REPLACE;
    desc.FrontFace.StencilPassOp = D3D11_STENCIL_OP_REPLACE;
    // SetupShadowPipeline supplies the reference 1. On a pixel whose bit is 0, 1 != 0 passes and
    // REPLACE stores 1; the next fragment there compares 1 != 1, fails, and KEEP leaves the mark.
    // The bit must therefore be 0 before a shadow is drawn.
    desc.FrontFace.StencilFunc = D3D11_COMPARISON_NOT_EQUAL;
    desc.BackFace = desc.FrontFace;
    return device->CreateDepthStencilState(&desc, state.ReleaseAndGetAddressOf());
}

HRESULT MakeDepthState(ID3D11Device* device, ComPtr<ID3D11DepthStencilState>& state)
{
    D3D11_DEPTH_STENCIL_DESC desc = {};
    desc.DepthEnable = TRUE;
    desc.DepthWriteMask = D3D11_DEPTH_WRITE_MASK_ALL;
    // Equal depth passes, so a surface drawn again at the same depth is not rejected.
    desc.DepthFunc = D3D11_COMPARISON_LESS_EQUAL;
    desc.StencilEnable = FALSE;
    return device->CreateDepthStencilState(&desc, state.ReleaseAndGetAddressOf());
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Making and releasing
// ---------------------------------------------------------------------------------------------

HRESULT CreateMeshEffects(Services& services, TextureManager& textures, unsigned ambientLevel,
                          MeshEffects& e)
{
    // Emptying the struct first lets the same one be filled again. It also resets the frame, so
    // SetMeshFrame has to come after creation, not before.
    ReleaseMeshEffects(e);
    e.services = &services;
    e.textures = &textures;
    ID3D11Device* device = services.Device();
    // The borrowed pointers are already set at this point, but no object has been made and the
    // default lighting has not been given its ambient.
    if (device == nullptr) return E_FAIL;
    FirstFailure first;

    // The offsets follow MeshVertex: three float3 at 0, 12 and 24, then the float2 at 36, which
    // ends at the stride of 44. A change to that record must be repeated here.
    const D3D11_INPUT_ELEMENT_DESC meshElements[] = {
        VertexElement("POSITION", DXGI_FORMAT_R32G32B32_FLOAT, 0),
        VertexElement("NORMAL", DXGI_FORMAT_R32G32B32_FLOAT, 12),
        VertexElement("TANGENT", DXGI_FORMAT_R32G32B32_FLOAT, 24),
        VertexElement("TEXCOORD", DXGI_FORMAT_R32G32_FLOAT, 36),
    };
    const D3D11_INPUT_ELEMENT_DESC shadowElements[] = {
        VertexElement("POSITION", DXGI_FORMAT_R32G32B32_FLOAT, 0),
    };
    // Takes the layout of the programs created without vertex elements. The cockpit and tile
    // set-ups bind meshLayout instead, so the inputs of VS_VC and VS_BaseTile must agree with that
    // layout.
    ComPtr<ID3D11InputLayout> none;
    first(services.VertexShader("Mesh.fx", "VS_Mesh", meshElements, 4, e.meshVS, e.meshLayout));
    first(services.PixelShader("Mesh.fx", "PS_Mesh", e.meshPS));
    first(services.VertexShader("VC.fx", "VS_VC", nullptr, 0, e.vcVS, none));
    first(services.PixelShader("VC.fx", "PS_VC", e.vcPS));
    first(services.PixelShader("VC.fx", "PS_MFD", e.mfdPS));
    first(services.PixelShader("VC.fx", "PS_HUD", e.hudPS));
    first(services.VertexShader("Mesh_Shadow.fx", "VS_Shadow", shadowElements, 1, e.shadowVS,
                                e.shadowLayout));
    first(services.PixelShader("Mesh_Shadow.fx", "PS_Shadow", e.shadowPS));
    first(services.VertexShader("Mesh_BaseTile.fx", "VS_BaseTile", nullptr, 0, e.tileVS, none));
    first(services.PixelShader("Mesh_BaseTile.fx", "PS_BaseTile", e.tilePS));

    // Linear filtering without anisotropy is the starting value handed to FilterFromItem, which
    // may replace both from the configured item.
    unsigned filter = kFilterLinear, anisotropy = 1;
    FilterFromItem(services.Items().meshTextureFilter, filter, anisotropy);
    first(MakeSampler(device, D3D11_FILTER_MIN_MAG_MIP_LINEAR, D3D11_TEXTURE_ADDRESS_MIRROR, 1,
                      e.tileSampler));
    first(MakeSampler(device, D3D11_FILTER(filter), D3D11_TEXTURE_ADDRESS_WRAP, anisotropy,
                      e.meshSampler));
    first(MakeSampler(device, D3D11_FILTER_MIN_MAG_MIP_LINEAR, D3D11_TEXTURE_ADDRESS_CLAMP, 1,
                      e.clampSampler));
    first(MakeShadowStencil(device, e.shadowStencil));
    first(MakeDepthState(device, e.depthState));

    const UINT cb = D3D11_BIND_CONSTANT_BUFFER;
    // Direct3D 11 requires constant buffer sizes in multiples of 16, so a new field may need
    // padding up to the next multiple. Sizes written as numbers must change together with the
    // shader's block and the code that fills it.
    first(CreateDynamicBuffer(device, cb, kLightBufferSize, e.lightBuffer));
    first(CreateDynamicBuffer(device, cb, sizeof(MeshObjectConstants), e.objectVertexBuffer));
    first(CreateDynamicBuffer(device, cb, 80, e.groupBuffer));
    first(CreateDynamicBuffer(device, cb, 112, e.tileBuffer));
    first(CreateDynamicBuffer(device, cb, 64, e.cockpitBuffer));
    first(CreateDynamicBuffer(device, cb, 64, e.matrixBuffer));
    first(CreateDynamicBuffer(device, cb, 128, e.twoMatrixBuffer));

    // Maps the host's level to a fraction: 64 gives 0.25 and 255 gives about 0.996, so full white
    // is not quite reached. The fourth component keeps the 1 from MeshLighting.
    const float a = float(ambientLevel) / 256.0f;
    e.defaultLighting = MeshLighting{};
    e.defaultLighting.ambient[0] = e.defaultLighting.ambient[1] = a;
    e.defaultLighting.ambient[2] = a;
    // Objects that were made stay in the struct even when this is a failure. WriteDynamic skips a
    // buffer that is null.
    return first.hr;
}

// Drops the references and may be called on an empty or half-made struct, since resetting a null
// ComPtr does nothing. The borrowed services and textures, the culling constants and the head-up
// display callback keep their values.
void ReleaseMeshEffects(MeshEffects& e)
{
    e.meshVS.Reset();
    e.meshLayout.Reset();
    e.meshPS.Reset();
    e.vcVS.Reset();
    e.vcPS.Reset();
    e.mfdPS.Reset();
    e.hudPS.Reset();
    e.shadowVS.Reset();
    e.shadowLayout.Reset();
    e.shadowPS.Reset();
    e.tileVS.Reset();
    e.tilePS.Reset();
    e.tileSampler.Reset();
    e.meshSampler.Reset();
    e.clampSampler.Reset();
    e.shadowStencil.Reset();
    e.depthState.Reset();
    e.lightBuffer.Reset();
    e.objectVertexBuffer.Reset();
    e.groupBuffer.Reset();
    e.tileBuffer.Reset();
    e.cockpitBuffer.Reset();
    e.matrixBuffer.Reset();
    e.twoMatrixBuffer.Reset();
    for (ConstantBlocks& blocks : e.pixelBlocks) blocks.Clear();
    // latestBlock holds references of its own, so clearing the caches alone would keep the last
    // buffer of a block alive.
    for (ComPtr<ID3D11Buffer>& latest : e.latestBlock) latest.Reset();
    e.pixelSlots[0] = e.pixelSlots[1] = MeshPixelBlock::None;
    // Also forgets the borrowed light and planet pointers, which may not outlive the frame they
    // came with.
    e.frame = MeshFrame{};
}

// ---------------------------------------------------------------------------------------------
// The frame
// ---------------------------------------------------------------------------------------------

void SetMeshFrame(MeshEffects& e, const MeshFrame& frame)
{
    // The copy is shallow: the lights, the planet light and the display surfaces stay the caller's
    // and must remain valid until the set-ups and draws of this frame are done.
    e.frame = frame;
    // This limit bounds the later copy into the light buffer. A null array then forces the count
    // to 0, so a count above 0 implies that there are records to read.
    if (e.frame.lightCount > kLightRecordCount) e.frame.lightCount = kLightRecordCount;
    if (e.frame.lights == nullptr) e.frame.lightCount = 0;
    e.cull = CullConstantsOf(frame.aperture, frame.aspect);
    ID3D11DeviceContext* context = e.services ? e.services->Context() : nullptr;
    // The cockpit camera is written once here, which is why SetupCockpitPipeline merely binds its
    // buffer. Without services the context is null and the write is skipped, while the frame and
    // culling constants are still set.
    WriteDynamic(context, e.cockpitBuffer.Get(), &frame.cockpitViewProjection,
                 sizeof(frame.cockpitViewProjection));
}

// Discarding gives fresh memory with undefined contents, so the data must cover everything the
// shader reads, not just the changed part. The size must not exceed the buffer's; it is not
// checked here. When the map fails, the buffer keeps its former contents.
void WriteDynamic(ID3D11DeviceContext* context, ID3D11Buffer* buffer, const void* data,
                  std::size_t size)
{
    if (context == nullptr || buffer == nullptr) return;
    D3D11_MAPPED_SUBRESOURCE mapped = {};
    if (FAILED(context->Map(buffer, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped))) return;
    std::memcpy(mapped.pData, data, size);
    context->Unmap(buffer, 0);
}

void WriteObjectConstants(MeshEffects& e, const MeshLighting& lighting, unsigned lightCount)
{
    ID3D11DeviceContext* context = e.services ? e.services->Context() : nullptr;
    if (context == nullptr) return;
    MeshObjectConstants constants;
    constants.viewProjection = e.frame.viewProjection;
    constants.lighting = lighting;
    // Limited to the records the light buffer really holds: a request for 8 in a frame with 3
    // lights gives 3. Beyond that count the discarded buffer is undefined.
    constants.lightCount = std::min<unsigned>(lightCount, e.frame.lightCount);
    WriteDynamic(context, e.objectVertexBuffer.Get(), &constants, sizeof(constants));
    // The same lighting goes to the pixel stage as a block of its own, because the vertex buffer
    // written above also carries the camera and light count.
    WriteObjectLighting(e, lighting);
}

void WriteObjectLighting(MeshEffects& e, const MeshLighting& lighting)
{
    WritePixelBlock(e, MeshPixelBlock::Lighting, &lighting, sizeof(lighting));
}

void UsePixelBlocks(MeshEffects& e, MeshPixelBlock b0, MeshPixelBlock b1)
{
    ID3D11DeviceContext* context = e.services ? e.services->Context() : nullptr;
    if (context == nullptr) return;
    const MeshPixelBlock slots[2] = {b0, b1};
    for (UINT slot = 0; slot < 2; ++slot) {
        // A slot the pipeline leaves alone holds no block of ours from now on.
        e.pixelSlots[slot] = slots[slot];
        if (slots[slot] == MeshPixelBlock::None) continue;
        // Null until the block is first written, in which case the slot is bound empty; the next
        // WritePixelBlock of that block fills it.
        ID3D11Buffer* buffer = e.latestBlock[size_t(slots[slot])].Get();
        context->PSSetConstantBuffers(slot, 1, &buffer);
    }
}

void WritePixelBlock(MeshEffects& e, MeshPixelBlock block, const void* data, std::size_t size)
{
    ID3D11DeviceContext* context = e.services ? e.services->Context() : nullptr;
    ID3D11Device* device = e.services ? e.services->Device() : nullptr;
    if (context == nullptr || block == MeshPixelBlock::None) return;
    // The cache answers with a buffer for this value. If it has none to give, the previous value
    // stays both the latest and bound.
    ID3D11Buffer* buffer = e.pixelBlocks[size_t(block)].Get(device, data, size);
    if (buffer == nullptr) return;
    // Recorded even when no slot holds the block now, so that a later UsePixelBlocks can bind it
    // without another write.
    e.latestBlock[size_t(block)] = buffer;
    // Bound at every write, the same value too: another program may have taken the slot since
    // the set-up (the planets' and the sky's pixel blocks use b0 and b1 as well).
    for (UINT slot = 0; slot < 2; ++slot)
        if (e.pixelSlots[slot] == block) context->PSSetConstantBuffers(slot, 1, &buffer);
}

// ---------------------------------------------------------------------------------------------
// Pipeline set-ups
// ---------------------------------------------------------------------------------------------

void SetupMeshPipeline(MeshEffects& e)
{
    ID3D11DeviceContext* context = e.services ? e.services->Context() : nullptr;
    const SharedStates* shared = e.services ? e.services->Shared() : nullptr;
    // Needs the frame to be set already, since the light buffer is filled from it below. The blend
    // state is not touched, so it stays as the caller or an earlier pipeline left it.
    if (context == nullptr) return;
    context->IASetInputLayout(e.meshLayout.Get());
    context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    context->VSSetShader(e.meshVS.Get(), nullptr, 0);
    if (shared) context->RSSetState(shared->rasterSolidCullBack.Get());
    context->OMSetDepthStencilState(e.depthState.Get(), 0);
    // The array order is the register order: lights in b0, object constants in b1, group constants
    // in b2.
    ID3D11Buffer* vs[3] = {e.lightBuffer.Get(), e.objectVertexBuffer.Get(), e.groupBuffer.Get()};
    context->VSSetConstantBuffers(0, 3, vs);
    context->PSSetShader(e.meshPS.Get(), nullptr, 0);
    UsePixelBlocks(e, MeshPixelBlock::Lighting, MeshPixelBlock::Material);
    ID3D11SamplerState* sampler = e.meshSampler.Get();
    context->PSSetSamplers(0, 1, &sampler);

    // The light buffer: the planet's fog and the scene's local lights.
    if (!e.lightBuffer) return;
    D3D11_MAPPED_SUBRESOURCE mapped = {};
    if (FAILED(context->Map(e.lightBuffer.Get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped))) return;
    auto* bytes = static_cast<uint8_t*>(mapped.pData);
    if (const MeshPlanetLight* planet = e.frame.planetLight) {
        // Byte layout: mode at 0, colour at 4 to 15, intensity at 16 to 19. The gap up to the
        // records at 32 is not written.
        std::memcpy(bytes, &planet->mode, 4);
        std::memcpy(bytes + 4, planet->colour, 12);
        std::memcpy(bytes + 16, &planet->intensity, 4);
    } else {
        // Mode 0 means no fog. It has to be written although there is no planet, because the
        // discard leaves the old mode undefined; the colour and intensity stay unwritten.
        const uint32_t zero = 0;
        std::memcpy(bytes, &zero, 4);
    }
    if (e.frame.lightCount > 0) {
        std::memcpy(bytes + kLightRecordsOffset, e.frame.lights,
                    e.frame.lightCount * sizeof(LocalLightRecord));
    }
    context->Unmap(e.lightBuffer.Get(), 0);
}

void SetupBaseTilePipeline(MeshEffects& e)
{
    ID3D11DeviceContext* context = e.services ? e.services->Context() : nullptr;
    const SharedStates* shared = e.services ? e.services->Shared() : nullptr;
    if (context == nullptr) return;
    context->IASetInputLayout(e.meshLayout.Get());
    context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    context->VSSetShader(e.tileVS.Get(), nullptr, 0);
    context->PSSetShader(e.tilePS.Get(), nullptr, 0);
    // The mirrored sampler is used for tiles, not the wrapping, item-dependent one of the mesh and
    // cockpit paths.
    ID3D11SamplerState* sampler = e.tileSampler.Get();
    context->PSSetSamplers(0, 1, &sampler);
    const float factor[4] = {1, 1, 1, 1};
    if (shared) {
        context->OMSetBlendState(shared->blendAlphaRGB.Get(), factor, 0xFFFFFFFF);
        context->RSSetState(shared->rasterSolidCullBack.Get());
        // Tiles neither test nor write depth, so their order of drawing decides what is on top.
        context->OMSetDepthStencilState(shared->depthOff.Get(), 0);
    }
    ID3D11Buffer* vs[2] = {e.tileBuffer.Get(), e.twoMatrixBuffer.Get()};
    context->VSSetConstantBuffers(0, 2, vs);
    // PS b1 carries the tile's sun direction, which the tile pass writes per tile.
    UsePixelBlocks(e, MeshPixelBlock::Lighting, MeshPixelBlock::Colour);

    const MeshPlanetLight* planet = e.frame.planetLight;
    // The tile constants come from the planet, so the frame must carry one for the tile buffer to
    // be filled by this set-up.
    if (planet == nullptr || !e.tileBuffer) return;
    struct TileConstants {
        D3DXMATRIX viewProjection;
        uint32_t mode;
        float colour[3];
        float sunDirection[3];
        float density;
        float haze;
        float ambient;
        float intensity;
        float sunRadius;
    } constants;
    // Adds up as 64 for the matrix, 16 for mode and colour, 16 for sun direction and density, and
    // 16 for the last four floats. Each float3 shares a 16-byte register with one scalar, as
    // shader packing demands; reordering fields could keep the size and still break the match.
    static_assert(sizeof(TileConstants) == 112);
    constants.viewProjection = e.frame.viewProjection;
    constants.mode = planet->mode;
    std::memcpy(constants.colour, planet->colour, 12);
    std::memcpy(constants.sunDirection, planet->sunDirection, 12);
    constants.density = planet->density;
    constants.haze = planet->haze;
    constants.ambient = planet->ambient;
    constants.intensity = planet->intensity;
    constants.sunRadius = planet->sunRadius;
    WriteDynamic(context, e.tileBuffer.Get(), &constants, sizeof(constants));
}

void SetupShadowPipeline(MeshEffects& e)
{
    ID3D11DeviceContext* context = e.services ? e.services->Context() : nullptr;
    const SharedStates* shared = e.services ? e.services->Shared() : nullptr;
    if (context == nullptr) return;
    context->IASetInputLayout(e.shadowLayout.Get());
    context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    context->VSSetShader(e.shadowVS.Get(), nullptr, 0);
    context->PSSetShader(e.shadowPS.Get(), nullptr, 0);
    const float factor[4] = {1, 1, 1, 1};
    if (shared) {
        context->OMSetBlendState(shared->blendAlphaRGB.Get(), factor, 0xFFFFFFFF);
        context->RSSetState(shared->rasterSolidCullBack.Get());
    }
    // The 1 is the reference value that MakeShadowStencil's comparison and REPLACE work with;
    // another value with bit 0 clear would no longer mark pixels.
    context->OMSetDepthStencilState(e.shadowStencil.Get(), 1);
    ID3D11Buffer* vs = e.matrixBuffer.Get();
    context->VSSetConstantBuffers(0, 1, &vs);
    // The colour block carries the shadow's darkness. With None in the second slot, material
    // writes made during this pass are remembered but not bound.
    UsePixelBlocks(e, MeshPixelBlock::Colour, MeshPixelBlock::None);
}

void SetupCockpitPipeline(MeshEffects& e)
{
    ID3D11DeviceContext* context = e.services ? e.services->Context() : nullptr;
    const SharedStates* shared = e.services ? e.services->Shared() : nullptr;
    if (context == nullptr) return;
    context->IASetInputLayout(e.meshLayout.Get());
    context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    context->VSSetShader(e.vcVS.Get(), nullptr, 0);
    // The matrix buffer sits in b1 here but in b0 of the shadow path. Both share its contents, so
    // a matrix left by one path must be overwritten before the other draws.
    ID3D11Buffer* vs[2] = {e.cockpitBuffer.Get(), e.matrixBuffer.Get()};
    context->VSSetConstantBuffers(0, 2, vs);
    // No pixel shader is bound in this set-up: the cockpit has separate ones for plain groups,
    // MFDs and the HUD, so the draw has to choose. The blocks and sampler bound here stay in place
    // across that choice.
    UsePixelBlocks(e, MeshPixelBlock::Lighting, MeshPixelBlock::Material);
    ID3D11SamplerState* sampler = e.meshSampler.Get();
    context->PSSetSamplers(0, 1, &sampler);
    const float factor[4] = {1, 1, 1, 1};
    if (shared) {
        context->OMSetBlendState(shared->blendAlphaRGB.Get(), factor, 0xFFFFFFFF);
        context->RSSetState(shared->rasterSolidCullBack.Get());
    }
    context->OMSetDepthStencilState(e.depthState.Get(), 0);
}
