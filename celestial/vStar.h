// vStar.h: the visual of the star at the centre of the host's system: one glowing square that
// faces the camera, sized so that it stays visible from far away and kept inside the view
// volume. Each frame it publishes the star's position and radius (gStarState) for the other
// visuals. Its effects are the billboard program that dots, flames and beacons share.
//
// Host thread: CommitFrame (update pass); the thread that renders: Render.
#pragma once

#include "scene/vObject.h"

#include <windows.h>

class vStar final : public vObject {
public:
    explicit vStar(OBJHANDLE star);

    int HandleEvent(int, int) override { return 0; }
    DEVMESHHANDLE GetMesh(int) override { return nullptr; }
    // The update, the copy to the render side, then the star's position and radius published.
    void CommitFrame() override;
    // Nothing when "star.dds" is missing or the program could not be made.
    void Render() override;
    void CheckResolution() override {}

    // Once per render window, after the mesh effects: "SimpleBillBoard.fx", its input layout,
    // the quad, and "star.dds" from the TextureManager (a missing file is not an error: the
    // Sun is then not drawn). Publishes the program as gBillBoard.
    static HRESULT CreateSunEffects();
    static void ReleaseSunEffects();

private:
    double radius;  // m
};
