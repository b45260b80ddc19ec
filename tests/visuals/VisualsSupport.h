// VisualsSupport.h: what the visuals tests share: texture files in the private runtime, the
// client's default configuration with chosen items, and reading screenshots.
#pragma once

#include "tests/support/CorvaneRun.h"
#include "tests/support/PngImage.h"

#include <cstdint>
#include <string>

namespace corvane::test {

// A DDS file (A8R8G8B8, one level) of one colour 0xRRGGBB, opaque, in the private runtime's
// Textures\ folder.
bool WriteSolidTexture(const std::string& name, uint32_t w, uint32_t h, uint32_t rgb);

// The client's own texture `name` copied from the build's runtime into the private one's
// Textures\, or removed from there (present = false).
bool ProvideClientTexture(const std::string& name, bool present);

// A "clientFiles" member with a whole "Corvane.cfg" (so it is read, not replaced by the
// defaults) whose MFD items are the ones given.
std::string ConfigWithMfd(int filter, int transparency);

// The screenshot `index` of a run; fails the test when it cannot be read.
Image Screenshot(const HostRunResult& run, size_t index);

uint8_t Red(uint32_t rgb);
uint8_t Green(uint32_t rgb);
uint8_t Blue(uint32_t rgb);

}  // namespace corvane::test
