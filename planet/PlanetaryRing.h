// PlanetaryRing.h: a planet's ring system, a flat textured annulus in the equatorial plane,
// drawn as two half-rings turned each frame towards the camera's side: the far half before
// the planet (which then hides what lies behind it), the near half after everything else.
// Three meshes of 8, 12 and 16 sectors and up to three images of "<planet>_ring.tex" are
// picked by the planet's resolution index.
//
// Built by the planet visual's constructor (host thread) and destroyed with it; Update in the
// update pass, Render on the thread that renders.
#pragma once

#include "client/Services.h"
#include "planet/LayerEffects.h"
#include "planet/RingMesh.h"

#include <d3d11.h>
#include <wrl/client.h>

using Microsoft::WRL::ComPtr;

class vPlanet;

class PlanetaryRing {
public:
    // inner and outer radius in planet radii; owner and services are borrowed.
    PlanetaryRing(const vPlanet& owner, Services& services, double inner, double outer);
    ~PlanetaryRing();
    PlanetaryRing(const PlanetaryRing&) = delete;
    PlanetaryRing& operator=(const PlanetaryRing&) = delete;

    // Host thread: the planet's rotation of this frame.
    void Update();
    // world maps the unit sphere onto the (compressed) planet; resolution 0 .. 2; pass 0 the
    // far half, 1 the near half.
    void Render(const D3DXMATRIX& world, int resolution, int pass);

    int ImageCount() const { return imageCount; }
    // The image of the last resolution drawn; -1 none (untextured).
    int ImageIndex() const { return imageIndex; }

    // The ring effect, one set per render window.
    static HRESULT GlobalInit(Services& services, RingEffect& effect);
    static void GlobalExit(RingEffect& effect);

private:
    struct Mesh {
        ComPtr<ID3D11Buffer> vertices;  // immutable, RingVertex
        ComPtr<ID3D11Buffer> indices;   // immutable, R16
        UINT indexCount = 0;
    };

    const vPlanet& owner;
    Services& services;
    Mesh meshes[kRingResolutions];
    ComPtr<ID3D11ShaderResourceView> images[kRingResolutions];
    int imageCount = 0;
    int resolution = -1;  // the index last drawn
    int imageIndex = -1;
    Double3 axis = {0, 1, 0};  // the planet's rotation axis, global
    float inner = 0, outer = 0;  // planet radii
};
