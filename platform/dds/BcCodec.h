// Block compression: decoding and encoding of single 4x4 blocks of BC1 to BC5.
// Texels are RGBA8 (bytes R, G, B, A), 16 of them row-major, texel 0 at the top left.
// The encoder is simple and correct rather than optimal: colour endpoints are the two texels
// furthest apart along the block's principal axis, alpha endpoints the block's minimum and
// maximum. Flat blocks come back as exactly as the format can hold them, and BC1 texels with
// alpha below 128 become the format's transparent black.
// Pure code: no Windows or Direct3D header.
#pragma once

#include <cstdint>

namespace dds {

constexpr int kBlockTexels = 16;

// ---------------------------------------------------------------------------------------------
// Decoding (block bytes -> 64 bytes of RGBA8)
// ---------------------------------------------------------------------------------------------

void DecodeBC1Block(const uint8_t* block, uint8_t* rgba);  // 8 bytes; 3-colour mode decodes
void DecodeBC2Block(const uint8_t* block, uint8_t* rgba);  // 16 bytes: 4-bit alpha + colour
void DecodeBC3Block(const uint8_t* block, uint8_t* rgba);  // 16 bytes: alpha block + colour
void DecodeBC4Block(const uint8_t* block, uint8_t* rgba);  // 8 bytes; gives (r, 0, 0, 255)
void DecodeBC5Block(const uint8_t* block, uint8_t* rgba);  // 16 bytes; gives (r, g, 0, 255)

// ---------------------------------------------------------------------------------------------
// Encoding (64 bytes of RGBA8 -> block bytes)
// ---------------------------------------------------------------------------------------------

void EncodeBC1Block(const uint8_t* rgba, uint8_t* block);
void EncodeBC2Block(const uint8_t* rgba, uint8_t* block);
void EncodeBC3Block(const uint8_t* rgba, uint8_t* block);
void EncodeBC4Block(const uint8_t* rgba, uint8_t* block);  // from red
void EncodeBC5Block(const uint8_t* rgba, uint8_t* block);  // from red and green

// ---------------------------------------------------------------------------------------------
// RGB565, as the colour endpoints store it
// ---------------------------------------------------------------------------------------------

uint16_t PackRgb565(uint8_t r, uint8_t g, uint8_t b);  // rounded to the nearest step
void UnpackRgb565(uint16_t c, uint8_t& r, uint8_t& g, uint8_t& b);

}  // namespace dds
