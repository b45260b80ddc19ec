// CelestialPass.h: the scene's sky behind everything (CelestialSky): the background image,
// then the celestial sphere's grids, constellation lines and stars.
//
// Host thread: construction and Update; the thread that renders: Render.
#pragma once

#include "celestial/CelestialBackground.h"
#include "celestial/CelestialSphere.h"
#include "scene/CelestialSky.h"

#include <memory>
#include <vector>

class CelestialPass final : public CelestialSky {
public:
    // Both borrowed; they outlive the pass. The background is made first (it reads its image
    // set), then the sphere (it loads "Star.bin" of the working folder).
    CelestialPass(Services& services, const CelSphereEffect* effect);

    void Update(const CameraUpdateSide& camera, float aspect, int skyGlow) override;
    void Render(const CameraRenderSide& camera, uint32_t displayFlags,
                const SkyState& sky) override;

    const CelestialBackground& Background() const { return *background; }
    const CelestialSphere& Sphere() const { return *sphere; }

private:
    void RenderBackground(const CameraRenderSide& camera);

    Services& services;
    std::unique_ptr<CelestialBackground> background;
    std::unique_ptr<CelestialSphere> sphere;
    std::vector<BackgroundPatchRow> rows;  // the draw level's, from the planet templates
};
