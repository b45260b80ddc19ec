// vObject.h: the base of every visual the scene keeps for a host object: the object, its size
// and name, where it is relative to the camera, how large it looks, and whether it is drawn as
// a body (active) or as a dot. Every per-frame value exists twice: the update side written by
// the update pass on the host's thread, the render side copied from it by CommitFrame and read
// by the render passes, so that drawing sees one consistent state.
//
// Positions are global (m, the star at the origin) or camera-relative; world matrices are
// row-vector with the object's axes in the upper 3 x 3 block and its camera-relative position
// in the bottom row.
#pragma once

#include "client/MathHelpers.h"
#include "client/Services.h"
#include "sdk/VandrelTypes.h"

#include <cstdint>

// What the star's visual publishes each frame for the others: its global position and radius.
struct StarState {
    Double3 position = {0, 0, 0};
    double radius = 0;
};
extern StarState gStarState;

class vObject {
public:
    // services (borrowed) is what the visual draws with.
    vObject(OBJHANDLE object, Services& services);
    virtual ~vObject() = default;
    vObject(const vObject&) = delete;
    vObject& operator=(const vObject&) = delete;

    // --- operations of every visual class, in this order ------------------------------------
    // The host's visual events and meshes (vessels answer them; bodies have none).
    virtual int HandleEvent(int event, int context) = 0;
    virtual DEVMESHHANDLE GetMesh(int index) = 0;
    // Host thread: position, distance, apparent size and activity from the host and camera.
    virtual void Update();
    // The update side copied to the render side, then CheckResolution.
    virtual void CommitFrame();
    // Draws the body; the base draws nothing.
    virtual void Render();
    // The per-class step at the end of CommitFrame (a planet's level of detail).
    virtual void CheckResolution() = 0;

    // Before a series of DrawDot: the billboard program with "star.dds", alpha blending, no
    // depth. False (and nothing bound) when the program is missing.
    static bool BeginDots(Services& services);
    // The object as a dot 1 or 2 pixels across, lit as seen from the camera; nothing for a
    // distance or apparent size of 0.
    void DrawDot();

    OBJHANDLE Object() const { return object; }
    double Size() const { return size; }
    bool Active() const { return active; }
    double ApparentSize() const { return apparentSize; }
    double CameraDistance() const { return cameraDistanceRender; }
    const Double3& RenderPosition() const { return positionRender; }
    const Double3& RenderRelative() const { return relativeRender; }
    const D3DXMATRIX& RenderWorld() const { return worldRender; }
    // The update side, for the scene's update pass (the focus vessel's near plane, the local
    // lights).
    double UpdateCameraDistance() const { return cameraDistanceUpdate; }
    const D3DXMATRIX& UpdateWorld() const { return worldUpdate; }
    // The host's rotation (object to global) as the render side holds it.
    const MATRIX3& RenderRotation() const { return rotationRender; }
    const char* Name() const { return name; }
    int ObjectType() const { return objectType; }

protected:
    OBJHANDLE object;
    Services& services;
    double size = 0;  // radius (m)
    bool active = false;
    D3DXMATRIX worldRender = D3DXMATRIX::Identity();
    D3DXMATRIX worldUpdate = D3DXMATRIX::Identity();
    double cameraDistanceRender = 0;
    double cameraDistanceUpdate = 0;
    double apparentSize = 0;  // radius in pixels
    Double3 positionRender = {0, 0, 0};
    Double3 positionUpdate = {0, 0, 0};
    Double3 relativeRender = {0, 0, 0};
    Double3 relativeUpdate = {0, 0, 0};
    MATRIX3 rotationRender = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    MATRIX3 rotationUpdate = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // (x, y, z, 1): the direction from the star to the object.
    D3DXVECTOR4 sunDirectionRender = {0, 0, 0, 1};
    D3DXVECTOR4 sunDirectionUpdate = {0, 0, 0, 1};
    char name[64] = {};
    int objectType = 0;
};
