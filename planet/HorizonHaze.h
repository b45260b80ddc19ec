// HorizonHaze.h: the glow of a planet's atmosphere along its horizon, drawn twice a frame: a
// first pass before the ground (the haze seen from inside the atmosphere) and a second after
// the ground and the clouds (the haze over the planet seen from outside, with a disc over
// its face). The ring's numbers are HazeRing's; this class reads the planet's parameters,
// uploads the shared ring and draws it.
//
// One per planet with an atmosphere while haze is on, built by the planet visual's
// constructor (host thread); Update in the update pass, Render on the thread that renders.
// The ring's buffers are shared by all planets and rewritten before every draw.
#pragma once

#include "client/Services.h"
#include "planet/HazeRing.h"
#include "planet/LayerEffects.h"

class vPlanet;

class HorizonHaze {
public:
    // owner and services are borrowed and outlive the haze.
    HorizonHaze(const vPlanet& owner, Services& services);
    HorizonHaze(const HorizonHaze&) = delete;
    HorizonHaze& operator=(const HorizonHaze&) = delete;

    // Host thread: the planet's rotation and global position of this frame.
    void Update();
    // world maps the unit sphere onto the (compressed) planet; pass 0 or 1.
    void Render(const D3DXMATRIX& world, int pass);

    const HazeSetup& Setup() const { return setup; }

    // The haze effect with the ring's buffers, one set per render window.
    static HRESULT GlobalInit(Services& services, HazeEffect& effect);
    static void GlobalExit(HazeEffect& effect);

private:
    void Draw(const HazeDraw& draw);

    const vPlanet& owner;
    Services& services;
    HazeSetup setup;
    double rotation[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};  // planet to global
    Double3 position = {0, 0, 0};                               // global (m)
};
