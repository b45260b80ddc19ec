// PlanetRules.cpp: the planet's derived numbers.
#include "planet/PlanetRules.h"

#include "planet/PlanetFiles.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Levels
// ---------------------------------------------------------------------------------------------

int MaxTileLevel(int configLevel, int objectLevel)
{
    // Both limits are compared as signed values, so a negative level from either source ends as 0.
    const int level = std::min(configLevel, objectLevel);
    if (level < 1) return 0;
    return std::min(level, kMaxTileLevel);
}

int StartingBaseLevel(int maxLevel) { return std::clamp(maxLevel, 0, kMaxBaseLevel); }

int ResolutionLevel(double d, double R, double height, double aperture)
{
    // The floor of 1 m keeps the divisor positive for a camera on or below the surface.
    const double alt = std::max(1.0, d - R);
    const double t = std::tan(aperture);
    // The negated comparisons also catch NaN, which would pass a plain <= 0 test.
    if (!(t > 0) || !(height > 0)) return 0;
    // With R = 6.371e6, height = 1000, t = 0.5 and alt = 1e7 this gives 637.1 pixels; log2(2 pi x
    // 637.1) is about 11.97, so the level is 6.
    const double apr = height * R * 0.5 / (t * alt);
    if (!(apr >= 2.5)) return 0;
    const double level = std::trunc(std::log2(2 * kPi * apr) - 5);
    // Clamping comes before the cast because converting an infinite or oversized double to int is
    // undefined. It also lifts small radii to level 1: 2.5 pixels alone would give -1.
    return int(std::clamp(level, 1.0, double(kMaxTileLevel)));
}

// ---------------------------------------------------------------------------------------------
// Placement
// ---------------------------------------------------------------------------------------------

double DistanceScale(double d, double R)
{
    const double e = R / 10;
    // For R = 6e6 and d = 9.4e6, d + e is 1e7 and the scale is 0.1.
    if (d + e > 1.0e6 && d - R > 1.0e4) return 1.0e6 / (d + e);
    return 1.0;
}

D3DXMATRIX ScaledPlanetWorld(const D3DXMATRIX& world, double R, double s)
{
    D3DXMATRIX w = world;
    for (int c = 0; c < 3; ++c) w.m[3][c] = float(double(world.m[3][c]) * s);
    const double k = R * s;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) w.m[r][c] = float(double(world.m[r][c]) * k);
    return w;
}

// ---------------------------------------------------------------------------------------------
// Atmosphere and fog
// ---------------------------------------------------------------------------------------------

AtmosphereFactors AtmosphereFactorsOf(double rho)
{
    AtmosphereFactors f;
    // Zero, negative or NaN density leaves both factors at 0, so the 0.02 floor applies only to a
    // positive density.
    if (!(rho > 0)) return f;
    const float ln = std::log(float(rho) + 1.0f);
    f.hazeStrength = std::min(0.7f, 0.4f * ln);
    f.densityFactor = std::clamp(ln, 0.02f, 0.9f);
    return f;
}

float AmbientOf(uint32_t level) { return float(std::min<uint32_t>(level, 255)) * 0.0039f; }

FogAtCamera FogOf(const FogParams& fog, double altitude, double sunSide)
{
    FogAtCamera out;
    const double alt = std::max(1.0, altitude);
    double density;
    // The two branches meet at the reference altitude, where both give density1.
    if (fog.altitude > 0 && alt < fog.altitude)
        density = (fog.density1 - fog.density0) * alt / fog.altitude + fog.density0;
    else
        density = fog.density1 * fog.altitude / alt;
    if (!(density >= 0) || !std::isfinite(density)) return out;
    // Full brightness holds from sunSide 0.7 up, fading to black at -0.3.
    const double k = std::clamp(sunSide + 0.3, 0.0, 1.0);
    // At k = 1 a channel of 0 gives 0.25 and one of 1 or more gives 0.75.
    for (int i = 0; i < 3; ++i) out.colour[i] = float((std::min(1.0, fog.colour[i]) + 0.5) * k / 2);
    out.density = float(density);
    out.on = true;
    return out;
}

void AtmosphereTint(double cameraDotSun, const double colour[3], bool hasAtmosphere,
                    float ambientFactor, float tint[3])
{
    // NaN counts as 1, which means no tint; the clamp keeps rounding errors inside the domain of
    // acos.
    const double angle = std::acos(std::clamp(std::isnan(cameraDotSun) ? 1.0 : cameraDotSun,
                                              -1.0, 1.0));
    const double a = 0.7 * std::sin(angle / 2);
    for (int i = 0; i < 3; ++i) {
        tint[i] = hasAtmosphere ? float(std::max(0.0, ambientFactor - colour[i] * a))
                                : ambientFactor;
    }
}

double CloudDetailBlend(double alt0, double alt1, double altitude)
{
    // Equal altitudes would divide by zero below.
    if (!(alt1 != alt0)) return altitude < alt0 ? 1.0 : 0.0;
    return std::clamp((alt1 - altitude) / (alt1 - alt0), 0.0, 1.0);
}

// ---------------------------------------------------------------------------------------------
// Per patch
// ---------------------------------------------------------------------------------------------

int32_t WaterMode(uint32_t flags)
{
    // Other bits are masked off first, so water with night lights still gives 1.
    const uint32_t kinds = flags & (TILE_LAND | TILE_WATER);
    if (kinds == TILE_WATER) return 1;
    if (kinds == (TILE_LAND | TILE_WATER)) return 2;
    return 0;
}

int PixelProgramOf(bool hasMask, bool hasDetail)
{
    if (!hasMask) return 0;
    return hasDetail ? 2 : 1;
}

float AmbientFactorOf(bool hasDetail) { return hasDetail ? 1.05f : 0.95f; }

float SpecularPowerOf(bool hasDetail) { return hasDetail ? 30.0f : 35.0f; }
