// vPlainBody.h: the visual of a host body that has no drawing class of its own yet (the planets
// and moons, until their visual exists). It follows the body like every visual, so the scene
// lists it by distance and draws it as a dot while it is small on screen; near, it draws
// nothing.
#pragma once

#include "scene/vObject.h"

class vPlainBody final : public vObject {
public:
    explicit vPlainBody(OBJHANDLE body) : vObject(body) {}

    int HandleEvent(int, int) override { return 0; }
    DEVMESHHANDLE GetMesh(int) override { return nullptr; }
    // Bodies update and commit in one step of the update pass.
    void CommitFrame() override
    {
        Update();
        vObject::CommitFrame();
    }
    void CheckResolution() override {}
};
