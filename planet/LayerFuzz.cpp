// LayerFuzz.cpp: the layers' numbers under a fuzzer.
#include "planet/LayerFuzz.h"

#include "planet/CloudFrame.h"
#include "planet/HazeRing.h"
#include "planet/RingMesh.h"

#include <cmath>
#include <cstring>

namespace {

// Turns arbitrary bytes into numbers, feeds them to the haze, cloud and ring computations and
// traps when a result is not finite or leaves its range. The host's numbers mostly go in raw, NaN
// and infinities included, while those standing for the frame are first limited by Bounded.
// Several numbers are used twice, so one input drives more than one layer.
constexpr size_t kNumbers = 24;

// Traps instead of using assert, which would vanish in a build with NDEBUG.
void Require(bool promise)
{
    if (!promise) __builtin_trap();
}

bool Finite(const float* v, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}

// Reads 16 floats onward from _11, which relies on the matrix elements lying in one contiguous
// block.
bool FiniteMatrix(const D3DXMATRIX& m) { return Finite(&m._11, 16); }

// A number limited to +-1e9: the frame's matrices are in (scaled) metres and radii.
double Bounded(double v) { return std::isfinite(v) ? std::fmax(-1e9, std::fmin(1e9, v)) : 0; }

}  // namespace

int FuzzLayerNumbers(const uint8_t* data, size_t size)
{
    double n[kNumbers] = {};
    // At most 24 x 8 = 192 bytes are used. An input of 12 bytes fills n[0] and the low half of
    // n[1]; the rest stays 0.
    const size_t bytes = size < sizeof(n) ? size : sizeof(n);
    if (data && bytes > 0) std::memcpy(n, data, bytes);

    // The haze of the host's numbers, raw.
    HazeParams in;
    in.radius = n[0];
    // A NaN compares false here, so it switches the atmosphere off.
    in.hasAtmosphere = n[1] > 0;
    in.horizonAltitude = n[2];
    for (int i = 0; i < 3; ++i) in.colour[i] = n[3 + i];
    in.density = n[6];
    in.extent = n[7];
    in.clouds = n[8] > 0;
    in.shift = n[9];
    in.cloudAltitude = n[10];
    const HazeSetup setup = HazeSetupOf(in);
    Require(Finite(setup.colour, 4) && std::isfinite(setup.hralt) && std::isfinite(setup.dens0) &&
            std::isfinite(setup.shift) && std::isfinite(setup.cloudAltitude) &&
            std::isfinite(setup.hscale) && setup.dens0 >= 0 && setup.dens0 <= 1);

    // A planet of the frame: a rotation-free world of bounded scale and translation.
    D3DXMATRIX world = D3DXMATRIX::Identity();
    const double scale = Bounded(n[11]);
    for (int r = 0; r < 3; ++r) world.m[r][r] = float(scale);
    world._41 = float(Bounded(n[12]));
    world._42 = float(Bounded(n[13]));
    world._43 = float(Bounded(n[14]));
    const Double3 toSun = {Bounded(n[15]), Bounded(n[16]), Bounded(n[17])};
    for (int pass = 0; pass < 2; ++pass) {
        HazeDraw draw;
        // A pass that draws nothing leaves no result to check.
        if (!BuildHaze(setup, world, toSun, pass, draw)) continue;
        Require(FiniteMatrix(draw.frame));
        if (pass == 1) MakeHazeDisc(setup, draw);
        for (const HazeVertex& v : draw.vertices)
            Require(Finite(v.position, 3) && Finite(v.colour, 4) && std::isfinite(v.ring));
    }

    // The clouds.
    const double R = Bounded(n[18]), Rc = Bounded(n[19]), d = Bounded(n[20]);
    const CloudFrame f = CloudFrameOf(world, R, Rc, d, n[21]);
    Require(std::isfinite(f.viewap) && FiniteMatrix(f.shadowWorld) && FiniteMatrix(f.cloudWorld));
    const float strength = CloudShadowStrength(n[22] > 0, float(n[23]));
    Require(strength >= 0 && strength <= 1);

    // The rings.
    for (int resolution = -1; resolution <= 3; ++resolution) {
        const RingMeshData mesh = BuildRingMesh(RingSectors(resolution), n[2], n[3]);
        for (const RingVertex& v : mesh.vertices) Require(Finite(v.position, 3) && Finite(v.uv, 2));
        // Each index must name an existing vertex. An empty mesh passes, as neither loop runs.
        for (uint16_t index : mesh.indices) Require(index < mesh.vertices.size());
        // The image count is either 3 or 0, so both a full and an empty set are tried; -1 is an
        // allowed answer.
        const int image = RingImageIndex(resolution, int(n[4] > 0 ? 3 : 0));
        Require(image >= -1 && image < 3);
    }
    const D3DXMATRIX ring = RingWorld(world, {Bounded(n[5]), Bounded(n[6]), Bounded(n[7])},
                                      {Bounded(n[12]), Bounded(n[13]), Bounded(n[14])}, 1);
    Require(FiniteMatrix(ring));
    return 0;
}
