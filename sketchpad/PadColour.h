// PadColour.h: sketchpad colours. The host gives them as 32-bit words 0xAABBGGRR (red in the
// low byte), in which an alpha byte of 0 means opaque; the GPU pads hold them as four floats
// of byte / 255.
#pragma once

#include <cstdint>

struct PadColour {
    float r = 0, g = 0, b = 0, a = 0;
};

// Each byte / 255 as R, G, B, A; an alpha byte of 0 is taken as 255.
PadColour ColourFromSketchpad(uint32_t colour);

// Back to a colour word: each component x 255 + 0.5 truncated, 255 at 1 or more, 0 at 0 or
// less.
uint32_t SketchpadFromColour(const PadColour& colour);

// The four bytes as they are (alpha 0 stays 0), for writes that bypass blending.
PadColour RawColourFromSketchpad(uint32_t colour);
