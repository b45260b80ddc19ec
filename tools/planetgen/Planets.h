// Planets.h: whole planets for the runtime tree, and the small hostile and edge fixtures the
// planet tests read.
// Pure code: no Windows or Direct3D header.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace planetgen {

struct OutputFile {
    std::string name;
    std::vector<uint8_t> bytes;
};

// Latitude and longitude (degrees, mesh frame = the host's planet frame) over which the demo
// planets' tile trees go deepest: under the demo camera.
constexpr double kDeepLatitude = 10.0;
constexpr double kDeepLongitude = 180.0;

// The files of two planets that show the same world: `tree` with a "PLTS" tile tree (byte
// offsets) and the current mask file form, `numbered` with the numbered tree and the older
// mask file form. Each has the 501-image base archive, the mask file and mask archive, the
// tile tree reaching level 14 over one region and level 10 over a wider one with its two
// archives (256 x 256 DXT1), a 501-image cloud archive (DXT5, alpha = cover) and a 3-image
// ring archive (DXT5). False when an image cannot be encoded.
bool MakePlanets(const std::string& tree, const std::string& numbered,
                 std::vector<OutputFile>& files);

// A ringed gas giant: its base archive of levels 1 to 5 (13 images, bands of cloud along the
// latitudes) and a 3-image ring archive (DXT5, 16, 32 and 64 texels across, four times as
// long along v), without clouds, masks or a tile tree.
bool MakeGiant(const std::string& name, std::vector<OutputFile>& files);

// The fixtures (see Fixtures.cpp for what each is).
bool MakeFixtures(std::vector<OutputFile>& files);

}  // namespace planetgen
