// ParticleRules.h: what a particle stream does without a device: the host's stream spec read
// into safe numbers, the level and atmosphere maps, emission, motion under gravity, wind and
// drag, ground contact, ageing, and the billboards the particles are drawn as. Pure code, no
// windows.h or Direct3D header; the D3D11 streams feed it with what they read from the host.
//
// Positions and velocities are global (m, m/s; the star at the origin) unless a name says
// camera-relative. The random parts draw from the stream's own generator, so that a fixed seed
// repeats a run exactly.
#pragma once

#include "client/MathHelpers.h"
#include "sdk/VandrelRecords.h"

#include <cstdint>
#include <deque>

// ---------------------------------------------------------------------------------------------
// Numbers
// ---------------------------------------------------------------------------------------------

// At most this many particles live in one stream; appending another deletes the oldest.
constexpr unsigned kMaxParticles = 3000;
// The gravitational constant (m^3 / (kg s^2)).
constexpr double kGravitationalConstant = 6.67259e-11;
// An emission interval is never shorter than this (s) when the stream is fast.
constexpr double kMinEmissionInterval = 0.015;

// The stream's random numbers: a linear congruential generator giving 0 .. 32767.
class ParticleRandom {
public:
    explicit ParticleRandom(uint32_t seed = 1) : state(seed) {}
    int Next();
    // Uniform in [0, 1].
    double Unit() { return Next() / 32767.0; }
    // Uniform in [-0.5, 0.5].
    double Centred() { return Unit() - 0.5; }

private:
    uint32_t state;
};

// The map of a level (0 .. 1) or an atmosphere value onto a particle's opacity. The type and
// range are the host's; ranges that would divide by zero or take the logarithm of zero or less
// become steps (0 below the minimum, 1 at or above it).
struct LevelMap {
    uint32_t type = PARTICLESTREAMSPEC::LVL_LIN;
    float minimum = 0, maximum = 1;
    double operator()(double x) const;
};
struct AtmosphereMap {
    uint32_t type = PARTICLESTREAMSPEC::ATM_FLAT;
    float minimum = 1, maximum = 1;
    double factor = 0;  // 1 / (max - min) or 1 / ln(max / min); 0 where that would not exist
    bool step = false;  // the range is empty or the logarithm has no domain: a step at minimum
    double operator()(double x) const;
};

// The stream's numbers from the host's spec (none: the process-wide default spec), every one
// finite: a lifetime of 0 or less kills particles at the next update and never fades them; a
// spec's non-finite number takes the default spec's.
struct StreamParams {
    double sourceSize = 1;      // m
    double sourceRate = 10;     // particles per second
    double velocity = 10;       // emission velocity (m/s)
    double spread = 0.2;        // velocity spread factor, and size growth rate (m/s per m/s)
    double growth = 0.2;        // size growth (m/s), the spread again
    double lifetime = 10;       // s
    double slowdown = 1;        // atmospheric slowdown
    double killRate = 3276.7;   // 32767 / lifetime, compared with a random draw x dt
    double fadeRate = 0.05;     // 0.5 / lifetime (1/s)
    bool instantDeath = false;  // lifetime <= 0
    bool diffuse = false;
    LevelMap level;
    AtmosphereMap atmosphere;
};
StreamParams MakeStreamParams(const PARTICLESTREAMSPEC* spec);
// The spec used for a stream made without one.
const PARTICLESTREAMSPEC& DefaultStreamSpec();

// ---------------------------------------------------------------------------------------------
// Particles
// ---------------------------------------------------------------------------------------------

struct Particle {
    Double3 position;  // global
    Double3 velocity;
    double size;       // m, the billboard's half width
    double alpha;      // at birth
    double birth;      // simulation time (s)
    uint32_t texture;  // 0 .. 7, the texture's variant
    uint32_t flags;    // kCastsShadow
};
constexpr uint32_t kCastsShadow = 1;

// Oldest first. Append drops the oldest once kMaxParticles live.
class ParticleList {
public:
    void Append(const Particle& p);
    std::size_t Count() const { return list.size(); }
    bool Empty() const { return list.empty(); }
    Particle& operator[](std::size_t i) { return list[i]; }
    const Particle& operator[](std::size_t i) const { return list[i]; }
    Particle& Newest() { return list.back(); }
    const Particle& Newest() const { return list.back(); }
    const Particle& Oldest() const { return list.front(); }
    std::deque<Particle>& Items() { return list; }
    const std::deque<Particle>& Items() const { return list; }

private:
    std::deque<Particle> list;
};

// The emission clock of a stream: the last emission time and the interval to the next.
struct EmissionClock {
    double last = 0;       // simulation time (s)
    double interval = 0.1;  // s
};

// What the host says of the vessel when a stream emits.
struct EmissionInput {
    double time = 0;           // simulation time now (s)
    double opacity = 0;        // a: the level and atmosphere maps' product
    double airspeed = 0;       // m/s
    Double3 vesselVelocity;    // global
    Double3 ejection;          // E: global emission velocity of the source (exhaust)
    Double3 source;            // where the particle starts at age 0 (global)
    // Reentry particles: the wind W at the vessel and the slowdown-driven path.
    bool reentry = false;
    Double3 wind;
    bool shadows = false;  // emitted particles cast shadows
};

// Emits what is due between the clock's last emission and input.time; nothing when the rate is
// 0 or less or the interval is no positive finite number. A step that would emit more than the
// cap keeps skips the older emissions (they would be deleted at once): at most
// 2 x kMaxParticles are appended in one call. Returns the number appended. A stream that
// cannot emit keeps its clock at input.time, so that it does not burst when it can again.
unsigned EmitParticles(const StreamParams& params, const EmissionInput& input,
                       EmissionClock& clock, ParticleRandom& random, ParticleList& particles);

// Every particle ages by dt: deleted with the probability dt / lifetime (all of them for a
// lifetime of 0 or less), otherwise moved by velocity x dt.
void AgeParticles(const StreamParams& params, double dt, ParticleRandom& random,
                  ParticleList& particles);

// The body a stream's particles fly over.
struct BodyFrame {
    Double3 centre;     // global
    double radius = 0;  // m
    double mass = 0;    // kg
    double pressure = 0;  // Pa at the newest particle's distance
};

// Exhaust particles: gravity of the body, the wind from w0 (oldest) to w1 (newest), drag in
// the air, growth, and the bounce off the ground.
void MoveExhaustParticles(const StreamParams& params, const BodyFrame& body, const Double3& w0,
                          const Double3& w1, double dt, ParticleRandom& random,
                          ParticleList& particles);
// Reentry particles: the wind and the slowdown's drag, and growth; no gravity.
void MoveReentryParticles(const StreamParams& params, const Double3& w0, const Double3& w1,
                          double dt, ParticleList& particles);

// The speed scale of the ground bounce: 0.2 x the wind-relative speed of the first exhaust
// particle of the process that touched the ground, kept from then on (0 before).
double GroundBounceScale();
void ResetGroundBounceScale();

// The opacity a particle is drawn with: its birth alpha faded by its age, never below 0.1.
double DrawnAlpha(const StreamParams& params, const Particle& p, double time);

// ---------------------------------------------------------------------------------------------
// Billboards
// ---------------------------------------------------------------------------------------------

// The vertex of one particle (24 bytes): camera-relative position, size, alpha, variant.
struct ParticleVertex {
    float x, y, z;
    float size;
    float alpha;
    uint32_t texture;
};
static_assert(sizeof(ParticleVertex) == 24);

// The frame of a billboard that faces along w (a unit vector from the camera): P and Q of
// unit length, P = (wy^2 + wz^2, -wx wy, -wx wz) and Q = (0, wz, -wy) normalised, or
// P = (0, 0, 1), Q = (0, 1, 0) when wy and wz are both 0.
void BillboardFrame(const D3DXVECTOR3& w, D3DXVECTOR3& p, D3DXVECTOR3& q);

// The four corners of a particle's billboard in drawing order, clockwise as the camera sees
// it: corner i at position + size (sp_i P + sq_i Q), with texture coordinates in the cell of
// the variant (a 4 x 2 atlas: column variant % 4, row variant / 4). The light factor of corner
// i is the diffuse stream's factor i. The vertex shader without a geometry shader computes the
// same from SV_VertexID 0 .. 3 as a triangle strip.
struct BillboardCorner {
    D3DXVECTOR3 position;  // camera-relative
    float u, v;
    int light;  // index of its light factor
};
void BillboardCorners(const ParticleVertex& vertex, BillboardCorner (&corners)[4]);
// The signs of P and Q of strip vertex i (0 .. 3) and its light factor.
struct CornerSign {
    float p, q;
    int light;
};
extern const CornerSign kCornerSigns[4];

// The diffuse light factors of the four corners: with u the direction of the star's light
// (unit) and w the billboard's facing direction (unit), factor i = saturate(-(u . c_i)) + 0.2
// for the corner normals c_i = 0.2294 (-w + s_p P + s_q Q).
void CornerLightFactors(const D3DXVECTOR3& light, const D3DXVECTOR3& w, float (&factors)[4]);

// Shadows: where the ray from point along d (unit, away from the star) meets the sphere of
// the body; false when it misses it or points away from it.
bool ShadowHit(const Double3& point, const Double3& d, const Double3& centre, double radius,
               Double3& hit);

// Fuzzing: any bytes as the host's stream spec and a series of steps (dt, level, airspeed);
// 0 unless a stream run from them breaks what the rules promise (finite particles, the cap).
int FuzzStreamSpec(const uint8_t* data, std::size_t size);
