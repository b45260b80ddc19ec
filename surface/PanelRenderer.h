// PanelRenderer.h: draws the host's 2D instrument panels (meshes textured with panel
// surfaces and multifunction displays) and composes the back buffer's 2D layer over the
// rendered frame, with the effect "Overlay.fx". One per render window.
//
// Host thread, inside the render callback (with the render thread parked in two-thread mode);
// in two-thread mode the render thread composes the layer and the panel overlay inside
// SceneLock.
#pragma once

#include "client/ConstantBlocks.h"
#include "client/Services.h"
#include "surface/SurfaceRules.h"

#include <d3d11.h>
#include <wrl/client.h>

#include <vector>

#include "sdk/VandrelRecords.h"

using Microsoft::WRL::ComPtr;

class D3D11Surface;
class TextureManager;

class PanelRenderer {
public:
    PanelRenderer(Services& services, TextureManager& manager);
    ~PanelRenderer();

    // Shaders, input layout, the dynamic buffers and the layer quad.
    HRESULT Create();

    // The groups of a panel mesh (the host's records, MFD groups patched in place) with the
    // panel transform (panel pixel -> window pixel: m11 sx, m13 tx, m22 sy, m23 ty).
    // `surfaces` is the host's panel surface array: a group's texture index selects an entry,
    // or MFD (index + 11) for the indices -11 .. -1. Groups that are hidden, whose picture is
    // none or not a surface of the manager, or whose MFD is not open, are skipped.
    bool RenderPanelGroups(SURFHANDLE* surfaces, MESHGROUP* const* groups, unsigned groupCount,
                           const MATRIX3& transform);

    // Draws the 2D layer over the main target within the boxes drawn since the last
    // composition (all of it the first time: what it held before is not known) and clears it to
    // (0, 0, 0, 1), when the layer was used since the last composition (layerAccesses > 0) and
    // something was drawn on it; otherwise nothing: the rest of the layer is black, which the
    // composition leaves out.
    void ComposeLayer(unsigned layerAccesses, const LayerBoxes& drawn);

    // Two-thread mode: the panels are drawn into an overlay (the services' panel target)
    // cleared to (0, 0, 0, 0), which holds their colours premultiplied by their coverage.
    // Draws that overlay over the main target and clears it again; nothing when no panel
    // was drawn since the last composition.
    void ComposePanels(ID3D11ShaderResourceView* overlay, ID3D11RenderTargetView* overlayTarget);
    // Two-thread mode: the off-screen scene image over the whole main target, opaque.
    void ComposeOpaque(ID3D11ShaderResourceView* image);

    // The dynamic vertex buffer (32-byte vertices), also borrowed for bounding boxes.
    ID3D11Buffer* VertexBuffer() const { return vertexBuffer.Get(); }

private:
    HRESULT CreateOverlayBlends(ID3D11Device* device);
    // The whole-window quad with `view` through PS_Overlay into the main target.
    // Everything of a window-sized quad from the layer's quad buffers onto the main target
    // but the rasterizer state and the pixel constants: viewport, blit matrix, the pixel
    // shader with `view` point-sampled, `blend`, no depth.
    void BindWindowQuad(ID3D11DeviceContext* context, const SharedStates& shared,
                        const SurfaceLayer& layer, ID3D11PixelShader* pixelShader,
                        ID3D11ShaderResourceView* view, ID3D11BlendState* blend);
    void DrawWindowQuad(ID3D11ShaderResourceView* view, ID3D11BlendState* blend);
    // Grows the dynamic buffers to hold the counts; false when they cannot be made.
    bool Reserve(unsigned vertices, unsigned indices);
    // Writes batchIndices into the index buffer unless it holds them already; false when the
    // buffer cannot be mapped.
    bool UploadIndices();
    // The picture of a group; none when the group is to be skipped. `mfd` tells MFD groups.
    D3D11Surface* PictureOf(SURFHANDLE* surfaces, const MESHGROUP& group, bool& mfd);

    Services& services;
    TextureManager& manager;
    ComPtr<ID3D11InputLayout> layout;
    ComPtr<ID3D11VertexShader> vertexShader;
    ComPtr<ID3D11PixelShader> overlayShader;
    ComPtr<ID3D11PixelShader> gdiShader;
    ComPtr<ID3D11Buffer> vertexBuffer;
    ComPtr<ID3D11Buffer> indexBuffer;
    unsigned vertexCapacity = 0;
    unsigned indexCapacity = 0;
    // The indices of the batch being drawn, and what the index buffer holds from its start
    // (empty when not known).
    std::vector<uint16_t> batchIndices;
    std::vector<uint16_t> uploadedIndices;
    ComPtr<ID3D11Buffer> quadVertices;
    ComPtr<ID3D11Buffer> quadIndices;
    // The composition's state: the shared front-culling state with the scissor on.
    ComPtr<ID3D11RasterizerState> scissorCullFront;
    bool layerCleared = false;  // the layer was cleared since this renderer was made
    // Colour over colour, coverage accumulated: a panel drawn into the overlay.
    ComPtr<ID3D11BlendState> overlayBlend;
    // The overlay over the frame: colour + frame x (1 - coverage).
    ComPtr<ID3D11BlendState> premultipliedBlend;
    unsigned panelsDrawn = 0;  // since the last ComposePanels
    // PS b1: the pixel blocks (background or display, transparency), one buffer per value
    // (ConstantBlocks says why).
    ConstantBlocks pixelBlocks;
};

// The panel renderer of the current render window, none between render windows.
extern PanelRenderer* gPanelRenderer;
