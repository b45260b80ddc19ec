// PlanetFixtures.cpp: the tests' planet files.
#include "tests/planetviews/PlanetFixtures.h"

#include "planet/PlanetFiles.h"
#include "platform/dds/DdsWriter.h"
#include "tests/support/CorvaneRun.h"

#include <windows.h>

#include <cmath>
#include <fstream>

namespace corvane::test {

// The colours are 0xRRGGBB, as Put splits them. The index is 2 * (lower half) + (right half), so
// an image has red top left, green top right, blue bottom left and yellow bottom right.
const uint32_t kQuarterColours[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};
const uint32_t kRingColours[3] = {0xFF0000, 0x00FF00, 0x0000FF};

namespace {

constexpr double kPi = 3.14159265358979323846;

// Creates the folder on every call and ignores the result, since it normally exists already.
// CreateDirectoryA makes only the last level, so the runtime folder itself must be there first.
std::string TexturesDir()
{
    const std::string dir = PrivateRuntime() + "\\Textures";
    CreateDirectoryA(dir.c_str(), nullptr);
    return dir;
}

// Replaces a file of the same name. A failed open leaves the stream in a failed state, so the
// write does nothing and the result is false.
bool WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(TexturesDir() + "\\" + name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return static_cast<bool>(out);
}

// Low byte first, whatever the host's byte order: 3 becomes 03 00 00 00.
void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

void Put(uint8_t* texel, uint32_t rgb, uint8_t alpha)
{
    texel[0] = uint8_t(rgb >> 16);
    texel[1] = uint8_t(rgb >> 8);
    texel[2] = uint8_t(rgb);
    texel[3] = alpha;
}

dds::Rgba8Image Solid(uint32_t size, uint32_t rgb)
{
    dds::Rgba8Image image;
    image.width = image.height = size;
    image.pixels.resize(size_t(size) * size * 4);
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) Put(image.At(x, y), rgb, 255);
    return image;
}

// An archive is whole DDS files laid end to end, headers included. If the encoding fails, the
// archive keeps what it had.
bool AppendImage(std::vector<uint8_t>& archive, const dds::Rgba8Image& image,
                 dds::DdsLayout layout = dds::DdsLayout::BC1)
{
    std::vector<uint8_t> file;
    if (!dds::MakeDdsFile(layout, image, 1, false, file)) return false;
    archive.insert(archive.end(), file.begin(), file.end());
    return true;
}

// Expects 0 .. 255, as a larger value would spill into the neighbouring channels; 150 gives
// 0x969696.
uint32_t Grey(uint32_t v) { return v << 16 | v << 8 | v; }

}  // namespace

bool WriteTrioPlanet(const std::string& name)
{
    std::vector<uint8_t> archive;
    return AppendImage(archive, Solid(64, 0xFF0000)) &&
           AppendImage(archive, Solid(128, 0x00FF00)) &&
           AppendImage(archive, Solid(256, 0x0000FF)) && WriteBytes(name + ".tex", archive);
}

// The order of the tests matters: water takes every longitude from 0 up, so the lights test sees
// only negative ones. Latitude 10, longitude -45 is Lights; the equator at the same longitude is
// Land.
MosaicKind MosaicAt(double latDeg, double lngDeg)
{
    if (lngDeg >= 0) return MosaicKind::Water;
    if (lngDeg >= -90 && latDeg > 0) return MosaicKind::Lights;
    return MosaicKind::Land;
}

bool WriteMosaicPlanet(const std::string& name)
{
    std::vector<uint8_t> archive;
    if (!AppendImage(archive, Solid(64, Grey(kMosaicGrey))) ||
        !AppendImage(archive, Solid(128, Grey(kMosaicGrey))) ||
        !AppendImage(archive, Solid(256, Grey(kMosaicGrey))) ||
        !WriteBytes(name + ".tex", archive))
        return false;

    // The current mask form: tiles 0 and 1 land, tile 2 land, water and lights.
    std::vector<uint8_t> mask = {'P', 'L', 'T', 'A', '0', '1', '0', '0', 0, 0, 0, 0, 0, 0, 0, 0};
    // The number of tiles, which must match the flag pairs written by the loop below.
    PutU32(mask, 3);
    mask.push_back(1);
    mask.push_back(3);
    for (uint8_t flags : {TILE_LAND, TILE_LAND, TILE_LAND | TILE_WATER | TILE_LIGHTS}) {
        mask.push_back(flags);
        mask.push_back(0);
    }
    if (!WriteBytes(name + "_lmask.bin", mask)) return false;

    dds::Rgba8Image image = Solid(256, 0);
    planetgen::Patch sphere;
    sphere.level = 3;
    for (uint32_t y = 0; y < 256; ++y) {
        for (uint32_t x = 0; x < 256; ++x) {
            double lat, lng;
            // Samples at texel centres, hence the 0.5. The angles come back in radians, while
            // MosaicAt takes degrees.
            planetgen::TexelLatLng(sphere, (x + 0.5) / 256, (y + 0.5) / 256, 256, lat, lng);
            switch (MosaicAt(lat * 180 / kPi, lng * 180 / kPi)) {
            // Water and unlit land are both black, so alpha alone tells them apart: 0 for water,
            // 255 for land.
            case MosaicKind::Water: Put(image.At(x, y), 0, 0); break;
            case MosaicKind::Lights: Put(image.At(x, y), 0xFFC864, 255); break;
            case MosaicKind::Land: Put(image.At(x, y), 0, 255); break;
            }
        }
    }
    // One image is enough for three tiles, because only tile 2 has water or lights.
    std::vector<uint8_t> maskArchive;
    return AppendImage(maskArchive, image) && WriteBytes(name + "_lmask.tex", maskArchive);
}

// Entries of `path` must be 0 .. 3, and `baseTile` one of the 364 tiles from kLevel8FirstTile on;
// otherwise no base record links to the chain.
bool WriteChainPlanet(const std::string& name, int baseTile, const int (&path)[4])
{
    std::vector<uint8_t> base;
    for (int i = 0; i < kBaseTileCount; ++i)
        if (!AppendImage(base, Solid(8, Grey(128)))) return false;
    if (!WriteBytes(name + ".tex", base)) return false;

    // Records: the 364 base records, then the chain (record 364 + k at level 9 + k).
    const uint32_t chain = kLevel8TileCount;
    std::vector<uint8_t> tree = {'P', 'L', 'T', 'S', 0, 0, 0, 0};
    // The record count, 364 + 4 = 368. Each record that follows is eight 32-bit fields, the last
    // four being its children's record numbers, with 0 for no child.
    PutU32(tree, chain + 4);
    for (int r = 0; r < kLevel8TileCount; ++r) {
        const uint32_t fields[8] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0, 0, 0, 0, 0};
        for (int f = 0; f < 8; ++f) {
            uint32_t v = fields[f];
            // Hangs the chain under the base tile: with path[0] = 2, field 6 of its record becomes
            // 364.
            if (r == baseTile - kLevel8FirstTile && f == 4 + path[0]) v = chain;
            PutU32(tree, v);
        }
    }
    std::vector<uint8_t> images;
    for (int k = 0; k < 4; ++k) {
        // Must be taken before this node's image is appended, while the size is still the image's
        // start; the first node gets 0.
        PutU32(tree, uint32_t(images.size()));  // byte offset of the node's image
        PutU32(tree, 0xFFFFFFFFu);
        PutU32(tree, 0);
        PutU32(tree, TILE_LAND);
        // With path[1] = 3, node 0 gets 365 as its last child. Testing k < 3 first keeps the last
        // node from reading past the end of `path` and leaves it childless.
        for (int q = 0; q < 4; ++q) PutU32(tree, k < 3 && q == path[k + 1] ? chain + k + 1 : 0);
        dds::Rgba8Image image = Solid(256, kChainLeafColour);
        if (k < 3) {
            for (uint32_t y = 0; y < 256; ++y)
                for (uint32_t x = 0; x < 256; ++x)
                    Put(image.At(x, y), kQuarterColours[2 * (y >= 128) + (x >= 128)], 255);
        }
        if (!AppendImage(images, image)) return false;
    }
    return WriteBytes(name + "_tile.bin", tree) && WriteBytes(name + "_tile.tex", images);
}

// Every file in the list is required: the first failed copy ends the call, leaving the earlier
// copies in place. Existing files are overwritten.
bool CopyDemoPlanet(const std::string& name)
{
    for (const char* suffix : {".tex", "_lmask.bin", "_lmask.tex", "_tile.bin", "_tile.tex",
                               "_tile_lmask.tex", "_cloud.tex", "_ring.tex"}) {
        const std::string file = name + suffix;
        const std::string from = std::string(CORVANE_TEXTURES_DIR) + "\\" + file;
        if (!CopyFileA(from.c_str(), (TexturesDir() + "\\" + file).c_str(), FALSE)) return false;
    }
    return true;
}

bool WriteGreyPlanet(const std::string& name, uint32_t grey)
{
    std::vector<uint8_t> base;
    for (int i = 0; i < kBaseTileCount; ++i)
        if (!AppendImage(base, Solid(8, Grey(grey)))) return false;
    return WriteBytes(name + ".tex", base);
}

int CloudCoverAt(CloudPattern pattern, double latDeg, double lngDeg)
{
    if (pattern == CloudPattern::Belt) return latDeg > 20 && latDeg < 50 ? 128 : 0;
    // fmod keeps the sign of its dividend, so adding 720 first brings negative longitudes into 0
    // .. 360: -200 becomes 160, which is covered.
    const double lng = std::fmod(lngDeg + 720, 360.0);
    return std::fabs(latDeg) < 45 && lng >= 135 && lng < 180 ? 255 : 0;
}

bool WriteCloudyPlanet(const std::string& name, CloudPattern pattern, bool withArchive)
{
    if (!WriteGreyPlanet(name, kLayerGrey)) return false;
    if (!withArchive) {
        // Removes a cloud archive left under this name by an earlier call, which would otherwise
        // give the planet clouds. Finding none to delete is fine, so the result is ignored.
        DeleteFileA((TexturesDir() + "\\" + name + "_cloud.tex").c_str());
        return true;
    }
    std::vector<uint8_t> archive;
    for (int i = 0; i < kBaseTileCount; ++i) {
        planetgen::Patch patch;
        planetgen::BaseTilePatch(i, patch);
        // The level-3 sphere's image is fine enough (0.7 degrees a texel) to show the band's
        // edge sharply from below.
        const uint32_t size = i < 2 ? 128 : i == 2 ? 512 : 16;
        dds::Rgba8Image image = Solid(size, 0xFFFFFF);
        for (uint32_t y = 0; y < size; ++y) {
            for (uint32_t x = 0; x < size; ++x) {
                double lat, lng;
                planetgen::TexelLatLng(patch, (x + 0.5) / size, (y + 0.5) / size, int(size), lat,
                                       lng);
                int cover = CloudCoverAt(pattern, lat * 180 / kPi, lng * 180 / kPi);
                // From image 3 on, Band ignores geography and makes each image uniform: image 3 is
                // clear, image 4 fully covered. Belt keeps the cover computed from latitude.
                if (pattern == CloudPattern::Band && i >= 3) cover = i % 2 == 0 ? 255 : 0;
                image.At(x, y)[3] = uint8_t(cover);
            }
        }
        // BC3 stores graded alpha, which Belt's 128 needs; BC1 can only hold texels opaque or
        // fully transparent.
        if (!AppendImage(archive, image, dds::DdsLayout::BC3)) return false;
    }
    return WriteBytes(name + "_cloud.tex", archive);
}

bool WriteRingedPlanet(const std::string& name, int images)
{
    if (!WriteGreyPlanet(name, kLayerGrey)) return false;
    std::vector<uint8_t> archive;
    // The second bound keeps the index inside kRingColours when more than three images are asked
    // for. With `images` 0 the ring file is still written, but empty.
    for (int i = 0; i < images && i < 3; ++i) {
        dds::Rgba8Image image = Solid(8, kRingColours[i]);
        if (!AppendImage(archive, image, dds::DdsLayout::BC3)) return false;
    }
    return WriteBytes(name + "_ring.tex", archive);
}

}  // namespace corvane::test
