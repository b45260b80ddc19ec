// CelestialSky.h: how the scene draws what lies behind everything, the background image of
// the sky and the celestial sphere (stars, grids, constellation lines), without knowing their
// classes. The client makes it with the visual classes (VisualClasses::MakeCelestialSky).
#pragma once

#include "scene/Camera.h"

#include <cstdint>

class CelestialSky {
public:
    virtual ~CelestialSky() = default;

    // Host thread, once per update pass: the background's intensity against the sky glow of
    // the last frame (0 .. 255), its level, and the camera data for choosing its patches.
    virtual void Update(const CameraUpdateSide& camera, float aspect, int skyGlow) = 0;
    // Render pass 2, right after the target is cleared, with depth off: the background, then
    // the grids and constellation lines the display switches (PLN_*) ask for, then the stars
    // that show against the sky.
    virtual void Render(const CameraRenderSide& camera, uint32_t displayFlags,
                        const SkyState& sky) = 0;
};
