// Camera.h: both sides of the camera state. The update side is written by the update pass on
// the host's thread from the host's camera; the render side is copied from it at the start of
// render pass 1 and read by everything that draws, so all passes of a frame see one camera.
#pragma once

#include "scene/CameraMath.h"
#include "sdk/VandrelTypes.h"

struct CameraUpdateSide {
    double aperture = 0;           // half the vertical field of view (radians)
    float aspect = 1;
    D3DXMATRIX view = D3DXMATRIX::Identity();  // rotation only
    Double3 position = {0, 0, 0};  // global (m)
    OBJHANDLE proxy = nullptr;     // the body the camera is near
    float nearPlane = kDefaultNearPlane;
    float farPlane = kFarPlane;
    D3DXMATRIX projection = D3DXMATRIX::Identity();
    D3DXMATRIX viewProjection = D3DXMATRIX::Identity();
    D3DXMATRIX cockpitViewProjection = D3DXMATRIX::Identity();
};

struct CameraRenderSide {
    Double3 position = {0, 0, 0};
    D3DXMATRIX view = D3DXMATRIX::Identity();
    D3DXMATRIX projection = D3DXMATRIX::Identity();
    D3DXMATRIX viewProjection = D3DXMATRIX::Identity();
    D3DXMATRIX cockpitViewProjection = D3DXMATRIX::Identity();
    double aperture = 0;
    OBJHANDLE proxy = nullptr;
    FrustumParams frustum;
};

// Aperture, aspect, view matrix, position and proxy body from the host.
void ReadHostCamera(CameraUpdateSide& camera, float aspect);

// Cockpit view-projection (near plane 0.15) and the scene's projection and view-projection.
void UpdateProjection(CameraUpdateSide& camera);

// The render side from the update side; the frustum from the render aperture and aspect.
void CopyToRenderSide(const CameraUpdateSide& update, float aspect, CameraRenderSide& render);

// The sky seen from the render-side camera: the proxy body's atmosphere colour scaled by the
// density and the side of the body the camera is on; black without an atmosphere or beyond it.
SkyState SkyOfRenderCamera(const CameraRenderSide& camera);
