// Drawing the same scene with the GPU and the GDI sketchpad on canvases of their own, and
// comparing what they drew.
#pragma once

#include "PadFixture.h"
#include "sdk/DrawAPI.h"

#include <functional>
#include <string>
#include <vector>

using Scene = std::function<void(vdx::Sketchpad&)>;

struct Picture {
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0xAARRGGBB

    uint32_t At(int x, int y) const { return pixels[size_t(y) * width + size_t(x)]; }
    bool Drawn(int x, int y) const { return (At(x, y) & 0xFFFFFFu) != 0; }
    int DrawnCount() const;
    // The drawn pixels' bounding box; false when nothing is drawn.
    bool Bounds(int& x0, int& y0, int& x1, int& y1) const;
    int CountColour(uint32_t rgb) const;
    std::string Art() const;  // one character per pixel, for failure messages
};

// Both canvases start black (opaque); the pads draw the scene; the pictures come back.
Picture DrawWithD3D11Pad(const Scene& scene, uint32_t w = 64, uint32_t h = 48);
Picture DrawWithGDIPad(const Scene& scene, uint32_t w = 64, uint32_t h = 48);

// Pixels drawn by one picture with no drawn pixel of the other within `reach` pixels (in x and
// y), counted both ways.
int Unmatched(const Picture& a, const Picture& b, int reach);
