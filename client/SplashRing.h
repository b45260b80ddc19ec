// SplashRing.h: the arithmetic of the loading screen's text ring: the colour of each kind of
// progress line, the text quad's first corners, and the ring's advance and scroll. The text
// surface is 512 x 512 pixels, 32 lines of 16; lines are printed bottom-aligned on their
// baseline, and once the ring has wrapped the quad's window moves down one line per message
// (texture addressing wraps), so the newest line stays at the bottom of the quad.
#pragma once

#include <cstdint>

constexpr uint32_t kSplashTextSize = 512;   // pixels, both ways
constexpr uint32_t kSplashLineHeight = 16;  // pixels

struct SplashRing {
    uint32_t line = kSplashLineHeight;  // the baseline of the next line (pixels)
    bool scrolled = false;              // the ring has wrapped once
    // Four corners (x, y, u, v) in blit space (0..1 over the window, origin top left): top
    // left, bottom left, bottom right, top right.
    float quad[16] = {};
};

// A fresh ring: the first line's baseline, not scrolled, the quad at its first corners.
SplashRing NewSplashRing();

// The sketchpad colour word (0x00BBGGRR) of a kind of line: 0 white, 1 pale green (texture
// loaded), 2 pale blue (texture not found), 3 red, 4 green, 5 blue; any other kind is taken as
// a colour word itself.
uint32_t SplashColour(uint32_t kind);

// After a line was printed at ring.line: the next baseline, wrapping past the surface's end.
void AdvanceSplashLine(SplashRing& ring);
// After the frame was presented: once wrapped, the quad's window moves down one line.
void ScrollSplashQuad(SplashRing& ring);
// The band (top row, rows) that the next line is written into, cleared before it is.
struct SplashBand {
    uint32_t top = 0;
    uint32_t height = 0;
};
SplashBand NextSplashBand(const SplashRing& ring);
