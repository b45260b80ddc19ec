// CelestialPass.cpp: the order of the sky's draws and the states they share.
#include "celestial/CelestialPass.h"

#include "client/SharedStates.h"
#include "planet/PlanetEffect.h"
#include "planet/TileGeometry.h"
#include "planet/TileLod.h"
#include "planet/TileManager.h"

namespace {

bool FrustumHolds(const void* frustum, const D3DXVECTOR3& centre, float radius)
{
    return SphereInView(*static_cast<const FrustumParams*>(frustum), centre, radius);
}

}  // namespace

CelestialPass::CelestialPass(Services& services, const CelSphereEffect* effect)
    : services(services),
      background(std::make_unique<CelestialBackground>(services)),
      sphere(std::make_unique<CelestialSphere>(services, effect))
{
}

void CelestialPass::Update(const CameraUpdateSide& camera, float aspect, int skyGlow)
{
    // The view matrix holds the host's camera rotation in its upper 3 x 3 block.
    Matrix3d rotation = {};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) rotation.m[i][j] = camera.view.m[i][j];
    }
    background->Update(rotation, camera.aperture, aspect, 1.0, skyGlow);
}

void CelestialPass::Render(const CameraRenderSide& camera, uint32_t displayFlags,
                           const SkyState& sky)
{
    ID3D11DeviceContext* context = services.Context();
    const SharedStates* shared = services.Shared();
    if (context == nullptr || shared == nullptr) return;
    // The background is alpha-blended from inside its sphere, with the planet passes' states
    // where the planet effects exist; the lines and stars draw with the states it leaves,
    // which are set here even when no background is drawn. Depth is off for the whole pass
    // (the scene's).
    const PlanetStates* planet = gPlanetEffects ? &gPlanetEffects->states : nullptr;
    ID3D11BlendState* blend = planet && planet->alphaBlend ? planet->alphaBlend.Get()
                                                           : shared->blendAlphaRGB.Get();
    ID3D11RasterizerState* raster = planet && planet->solidCullFront
                                        ? planet->solidCullFront.Get()
                                        : shared->rasterSolidCullFront.Get();
    const float factor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    context->OMSetBlendState(blend, factor, 0xFFFFFFFF);
    context->RSSetState(raster);
    RenderBackground(camera);

    const float colour[3] = {sky.colour.x, sky.colour.y, sky.colour.z};
    sphere->Render(camera.viewProjection, displayFlags, float(sky.brightness), colour);
}

void CelestialPass::RenderBackground(const CameraRenderSide& camera)
{
    // The patch rows of the draw level from the planets' templates (made once per render
    // window with the planet effects, which own the planet layout).
    const int level = background->DrawLevel();
    const TileGlobals* globals = gTileGlobals;
    if (level < kPatchLevelStart || globals == nullptr ||
        !globals->effects.surface.layout) {
        return;
    }
    const int rowCount = RowsPerHemisphere(level);
    if (int(rows.size()) != rowCount) {
        rows.assign(size_t(rowCount), BackgroundPatchRow{});
        for (int r = 0; r < rowCount; ++r) {
            const int index = TemplateIndex(level, r);
            if (index < 0 || size_t(index) >= globals->templates.size() ||
                size_t(index) >= globals->spheres.size()) {
                rows.clear();
                return;
            }
            const PatchTemplateBuffers& t = globals->templates[size_t(index)];
            BackgroundPatchRow& row = rows[size_t(r)];
            row.vertices = t.vertices.Get();
            row.indices = t.indices.Get();
            row.indexCount = t.indexCount;
            row.centre = globals->spheres[size_t(index)].centre;
            row.radius = globals->spheres[size_t(index)].radius;
            row.patches = PatchesInRow(level, r);
        }
    }
    BackgroundPass pass;
    pass.viewProjection = camera.viewProjection;
    pass.planetLayout = globals->effects.surface.layout.Get();
    pass.rows = rows.data();
    pass.rowCount = rowCount;
    pass.southernRotation = SouthernRotation();
    pass.sphereInView = FrustumHolds;
    pass.sphereContext = &camera.frustum;
    background->Render(pass);
}
