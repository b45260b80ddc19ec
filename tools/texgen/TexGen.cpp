// texgen: writes DDS test and demo data.
//
//   texgen client DIR     the client's own textures (star.dds, Ball*.dds, Exhaust.dds, ...)
//   texgen fixtures DIR   DDS fixtures: every layout, mip chains, DX10 headers, hostile files,
//                         and DIR/index.txt with one line per file: name, a tab, what to expect
//
// The build runs "texgen client" into the runtime tree's Textures folder.
#include "platform/dds/DdsWriter.h"
#include "tools/texgen/Fixtures.h"
#include "tools/texgen/Pictures.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

// Returns true only if the whole file was written and closed. On failure it prints the reason to
// stderr, and a partly written file stays on disk.
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // Binary mode matters: on Windows, text mode would turn each 0x0A byte into two and corrupt
    // the DDS data.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::fprintf(stderr, "texgen: cannot open %s for writing\n", path.c_str());
        return false;
    }
    // An empty vector may have a null data(), so fwrite is skipped and an empty file counts as
    // written.
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose flushes the buffer, so a full disk may show up only here. It runs even after a short
    // write, so the handle is not leaked.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) std::fprintf(stderr, "texgen: cannot write %s\n", path.c_str());
    return written && closed;
}

// Paints, encodes and writes one texture at a time, stopping at the first failure; files already
// written stay.
bool WriteClientTextures(const std::string& dir)
{
    int count = 0;
    const texgen::ClientTexture* textures = texgen::ClientTextures(count);
    for (int i = 0; i < count; ++i) {
        const texgen::ClientTexture& t = textures[i];
        dds::Rgba8Image image;
        image.width = image.height = t.size;
        // paint needs the buffer sized beforehand. Widening to size_t first keeps the product out
        // of 32-bit arithmetic; an edge of 256 gives 256 * 256 * 4 = 262144 bytes.
        image.pixels.assign(size_t(t.size) * t.size * 4, 0);
        t.paint(image);
        std::vector<uint8_t> file;
        if (!dds::MakeDdsFile(t.layout, image, t.levels, false, file)) {
            std::fprintf(stderr, "texgen: cannot encode %s\n", t.fileName);
            return false;
        }
        if (!WriteFile(dir + "/" + t.fileName, file)) return false;
    }
    std::printf("texgen: %d client textures in %s\n", count, dir.c_str());
    return true;
}

bool WriteFixtures(const std::string& dir)
{
    std::vector<texgen::Fixture> fixtures;
    if (!texgen::MakeFixtures(fixtures)) {
        std::fprintf(stderr, "texgen: cannot make the fixtures\n");
        return false;
    }
    std::string index;
    for (const texgen::Fixture& f : fixtures) {
        if (!WriteFile(dir + "/" + f.fileName, f.bytes)) return false;
        index += f.fileName + "\t" + f.expect + "\n";
    }
    // The index goes last, so a run that fails on a fixture writes no new index.
    if (!WriteFile(dir + "/index.txt", std::vector<uint8_t>(index.begin(), index.end()))) return false;
    std::printf("texgen: %zu fixtures in %s\n", fixtures.size(), dir.c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    // argc is tested first, so argv[1] is read only when it exists.
    if (argc != 3 || (std::strcmp(argv[1], "client") != 0 && std::strcmp(argv[1], "fixtures") != 0)) {
        std::fprintf(stderr, "usage: texgen client DIR | texgen fixtures DIR\n");
        return 2;
    }
    const std::string dir = argv[2];
    std::error_code error;
    // The error_code overload reports failure without a filesystem exception; a directory that
    // already exists is no error.
    std::filesystem::create_directories(dir, error);
    if (error) {
        std::fprintf(stderr, "texgen: cannot make %s: %s\n", dir.c_str(), error.message().c_str());
        return 1;
    }
    const bool ok = std::strcmp(argv[1], "client") == 0 ? WriteClientTextures(dir) : WriteFixtures(dir);
    return ok ? 0 : 1;
}
