// CelestialBackground.h: the background image of the sky: a planet's base texture set (the
// image name of the host's configuration parameter 19 + ".tex", in the host's texture folder)
// drawn on the inside of a sphere of 2000 m around the camera, turned so that its equator is
// the galactic plane, with an intensity (parameter 20) that fades against a bright sky.
//
// The background owns its program "CelBackground.fx" (made in the constructor, released in the
// destructor) and the views of its images. Host thread: construction, destruction and Update;
// the thread that renders: Render.
#pragma once

#include "celestial/BackgroundMath.h"
#include "client/ConstantBlocks.h"
#include "client/Services.h"
#include "platform/math/D3DXMath.h"

#include <d3d11.h>
#include <wrl/client.h>

#include <string>
#include <vector>

struct CelBackgroundEffect {
    Microsoft::WRL::ComPtr<ID3D11VertexShader> vertexShader;
    Microsoft::WRL::ComPtr<ID3D11PixelShader> pixelShader;
    // The matrix changes between the draws of a frame (per patch): dynamic, written with
    // Map(WRITE_DISCARD).
    Microsoft::WRL::ComPtr<ID3D11Buffer> matrixBuffer;  // VS b0, 64 bytes
    // PS b1, 16 bytes: (I, I, I, I), one buffer per value, so that each patch's image does not
    // end the rasterizer's batch (ConstantBlocks says why).
    ConstantBlocks colours;
    Microsoft::WRL::ComPtr<ID3D11SamplerState> sampler;  // linear, clamped, anisotropy 4

    bool Complete() const
    {
        return vertexShader && pixelShader && matrixBuffer && sampler;
    }
};

HRESULT CreateBackgroundEffect(Services& services, CelBackgroundEffect& effect);
void ReleaseBackgroundEffect(CelBackgroundEffect& effect);

// One row of patches of a level, as the planet patch geometry gives it: the row's template
// (planet-layout vertices, 16-bit indices) and its bounding sphere in the template's frame.
struct BackgroundPatchRow {
    ID3D11Buffer* vertices = nullptr;  // stride 40
    ID3D11Buffer* indices = nullptr;   // R16
    UINT indexCount = 0;
    D3DXVECTOR3 centre;  // bounding sphere of the template, unit sphere frame
    float radius = 0;
    int patches = 0;     // in the row
};

// What one frame's background draw takes: the view-projection, the planet layout, the rows of
// the level drawn (from the equator, row 0, to the pole), the rotation of the southern
// hemisphere, and the scene's sphere-in-view test.
struct BackgroundPass {
    D3DXMATRIX viewProjection;
    ID3D11InputLayout* planetLayout = nullptr;
    const BackgroundPatchRow* rows = nullptr;
    int rowCount = 0;
    D3DXMATRIX southernRotation;
    // Centre relative to the camera (m) and radius (m): may the sphere be seen?
    bool (*sphereInView)(const void* context, const D3DXVECTOR3& centre, float radius) = nullptr;
    const void* sphereContext = nullptr;
};

class CelestialBackground {
public:
    explicit CelestialBackground(Services& services);
    ~CelestialBackground();
    CelestialBackground(const CelestialBackground&) = delete;
    CelestialBackground& operator=(const CelestialBackground&) = delete;

    // Host thread, once per update pass: the intensity against the sky glow (0 .. 255) and
    // the camera's view direction and horizontal half field of view in the background frame.
    void Update(const Matrix3d& cameraRotation, double aperture, double width, double height,
                int skyGlow);

    // The thread that renders: the patches of the draw level that may be seen, each with its
    // tile's image, scaled by the frame's intensity. The blend (alpha) and rasterizer (front
    // faces culled: the sphere is seen from inside) states and depth off are the caller's.
    // Answers the patches drawn.
    int Render(const BackgroundPass& pass);

    // --- what was loaded --------------------------------------------------------------------
    bool Enabled() const { return enabled; }
    // Images read from the archive (at most 501) and the views kept: those of the base tiles
    // of the stored level.
    int ImagesRead() const { return imagesRead; }
    size_t ViewsKept() const;
    int Level() const { return level; }          // 8, lowered for an incomplete set
    int DrawLevel() const { return drawLevel; }  // 5 .. 8, or 0: nothing drawn
    float Intensity() const { return intensity; }
    float CurrentIntensity() const { return currentIntensity; }
    const double* ViewDirection() const { return view; }
    double HalfFov() const { return halfFov; }
    const CelBackgroundEffect& Effect() const { return effect; }
    ID3D11ShaderResourceView* TileView(int tile) const;

private:
    void LoadImages(const std::string& name);

    Services& services;
    CelBackgroundEffect effect;
    bool enabled = false;
    float intensity = 0;
    int imagesRead = 0;
    int level = 8;
    int drawLevel = 0;
    // One view per base tile of levels 1 to 8 in base-tile order; none past the images kept.
    std::vector<Microsoft::WRL::ComPtr<ID3D11ShaderResourceView>> tiles;
    Matrix3d orientation = BackgroundOrientation();
    D3DXMATRIX world;  // 2000 R0, no translation

    float currentIntensity = 0;
    double view[3] = {0, 0, 1};
    double halfFov = 0;
};
