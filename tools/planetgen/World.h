// World.h: the procedural world the demo planets show: continents and seas from a height
// field, polar ice, night lights on land near the coasts, and a cloud cover field; painted
// into the pictures of base tiles, tree nodes, mask images and cloud tiles.
// Pure code: no Windows or Direct3D header.
//
// Pictures make misplaced tiles plain to see: the geography runs on across tile edges only
// where tiles sit right; the northern hemisphere is tinted warm and the southern cool; each
// surface image has a dark edge and, in its top-left corner, a hemisphere block (yellow north,
// magenta south, grey for whole-sphere images) followed by its number in 12 bits (white 1,
// black 0, lowest bit first), in 4 x 4 blocks.
#pragma once

#include "platform/dds/ImageCodec.h"
#include "tools/planetgen/Tiles.h"

#include <cstdint>
#include <vector>

namespace planetgen {

// What a picture showed: the flags its tile gets.
struct TileContent {
    bool land = false, water = false, lights = false;
    uint32_t Flags() const;  // TILE_LAND / TILE_WATER / TILE_LIGHTS; TILE_LAND when empty
};

class World {
public:
    // Samples the height and cloud fields once (a few hundred ms).
    World();

    // The surface picture of a patch (`number` is the code drawn in its corner).
    void PaintSurface(const Patch& patch, int res, int number, dds::Rgba8Image& image,
                      TileContent& content) const;
    // The mask picture: alpha 255 on land, 0 on water; RGB the night-light colour.
    void PaintMask(const Patch& patch, int res, dds::Rgba8Image& image) const;
    // The cloud picture: white-grey, alpha the cloud cover.
    void PaintCloud(const Patch& patch, int res, dds::Rgba8Image& image) const;

private:
    struct Sample {
        double height = 0;  // above sea level where > 0, about -1 .. 1
        double lights = 0;  // night-light strength 0 .. 1
        bool ice = false;
    };
    Sample SampleAt(double lat, double lng, bool detail) const;
    double Field(const std::vector<float>& map, double lat, double lng) const;

    int width_ = 0, height_ = 0;
    std::vector<float> heightMap_, cityMap_, iceMap_, cloudMap_;
};

}  // namespace planetgen
