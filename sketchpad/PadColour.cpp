// PadColour.cpp: conversions between host colour words and float colours.
#include "sketchpad/PadColour.h"

namespace {

float ByteToFloat(uint32_t word, unsigned shift)
{
    return static_cast<float>((word >> shift) & 0xFFu) / 255.0f;
}

uint32_t FloatToByte(float value)
{
    // Writing the test as a negated comparison also catches NaN, which would otherwise reach the
    // cast to an integer.
    if (!(value > 0.0f)) return 0;  // NaN counts as 0
    if (value >= 1.0f) return 255;
    // Adding 0.5 rounds to the nearest byte, so a component made as byte / 255 returns unchanged:
    // 128 gives 0.50196, then 128.5, truncated to 128.
    return static_cast<uint32_t>(value * 255.0f + 0.5f);
}

}  // namespace

PadColour RawColourFromSketchpad(uint32_t colour)
{
    return {ByteToFloat(colour, 0), ByteToFloat(colour, 8), ByteToFloat(colour, 16),
            ByteToFloat(colour, 24)};
}

PadColour ColourFromSketchpad(uint32_t colour)
{
    PadColour c = RawColourFromSketchpad(colour);
    // Only an alpha byte of exactly 0 is replaced: 0x000000FF becomes opaque red, while 0x010000FF
    // keeps alpha 1 / 255.
    if ((colour >> 24) == 0) c.a = 1.0f;
    return c;
}

uint32_t SketchpadFromColour(const PadColour& c)
{
    return FloatToByte(c.r) | (FloatToByte(c.g) << 8) | (FloatToByte(c.b) << 16) |
           (FloatToByte(c.a) << 24);
}
