// celgen: writes the generated sky.
//
//   celgen sky WORKING TEXTURES   "Star.bin" and "Constellations.bin" into the host's working
//                                 folder, the background image set "Sky.tex" into its
//                                 Textures folder
//   celgen fixtures DIR           the star catalogue variants of the tests
//
// The build runs "celgen sky" into the runtime tree for the demo and the tests.
#include "tools/celgen/SkyGen.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::fprintf(stderr, "celgen: cannot open %s for writing\n", path.c_str());
        return false;
    }
    const bool written =
        bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) std::fprintf(stderr, "celgen: cannot write %s\n", path.c_str());
    return written && closed;
}

bool WriteAll(const std::string& dir, const std::vector<celgen::OutputFile>& files)
{
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error) {
        std::fprintf(stderr, "celgen: cannot make %s: %s\n", dir.c_str(),
                     error.message().c_str());
        return false;
    }
    for (const celgen::OutputFile& f : files) {
        if (!WriteFile(dir + "/" + f.name, f.bytes)) return false;
        std::printf("celgen: %s, %zu bytes\n", f.name.c_str(), f.bytes.size());
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool sky = argc == 4 && std::strcmp(argv[1], "sky") == 0;
    const bool fixtures = argc == 3 && std::strcmp(argv[1], "fixtures") == 0;
    if (!sky && !fixtures) {
        std::fprintf(stderr, "usage: celgen sky WORKING TEXTURES | celgen fixtures DIR\n");
        return 2;
    }
    if (fixtures) return WriteAll(argv[2], celgen::MakeStarFixtures()) ? 0 : 1;
    std::vector<celgen::OutputFile> working, textures;
    if (!celgen::MakeSky(working, textures)) {
        std::fprintf(stderr, "celgen: cannot encode the background images\n");
        return 1;
    }
    return WriteAll(argv[2], working) && WriteAll(argv[3], textures) ? 0 : 1;
}
