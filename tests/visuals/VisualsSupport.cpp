// VisualsSupport.cpp: texture files, configuration text and screenshots for the visuals
// tests.
#include "tests/visuals/VisualsSupport.h"

#include "platform/dds/DdsWriter.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>

namespace corvane::test {

namespace {

// Prepares what a visuals run reads and decodes what it leaves behind. Both texture functions get
// their folder from TexturesDir, which creates it on each call and ignores the result, so an
// existing folder is no error and an unusable one shows up in the file operation that follows.
// They report failure by returning false, while Screenshot records a test failure itself.
std::string TexturesDir()
{
    const std::string dir = PrivateRuntime() + "\\Textures";
    CreateDirectoryA(dir.c_str(), nullptr);
    return dir;
}

}  // namespace

bool WriteSolidTexture(const std::string& name, uint32_t w, uint32_t h, uint32_t rgb)
{
    dds::Rgba8Image image;
    image.width = w;
    image.height = h;
    image.pixels.resize(size_t(w) * h * 4);
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            uint8_t* p = image.At(x, y);
            p[0] = Red(rgb);
            p[1] = Green(rgb);
            p[2] = Blue(rgb);
            p[3] = 0xFF;
        }
    }
    std::vector<uint8_t> bytes;
    if (!dds::MakeDdsFile(dds::DdsLayout::A8R8G8B8, image, 1, false, bytes)) return false;
    std::ofstream out(TexturesDir() + "\\" + name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // A failed open also puts the stream in a failed state, so this one test covers both the open
    // and the write.
    return static_cast<bool>(out);
}

bool ProvideClientTexture(const std::string& name, bool present)
{
    const std::string target = TexturesDir() + "\\" + name;
    if (!present) {
        DeleteFileA(target.c_str());
        // Success is judged by absence, not by DeleteFileA's result: a texture that was never
        // there counts as removed.
        return GetFileAttributesA(target.c_str()) == INVALID_FILE_ATTRIBUTES;
    }
    const std::string source = std::string(CORVANE_TEXTURES_DIR) + "\\" + name;
    // FALSE lets the copy replace a file already there, such as one from WriteSolidTexture.
    return CopyFileA(source.c_str(), target.c_str(), FALSE) != 0;
}

std::string ConfigWithMfd(int filter, int transparency)
{
    const std::string lines[] = {
        "Threading = 0", "Supported AA modes = 1", "Selected AA mode = 0", "AA_mode_0 = No AA",
        "AA_mode_0_count = 1", "AA_mode_0_quality = 0",
        "MFD filter = " + std::to_string(filter),
        "MFD transparency = " + std::to_string(transparency)};
    std::string json = R"("clientFiles": [{"file": "Corvane.cfg", "lines": [)";
    for (size_t i = 0; i < std::size(lines); ++i) {
        if (i > 0) json += ", ";
        // Lines go in unescaped, so none may hold a quote or a backslash.
        json += "\"" + lines[i] + "\"";
    }
    return json + "]}]";
}

Image Screenshot(const HostRunResult& run, size_t index)
{
    Image image;
    if (index >= run.screenshots.size()) {
        ADD_FAILURE() << "no screenshot " << index << "\n" << run.log;
        // ADD_FAILURE does not end the test: the caller goes on with a default Image.
        return image;
    }
    std::string error;
    if (!ReadPng(run.screenshots[index], image, error)) ADD_FAILURE() << error;
    return image;
}

uint8_t Red(uint32_t rgb) { return uint8_t(rgb >> 16); }
uint8_t Green(uint32_t rgb) { return uint8_t(rgb >> 8); }
uint8_t Blue(uint32_t rgb) { return uint8_t(rgb); }

}  // namespace corvane::test
