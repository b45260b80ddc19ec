// ParticleRules.cpp: emission, motion and billboards of particle streams, without a device.
#include "scene/ParticleRules.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Turns a stream spec into working numbers, then creates, ages, moves and outlines particles from
// them. MakeStreamParams comes first, since its result steers the other steps. A step, as
// FuzzStreamSpec runs it, ages the list, moves it and then emits, so that new particles, already
// placed for the current time, are not moved twice. Random draws come from the caller's
// ParticleRandom, and the order of the draws is part of what a seed repeats. The one state kept
// here between calls is the ground bounce scale, which all streams share.
Double3 Add(const Double3& a, const Double3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Double3 Sub(const Double3& a, const Double3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Double3 Scale(const Double3& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(const Double3& a, const Double3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Length(const Double3& a) { return std::sqrt(Dot(a, a)); }

// Used in place of plain comparisons because NaN fails each ordered comparison and would slip
// through a range check.
bool Finite(double v) { return std::isfinite(v); }

// Single precision, as the emitted particle's size, alpha and birth time are kept.
double Single(double v) { return double(float(v)); }

double ground_bounce_scale = 0;  // process-wide, see GroundBounceScale
// A separate flag, because 0 is also a valid scale: the first particle to touch the ground may
// have no speed relative to the wind.
bool ground_bounce_set = false;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Numbers
// ---------------------------------------------------------------------------------------------

int ParticleRandom::Next()
{
    // Unsigned arithmetic wraps modulo 2^32, which the generator relies on. Bits 16 to 30 form the
    // result: from seed 1 the state becomes 1103527590 and the first draw is 16838.
    state = state * 1103515245u + 12345u;
    return int((state >> 16) & 0x7FFF);
}

double LevelMap::operator()(double x) const
{
    // Comes before the switch, so a level that is not finite gives 0 even for the flat map.
    if (!Finite(x)) return 0;
    const double range = double(maximum) - double(minimum);
    switch (type) {
    case PARTICLESTREAMSPEC::LVL_FLAT: return minimum;
    // Neither this map nor the square root below has an upper limit: a level of 1.5 comes back as
    // 1.5. The two ranged maps stay within 0 to 1.
    case PARTICLESTREAMSPEC::LVL_LIN: return x;
    case PARTICLESTREAMSPEC::LVL_SQRT: return x > 0 ? std::sqrt(x) : 0;
    case PARTICLESTREAMSPEC::LVL_PLIN:
        // The limits are floats made from doubles, so a huge limit can become infinite and the
        // range with it. The step avoids dividing by such a range or by zero.
        if (!(range > 0) || !Finite(range)) return x < minimum ? 0 : 1;
        return std::clamp((x - minimum) / range, 0.0, 1.0);
    case PARTICLESTREAMSPEC::LVL_PSQRT:
        // Both ends are settled before the division, so the root is taken of a value between 0 and
        // 1. With limits 0 and 1, a level of 0.25 gives 0.5.
        if (x <= minimum) return 0;
        if (x >= maximum) return 1;
        if (!(range > 0) || !Finite(range)) return 1;
        return std::sqrt((x - minimum) / range);
    default: return 0;
    }
}

double AtmosphereMap::operator()(double x) const
{
    if (!Finite(x)) return 0;
    double a = 0;
    switch (type) {
    case PARTICLESTREAMSPEC::ATM_FLAT: return minimum;
    case PARTICLESTREAMSPEC::ATM_PLIN:
        // Tested before factor is used, because MakeStreamParams sets factor to 0 whenever it sets
        // step.
        if (step) return x < minimum ? 0 : 1;
        a = (x - minimum) * factor;
        break;
    case PARTICLESTREAMSPEC::ATM_PLOG:
        // Values of 0 or less leave here, before the logarithm. With limits 1 and 100, a value of
        // 10 gives ln 10 / ln 100 = 0.5 below.
        if (step || x <= 0) return x < minimum || x <= 0 ? 0 : 1;
        a = std::log(x / minimum) * factor;
        break;
    default: return 0;
    }
    return Finite(a) ? std::clamp(a, 0.0, 1.0) : 0;
}

const PARTICLESTREAMSPEC& DefaultStreamSpec()
{
    // A local static is built once, on the first call, and the returned reference stays valid
    // until the process ends. Fields not assigned here are zero from the empty braces.
    static const PARTICLESTREAMSPEC spec = [] {
        PARTICLESTREAMSPEC s = {};
        s.srcsize = 1;
        s.srcrate = 10;
        s.v0 = 10;
        s.srcspread = 0.2;
        s.lifetime = 10;
        s.growthrate = 0.2;
        s.atmslowdown = 1;
        s.ltype = PARTICLESTREAMSPEC::EMISSIVE;
        s.levelmap = PARTICLESTREAMSPEC::LVL_LIN;
        s.lmin = 0;
        s.lmax = 1;
        s.atmsmap = PARTICLESTREAMSPEC::ATM_FLAT;
        s.amin = 1;
        s.amax = 1;
        s.tex = nullptr;
        return s;
    }();
    return spec;
}

StreamParams MakeStreamParams(const PARTICLESTREAMSPEC* given)
{
    const PARTICLESTREAMSPEC& d = DefaultStreamSpec();
    const PARTICLESTREAMSPEC& s = given ? *given : d;
    auto pick = [](double v, double fallback) { return Finite(v) ? v : fallback; };
    StreamParams p;
    p.sourceSize = pick(s.srcsize, d.srcsize);
    p.sourceRate = pick(s.srcrate, d.srcrate);
    p.velocity = pick(s.v0, d.v0);
    p.spread = pick(s.srcspread, d.srcspread);
    p.growth = p.spread;
    p.lifetime = pick(s.lifetime, d.lifetime);
    p.slowdown = pick(s.atmslowdown, d.atmslowdown);
    // A lifetime of 0 or less: the particles die at the next update and do not fade.
    p.instantDeath = !(p.lifetime > 0);
    // Scaled to the range of ParticleRandom::Next, so that killRate x dt can be compared with a
    // draw directly. The branch on instantDeath keeps a lifetime of 0 out of both divisions.
    p.killRate = p.instantDeath ? 0 : 32767.0 / p.lifetime;
    // Half the birth alpha is lost over one lifetime: a lifetime of 10 s gives 0.05 per second, so
    // 0.5 is left after 10 s.
    p.fadeRate = p.instantDeath ? 0 : 0.5 / p.lifetime;
    if (!Finite(p.killRate)) p.killRate = 32768.0;  // a lifetime so short it never survives
    if (!Finite(p.fadeRate)) p.fadeRate = 0;
    p.diffuse = s.ltype == PARTICLESTREAMSPEC::DIFFUSE;

    p.level.type = s.levelmap;
    p.level.minimum = float(pick(s.lmin, 0));
    p.level.maximum = float(pick(s.lmax, 1));

    AtmosphereMap& a = p.atmosphere;
    a.type = s.atmsmap;
    a.minimum = float(pick(s.amin, 0));
    a.maximum = float(pick(s.amax, 0));
    if (a.type == PARTICLESTREAMSPEC::ATM_PLIN) {
        // Equal limits give a division by zero here; the infinite result is caught by the Finite
        // test below and becomes a step.
        a.factor = 1.0 / (double(a.maximum) - double(a.minimum));
    } else if (a.type == PARTICLESTREAMSPEC::ATM_PLOG) {
        const double ratio = double(a.maximum) / double(a.minimum);
        // The sign tests come first, so the logarithm is not taken of zero or a negative ratio.
        // Equal limits give ln 1 = 0 and an infinite factor, which also ends as a step.
        a.factor = a.minimum > 0 && ratio > 0 ? 1.0 / std::log(ratio) : 0;
        if (!(a.minimum > 0) || !(ratio > 0)) a.step = true;
    }
    if (!Finite(a.factor) || (a.type != PARTICLESTREAMSPEC::ATM_FLAT && a.factor == 0)) {
        a.step = true;
        a.factor = 0;
    }
    // A log map over a falling range (max < min) has a negative factor: allowed, it only
    // saturates at 0 above the minimum. A zero-width range is the step above.
    return p;
}

// ---------------------------------------------------------------------------------------------
// Particles
// ---------------------------------------------------------------------------------------------

void ParticleList::Append(const Particle& p)
{
    // Dropping before adding keeps the count from passing the cap even for a moment, and the list
    // stays ordered by time of emission.
    if (list.size() >= kMaxParticles) list.pop_front();
    list.push_back(p);
}

namespace {

// The next interval (s) before the random factor.
double NextInterval(const StreamParams& params, double airspeed, bool minimumAlways)
{
    if (params.velocity > 10 || minimumAlways) {
        // Faster air shortens the interval. With size 1 and rate 10, an airspeed of 0 gives 0.1 s
        // and 40 m/s gives 1 / (5 x 10) = 0.02 s; at 90 m/s the result of 0.01 s is raised to
        // 0.015 s.
        const double speed = 0.1 * std::fabs(airspeed) + params.sourceSize;
        const double interval = params.sourceSize / (speed * params.sourceRate);
        return std::max(interval, kMinEmissionInterval);
    }
    return 1.0 / params.sourceRate;
}

}  // namespace

// Each pass places one particle as if it had left at clock.last + clock.interval, so particles due
// between two updates spread along the path instead of piling up at the source. A particle takes
// five draws: three for the velocity, one for the texture, one for the next interval.
unsigned EmitParticles(const StreamParams& params, const EmissionInput& in, EmissionClock& clock,
                       ParticleRandom& random, ParticleList& particles)
{
    const double t = in.time;
    unsigned emitted = 0;
    // A rate of 0 or less (or not a number) emits nothing; the clock still moves on.
    const bool canEmit = params.sourceRate > 0 && Finite(params.sourceRate) && Finite(t) &&
                         Finite(clock.last) && clock.interval > 0 && Finite(clock.interval);
    if (canEmit) {
        // Only the newest kMaxParticles of what is due can survive the cap: skip the older ones
        // by advancing the clock past them at the smallest interval they could have had.
        const double span = t - clock.last;
        // The half is the smallest random factor applied to an interval. At rate 10 this is 0.0075
        // s, so a span above 45 s moves the clock to where the first particle is 45 s old.
        const double shortest = std::min(kMinEmissionInterval, 1.0 / params.sourceRate) * 0.5;
        if (shortest > 0 && span / shortest > 2.0 * kMaxParticles) {
            clock.last = t - clock.interval - 2.0 * kMaxParticles * shortest;
        }
        const double s = params.velocity * params.spread;
        while (clock.last + clock.interval < t && emitted < 2 * kMaxParticles) {
            const double age = t - clock.last - clock.interval;
            // Braced initialisers are evaluated left to right, so the draws go to x, y and z in a
            // fixed order. With velocity 10 and spread 0.2, each component lies within 1 m/s of
            // zero.
            const Double3 r = {random.Centred() * s, random.Centred() * s, random.Centred() * s};
            Particle p = {};
            if (in.reentry) {
                // The part of the velocity that differs from the wind decays exponentially with
                // age; k is the share that is left.
                const double k = std::exp(-params.slowdown * age);
                const Double3 v = Add(in.vesselVelocity, r);
                p.velocity = Add(Scale(Sub(v, in.wind), k), in.wind);
                // The path of a particle slowed from V to the wind W over its age.
                const Double3 vw = Sub(in.vesselVelocity, in.wind);
                // This is the integral of the decaying velocity. Without slowdown it would be 0 /
                // 0, so its limit, vw x age, is used.
                const Double3 drift = params.slowdown != 0
                                          ? Scale(vw, (1 - k) / params.slowdown)
                                          : Scale(vw, age);
                // The source is where the vessel is now, so the vessel's travel since the particle
                // left is taken off. With no slowdown the terms cancel and the particle sits at
                // the source.
                p.position = Sub(Add(Add(in.source, Scale(in.wind, age)), drift),
                                 Scale(in.vesselVelocity, age));
            } else {
                p.velocity = Add(Add(in.vesselVelocity, in.ejection), r);
                // The vessel's velocity is left out on purpose: source has moved with the vessel,
                // so just the motion relative to it separates the two.
                p.position = Add(in.source, Scale(Add(in.ejection, r), age));
            }
            p.size = Single(params.sourceSize);
            p.alpha = Single(in.opacity);
            // Birth is the time of this call, not t - age, so fading counts from here, while the
            // size below already includes the growth over age.
            p.birth = Single(t);
            p.texture = uint32_t(random.Next()) & 7u;
            p.flags = in.shadows ? kCastsShadow : 0;
            p.size += age * params.growth;
            particles.Append(p);
            ++emitted;
            clock.last += clock.interval;
            double next = NextInterval(params, in.airspeed, in.reentry);
            // The factor runs from 0.5 to 1.5, which varies the spacing but keeps its mean: 0.1 s
            // becomes 0.05 to 0.15 s.
            next *= random.Unit() + 0.5;
            // A source size of 0 in still air makes the interval 0 / 0. Leaving here keeps the
            // last valid interval in the clock.
            if (!(next > 0) || !Finite(next)) break;
            clock.interval = next;
        }
        // Behind by more than the loop may emit: what is left would be deleted by the cap.
        if (clock.last + clock.interval < t) clock.last = t - clock.interval;
    } else {
        // This also replaces a last time that was not finite as soon as a finite time arrives.
        clock.last = t;
    }
    return emitted;
}

// Deaths are random and independent of a particle's age. Survivors move by the velocity they had
// before this step's forces.
void AgeParticles(const StreamParams& params, double dt, ParticleRandom& random,
                  ParticleList& particles)
{
    auto& items = particles.Items();
    if (params.instantDeath) {
        items.clear();
        return;
    }
    // With a lifetime of 10 s and dt 0.1 s the threshold is 327.67, so draws 0 to 327 delete: 328
    // of 32768, or 1 %. A dt of 0 deletes nothing.
    const double threshold = params.killRate * dt;
    auto keep = items.begin();
    for (auto it = items.begin(); it != items.end(); ++it) {
        if (random.Next() < threshold) continue;
        it->position = Add(it->position, Scale(it->velocity, dt));
        // Survivors slide forward over the deleted ones in their old order, which keeps the list
        // oldest first, as Append and the wind interpolation need. The tail is erased once at the
        // end.
        if (keep != it) *keep = *it;
        ++keep;
    }
    items.erase(keep, items.end());
}

double GroundBounceScale() { return ground_bounce_scale; }

void ResetGroundBounceScale()
{
    ground_bounce_scale = 0;
    ground_bounce_set = false;
}

void MoveExhaustParticles(const StreamParams& params, const BodyFrame& body, const Double3& w0,
                          const Double3& w1, double dt, ParticleRandom& random,
                          ParticleList& particles)
{
    const std::size_t n = particles.Count();
    if (n == 0) return;
    // Gravity is worked out once, at the newest particle, and applied to the whole stream.
    const Double3 d = Sub(body.centre, particles.Newest().position);
    const double distance = Length(d);
    Double3 gravity = {0, 0, 0};
    if (distance > 0 && body.mass > 0) {
        // d is not a unit vector, hence the cube of the distance. The result is a velocity change:
        // at 6.0e6 m from a mass of 6.0e24 kg, about 11.1 m/s for each second of dt.
        gravity = Scale(d, body.mass * kGravitationalConstant / (distance * distance * distance) *
                               dt);
    }
    const Double3 step = Scale(Sub(w1, w0), 1.0 / double(n));
    // Drag grows with the root of the pressure: 90000 Pa with slowdown 1 over 1 s gives e^-1,
    // about 0.37. At zero pressure k is 1 and the velocity is kept.
    double k = std::exp(-std::sqrt(std::max(body.pressure, 0.0)) / 300.0 * params.slowdown * dt);
    if (!Finite(k)) k = 1;
    const double growth = dt * params.growth;
    for (std::size_t i = 0; i < n; ++i) {
        Particle& p = particles[i];
        // Particle i gets i / n of the way from w0 to w1, so of four particles the last has three
        // quarters of the change.
        const Double3 wi = Add(w0, Scale(step, double(i)));
        p.velocity = Add(p.velocity, gravity);
        p.velocity = Add(wi, Scale(Sub(p.velocity, wi), k));
        p.size += growth;

        const Double3 rel = Sub(p.position, body.centre);
        const double l = Length(rel);
        // Written as negated tests so that NaN is skipped too. A particle exactly at the centre
        // has no direction to be pushed out along.
        if (!(l < body.radius) || !(l > 0)) continue;
        // Back onto the sphere, sliding along it at half the wind-relative speed, with a
        // random push outwards.
        p.position = Add(p.position, Scale(rel, body.radius / l - 1));
        const Double3 vr = Sub(p.velocity, wi);
        const Double3 normal = Scale(rel, 1.0 / l);
        const double speed = Length(vr);
        if (!ground_bounce_set) {
            // A first contact at 50 m/s fixes the scale at 10, so later contacts scatter by up to
            // 5 m/s per axis and are pushed outwards by up to 10 m/s, whatever their own speed.
            ground_bounce_scale = 0.2 * speed;
            ground_bounce_set = true;
        }
        const double s0 = ground_bounce_scale;
        Double3 q = Add(vr, Double3{random.Centred() * s0, random.Centred() * s0,
                                    random.Centred() * s0});
        // Removing the normal part before rescaling makes the sliding speed exactly half of the
        // old one; the outward push is added afterwards so that it is not scaled away.
        q = Sub(q, Scale(normal, Dot(q, normal)));
        const double ql = Length(q);
        if (ql > 0) q = Scale(q, 0.5 * speed / ql);
        q = Add(q, Scale(normal, random.Unit() * s0));
        p.velocity = Add(q, wi);
        // Shifts the particle by the change of velocity over a random part of the step, which
        // spreads particles that hit in the same step.
        p.position = Add(p.position, Scale(Sub(q, vr), random.Unit() * dt));
    }
}

void MoveReentryParticles(const StreamParams& params, const Double3& w0, const Double3& w1,
                          double dt, ParticleList& particles)
{
    const std::size_t n = particles.Count();
    if (n == 0) return;
    const Double3 step = Scale(Sub(w1, w0), 1.0 / double(n));
    double k = std::exp(-params.slowdown * dt);
    // Here the fallback is 0, so the particle takes the wind's velocity; MoveExhaustParticles
    // falls back to 1, no drag.
    if (!Finite(k)) k = 0;
    const double growth = dt * params.growth;
    for (std::size_t i = 0; i < n; ++i) {
        Particle& p = particles[i];
        const Double3 wi = Add(w0, Scale(step, double(i)));
        p.velocity = Add(wi, Scale(Sub(p.velocity, wi), k));
        p.size += growth;
    }
}

double DrawnAlpha(const StreamParams& params, const Particle& p, double time)
{
    // A birth alpha of 0.8 and a lifetime of 10 s give 0.4 at an age of 10 s. The floor of 0.1
    // also applies to particles born with alpha 0.
    const double a = (1 - (time - p.birth) * params.fadeRate) * p.alpha;
    return Finite(a) ? std::max(0.1, a) : 0.1;
}

// ---------------------------------------------------------------------------------------------
// Billboards
// ---------------------------------------------------------------------------------------------

// Strip order of a clockwise quad: top left, top right, bottom left, bottom right, with P to
// the right and Q up as the camera sees the billboard. The light factors are those of the
// corner normals c1 (-P -Q), c2 (+P -Q), c3 (+P +Q), c4 (-P +Q).
const CornerSign kCornerSigns[4] = {
    {-1, 1, 3},
    {1, 1, 2},
    {-1, -1, 0},
    {1, -1, 1},
};

void BillboardFrame(const D3DXVECTOR3& w, D3DXVECTOR3& p, D3DXVECTOR3& q)
{
    if (w.y != 0 || w.z != 0) {
        // For a unit w this is the x axis with its part along w removed, so P is perpendicular to
        // w. Its length falls to zero as w nears the x axis, where the other branch takes over.
        p = D3DXVECTOR3(w.y * w.y + w.z * w.z, -w.x * w.y, -w.x * w.z);
        q = D3DXVECTOR3(0, w.z, -w.y);
        D3DXVec3Normalize(&p, &p);
        D3DXVec3Normalize(&q, &q);
    } else {
        p = D3DXVECTOR3(0, 0, 1);
        q = D3DXVECTOR3(0, 1, 0);
    }
}

namespace {

// P as the billboard's right: P x Q must point along w, or the quad's winding flips (the
// fallback frame along -x... +x has P x Q = -w).
D3DXVECTOR3 RightOf(const D3DXVECTOR3& w, const D3DXVECTOR3& p, const D3DXVECTOR3& q)
{
    D3DXVECTOR3 n;
    D3DXVec3Cross(&n, &p, &q);
    // For w = (1, 0, 0) the fallback frame gives P x Q = (-1, 0, 0), so P is negated; for w = (-1,
    // 0, 0) it stays.
    return D3DXVec3Dot(&n, &w) < 0 ? -p : p;
}

}  // namespace

void BillboardCorners(const ParticleVertex& vertex, BillboardCorner (&corners)[4])
{
    const D3DXVECTOR3 centre(vertex.x, vertex.y, vertex.z);
    // The camera is the origin of these positions, so the direction to the particle is its
    // normalised position. A particle exactly at the camera gets a fixed direction, as zero cannot
    // be normalised.
    D3DXVECTOR3 w = centre;
    if (D3DXVec3LengthSq(&w) > 0) {
        D3DXVec3Normalize(&w, &w);
    } else {
        w = D3DXVECTOR3(0, 0, 1);
    }
    D3DXVECTOR3 p, q;
    BillboardFrame(w, p, q);
    const D3DXVECTOR3 right = RightOf(w, p, q);
    const bool flipped = right != p;
    // Variant 6 is column 2, row 1, so its cell starts at u 0.5, v 0.5. v grows downwards, which
    // is why the upper corners take v0.
    const float u0 = float(vertex.texture % 4u) * 0.25f;
    const float v0 = float((vertex.texture / 4u) % 2u) * 0.5f;
    for (int i = 0; i < 4; ++i) {
        const CornerSign& s = kCornerSigns[i];
        BillboardCorner& c = corners[i];
        c.position = centre + (right * s.p + q * s.q) * vertex.size;
        c.u = u0 + (s.p > 0 ? 0.25f : 0.0f);
        c.v = v0 + (s.q > 0 ? 0.0f : 0.5f);
        // The light factor belongs to the corner's normal in the frame's own P.
        const float signP = flipped ? -s.p : s.p;
        // CornerLightFactors uses the frame without the flip, so the index must undo it: the top
        // left corner takes factor 3 normally and factor 2 when flipped.
        c.light = s.q < 0 ? (signP < 0 ? 0 : 1) : (signP > 0 ? 2 : 3);
    }
}

void CornerLightFactors(const D3DXVECTOR3& light, const D3DXVECTOR3& w, float (&factors)[4])
{
    D3DXVECTOR3 p, q;
    BillboardFrame(w, p, q);
    // With P and Q tripled, the sum with w has length sqrt(1 + 9 + 9) = 4.359, and 0.2294 brings
    // it back to about 1. Change one number and the other must follow.
    p *= 3.0f;
    q *= 3.0f;
    const D3DXVECTOR3 normals[4] = {
        (-w - p - q) * 0.2294f,
        (-w + p - q) * 0.2294f,
        (-w + p + q) * 0.2294f,
        (-w - p + q) * 0.2294f,
    };
    for (int i = 0; i < 4; ++i) {
        // Factors run from 0.2 to 1.2. Light travelling along w gives all four corners 0.2294 +
        // 0.2 = 0.4294.
        factors[i] = std::min(1.0f, std::max(0.0f, -D3DXVec3Dot(&light, &normals[i]))) + 0.2f;
    }
}

bool ShadowHit(const Double3& point, const Double3& d, const Double3& centre, double radius,
               Double3& hit)
{
    // |point + s d - centre| = radius, the nearer root with s >= 0.
    const Double3 m = Sub(point, centre);
    // Because d is a unit vector, the equation is s^2 + 2 b s + c = 0 with no leading factor. From
    // 10 away, straight at a sphere of radius 6: b = -10, c = 64, disc = 36, so s = 4.
    const double b = Dot(m, d);
    if (b > 0) return false;  // pointing away from the body
    const double c = Dot(m, m) - radius * radius;
    const double disc = b * b - c;
    if (!(disc >= 0)) return false;
    const double s = -b - std::sqrt(disc);
    if (!(s >= 0) && c > 0) return false;
    // A start inside the sphere has c < 0 and a negative nearer root; it is raised to 0 and the
    // hit is the point itself.
    hit = Add(point, Scale(d, std::max(s, 0.0)));
    return true;
}

// ---------------------------------------------------------------------------------------------
// Fuzzing
// ---------------------------------------------------------------------------------------------

int FuzzStreamSpec(const uint8_t* data, std::size_t size)
{
    // Bytes: the spec's record (its surface left none), then per step three doubles: dt,
    // opacity, airspeed. What the bytes do not hold is zero.
    std::size_t at = 0;
    auto take = [&](void* out, std::size_t n) {
        std::memset(out, 0, n);
        // The inner min keeps the subtraction from wrapping once at has passed size, since at
        // advances by the full n even when fewer bytes were left.
        const std::size_t k = std::min(n, size - std::min(size, at));
        if (k) std::memcpy(out, data + at, k);
        at += n;
    };
    PARTICLESTREAMSPEC spec;
    take(&spec, sizeof spec);
    // The bytes would otherwise be taken for a pointer.
    spec.tex = nullptr;
    const StreamParams params = MakeStreamParams(&spec);
    if (!Finite(params.killRate) || !Finite(params.fadeRate)) return 1;
    ParticleList particles;
    ParticleRandom random;
    EmissionClock clock;
    BodyFrame body;
    body.centre = {0, 0, 0};
    body.radius = 6.0e6;
    body.mass = 6.0e24;
    body.pressure = 50000;
    double t = 0;
    for (int i = 0; i < 16 && at < size; ++i) {
        double step[3];
        take(step, sizeof step);
        // Time cannot run backwards: the sign is dropped and a step is at most 10000 s, long
        // enough to reach the catch-up code in EmitParticles.
        const double dt = Finite(step[0]) ? std::clamp(std::fabs(step[0]), 0.0, 1e4) : 0.02;
        t += dt;
        EmissionInput in;
        in.time = t;
        in.opacity = params.level(step[1]) * params.atmosphere(step[1]);
        in.airspeed = Finite(step[2]) ? step[2] : 0;
        in.vesselVelocity = {0, 0, 0};
        in.ejection = {0, 0, -params.velocity};
        in.source = {0, 6.0e6 + 10, 0};
        in.wind = {1, 0, 0};
        // Alternate steps use the two emission paths on the same list.
        in.reentry = (i & 1) != 0;
        AgeParticles(params, dt, random, particles);
        MoveExhaustParticles(params, body, {0, 0, 0}, {1, 0, 0}, dt, random, particles);
        if (EmitParticles(params, in, clock, random, particles) > 2 * kMaxParticles) return 1;
        if (particles.Count() > kMaxParticles) return 1;
        for (const Particle& p : particles.Items()) {
            if (!Finite(DrawnAlpha(params, p, t))) return 1;
        }
    }
    // The scale outlives the call, so it is cleared to keep this run from influencing the next.
    ResetGroundBounceScale();
    return 0;
}
