// vStar.h: the visual of the star at the centre of the host's system: one glowing square that
// faces the camera, sized so that it stays visible from far away and kept inside the view
// volume. Each frame it publishes the star's position and radius (gStarState) for the other
// visuals. It draws with the billboard program that dots, flames and beacons share
// (BillBoardEffect).
//
// Host thread: CommitFrame (update pass); the thread that renders: Render.
#pragma once

#include "scene/vObject.h"

class vStar final : public vObject {
public:
    vStar(OBJHANDLE star, Services& services);

    int HandleEvent(int, int) override { return 0; }
    DEVMESHHANDLE GetMesh(int) override { return nullptr; }
    // The update, the copy to the render side, then the star's position and radius published.
    void CommitFrame() override;
    // Nothing when "star.dds" is missing or the program could not be made.
    void Render() override;
    void CheckResolution() override {}

private:
    double radius;  // m
};
