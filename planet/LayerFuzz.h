// LayerFuzz.h: a fuzzing entry point over the numbers a planet's clouds, haze and rings take
// from the host (radii, altitudes, rotation, densities, colours, shadow depth) and from the
// frame (the planet's world matrix, the Sun). Pure code: no windows.h, no Direct3D header.
#pragma once

#include <cstddef>
#include <cstdint>

// Reads the bytes as up to 24 little-endian doubles (missing ones are 0) and runs every layer
// computation on them. Returns 0; a result that breaks a promise of the layers' headers (a
// setup, a mesh, a frame or a drawn ring with a number that is not finite, an index out of
// its range) stops the process with a trap, so that a fuzzer reports it.
int FuzzLayerNumbers(const uint8_t* data, size_t size);
