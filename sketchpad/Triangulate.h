// Triangulate.h: the ear clipping that fills sketchpad polygons. Pure code, no Windows header.
#pragma once

#include "sdk/VandrelRecords.h"

#include <cstdint>

// The index count Triangulate may write for n points: 3 (n - 2), 0 below 3 points.
int TriangulationCapacity(int n);

// Splits the polygon of n points (in either orientation) into triangles and writes their
// vertex numbers to indices, which must hold TriangulationCapacity(n) entries. Returns the
// number written, a multiple of 3. A polygon that the clipping cannot finish (corners that are
// all reflex, straight or hold another point) gets the triangles found so far. Vertex numbers
// are 16-bit, so n must be at most 65536 (more gives 0).
int Triangulate(const vdx::IVECTOR2* points, int n, uint16_t* indices);
