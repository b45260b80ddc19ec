// VesselEffects.cpp: making and releasing the vessel effects, and the set-ups of the vessel,
// flame and beacon passes.
#include "mesh/VesselEffects.h"

#include "celestial/CelSphereEffect.h"
#include "client/D3D11Helpers.h"
#include "mesh/D3D11Mesh.h"
#include "mesh/MeshEffects.h"
#include "scene/BillBoardEffect.h"
#include "surface/TextureManager.h"

#include <cstring>
#include <iterator>

// Gathers the shaders, buffers and textures that vessels, flames, beacons and bounding boxes are
// drawn with, and puts the pipeline into the state each of these needs. CreateVesselEffects fills
// one VesselEffects, and the other functions work on that struct, borrowing layouts, states and
// the matrix buffer from the mesh, billboard and line effects it points to. A pass first calls its
// set-up and draws only if that answers true, then writes the changing data through the Write
// functions before each draw. The beacon set-up is the flame set-up with other geometry and depth.
// DrawMeshBox stands apart: it binds, writes and draws in one call.
VesselEffects* gVesselEffects = nullptr;

namespace {

constexpr const char* kVesselFile = "Vessel.fx";
// The order counts: BeaconShapeTexture answers 0, 1 or 2 for the three balls.
constexpr const char* kBeaconTextures[3] = {"Ball.dds", "Ball2.dds", "Ball3.dds"};
constexpr UINT kBoxVertexStride = 16;

// Lets creation go on after a failure and still report it: only the first failing result is kept.
// S_OK, E_FAIL, E_OUTOFMEMORY in turn leave E_FAIL.
struct FirstFailure {
    HRESULT hr = S_OK;
    void operator()(HRESULT next)
    {
        if (SUCCEEDED(hr) && FAILED(next)) hr = next;
    }
};

// Null until CreateVesselEffects has set the services. Releasing the effects does not clear them,
// so a context alone does not mean that the effects exist; the set-ups test meshes too.
ID3D11DeviceContext* ContextOf(const VesselEffects& e)
{
    return e.services ? e.services->Context() : nullptr;
}

// A texture of the client's own; none without its file.
D3D11Surface* Load(TextureManager& textures, const char* name)
{
    return textures.Loader().LoadTexture(name, 0);
}

// Takes the pointer by reference and clears it, so a second release of the same slot does nothing.
void Release(TextureManager* textures, D3D11Surface*& surface)
{
    if (textures && surface) textures->Registry().ReleaseSurface(surface);
    surface = nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Making and releasing
// ---------------------------------------------------------------------------------------------

HRESULT CreateVesselEffects(Services& services, TextureManager& textures, MeshEffects& meshes,
                            const BillBoardEffect* billBoard, const CelSphereEffect* lines,
                            VesselEffects& e)
{
    // Must come before the pointers are replaced: the old textures have to go back to the manager
    // they were loaded from, which e.textures still names here.
    ReleaseVesselEffects(e);
    e.services = &services;
    e.textures = &textures;
    e.meshes = &meshes;
    e.billBoard = billBoard;
    e.lines = lines;
    ID3D11Device* device = services.Device();
    if (device == nullptr) return E_FAIL;
    FirstFailure first;

    // The mesh layout is the mesh effects': the vessel program takes the same vertices.
    ComPtr<ID3D11InputLayout> none;
    first(services.VertexShader(kVesselFile, "VS_Mesh", nullptr, 0, e.vesselVS, none));
    first(services.PixelShader(kVesselFile, "PS_Mesh", e.vesselPS));

    // Textures stay out of `first`: a missing file leaves a null surface and does not fail the
    // creation.
    for (int i = 0; i < 3; ++i) e.beaconTextures[i] = Load(textures, kBeaconTextures[i]);
    e.exhaustTexture = Load(textures, "Exhaust.dds");
    e.reentryTexture = Load(textures, "Reentry.dds");

    const UINT cb = D3D11_BIND_CONSTANT_BUFFER;
    // 8 entries of 48 bytes make 384, a multiple of 16 as a constant buffer's size must be, and
    // exactly what WriteVesselConstants writes.
    first(CreateDynamicBuffer(device, cb, sizeof(BeaconLightEntry) * kBeaconLightEntries,
                              e.beaconBuffer));
    first(CreateDynamicBuffer(device, cb, sizeof(D3DXMATRIX), e.worldBuffer));
    // Room for one exhaust at a time: the eight vertices ExhaustVertices gives, 160 bytes.
    // WriteFlameVertices caps its count at the same 8.
    first(CreateDynamicBuffer(device, D3D11_BIND_VERTEX_BUFFER, sizeof(FlameVertex) * 8,
                              e.flameVertices));
    first(CreateBuffer(device, sizeof(kFlameIndices), D3D11_USAGE_DEFAULT,
                       D3D11_BIND_INDEX_BUFFER, 0, kFlameIndices, e.flameIndices));
    // 12 edges with two ends each, not indexed: 24 vertices.
    first(CreateDynamicBuffer(device, D3D11_BIND_VERTEX_BUFFER, kBoxVertexStride * 24,
                              e.boxVertices));
    return first.hr;
}

// The texture manager must still exist while surfaces are held, as they are handed back to it
// here. With meshes cleared, the set-ups answer false and DrawMeshBox returns early until the next
// creation.
void ReleaseVesselEffects(VesselEffects& e)
{
    e.vesselVS.Reset();
    e.vesselPS.Reset();
    e.beaconBuffer.Reset();
    e.worldBuffer.Reset();
    e.flameVertices.Reset();
    e.flameIndices.Reset();
    e.boxVertices.Reset();
    for (D3D11Surface*& s : e.beaconTextures) Release(e.textures, s);
    Release(e.textures, e.exhaustTexture);
    Release(e.textures, e.reentryTexture);
    e.meshes = nullptr;
    e.billBoard = nullptr;
    e.lines = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Buffers
// ---------------------------------------------------------------------------------------------

void WriteVesselConstants(VesselEffects& e, const BeaconLightEntry (&beacons)[8],
                          const D3DXMATRIX& world)
{
    // A discarding write leaves nothing of the old contents, so the whole array goes over, unused
    // entries included. Both buffers may be written while bound: the next draw reads the new
    // contents.
    ID3D11DeviceContext* context = ContextOf(e);
    WriteDynamic(context, e.beaconBuffer.Get(), beacons, sizeof(beacons));
    WriteDynamic(context, e.worldBuffer.Get(), &world, sizeof(world));
}

void WriteFlameVertices(VesselEffects& e, const FlameVertex* vertices, unsigned count)
{
    // A larger count would run past the buffer's 160 bytes; vertices after the eighth are dropped.
    if (count > 8) count = 8;
    WriteDynamic(ContextOf(e), e.flameVertices.Get(), vertices, count * sizeof(FlameVertex));
}

void WriteBillBoardConstants(VesselEffects& e, const D3DXMATRIX& transform,
                             const float (&colour)[4])
{
    // The matrix buffer belongs to the mesh effects, so the matrix it held before is gone
    // afterwards. SetupFlamePipeline binds this same buffer at VS b0 and selects the Colour block,
    // which is how the values reach the billboard program.
    if (e.meshes == nullptr) return;
    ID3D11DeviceContext* context = ContextOf(e);
    WriteDynamic(context, e.meshes->matrixBuffer.Get(), &transform, sizeof(transform));
    WritePixelBlock(*e.meshes, MeshPixelBlock::Colour, colour, sizeof(colour));
}

// ---------------------------------------------------------------------------------------------
// Pipeline set-ups
// ---------------------------------------------------------------------------------------------

bool SetupVesselPipeline(VesselEffects& e)
{
    ID3D11DeviceContext* context = ContextOf(e);
    // Tested before the first bind, so that a false answer leaves the pipeline as it was.
    if (context == nullptr || e.meshes == nullptr || !e.vesselVS || !e.vesselPS ||
        !e.meshes->meshLayout) {
        return false;
    }
    // The mesh pipeline (layout, states, buffers b0 to b2, the light buffer's fill) with the
    // vessel program and its two buffers of its own.
    SetupMeshPipeline(*e.meshes);
    // Set after the mesh set-up, so that the vessel program is the one left bound whatever that
    // call binds.
    context->VSSetShader(e.vesselVS.Get(), nullptr, 0);
    context->PSSetShader(e.vesselPS.Get(), nullptr, 0);
    // The array order gives the registers: starting at slot 3, the beacon buffer lands in b3 and
    // the world matrix in b4.
    ID3D11Buffer* vs[2] = {e.beaconBuffer.Get(), e.worldBuffer.Get()};
    context->VSSetConstantBuffers(3, 2, vs);
    return true;
}

// Binds what flames have in common; the texture, the vertices, the matrix and the colour of each
// flame are left to the caller.
bool SetupFlamePipeline(VesselEffects& e)
{
    ID3D11DeviceContext* context = ContextOf(e);
    const SharedStates* shared = e.services ? e.services->Shared() : nullptr;
    if (context == nullptr || shared == nullptr || e.meshes == nullptr || e.billBoard == nullptr ||
        !e.billBoard->Complete() || !e.flameVertices || !e.flameIndices) {
        return false;
    }
    context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    context->IASetInputLayout(e.billBoard->layout.Get());
    const UINT stride = sizeof(FlameVertex), offset = 0;
    ID3D11Buffer* vb = e.flameVertices.Get();
    context->IASetVertexBuffers(0, 1, &vb, &stride, &offset);
    // 16-bit to match the uint16_t elements of kFlameIndices.
    context->IASetIndexBuffer(e.flameIndices.Get(), DXGI_FORMAT_R16_UINT, 0);
    ID3D11Buffer* matrix = e.meshes->matrixBuffer.Get();
    context->VSSetConstantBuffers(0, 1, &matrix);
    context->VSSetShader(e.billBoard->vertexShader.Get(), nullptr, 0);
    UsePixelBlocks(*e.meshes, MeshPixelBlock::Colour, MeshPixelBlock::None);
    ID3D11SamplerState* sampler = shared->linearWrapSampler.Get();
    context->PSSetSamplers(0, 1, &sampler);
    context->PSSetShader(e.billBoard->pixelShader.Get(), nullptr, 0);
    const float factor[4] = {1, 1, 1, 1};
    context->OMSetBlendState(shared->blendAlphaRGB.Get(), factor, 0xFFFFFFFF);
    // Flames are tested against the depth already drawn, so nearer geometry hides them, but write
    // none: blended quads that overlap must not cut each other out.
    context->OMSetDepthStencilState(shared->depthTestNoWrite.Get(), 0);
    // Flames and glows are seen from either side: which side faces the camera depends on
    // where the camera is.
    context->RSSetState(shared->rasterSolidNoCull.Get());
    return true;
}

// Takes over the flame set-up's program, blending, sampler and culling, then replaces geometry and
// depth. Beacons therefore also need the flame buffers to exist, though they do not draw from
// them.
bool SetupBeaconPipeline(VesselEffects& e)
{
    ID3D11DeviceContext* context = ContextOf(e);
    const SharedStates* shared = e.services ? e.services->Shared() : nullptr;
    // A true answer from the flame set-up also proves the context and the billboard effect
    // non-null, which the lines below rely on.
    if (!SetupFlamePipeline(e) || shared == nullptr) return false;
    // The quad is a plain strip drawn without indices.
    context->IASetIndexBuffer(nullptr, DXGI_FORMAT_R32_UINT, 0);
    const UINT stride = kBillBoardStride, offset = 0;
    ID3D11Buffer* quad = e.billBoard->quad.Get();
    context->IASetVertexBuffers(0, 1, &quad, &stride, &offset);
    context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
    context->OMSetDepthStencilState(shared->depthOff.Get(), 0);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Bounding boxes
// ---------------------------------------------------------------------------------------------

void DrawMeshBox(VesselEffects& e, const D3D11Mesh& mesh, const D3DXMATRIX& world)
{
    // Replaces the layout, programs, VS b0, PS b1, vertex buffer, blend and depth states and
    // restores none of them, so SetupVesselPipeline has to run again before the next mesh. The
    // rasterizer state is the one already bound.
    ID3D11DeviceContext* context = ContextOf(e);
    const SharedStates* shared = e.services ? e.services->Shared() : nullptr;
    if (context == nullptr || shared == nullptr || e.lines == nullptr || !e.lines->Complete() ||
        !e.boxVertices || e.meshes == nullptr) {
        return;
    }
    const MeshBounds& b = mesh.Bounds();
    const D3DXVECTOR3 lo = b.boxMin, hi = b.boxMax;
    // Bits 0, 1 and 2 of k choose the high side in x, y and z: k = 5 gives (hi.x, lo.y, hi.z).
    auto corner = [&](int k) {
        return D3DXVECTOR3((k & 1) ? hi.x : lo.x, (k & 2) ? hi.y : lo.y, (k & 4) ? hi.z : lo.z);
    };
    // The twelve edges: corners that differ in one bit.
    struct LineVertex {
        float x, y, z, w;
    } vertices[24];
    static_assert(sizeof(LineVertex) == kBoxVertexStride);
    int n = 0;
    for (int k = 0; k < 8; ++k) {
        for (int bit = 1; bit < 8; bit <<= 1) {
            // Each edge is taken only from the end whose bit is clear, otherwise it would come
            // twice and overrun the array. Corner 0 starts three edges, corners 1, 2 and 4 two
            // each, 3, 5 and 6 one each, 7 none: 3 + 6 + 3 = 12 edges, 24 vertices.
            if (k & bit) continue;
            const D3DXVECTOR3 a = corner(k), c = corner(k | bit);
            vertices[n++] = {a.x, a.y, a.z, 1.0f};
            vertices[n++] = {c.x, c.y, c.z, 1.0f};
        }
    }
    WriteDynamic(context, e.boxVertices.Get(), vertices, sizeof(vertices));
    // Row-vector order: world first, then the view and projection of the mesh effects' frame,
    // which must already be the current one.
    const D3DXMATRIX transform = world * e.meshes->frame.viewProjection;
    const float green[4] = {0.3f, 1.0f, 0.3f, 1.0f};
    // The line program's own layout and buffers (VS b0 matrix, PS b1 colour).
    context->IASetInputLayout(e.lines->layout.Get());
    context->VSSetShader(e.lines->vertexShader.Get(), nullptr, 0);
    ID3D11Buffer* matrix = e.lines->matrixBuffer.Get();
    context->VSSetConstantBuffers(0, 1, &matrix);
    ID3D11Buffer* colour = e.lines->colourBuffer.Get();
    context->PSSetConstantBuffers(1, 1, &colour);
    WriteDynamic(context, matrix, &transform, sizeof(transform));
    WriteDynamic(context, colour, green, sizeof(green));
    context->PSSetShader(e.lines->lineShader.Get(), nullptr, 0);
    context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_LINELIST);
    const UINT stride = kBoxVertexStride, offset = 0;
    ID3D11Buffer* vb = e.boxVertices.Get();
    context->IASetVertexBuffers(0, 1, &vb, &stride, &offset);
    const float factor[4] = {1, 1, 1, 1};
    context->OMSetBlendState(shared->blendOff.Get(), factor, 0xFFFFFFFF);
    context->OMSetDepthStencilState(e.meshes->depthState.Get(), 0);
    context->Draw(24, 0);
}
