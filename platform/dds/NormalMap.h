// Height map to tangent-space normal map, as used for "_bump" textures.
// Pure code: no Windows or Direct3D header.
#pragma once

#include "platform/dds/ImageCodec.h"

#include <cstdint>
#include <vector>

namespace dds {

// Which byte of an RGBA8 texel holds the height; Luminance is 0.299 R + 0.587 G + 0.114 B.
enum class HeightChannel { Red = 0, Green = 1, Blue = 2, Alpha = 3, Luminance = 4 };

// Heights are channel values scaled to 0..1. The slopes are central differences per texel
// that wrap around at the edges (height maps tile), multiplied by `amplitude`:
//   n = normalise(-amplitude * dh/dx, -amplitude * dh/dy, 1)
// with x to the right (+u) and y down the rows (+v), z out of the surface. Each component is
// stored as round((n + 1) / 2 * 255) in R, G, B; alpha is 255.
bool ComputeNormalMap(const Rgba8Image& height, HeightChannel channel, float amplitude,
                      Rgba8Image& normals);

// The normal map of a height image as a BC1 mip chain (levels 0 = full chain), ready to upload.
bool MakeBC1NormalMapChain(const Rgba8Image& height, HeightChannel channel, float amplitude,
                           uint32_t levels, std::vector<ImageLevel>& out);

}  // namespace dds
