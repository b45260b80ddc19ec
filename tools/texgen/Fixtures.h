// DDS test fixtures as files: every layout the reader serves with identifying pixel patterns
// and mip chains, DX10-header variants, and hostile files the reader must refuse.
// Pure code: no Windows or Direct3D header.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace texgen {

struct Fixture {
    std::string fileName;
    std::vector<uint8_t> bytes;
    const char* expect;  // "ok..." or words of the reader's text for why it must be refused
};

// Every fixture; false when one could not be made. Valid files carry an identifying pattern
// on each level: flat 4x4 blocks whose colours encode the block's column, row and the level,
// in steps every BC format and 16-bit layout holds exactly (RGB565 steps; alpha in steps of
// 17, or 255 where a layout's alpha is absent or one bit).
bool MakeFixtures(std::vector<Fixture>& out);

}  // namespace texgen
