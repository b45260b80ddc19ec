// Fixtures.h: what the planet fixtures hold that a test must know to check them: the colour
// of a numbered image and the mask bytes of the fixture mask files. The list of fixtures is
// at the top of Fixtures.cpp.
// Pure code: no Windows or Direct3D header.
#pragma once

#include "tools/planetgen/Planets.h"

#include <cstdint>

namespace planetgen {

struct FixtureRgb {
    uint8_t r, g, b;
};

// The flat colour of numbered image n (exact in DXT1, DXT3 and DXT5).
FixtureRgb FixtureColour(int number);
// The flag byte of tile t in P_lmask.bin, Pold_lmask.bin, P5_lmask.bin and Pbig_lmask.bin.
uint8_t FixtureMaskByte(int tile);
// The flag byte of tile t (0 .. 4) in P4_lmask.bin.
int FixtureMaskLevel4Byte(int tile);

}  // namespace planetgen
