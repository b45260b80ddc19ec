// MeshEffects.h: what every mesh draws with, made once per render window: the programs of
// "Mesh.fx", "VC.fx", "Mesh_Shadow.fx" and "Mesh_BaseTile.fx", the mesh and shadow input
// layouts, the samplers, the depth-stencil states and the constant buffers; and the frame's
// camera, lights and cockpit displays that the draw paths read.
//
// Every constant buffer here changes between the draws of one frame (per object, group or
// material, and the matrix, two-matrix and colour buffers of the cockpit, tile and shadow
// paths, which the mesh effects keep for themselves), so each is dynamic and written with
// Map(WRITE_DISCARD): UpdateSubresource of a buffer that a queued draw still reads stalls this
// device. Their layouts and registers are the shaders' contracts.
//
// Render thread (the host's thread while frames are drawn single-threaded).
#pragma once

#include "client/ConstantBlocks.h"
#include "client/Services.h"
#include "mesh/MeshModel.h"
#include "scene/LocalLights.h"

#include <d3d11.h>
#include <wrl/client.h>

#include <cstdint>
#include <functional>

using Microsoft::WRL::ComPtr;

class D3D11Surface;
class TextureManager;

// What a planet that lights meshes publishes for them (fog and sun of the camera's planet).
struct MeshPlanetLight {
    uint32_t mode = 0;  // fog mode; 0 no fog
    float colour[3] = {};
    float intensity = 0;  // fog density
    float sunDirection[3] = {0, -1, 0};
    float haze = 0;
    float ambient = 0;
    float sunRadius = 0;
    float density = 0;
};

// A virtual-cockpit display of the focus vessel: its mesh index in the vessel's list and its
// group (-1: no display), with the host's surface.
struct MeshDisplay {
    int32_t mesh = -1;
    int32_t group = -1;
    D3D11Surface* surface = nullptr;
};

// The frame as the draw paths see it; matrices row-vector, camera-relative.
struct MeshFrame {
    D3DXMATRIX view = D3DXMATRIX::Identity();
    D3DXMATRIX viewProjection = D3DXMATRIX::Identity();
    D3DXMATRIX cockpitViewProjection = D3DXMATRIX::Identity();
    float aperture = 0.35f;  // half the vertical field of view (radians)
    float aspect = 1.0f;
    const LocalLightRecord* lights = nullptr;
    unsigned lightCount = 0;
    const MeshPlanetLight* planetLight = nullptr;
    MeshDisplay hud;
    MeshDisplay mfds[10];
};

// The lighting block of an object (VS b1 at 64 and PS b0): four float4.
struct MeshLighting {
    float sunDirection[4] = {0, 1, 0, 1};  // direction the light travels, w = 1
    float ambient[4] = {0, 0, 0, 1};
    float sunColour[4] = {1, 1, 1, 1};
    float specularColour[4] = {1, 1, 1, 1};
};
static_assert(sizeof(MeshLighting) == 64);

// VS b1 of the normal path.
struct MeshObjectConstants {
    D3DXMATRIX viewProjection;
    MeshLighting lighting;
    uint32_t lightCount = 0;
    uint32_t unused[3] = {};
};
static_assert(sizeof(MeshObjectConstants) == 144);

// The pixel constants of the mesh programs: the object's lighting (64 bytes, MeshLighting),
// the group's material (64, MeshMaterial) and a colour (16: the shared colour buffer's layout;
// the base tile's sun direction, the shadow's darkness, a flame's colour).
enum class MeshPixelBlock : uint8_t { None, Lighting, Material, Colour };

struct MeshEffects {
    ComPtr<ID3D11VertexShader> meshVS;
    ComPtr<ID3D11InputLayout> meshLayout;
    ComPtr<ID3D11PixelShader> meshPS;
    ComPtr<ID3D11VertexShader> vcVS;
    ComPtr<ID3D11PixelShader> vcPS, mfdPS, hudPS;
    ComPtr<ID3D11VertexShader> shadowVS;
    ComPtr<ID3D11InputLayout> shadowLayout;
    ComPtr<ID3D11PixelShader> shadowPS;
    ComPtr<ID3D11VertexShader> tileVS;
    ComPtr<ID3D11PixelShader> tilePS;
    ComPtr<ID3D11SamplerState> tileSampler, meshSampler, clampSampler;
    ComPtr<ID3D11DepthStencilState> shadowStencil, depthState;
    // Constant buffers (bytes) of the vertex programs, all dynamic.
    ComPtr<ID3D11Buffer> lightBuffer;         // 1184
    ComPtr<ID3D11Buffer> objectVertexBuffer;  // 144
    ComPtr<ID3D11Buffer> groupBuffer;         // 80
    ComPtr<ID3D11Buffer> tileBuffer;          // 112
    ComPtr<ID3D11Buffer> cockpitBuffer;       // 64
    ComPtr<ID3D11Buffer> matrixBuffer;        // 64: the shared matrix buffer's layout
    ComPtr<ID3D11Buffer> twoMatrixBuffer;     // 128: the shared two-matrix buffer's layout
    // The pixel constants: one buffer per value (ConstantBlocks says why), a cache for each
    // block so that a value that changes every frame (the lighting) neither lengthens the
    // search for those that stay (the materials) nor makes them be made again; the latest of
    // each block, and which block each of PS b0 and b1 holds in the pipeline set up last. The
    // latest are held here, not only by the cache: a buffer the cache lets go while it is the
    // latest would otherwise die, and a new one could come at its address.
    ConstantBlocks pixelBlocks[4];               // by MeshPixelBlock
    ComPtr<ID3D11Buffer> latestBlock[4];         // by MeshPixelBlock
    MeshPixelBlock pixelSlots[2] = {};
    MeshLighting defaultLighting;             // every object's starting block
    MeshMaterial defaultMaterial = DefaultMeshMaterial();

    MeshFrame frame;
    CullConstants cull;
    // Told the surface that a cockpit frame showed as the head-up display.
    std::function<void(SURFHANDLE)> noteHudSurface;

    Services* services = nullptr;         // borrowed
    TextureManager* textures = nullptr;   // borrowed
};

// Everything in its order; a shader that fails is reported by the compile convention and its
// draws are skipped. The result is the first failure. ambientLevel is the host's parameter 14
// (0 .. 255).
HRESULT CreateMeshEffects(Services& services, TextureManager& textures, unsigned ambientLevel,
                          MeshEffects& effects);
void ReleaseMeshEffects(MeshEffects& effects);

// The frame's camera, lights and displays, and the culling constants from its aperture.
void SetMeshFrame(MeshEffects& effects, const MeshFrame& frame);

// The pipeline set-ups before a batch of meshes.
void SetupMeshPipeline(MeshEffects& effects);
void SetupBaseTilePipeline(MeshEffects& effects);
void SetupShadowPipeline(MeshEffects& effects);
// The cockpit path's bindings (the vessel's cockpit set-up): VS_VC, the cockpit camera, the
// matrix buffer, the object pixel and material buffers, the mesh sampler, alpha blending.
void SetupCockpitPipeline(MeshEffects& effects);

// The caller's object constants of the normal path (VS b1 and PS b0).
void WriteObjectConstants(MeshEffects& effects, const MeshLighting& lighting,
                          unsigned lightCount);
// The object's lighting block alone (cockpit and tile paths).
void WriteObjectLighting(MeshEffects& effects, const MeshLighting& lighting);

// The pipeline set-ups say which block PS b0 and b1 hold (None: no block of the meshes) and
// bind the latest value of each; a block written after binds its new value where the pipeline
// holds it.
void UsePixelBlocks(MeshEffects& effects, MeshPixelBlock b0, MeshPixelBlock b1);
void WritePixelBlock(MeshEffects& effects, MeshPixelBlock block, const void* data,
                     std::size_t size);

// Dynamic buffer writes.
void WriteDynamic(ID3D11DeviceContext* context, ID3D11Buffer* buffer, const void* data,
                  std::size_t size);

// The effects of the current render window, none between render windows.
extern MeshEffects* gMeshEffects;
