// Files of the planet tests: the fixtures the generator wrote next to the test (in its
// Textures folder, where LoadTextureFile looks), read whole, and small byte edits of them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace planettest {

// A forward slash: the same path under Wine and in the native build.
inline std::string FixturePath(const std::string& name) { return "Textures/" + name; }

inline std::vector<uint8_t> ReadFixture(const std::string& name)
{
    std::vector<uint8_t> bytes;
    std::FILE* file = std::fopen(FixturePath(name).c_str(), "rb");
    if (!file) return bytes;
    uint8_t chunk[65536];
    size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(file);
    return bytes;
}

inline void SetU32(std::vector<uint8_t>& bytes, size_t at, uint32_t v)
{
    if (at > bytes.size() || bytes.size() - at < 4) return;
    for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// Bytes of one 8 x 8 DXT1 image of an archive, header included.
constexpr size_t kSmallImageBytes = 128 + 32;
constexpr size_t kNumberedImageBytes = 32896;

}  // namespace planettest
