// SkyGen.h: a sky for the reference host and the celestial tests: a star catalogue that looks
// like a real one (about 100 000 stars from magnitude -1.5 to 9, denser along a galactic band,
// brightest first), constellation lines between its bright stars, the background image set of
// the same galaxy, and the small edge and hostile catalogues the tests read.
// Pure code: no Windows or Direct3D header.
//
// Directions are in the host's global frame (y towards ecliptic north). The galactic plane is
// the background's mesh equator turned by its orientation (BackgroundOrientation), so the
// stars' band and the background's band lie on one great circle.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace celgen {

struct OutputFile {
    std::string name;
    std::vector<uint8_t> bytes;
};

struct SkyStar {
    double x = 0, y = 0, z = 0;  // unit direction, global frame
    float magnitude = 0;
};

// `count` stars, deterministic for a seed, sorted by increasing magnitude.
std::vector<SkyStar> MakeSkyStars(size_t count, uint32_t seed);

// The catalogue file of the stars: records {a, b, m}, the direction being
// (cos a cos b, sin a cos b, sin b).
std::vector<uint8_t> StarFile(const std::vector<SkyStar>& stars);
// One record of a catalogue file.
void PutStarRecord(std::vector<uint8_t>& out, float a, float b, float m);

// Lines between each bright star (magnitude below 4) and its nearest bright neighbours within
// 12 degrees: records {lng1, lat1, lng2, lat2} (radians, direction (cos lat cos lng, sin lat,
// cos lat sin lng)), the host's constellation line records.
std::vector<uint8_t> ConstellationFile(const std::vector<SkyStar>& stars);

// The background image set: the first `images` base tiles (of 501) of the galaxy, BC1, 128
// texels a side (64 for the whole-sphere levels). False when an image cannot be encoded.
bool MakeSkyArchive(int images, std::vector<uint8_t>& archive);

// The files of the runtime tree's working folder: "Star.bin" (100 000 stars) and
// "Constellations.bin"; and of its Textures folder: "Sky.tex" (501 images).
bool MakeSky(std::vector<OutputFile>& working, std::vector<OutputFile>& textures);

// The catalogue variants of the tests, for the limits m0 = 0, m1 = 6:
//   Star40000.bin     40 000 stars within the limit (two buffers: 32768 + 7232)
//   Star32768.bin     exactly 32 768 stars within the limit (the second read gives none)
//   StarEarlyFaint.bin  10 stars, then one of m = 6.01, then 10 brighter ones
//   StarAllFaint.bin  100 stars all above the limit
//   StarAxis.bin      one star at (0, pi/2): on the third axis
//   StarPartial.bin   3 stars and 7 bytes of a fourth record
//   StarEmpty.bin     no bytes
//   StarNaN.bin       2 stars, a record with a NaN magnitude, 2 more
std::vector<OutputFile> MakeStarFixtures();

}  // namespace celgen
