// CelestialSphere.h: the stars of the host's catalogue as points on a sphere of 10^6 m around
// the camera, the coordinate grids and reference circles, and the constellation lines, all
// drawn with the CelSphere program behind everything else.
//
// Made when the scene makes its resources, in this order: the stars (the catalogue file read
// in chunks, one immutable vertex buffer per chunk that kept a star), the constellation lines
// from the host, the grids. None of it changes afterwards. Host thread: construction; the
// thread that renders: Render.
#pragma once

#include "celestial/CelSphereEffect.h"
#include "celestial/StarCatalogue.h"
#include "client/Services.h"
#include "platform/math/D3DXMath.h"

#include <d3d11.h>
#include <wrl/client.h>

#include <cstdint>
#include <string>
#include <vector>

class CelestialSphere {
public:
    // `catalogue` is the path of the star file ("Star.bin" in the host's working folder);
    // a missing file gives no stars and no message. The host's star display parameters come
    // from its configuration parameter 12 (the defaults when it has none). effect is borrowed
    // and outlives the sphere; with none (or an incomplete one) nothing is drawn.
    CelestialSphere(Services& services, const CelSphereEffect* effect,
                    const std::string& catalogue = "Star.bin");
    CelestialSphere(const CelestialSphere&) = delete;
    CelestialSphere& operator=(const CelestialSphere&) = delete;

    // The lines the display switches ask for, then the stars that show against skyColour
    // (three floats; none draws all). Depth, blend and rasterizer states are the caller's.
    void Render(const D3DXMATRIX& viewProjection, uint32_t displayFlags, float skyBrightness,
                const float* skyColour);

    // --- what was loaded and drawn ------------------------------------------------------------
    uint32_t StarCount() const { return starCount; }
    size_t StarBufferCount() const { return starBuffers.size(); }
    const BrightnessIndex& Index() const { return index; }
    unsigned ConstellationLineCount() const { return lineCount; }
    // Stars and line draws of the last Render.
    uint32_t StarsDrawn() const { return starsDrawn; }
    unsigned LineDraws() const { return lineDraws; }

private:
    void LoadStars(const std::string& path);
    void LoadConstellations();
    void BuildGrids();
    void SetTransform(const D3DXMATRIX& transform);
    void RenderStars(const float* skyColour);

    Services& services;
    const CelSphereEffect* effect;
    ID3D11DeviceContext* context;  // borrowed

    std::vector<Microsoft::WRL::ComPtr<ID3D11Buffer>> starBuffers;
    std::vector<uint32_t> starBufferCounts;
    uint32_t starCount = 0;
    BrightnessIndex index = {};

    Microsoft::WRL::ComPtr<ID3D11Buffer> constellations;
    unsigned lineCount = 0;
    Microsoft::WRL::ComPtr<ID3D11Buffer> latitudeCircles;
    Microsoft::WRL::ComPtr<ID3D11Buffer> meridianCircles;

    uint32_t starsDrawn = 0;
    unsigned lineDraws = 0;
};
