// PlanetFixtures.h: planets written by the tests into the private runtime's Textures folder:
// a three-image archive of solid colours, a level-3 world whose mask has land with and
// without night lights and water, a tile tree with one chain of nodes to level 12, and the
// generator's demo planet copied from the build's runtime.
#pragma once

#include "tools/planetgen/Tiles.h"

#include <cstdint>
#include <string>
#include <vector>

namespace corvane::test {

// Images 0, 1, 2 (64, 128 and 256 texels wide) of solid red, green and blue.
bool WriteTrioPlanet(const std::string& name);

// Base tiles 0 .. 2 of solid grey (150, 150, 150); tile 2 has land, water and lights, and its
// mask image (a longitude-latitude map of the mesh frame) holds:
//   longitudes -180 .. -90: land without lights;
//   longitudes  -90 ..   0: land with lights (255, 200, 100) north of the equator, without
//                           south of it;
//   longitudes    0 .. 180: water.
bool WriteMosaicPlanet(const std::string& name);
// What the mask says at a direction (degrees).
enum class MosaicKind { Land, Lights, Water };
MosaicKind MosaicAt(double latDeg, double lngDeg);
constexpr uint32_t kMosaicGrey = 150;

// 501 base images of solid grey, and a "PLTS" tree with one node per level from 9 to 12 under
// base tile `baseTile`, each in quarter path[level - 9] of its parent. The images of the nodes
// of levels 9 to 11 show their four quarters in red, green, blue and yellow (quarter order);
// the level-12 node's image is solid magenta.
bool WriteChainPlanet(const std::string& name, int baseTile, const int (&path)[4]);
// The quarter colours of the chain images, and the level-12 image's.
extern const uint32_t kQuarterColours[4];
constexpr uint32_t kChainLeafColour = 0xFF00FF;

// The generator's files of `name` (the demo planets) from the build's runtime, clouds and
// rings included.
bool CopyDemoPlanet(const std::string& name);

// ---------------------------------------------------------------------------------------------
// Clouds, haze and rings
// ---------------------------------------------------------------------------------------------

// 501 base images of solid grey `grey`: every level shows the same ground.
bool WriteGreyPlanet(const std::string& name, uint32_t grey);
constexpr uint32_t kLayerGrey = 150;

// The cloud cover of "_cloud.tex" (white, DXT5, alpha the cover):
//   Band: on the whole-sphere images 0 .. 2 (128, 128 and 512 texels wide), alpha 255 within
//         45 degrees of the equator and longitudes 135 .. 180 (mesh frame), 0 elsewhere; on
//         images 3 .. 500 (the halves and the patches) alpha 255 for even image numbers, 0
//         for odd ones.
//   Belt: alpha 128 between latitudes 20 and 50 on every image, 0 elsewhere.
enum class CloudPattern { Band, Belt };
// The cover (0 .. 255) of a whole-sphere image at a direction (degrees).
int CloudCoverAt(CloudPattern pattern, double latDeg, double lngDeg);
// A grey planet (kLayerGrey) with its cloud archive, or without one.
bool WriteCloudyPlanet(const std::string& name, CloudPattern pattern, bool withArchive = true);

// A grey planet (kLayerGrey) whose "_ring.tex" holds the first `images` of solid red, green
// and blue (DXT5, opaque).
bool WriteRingedPlanet(const std::string& name, int images);
extern const uint32_t kRingColours[3];

}  // namespace corvane::test
