// VesselEffects.h: what every vessel draws with, made once per render window after the mesh
// effects and the Sun's billboard program: the programs of "Vessel.fx" (the mesh layout and
// buffers of the mesh effects, with the beacon light buffer at VS b3 and the vessel's world
// matrix at VS b4), the flame vertex and index buffers, the bounding-box line buffer, and the
// beacon, flame and reentry textures. Flames, glows and beacons are drawn with the billboard
// program, the bounding boxes with the CelSphere line program.
//
// The beacon, world and flame buffers change between the draws of one frame (per vessel, per
// flame), so they are dynamic and written with Map(WRITE_DISCARD); the layouts and registers
// are the vessel shader's and the billboard shader's contracts.
//
// Render thread (the host's thread while frames are drawn single-threaded).
#pragma once

#include "client/Services.h"
#include "mesh/MeshEffects.h"
#include "mesh/VesselFlames.h"

#include <d3d11.h>
#include <wrl/client.h>

using Microsoft::WRL::ComPtr;

class D3D11Mesh;
class D3D11Surface;
class TextureManager;
struct BillBoardEffect;
struct CelSphereEffect;

struct VesselEffects {
    ComPtr<ID3D11VertexShader> vesselVS;
    ComPtr<ID3D11PixelShader> vesselPS;
    ComPtr<ID3D11Buffer> beaconBuffer;  // VS b3, 384 bytes: 8 BeaconLightEntry
    ComPtr<ID3D11Buffer> worldBuffer;   // VS b4, 64 bytes: the vessel's world matrix
    ComPtr<ID3D11Buffer> flameVertices;  // 8 FlameVertex, dynamic
    ComPtr<ID3D11Buffer> flameIndices;   // kFlameIndices, 16-bit
    ComPtr<ID3D11Buffer> boxVertices;    // 24 line vertices of 16 bytes, dynamic
    // Held by the texture manager; none when a file is missing (what it textures is then not
    // drawn).
    D3D11Surface* beaconTextures[3] = {};  // "Ball.dds", "Ball2.dds", "Ball3.dds"
    D3D11Surface* exhaustTexture = nullptr;  // "Exhaust.dds"
    D3D11Surface* reentryTexture = nullptr;  // "Reentry.dds"
    // The fog of the planet that lights the meshes, as the frame of the vessel pass holds it.
    MeshPlanetLight planetLight;

    Services* services = nullptr;            // borrowed
    TextureManager* textures = nullptr;      // borrowed
    MeshEffects* meshes = nullptr;           // borrowed: its buffers, states and frame
    const BillBoardEffect* billBoard = nullptr;  // borrowed
    const CelSphereEffect* lines = nullptr;      // borrowed
};

// Everything in its order; a shader that fails is reported by the compile convention and the
// draws that need it are skipped. The result is the first failure.
HRESULT CreateVesselEffects(Services& services, TextureManager& textures, MeshEffects& meshes,
                            const BillBoardEffect* billBoard, const CelSphereEffect* lines,
                            VesselEffects& effects);
// Every object goes; the textures go back to the texture manager.
void ReleaseVesselEffects(VesselEffects& effects);

// The pipeline set-ups before a batch of vessels; false (and nothing bound) when a program
// they need is missing. The mesh effects' frame must have been set for the frame.
bool SetupVesselPipeline(VesselEffects& effects);
bool SetupFlamePipeline(VesselEffects& effects);
bool SetupBeaconPipeline(VesselEffects& effects);

// Dynamic buffer writes of the vessel passes: the beacon light buffer and the vessel's world.
void WriteVesselConstants(VesselEffects& effects, const BeaconLightEntry (&beacons)[8],
                          const D3DXMATRIX& world);
// The flame vertex buffer's first `count` vertices (WRITE_DISCARD).
void WriteFlameVertices(VesselEffects& effects, const FlameVertex* vertices, unsigned count);
// The billboard program's matrix (VS b0) and colour (PS b0) of the next flame or beacon.
void WriteBillBoardConstants(VesselEffects& effects, const D3DXMATRIX& transform,
                             const float (&colour)[4]);

// The mesh's box as 12 green lines through `world` (camera-relative, row-vector), drawn with
// the line program over the scene's depth; it leaves the line program bound.
void DrawMeshBox(VesselEffects& effects, const D3D11Mesh& mesh, const D3DXMATRIX& world);

// The effects of the current render window, none between render windows.
extern VesselEffects* gVesselEffects;
