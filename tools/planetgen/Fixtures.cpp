// Fixtures.cpp: small planet files, good, edge and hostile, for the planet tests. Images are
// 8 x 8 unless said otherwise; a "numbered" image is one flat colour that encodes its number
// (FixtureColour), so a test that reads a view back knows which image it holds.
//
//   P.tex            501 DXT1 images, image n numbered n
//   P40.tex          the first 40 of them
//   Pbad3.tex        6 images; the third has a header size of 0 (undecodable), the walk goes on
//   Ptrail.tex       5 images, then 200 bytes that do not begin with "DDS "
//   Ptrunc.tex       5 images, the last cut short
//   Phuge.tex        3 images, then one whose linear size is 0xFFFFFFF0
//   Pempty.tex       0 bytes
//   P_cloud.tex      501 DXT5 images, numbered, alpha = 17 * (n % 16)
//   P_ring.tex       3 DXT5 images of 8 x 16, 8 x 32 and 8 x 64, numbered 0, 1, 2
//   P1_ring.tex      the first one alone
//   P_lmask.bin      current form, minimum level 1, 501 entries: FixtureMaskByte(t), high byte t
//   P5_lmask.bin     current form, minimum level 5, 496 entries from tile 5
//   Pold_lmask.bin   older form, levels 1 to 8, 501 single bytes FixtureMaskByte(t)
//   Pbig_lmask.bin   current form, minimum level 1, a count of 100000 and 50 entries
//   P4_lmask.bin     current form, minimum level 1, 5 entries: only tile 3 (the first half of
//                    level 4) shows land and water
//   P_lmask.tex      one numbered image per tile of P_lmask.bin that needs a mask, at level 8
//   Pshort_lmask.tex one image fewer
//   Ptree_tile.bin   "PLTS", byte offsets into Ptree_tile.tex / Ptree_tile_lmask.tex (images
//                    of 4 x 4, 8 x 8 and 16 x 16 in turn); see TreeFixture below
//   Pnum_tile.bin    numbered: 256 x 256 DXT1 images at the 32896-byte stride in
//                    Pnum_tile.tex (8 images) and Pnum_tile_lmask.tex (4 images)
//   waves.dds, cloud1.dds   detail textures (8 x 8 DXT1 with 4 levels)
//   empty.dds (0 bytes), three.dds ("DDS"), short.dds (127 bytes of a good file),
//   png.dds (a PNG signature and header named .dds)
#include "tools/planetgen/Fixtures.h"

#include "planet/PlanetFiles.h"
#include "platform/dds/DdsWriter.h"

#include <cstring>

namespace planetgen {

namespace {

// ---------------------------------------------------------------------------------------------
// Images
// ---------------------------------------------------------------------------------------------

bool NumberedImage(dds::DdsLayout layout, uint32_t width, uint32_t height, int number,
                   uint8_t alpha, std::vector<uint8_t>& out, uint32_t levels = 1)
{
    dds::Rgba8Image image;
    image.width = width;
    image.height = height;
    image.pixels.resize(size_t(width) * height * 4);
    const FixtureRgb c = FixtureColour(number);
    for (uint32_t i = 0; i < width * height; ++i) {
        image.pixels[i * 4 + 0] = c.r;
        image.pixels[i * 4 + 1] = c.g;
        image.pixels[i * 4 + 2] = c.b;
        image.pixels[i * 4 + 3] = alpha;
    }
    return dds::MakeDdsFile(layout, image, levels, false, out);
}

void Append(std::vector<uint8_t>& out, const std::vector<uint8_t>& bytes)
{
    out.insert(out.end(), bytes.begin(), bytes.end());
}

void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

void SetU32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// An archive of `count` numbered images starting at number `first`.
bool NumberedArchive(dds::DdsLayout layout, int count, int first, std::vector<uint8_t>& out,
                     bool cloudAlpha = false)
{
    for (int n = first; n < first + count; ++n) {
        std::vector<uint8_t> image;
        const uint8_t alpha = cloudAlpha ? uint8_t(17 * (n % 16)) : 255;
        if (!NumberedImage(layout, 8, 8, n, alpha, image)) return false;
        Append(out, image);
    }
    return true;
}

std::vector<uint8_t> MaskHeader(int32_t count, uint8_t minLevel, uint8_t maxLevel)
{
    std::vector<uint8_t> out = {'P', 'L', 'T', 'A', '0', '1', '0', '0'};
    out.insert(out.end(), 8, 'x');  // not read
    PutU32(out, uint32_t(count));
    out.push_back(minLevel);
    out.push_back(maxLevel);
    return out;
}

// ---------------------------------------------------------------------------------------------
// Tile trees
// ---------------------------------------------------------------------------------------------

struct Record {
    int32_t surface = -1, mask = -1;
    uint32_t flags = 0;
    uint32_t children[4] = {0, 0, 0, 0};
};

std::vector<uint8_t> TreeBytes(const std::vector<Record>& records, bool plts, uint32_t count)
{
    std::vector<uint8_t> out;
    if (plts) {
        out.insert(out.end(), {'P', 'L', 'T', 'S', 0, 0, 0, 0});
    }
    PutU32(out, count);
    for (const Record& r : records) {
        PutU32(out, uint32_t(r.surface));
        PutU32(out, uint32_t(r.mask));
        PutU32(out, 0xDEADBEEF);  // reserved: never read
        PutU32(out, r.flags);
        for (uint32_t c : r.children) PutU32(out, c);
    }
    return out;
}

// Ptree: base records 0 .. 3 complete to level 10 (4 + 16 nodes each); base record 10 a chain
// to level 16 through quarter (level % 4); base record 20 the special cases, base record 21
// the hostile ones.
bool TreeFixture(std::vector<OutputFile>& files)
{
    std::vector<Record> records(static_cast<size_t>(kLevel8TileCount));
    std::vector<uint8_t> surfaces, masks;
    int imageNumber = 0;
    const auto image = [&](Record& r, uint32_t flags) {
        const uint32_t edge = 4u << (imageNumber % 3);
        std::vector<uint8_t> bytes;
        if (!NumberedImage(dds::DdsLayout::BC1, edge, edge, imageNumber, 255, bytes)) return false;
        r.surface = int32_t(surfaces.size());
        Append(surfaces, bytes);
        r.flags = flags;
        if (TileNeedsMask(flags)) {
            std::vector<uint8_t> maskBytes;
            if (!NumberedImage(dds::DdsLayout::BC1, 8, 8, 1000 + imageNumber, 255, maskBytes))
                return false;
            r.mask = int32_t(masks.size());
            Append(masks, maskBytes);
        }
        ++imageNumber;
        return true;
    };
    const uint32_t cycle[] = {0x01, 0x03, 0x02, 0x04, 0x05};
    const auto add = [&](uint32_t flags) -> int {
        Record r;
        if (!image(r, flags)) return -1;
        records.push_back(r);
        return int(records.size() - 1);
    };

    // Complete to level 10 under base records 0 .. 3.
    for (int b = 0; b < 4; ++b) {
        for (int q = 0; q < 4; ++q) {
            const int l9 = add(cycle[(b + q) % 5]);
            if (l9 < 0) return false;
            records[size_t(b)].children[q] = uint32_t(l9);
            for (int q2 = 0; q2 < 4; ++q2) {
                const int l10 = add(cycle[(b + q + q2) % 5]);
                if (l10 < 0) return false;
                records[size_t(l9)].children[q2] = uint32_t(l10);
            }
        }
    }
    // A chain from level 9 to 16 under base record 10.
    int parent = 10;
    for (int level = 9; level <= 16; ++level) {
        const int node = add(0x01);
        if (node < 0) return false;
        records[size_t(parent)].children[level % 4] = uint32_t(node);
        parent = node;
    }
    // Special cases under base record 20.
    {
        Record none;  // flags 0, no children: no node
        records.push_back(none);
        records[20].children[0] = uint32_t(records.size() - 1);

        Record empty;  // flags 0 with children: a node without images of its own
        records.push_back(empty);
        const uint32_t emptyNumber = uint32_t(records.size() - 1);
        records[20].children[1] = emptyNumber;
        const int a = add(0x01), b = add(0x01);
        if (a < 0 || b < 0) return false;
        records[emptyNumber].children[0] = uint32_t(a);
        records[emptyNumber].children[3] = uint32_t(b);

        Record noSurface;  // land with no surface image
        noSurface.flags = 0x01;
        records.push_back(noSurface);
        records[20].children[2] = uint32_t(records.size() - 1);

        const int maskless = add(0x01);  // needs a mask, but its mask index is -1
        if (maskless < 0) return false;
        records[size_t(maskless)].flags = 0x03;
        records[size_t(maskless)].mask = -1;
        records[20].children[3] = uint32_t(maskless);
    }
    // Hostile cases under base record 21; the child numbers at or beyond n are set last.
    const int notDds = add(0x01);
    if (notDds < 0) return false;
    records[size_t(notDds)].surface = 1;  // inside the first image: no "DDS " there
    records[21].children[0] = uint32_t(notDds);
    const int farChildren = add(0x01);
    if (farChildren < 0) return false;
    records[21].children[2] = uint32_t(farChildren);
    const uint32_t n = uint32_t(records.size());
    records[21].children[1] = n;                   // one past the records
    records[size_t(farChildren)].children[0] = n + 5;
    records[size_t(farChildren)].children[1] = 0xFFFFFFFF;

    files.push_back({"Ptree_tile.bin", TreeBytes(records, true, n)});
    files.push_back({"Ptree_tile.tex", surfaces});
    files.push_back({"Ptree_tile_lmask.tex", masks});

    // Numbered: base record 0 has children with image numbers 0 .. 3 (the first two needing
    // masks 0 and 1), base record 1 one child with image number 5 and mask 3.
    std::vector<Record> numbered(static_cast<size_t>(kLevel8TileCount));
    const uint32_t numberedFlags[] = {0x03, 0x05, 0x01, 0x02};
    for (int q = 0; q < 4; ++q) {
        Record r;
        r.surface = q;
        r.mask = q < 2 ? q : -1;
        r.flags = numberedFlags[q];
        numbered.push_back(r);
        numbered[0].children[q] = uint32_t(numbered.size() - 1);
    }
    Record five;
    five.surface = 5;
    five.mask = 3;
    five.flags = 0x04;
    numbered.push_back(five);
    numbered[1].children[0] = uint32_t(numbered.size() - 1);
    files.push_back({"Pnum_tile.bin", TreeBytes(numbered, false, uint32_t(numbered.size()))});
    std::vector<uint8_t> bigSurfaces, bigMasks;
    for (int i = 0; i < 8; ++i) {
        std::vector<uint8_t> bytes;
        if (!NumberedImage(dds::DdsLayout::BC1, 256, 256, 2000 + i, 255, bytes)) return false;
        Append(bigSurfaces, bytes);
        if (i < 4) {
            if (!NumberedImage(dds::DdsLayout::BC1, 256, 256, 3000 + i, 255, bytes)) return false;
            Append(bigMasks, bytes);
        }
    }
    files.push_back({"Pnum_tile.tex", bigSurfaces});
    files.push_back({"Pnum_tile_lmask.tex", bigMasks});
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Shared with the tests
// ---------------------------------------------------------------------------------------------

FixtureRgb FixtureColour(int number)
{
    // RGB565 steps, which a flat DXT block holds exactly: red 5 bits, green 6 bits of the
    // number; blue marks the upper bits.
    const auto step5 = [](uint32_t v) { return uint8_t((v & 31) << 3 | (v & 31) >> 2); };
    const auto step6 = [](uint32_t v) { return uint8_t((v & 63) << 2 | (v & 63) >> 4); };
    const uint32_t n = uint32_t(number);
    return {step5(n), step6(n >> 5), step5(n >> 11)};
}

uint8_t FixtureMaskByte(int tile)
{
    // Every combination the mask files may hold, and bytes with bits outside the tile bits.
    static const uint8_t bytes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x07, 0xFF, 0x41, 0x01, 0x01};
    return bytes[tile % 10];
}

int FixtureMaskLevel4Byte(int tile) { return tile == 3 ? 0x03 : 0x01; }

// ---------------------------------------------------------------------------------------------
// All fixtures
// ---------------------------------------------------------------------------------------------

bool MakeFixtures(std::vector<OutputFile>& files)
{
    using dds::DdsLayout;
    // Base archives.
    std::vector<uint8_t> all;
    if (!NumberedArchive(DdsLayout::BC1, kBaseTileCount, 0, all)) return false;
    files.push_back({"P.tex", all});
    const size_t imageBytes = 128 + 32;  // 8 x 8 DXT1
    files.push_back({"P40.tex", std::vector<uint8_t>(all.begin(), all.begin() + 40 * imageBytes)});

    std::vector<uint8_t> bad3(all.begin(), all.begin() + 6 * imageBytes);
    SetU32(bad3, 2 * imageBytes + 4, 0);  // header size 0
    files.push_back({"Pbad3.tex", bad3});

    std::vector<uint8_t> trail(all.begin(), all.begin() + 5 * imageBytes);
    for (int i = 0; i < 200; ++i) trail.push_back(uint8_t('J' + i % 3));
    files.push_back({"Ptrail.tex", trail});

    std::vector<uint8_t> trunc(all.begin(), all.begin() + 5 * imageBytes - 10);
    files.push_back({"Ptrunc.tex", trunc});

    std::vector<uint8_t> huge(all.begin(), all.begin() + 4 * imageBytes);
    SetU32(huge, 3 * imageBytes + 20, 0xFFFFFFF0);
    files.push_back({"Phuge.tex", huge});
    files.push_back({"Pempty.tex", {}});

    std::vector<uint8_t> clouds;
    if (!NumberedArchive(DdsLayout::BC3, kBaseTileCount, 0, clouds, true)) return false;
    files.push_back({"P_cloud.tex", clouds});

    std::vector<uint8_t> rings, ring0;
    for (int i = 0; i < 3; ++i) {
        std::vector<uint8_t> image;
        if (!NumberedImage(DdsLayout::BC3, 8, 16u << i, i, 200, image)) return false;
        if (i == 0) ring0 = image;
        Append(rings, image);
    }
    files.push_back({"P_ring.tex", rings});
    files.push_back({"P1_ring.tex", ring0});

    // Mask files.
    std::vector<uint8_t> current = MaskHeader(kBaseTileCount, 1, 8), older = {1, 8};
    int needing = 0;
    for (int t = 0; t < kBaseTileCount; ++t) {
        current.push_back(FixtureMaskByte(t));
        current.push_back(uint8_t(t));  // high byte: never read
        older.push_back(FixtureMaskByte(t));
        needing += TileNeedsMask(FixtureMaskByte(t) & kTileFileBits) ? 1 : 0;
    }
    files.push_back({"P_lmask.bin", current});
    files.push_back({"Pold_lmask.bin", older});
    std::vector<uint8_t> min5 = MaskHeader(kBaseTileCount - LevelStart[4], 5, 8);
    for (int t = LevelStart[4]; t < kBaseTileCount; ++t) {
        min5.push_back(FixtureMaskByte(t));
        min5.push_back(0);
    }
    files.push_back({"P5_lmask.bin", min5});
    std::vector<uint8_t> big = MaskHeader(100000, 1, 8);
    for (int t = 0; t < 50; ++t) {
        big.push_back(FixtureMaskByte(t));
        big.push_back(0);
    }
    files.push_back({"Pbig_lmask.bin", big});
    std::vector<uint8_t> level4 = MaskHeader(5, 1, 4);
    for (int t = 0; t < 5; ++t) {
        level4.push_back(uint8_t(FixtureMaskLevel4Byte(t)));
        level4.push_back(0);
    }
    files.push_back({"P4_lmask.bin", level4});

    std::vector<uint8_t> maskImages;
    if (!NumberedArchive(DdsLayout::BC1, needing, 0, maskImages)) return false;
    files.push_back({"P_lmask.tex", maskImages});
    files.push_back({"Pshort_lmask.tex",
                     std::vector<uint8_t>(maskImages.begin(), maskImages.end() - imageBytes)});

    if (!TreeFixture(files)) return false;

    // Detail textures and broken single files.
    std::vector<uint8_t> waves, cloud1;
    if (!NumberedImage(DdsLayout::BC1, 8, 8, 77, 255, waves, 4)) return false;
    if (!NumberedImage(DdsLayout::BC3, 8, 8, 78, 128, cloud1, 4)) return false;
    files.push_back({"waves.dds", waves});
    files.push_back({"cloud1.dds", cloud1});
    files.push_back({"empty.dds", {}});
    files.push_back({"three.dds", {'D', 'D', 'S'}});
    files.push_back({"short.dds", std::vector<uint8_t>(waves.begin(), waves.begin() + 127)});
    files.push_back({"png.dds", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H',
                                 'D', 'R', 0, 0, 0, 8, 0, 0, 0, 8, 8, 6, 0, 0, 0}});
    return true;
}

}  // namespace planetgen
