// D3D11Mesh.h: a mesh with its GPU buffers (one vertex and one index buffer for all groups,
// and the positions-only shadow buffers with mesh-absolute 32-bit indices when asked for), the
// mesh and group transforms of animation, and the draw paths: the normal path, the virtual
// cockpit, base tiles and ground shadows. The draws use the effects of the render window
// (gMeshEffects) and the frame set on them.
//
// World matrices are row-vector with the camera-relative position in the bottom row.
//
// Made, edited and destroyed on the host's thread; drawn on the render thread.
#pragma once

#include "mesh/D3D11TPLMesh.h"

#include <d3d11.h>
#include <wrl/client.h>

using Microsoft::WRL::ComPtr;

struct MeshEffects;

class D3D11Mesh final : public D3D11TPLMesh {
public:
    // From a host mesh; shadow buffers when withShadow (vessels, base structures).
    D3D11Mesh(TextureManager& textures, const HostMeshView& host, bool withShadow);
    // A copy of a template, with shadow buffers.
    explicit D3D11Mesh(const D3D11TPLMesh& source);
    // Surface-base tiles: one group per record, group i textured with surfaces[i].
    D3D11Mesh(TextureManager& textures, const std::vector<const MESHGROUPEX*>& tiles,
              const std::vector<SURFHANDLE>& surfaces);
    ~D3D11Mesh() override;

    // The copy's edit, then the vertex buffers rewritten in one mapping each.
    uint32_t EditGroup(uint32_t group, const GROUPEDITSPEC* edit) override;

    // --- animation ---------------------------------------------------------------------------
    void TransformGroup(uint32_t group, const D3DXMATRIX& m);
    void TransformMesh(const D3DXMATRIX& m);
    void ResetTransforms();
    // Pending transforms become the render transforms; stale bounds are recomputed.
    void CommitTransforms();
    void SetTexMixture(uint32_t slot, float weight);

    // --- drawing -----------------------------------------------------------------------------
    // After SetupMeshPipeline and the caller's object constants.
    void Render(const D3DXMATRIX& world, bool cullMesh, bool cullGroups);
    // After SetupCockpitPipeline; meshIndex is this mesh's place in the vessel's list.
    void RenderVC(const D3DXMATRIX& world, int meshIndex, bool cullMesh, bool cullGroups);
    // After SetupBaseTilePipeline; sunDirection is the base's (x, y, z, 1).
    void RenderBaseTile(const D3DXVECTOR4& sunDirection, const D3DXMATRIX& world);
    // After SetupShadowPipeline; projection flattens the mesh onto the ground (world space).
    void RenderShadow(const D3DXMATRIX& projection, float darkness);

    bool HasShadowBuffers() const { return shadowVertexBuffer != nullptr; }
    ID3D11Buffer* VertexBuffer() const { return vertexBuffer.Get(); }
    bool MeshTransformed() const { return meshTransformed; }
    void UpdateBounds();

private:
    void CreateBuffers(bool withShadow);
    // The group's world: its render transform x w when transformed.
    D3DXMATRIX GroupWorld(const MeshGroup& group, const D3DXMATRIX& w) const;
    // The group's sphere through g; its radius scaled by the group's animation when `scaled`
    // and by the caller's world matrix.
    bool GroupVisible(const MeshGroup& group, const D3DXMATRIX& g, bool scaled,
                      float worldScale) const;
    void BindBuffers();
    void DrawGroup(const MeshGroup& group);

    ComPtr<ID3D11Buffer> shadowVertexBuffer;
    ComPtr<ID3D11Buffer> shadowIndexBuffer;
    ComPtr<ID3D11Buffer> vertexBuffer;
    ComPtr<ID3D11Buffer> indexBuffer;
    bool meshTransformed = false;
    D3DXMATRIX meshRender = D3DXMATRIX::Identity();
    D3DXMATRIX meshPending = D3DXMATRIX::Identity();
};
