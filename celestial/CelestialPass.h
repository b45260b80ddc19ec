// CelestialPass.h: the scene's sky behind everything (CelestialSky): the background image,
// then the celestial sphere's grids, constellation lines and stars.
//
// Host thread: construction and Update; the thread that renders: Render.
#pragma once

#include "celestial/CelestialSphere.h"
#include "scene/CelestialSky.h"

#include <memory>

class CelestialPass final : public CelestialSky {
public:
    // Both borrowed; they outlive the pass. The sphere loads "Star.bin" of the working folder.
    CelestialPass(Services& services, const CelSphereEffect* effect);

    void Update(const CameraUpdateSide& camera, float aspect, int skyGlow) override;
    void Render(const CameraRenderSide& camera, uint32_t displayFlags,
                const SkyState& sky) override;

    const CelestialSphere& Sphere() const { return *sphere; }

private:
    Services& services;
    std::unique_ptr<CelestialSphere> sphere;
};
