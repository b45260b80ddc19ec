// The client's own textures. Coordinates are texture coordinates: u to the right, v down,
// both 0..1 over the whole image, sampled at texel centres. Colours are straight (not
// premultiplied) alpha, because the draws blend with source alpha.
#include "tools/texgen/Pictures.h"

#include <algorithm>
#include <cmath>

namespace texgen {

namespace {

// ---------------------------------------------------------------------------------------------
// Helpers
// ---------------------------------------------------------------------------------------------

constexpr float kPi = 3.14159265f;

float Clamp01(float v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }
float SmoothStep(float e0, float e1, float x)
{
    const float t = Clamp01((x - e0) / (e1 - e0));
    return t * t * (3.0f - 2.0f * t);
}
uint8_t Byte(float v) { return uint8_t(std::lround(Clamp01(v) * 255.0f)); }

struct Colour {
    float r, g, b, a;
};

void Put(dds::Rgba8Image& image, uint32_t x, uint32_t y, Colour c)
{
    uint8_t* t = image.At(x, y);
    t[0] = Byte(c.r);
    t[1] = Byte(c.g);
    t[2] = Byte(c.b);
    t[3] = Byte(c.a);
}

template <typename F>
void PaintEach(dds::Rgba8Image& image, F texel)
{
    for (uint32_t y = 0; y < image.height; ++y)
        for (uint32_t x = 0; x < image.width; ++x)
            Put(image, x, y, texel((x + 0.5f) / image.width, (y + 0.5f) / image.height));
}

// Lattice hash for value noise; the lattice wraps at `period` so the noise tiles.
float Lattice(int x, int y, int period, uint32_t seed)
{
    x = ((x % period) + period) % period;
    y = ((y % period) + period) % period;
    uint32_t h = uint32_t(x) * 0x8DA6B343u ^ uint32_t(y) * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    return (h & 0xFFFFFF) / float(0xFFFFFF);
}

// Smooth value noise in 0..1 that tiles over u, v in 0..1 with `period` cells per edge.
float TiledNoise(float u, float v, int period, uint32_t seed)
{
    const float x = u * period, y = v * period;
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const float fx = SmoothStep(0, 1, x - x0), fy = SmoothStep(0, 1, y - y0);
    const float a = Lattice(x0, y0, period, seed), b = Lattice(x0 + 1, y0, period, seed);
    const float c = Lattice(x0, y0 + 1, period, seed), d = Lattice(x0 + 1, y0 + 1, period, seed);
    return (a + (b - a) * fx) * (1 - fy) + (c + (d - c) * fx) * fy;
}

// Octaves of tiled noise, each twice as fine and half as strong; the result is 0..1.
float TiledFbm(float u, float v, int period, int octaves, uint32_t seed)
{
    float sum = 0, weight = 1, total = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += weight * TiledNoise(u, v, period << i, seed + uint32_t(i));
        total += weight;
        weight *= 0.5f;
    }
    return sum / total;
}

// Radial glow in a circle of radius `radius` around (cu, cv): 1 at the centre, 0 at the rim.
float Glow(float u, float v, float cu, float cv, float radius, float core)
{
    const float r = std::sqrt((u - cu) * (u - cu) + (v - cv) * (v - cv)) / radius;
    if (r >= 1.0f) return 0.0f;
    const float halo = (1.0f - r) * (1.0f - r);
    const float centre = std::exp(-(r * r) / (core * core));
    return Clamp01(0.6f * halo + 0.4f * centre + 0.6f * centre * halo);
}

// ---------------------------------------------------------------------------------------------
// Pictures
// ---------------------------------------------------------------------------------------------

// Sun and far-body dots: a warm white core with a soft halo, fading to nothing at the rim.
void PaintStar(dds::Rgba8Image& image)
{
    PaintEach(image, [](float u, float v) {
        const float g = Glow(u, v, 0.5f, 0.5f, 0.5f, 0.12f);
        return Colour{1.0f, 0.97f, 0.9f + 0.1f * g, g};
    });
}

// Beacon 0: a solid ball with a crisp rim and a hint of shading; white, so the beacon
// colour tints it.
void PaintBall(dds::Rgba8Image& image)
{
    PaintEach(image, [](float u, float v) {
        const float r = std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f)) / 0.45f;
        const float alpha = 1.0f - SmoothStep(0.92f, 1.0f, r);
        const float shade = 1.0f - 0.25f * r * r;
        return Colour{shade, shade, shade, alpha};
    });
}

// Beacon 1: a soft ball, bright in the middle and fading smoothly to the rim.
void PaintBall2(dds::Rgba8Image& image)
{
    PaintEach(image, [](float u, float v) {
        const float r = std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f)) / 0.5f;
        const float alpha = r >= 1.0f ? 0.0f : std::pow(1.0f - r * r, 2.0f);
        return Colour{1.0f, 1.0f, 1.0f, alpha};
    });
}

// Beacon 2: a small hard core with a wide faint halo and four short rays, for strobes.
void PaintBall3(dds::Rgba8Image& image)
{
    PaintEach(image, [](float u, float v) {
        const float du = u - 0.5f, dv = v - 0.5f;
        const float r = std::sqrt(du * du + dv * dv) / 0.5f;
        const float core = 1.0f - SmoothStep(0.18f, 0.26f, r);
        const float halo = r >= 1.0f ? 0.0f : 0.35f * (1.0f - r) * (1.0f - r);
        const float rays = r >= 1.0f ? 0.0f
                                     : 0.5f * (1.0f - r) *
                                           (std::exp(-std::fabs(du) * 60.0f) + std::exp(-std::fabs(dv) * 60.0f));
        return Colour{1.0f, 1.0f, 1.0f, Clamp01(core + halo + rays)};
    });
}

// Exhaust: the flame in the left strip u 0.01..0.24 (nozzle at v 0, tip at v 1), hottest and
// whitest at the nozzle, through yellow to a transparent orange tip; the glow in the
// upper-right quarter u 0.504..0.996, v 0.004..0.496.
void PaintExhaust(dds::Rgba8Image& image)
{
    PaintEach(image, [](float u, float v) {
        if (u < 0.25f) {
            const float across = Clamp01((u - 0.01f) / 0.23f);
            const float width = std::sin(kPi * across);
            const float heat = 1.0f - v;
            const float alpha = Clamp01(width * std::pow(heat, 0.8f) * (0.6f + 0.4f * heat));
            return Colour{1.0f, 0.55f + 0.45f * heat, 0.15f + 0.85f * heat * heat * width, alpha};
        }
        if (u >= 0.5f && v < 0.5f) {
            const float g = Glow(u, v, 0.75f, 0.25f, 0.246f, 0.2f);
            return Colour{1.0f, 0.85f + 0.15f * g, 0.6f + 0.4f * g, g};
        }
        return Colour{0, 0, 0, 0};
    });
}

// Reentry: a plasma glow in the upper right (u 0.51..0.99, v 0.01..0.49) and the ionised
// trail in the left half (u 0.01..0.49, v 0.01..0.99), brightest where v is 0 and fading
// along v with a little turbulence.
void PaintReentry(dds::Rgba8Image& image)
{
    PaintEach(image, [](float u, float v) {
        if (u < 0.5f) {
            const float across = Clamp01((u - 0.01f) / 0.48f);
            const float along = Clamp01((v - 0.01f) / 0.98f);
            const float width = std::pow(std::sin(kPi * across), 1.5f);
            const float streaks = 0.75f + 0.25f * TiledFbm(across, along * 0.5f, 8, 3, 7);
            const float alpha = Clamp01(width * (1.0f - along) * streaks);
            return Colour{1.0f, 0.5f + 0.4f * (1.0f - along), 0.25f + 0.5f * (1.0f - along), alpha};
        }
        if (v < 0.5f) {
            const float g = Glow(u, v, 0.75f, 0.25f, 0.24f, 0.25f);
            return Colour{1.0f, 0.75f + 0.25f * g, 0.5f + 0.5f * g, g};
        }
        return Colour{0, 0, 0, 0};
    });
}

// Smoke puffs: eight variants as a 4 x 2 atlas, variant i in column i % 4 and row i / 4,
// each cell 0.25 wide and 0.5 high in texture space. Each puff is drawn in the cell's own
// 0..1 coordinates, so it is round on a square billboard.
void PaintContrail(dds::Rgba8Image& image)
{
    PaintEach(image, [](float u, float v) {
        const int column = std::min(3, int(u * 4.0f)), row = std::min(1, int(v * 2.0f));
        const int variant = row * 4 + column;
        const float s = u * 4.0f - column, t = v * 2.0f - row;
        const float ds = s - 0.5f, dt = t - 0.5f;
        const float r = std::sqrt(ds * ds + dt * dt) / 0.48f;
        const float lumps = TiledFbm(s, t, 4, 3, 100u + uint32_t(variant));
        const float edge = 1.0f - SmoothStep(0.55f + 0.1f * (variant % 3), 1.0f, r + 0.35f * (lumps - 0.5f));
        const float alpha = Clamp01(edge * (0.55f + 0.45f * lumps));
        const float grey = 0.8f + 0.2f * lumps;
        return Colour{grey, grey, grey, alpha};
    });
}

// Water ripples: crossing wave trains with integral wave numbers plus fine noise, so the
// picture tiles; mid grey around 0.7 with highlights, alpha the same intensity.
void PaintWaves(dds::Rgba8Image& image)
{
    PaintEach(image, [](float u, float v) {
        const float a = std::sin(2 * kPi * (3 * u + 5 * v + 0.6f * TiledNoise(u, v, 4, 11)));
        const float b = std::sin(2 * kPi * (7 * u - 2 * v + 0.4f * TiledNoise(u, v, 8, 12)));
        const float fine = TiledFbm(u, v, 16, 3, 13);
        const float level = Clamp01(0.7f + 0.12f * a + 0.08f * b + 0.2f * (fine - 0.5f));
        return Colour{level, level, level, level};
    });
}

// Cloud detail: white, with alpha a tiled fractal noise of billowy contrast.
void PaintCloud(dds::Rgba8Image& image)
{
    PaintEach(image, [](float u, float v) {
        const float n = TiledFbm(u, v, 4, 5, 21);
        const float alpha = SmoothStep(0.25f, 0.8f, n);
        return Colour{1.0f, 1.0f, 1.0f, alpha};
    });
}

const ClientTexture kTextures[] = {
    {"star.dds", dds::DdsLayout::A8R8G8B8, 128, 0, PaintStar},
    {"Ball.dds", dds::DdsLayout::BC3, 64, 0, PaintBall},
    {"Ball2.dds", dds::DdsLayout::BC3, 64, 0, PaintBall2},
    {"Ball3.dds", dds::DdsLayout::BC3, 64, 1, PaintBall3},
    {"Exhaust.dds", dds::DdsLayout::BC3, 256, 0, PaintExhaust},
    {"Reentry.dds", dds::DdsLayout::BC3, 256, 0, PaintReentry},
    {"contrail1.dds", dds::DdsLayout::BC3, 256, 0, PaintContrail},
    {"waves.dds", dds::DdsLayout::A8R8G8B8, 256, 1, PaintWaves},
    {"cloud1.dds", dds::DdsLayout::A8R8G8B8, 256, 0, PaintCloud},
};

}  // namespace

const ClientTexture* ClientTextures(int& count)
{
    count = int(sizeof(kTextures) / sizeof(kTextures[0]));
    return kTextures;
}

}  // namespace texgen
