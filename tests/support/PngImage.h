// PngImage.h: reading PNG files (WIC) into 32-bit pixels, so tests can assert on pictures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace corvane::test {

struct Image {
    unsigned width = 0;
    unsigned height = 0;
    std::vector<uint32_t> pixels;  // 0xAARRGGBB, row by row from the top

    // 0 outside the image.
    uint32_t At(unsigned x, unsigned y) const;
    // 0xRRGGBB without the alpha byte.
    uint32_t Rgb(unsigned x, unsigned y) const { return At(x, y) & 0xFFFFFFu; }
};

bool ReadPng(const std::string& path, Image& image, std::string& error);

// True when every channel differs by at most tolerance.
bool NearColour(uint32_t a, uint32_t b, int tolerance);

}  // namespace corvane::test
