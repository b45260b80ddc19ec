// Height map to normal map: central differences with wrap-around, normals packed to bytes.
#include "platform/dds/NormalMap.h"

#include <cmath>
#include <new>

namespace dds {

namespace {

// Turns a height image into a normal map by taking slopes between neighbouring texels, then hands
// the result to the mip chain encoder for BC1. ComputeNormalMap reads heights through HeightAt and
// stores unit normals through PackComponent; MakeBC1NormalMapChain encodes only when that step
// succeeds.
float HeightAt(const Rgba8Image& image, HeightChannel channel, uint32_t x, uint32_t y)
{
    const uint8_t* t = image.At(x, y);
    if (channel == HeightChannel::Luminance)
        return (0.299f * t[0] + 0.587f * t[1] + 0.114f * t[2]) / 255.0f;
    return t[int(channel)] / 255.0f;
}

uint8_t PackComponent(float n)
{
    const float v = std::round((n + 1.0f) * 0.5f * 255.0f);
    return uint8_t(v < 0.0f ? 0.0f : v > 255.0f ? 255.0f : v);
}

}  // namespace

bool ComputeNormalMap(const Rgba8Image& height, HeightChannel channel, float amplitude,
                      Rgba8Image& normals)
{
    const uint32_t w = height.width, h = height.height;
    // The two images must be distinct because neighbouring heights are still read while normals
    // are written.
    if (w == 0 || h == 0 || height.pixels.size() != size_t(w) * h * 4 || &height == &normals ||
        !std::isfinite(amplitude))
        return false;
    try {
        normals.width = w;
        normals.height = h;
        normals.pixels.assign(size_t(w) * h * 4, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (uint32_t y = 0; y < h; ++y) {
        // Adding h - 1 instead of subtracting 1 keeps the unsigned value from going below zero:
        // with h = 4, row 0 gets up = 3 and down = 1.
        const uint32_t up = (y + h - 1) % h, down = (y + 1) % h;
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t left = (x + w - 1) % w, right = (x + 1) % w;
            const float dx = 0.5f * (HeightAt(height, channel, right, y) - HeightAt(height, channel, left, y));
            const float dy = 0.5f * (HeightAt(height, channel, x, down) - HeightAt(height, channel, x, up));
            float n[3] = {-amplitude * dx, -amplitude * dy, 1.0f};
            const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            uint8_t* out = normals.At(x, y);
            // The z part is 1 before scaling, so length is at least 1. A flat area gives (0, 0,
            // 1), stored as 128, 128, 255.
            for (int k = 0; k < 3; ++k) out[k] = PackComponent(n[k] / length);
            out[3] = 255;
        }
    }
    return true;
}

bool MakeBC1NormalMapChain(const Rgba8Image& height, HeightChannel channel, float amplitude,
                           uint32_t levels, std::vector<ImageLevel>& out)
{
    out.clear();
    Rgba8Image normals;
    if (!ComputeNormalMap(height, channel, amplitude, normals)) return false;
    return EncodeMipChain(DxgiFormat::BC1_UNorm, normals, levels, out);
}

}  // namespace dds
