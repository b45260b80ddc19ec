// The client's own textures as pictures: each a function that paints an RGBA8 image for one
// use (sun and dot glow, beacon balls, exhaust and reentry flames, smoke puffs, water and
// cloud detail), and the table of files they are written to.
// Pure code: no Windows or Direct3D header.
#pragma once

#include "platform/dds/DdsFormat.h"
#include "platform/dds/ImageCodec.h"

#include <cstdint>

namespace texgen {

struct ClientTexture {
    const char* fileName;
    dds::DdsLayout layout;
    uint32_t size;    // square edge, a power of two
    uint32_t levels;  // 0 = full chain
    void (*paint)(dds::Rgba8Image& image);  // fills an image already sized `size` x `size`
};

// Every texture of the client's own, in the order they are written.
const ClientTexture* ClientTextures(int& count);

}  // namespace texgen
