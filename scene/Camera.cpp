// Camera.cpp: the camera read from the host, the projection, the copy to the render side and
// the sky colour of the proxy body's atmosphere.
#include "scene/Camera.h"

#include "sdk/VandrelAPI.h"

#include <cmath>

namespace {

// Carries the camera from the host to the drawing code in two steps. ReadHostCamera fills the
// update side, UpdateProjection builds the matrices from that view, aperture and clip planes, and
// CopyToRenderSide passes the result on with a frustum made from it. SkyOfRenderCamera then takes
// the copied position and proxy body and asks the host for the atmosphere around them. Positions
// stay in double precision and outside the view matrix, which holds rotation alone.
Double3 ToDouble3(const VECTOR3& v) { return Double3{v.x, v.y, v.z}; }

D3DXMATRIX ViewFromHost(const MATRIX3& r)
{
    const double rows[3][3] = {{r.m11, r.m12, r.m13}, {r.m21, r.m22, r.m23}, {r.m31, r.m32, r.m33}};
    return FromRotation(rows);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Update side
// ---------------------------------------------------------------------------------------------

void ReadHostCamera(CameraUpdateSide& camera, float aspect)
{
    camera.aperture = vdxCameraAperture();
    camera.aspect = aspect;
    MATRIX3 rotation = {};
    vdxCameraRotationMatrix(rotation);
    camera.view = ViewFromHost(rotation);
    VECTOR3 position = {};
    vdxCameraGlobalPos(position);
    camera.position = ToDouble3(position);
    camera.proxy = vdxCameraProxyGbody();
}

// Uses the aperture, aspect and view as they stand in the update side, so it must run after
// ReadHostCamera and after the near plane is chosen.
void UpdateProjection(CameraUpdateSide& camera)
{
    const D3DXMATRIX cockpit =
        ProjectionFor(camera.aperture, camera.aspect, kCockpitNearPlane, kFarPlane);
    // Points are row vectors, so the view is the left factor and is applied first.
    D3DXMatrixMultiply(&camera.cockpitViewProjection, &camera.view, &cockpit);
    camera.projection =
        ProjectionFor(camera.aperture, camera.aspect, camera.nearPlane, camera.farPlane);
    D3DXMatrixMultiply(&camera.viewProjection, &camera.view, &camera.projection);
}

// ---------------------------------------------------------------------------------------------
// Render side
// ---------------------------------------------------------------------------------------------

void CopyToRenderSide(const CameraUpdateSide& u, float aspect, CameraRenderSide& r)
{
    r.position = u.position;
    r.view = u.view;
    r.projection = u.projection;
    r.viewProjection = u.viewProjection;
    r.cockpitViewProjection = u.cockpitViewProjection;
    r.aperture = u.aperture;
    r.proxy = u.proxy;
    // Built from the copied aperture and view, so those two assignments must come before this
    // line.
    r.frustum = MakeFrustum(r.aperture, aspect, r.view);
}

SkyState SkyOfRenderCamera(const CameraRenderSide& camera)
{
    const SkyState black = SkyFromColour(D3DXVECTOR3(0, 0, 0));
    OBJHANDLE body = camera.proxy;
    if (!body || !vdxPlanetHasAtmosphere(body)) return black;
    const ATMCONST* atmosphere = vdxGetPlanetAtmConstants(body);
    if (!atmosphere) return black;
    VECTOR3 planet = {};
    vdxGetGlobalPos(body, planet);
    const double rx = camera.position.x - planet.x;
    const double ry = camera.position.y - planet.y;
    const double rz = camera.position.z - planet.z;
    const double d = std::sqrt(rx * rx + ry * ry + rz * rz);
    // Written as a negation so that a distance that is not a number also gives black.
    if (!(d < atmosphere->radlimit)) return black;
    ATMPARAM state = {};
    vdxGetPlanetAtmParams(body, d, &state);
    const double scale =
        SkyColourScale(ToDouble3(planet), camera.position, state.rho, atmosphere->rho0);
    return SkyFromAtmosphere(ToDouble3(atmosphere->color0), scale);
}
