// vPlainBody.h: the visual of a host body without a drawing class of its own. It follows the
// body like every visual, so the scene lists it by distance and draws it as a dot while it is
// small on screen; near, it draws nothing.
#pragma once

#include "scene/vObject.h"

class vPlainBody final : public vObject {
public:
    vPlainBody(OBJHANDLE body, Services& services) : vObject(body, services) {}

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
