// planetgen: writes planet files.
//
//   planetgen planets DIR TREE NUMBERED GIANT
//                            two whole planets showing the same world, named after their
//                            bodies: TREE with a "PLTS" tile tree, NUMBERED with the numbered
//                            tree and the older mask file form, both with clouds; and GIANT, a
//                            ringed gas giant with its ring archive
//   planetgen fixtures DIR   the small good, edge and hostile files of the tests
//
// The build runs "planetgen planets" into the runtime tree's Textures folder for the demo.
#include "tools/planetgen/Planets.h"

#include <chrono>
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
        std::fprintf(stderr, "planetgen: cannot open %s for writing\n", path.c_str());
        return false;
    }
    const bool written =
        bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) std::fprintf(stderr, "planetgen: cannot write %s\n", path.c_str());
    return written && closed;
}

bool WriteAll(const std::string& dir, const std::vector<planetgen::OutputFile>& files)
{
    size_t bytes = 0;
    for (const planetgen::OutputFile& f : files) {
        if (!WriteFile(dir + "/" + f.name, f.bytes)) return false;
        bytes += f.bytes.size();
    }
    std::printf("planetgen: %zu files, %.1f MB in %s\n", files.size(), bytes / 1048576.0,
                dir.c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool planets = argc == 6 && std::strcmp(argv[1], "planets") == 0;
    const bool fixtures = argc == 3 && std::strcmp(argv[1], "fixtures") == 0;
    if (!planets && !fixtures) {
        std::fprintf(stderr,
                     "usage: planetgen planets DIR TREE NUMBERED GIANT | planetgen fixtures DIR\n");
        return 2;
    }
    const std::string dir = argv[2];
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error) {
        std::fprintf(stderr, "planetgen: cannot make %s: %s\n", dir.c_str(),
                     error.message().c_str());
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    std::vector<planetgen::OutputFile> files;
    const bool made = planets ? planetgen::MakePlanets(argv[3], argv[4], files) &&
                                    planetgen::MakeGiant(argv[5], files)
                              : planetgen::MakeFixtures(files);
    if (!made) {
        std::fprintf(stderr, "planetgen: cannot encode the images\n");
        return 1;
    }
    if (!WriteAll(dir, files)) return 1;
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("planetgen: %.1f s\n", seconds);
    return 0;
}
