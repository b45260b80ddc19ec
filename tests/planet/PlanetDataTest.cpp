// The generator's tile geometry against the base tile numbering (which tile numbers each row
// of each level holds), and the demo planets it wrote into the runtime tree: every file kind,
// 501 base and cloud images, mask archives that match their mask files, and tile trees that
// reach level 10 over a region and level 14 under the demo camera.
#include "planet/PlanetFiles.h"
#include "tools/planetgen/Planets.h"
#include "tools/planetgen/Tiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using planetgen::Patch;

namespace {

// ---------------------------------------------------------------------------------------------
// Geometry
// ---------------------------------------------------------------------------------------------

TEST(TileGeometry, BaseTilesRunFromThePolarRowToTheEquatorNorthFirst)
{
    // The table spells out the numbering rule: ilat 0 is the row at the equator and the highest
    // ilat is the polar row, so within each hemisphere of a level the tile numbers run from high
    // ilat down to 0. Level 8 north starts at tile 137 with 6 patches in row 7 and ends at 318
    // with 32 in row 0; the south repeats this from 319 to 500. Not every row of levels 7 and 8 is
    // listed.
    struct Row {
        int level;
        bool south;
        int ilat;
        int first, last;
    } rows[] = {
        {5, false, 0, 5, 8},     {5, true, 0, 9, 12},     {6, false, 1, 13, 16},
        {6, false, 0, 17, 24},   {6, true, 1, 25, 28},    {6, true, 0, 29, 36},
        {7, false, 3, 37, 42},   {7, false, 2, 43, 54},   {7, false, 1, 55, 70},
        {7, false, 0, 71, 86},   {7, true, 3, 87, 92},    {7, true, 0, 121, 136},
        {8, false, 7, 137, 142}, {8, false, 6, 143, 154}, {8, false, 5, 155, 172},
        {8, false, 4, 173, 196}, {8, false, 3, 197, 224}, {8, false, 2, 225, 254},
        {8, false, 1, 255, 286}, {8, false, 0, 287, 318}, {8, true, 7, 319, 324},
        {8, true, 3, 379, 406},  {8, true, 0, 469, 500},
    };
    for (const Row& r : rows) {
        for (int tile = r.first; tile <= r.last; ++tile) {
            Patch p;
            ASSERT_TRUE(planetgen::BaseTilePatch(tile, p));
            ASSERT_EQ(p.level, r.level) << tile;
            ASSERT_EQ(p.south, r.south) << tile;
            ASSERT_EQ(p.ilat, r.ilat) << tile;
            // A patch is numbered within its row from the row's first tile, so tile 400 in the
            // southern row 379 to 406 has ilng 21 out of nlng 28.
            ASSERT_EQ(p.ilng, tile - r.first) << tile;
            ASSERT_EQ(p.nlng, r.last - r.first + 1) << tile;
        }
    }
    // Base tiles are 0 to 500, so 501 is the first number past the end and -1 the first below it.
    Patch none;
    EXPECT_FALSE(planetgen::BaseTilePatch(501, none));
    EXPECT_FALSE(planetgen::BaseTilePatch(-1, none));
}

TEST(TileGeometry, PatchesPerLevelAndChildrenAsQuarters)
{
    // Each level has four times the patches of the one above. Level 8 holds tiles 137 to 500,
    // which is 364, so level 9 has 4 * 364 = 1456 and level 14 has 1490944.
    const int perLevel[] = {1456, 5824, 23296, 93184, 372736, 1490944};
    for (int level = 9; level <= 14; ++level) {
        // The rows are summed for one hemisphere only and doubled below, as both hemispheres have
        // the same rows.
        int total = 0;
        for (int ilat = 0; ilat < planetgen::RowsPerHemisphere(level); ++ilat)
            total += planetgen::RowPatches(level, ilat);
        EXPECT_EQ(2 * total, perLevel[level - 9]) << level;
    }
    // Each child shows one quarter of its parent's image: corners agree.
    Patch parent;
    ASSERT_TRUE(planetgen::BaseTilePatch(400, parent));  // southern, row 3
    for (int q = 0; q < 4; ++q) {
        const Patch child = planetgen::ChildPatch(parent, q);
        double lat0, lng0, lat1, lng1;
        planetgen::TexelLatLng(child, 0.0, 0.0, 256, lat0, lng0);
        // q % 2 picks the half along the first image coordinate and q / 2 the half along the
        // second. Quarter 3 therefore starts at (0.5, 0.5) of the parent, and the child's own (0,
        // 0) must fall on that point.
        planetgen::TexelLatLng(parent, 0.5 * (q % 2), 0.5 * (q / 2), 256, lat1, lng1);
        EXPECT_NEAR(lat0, lat1, 1e-12) << q;
        // Longitudes may differ by a whole turn and still name the same meridian. std::remainder
        // takes out the nearest multiple of 2 pi, so a difference of 2 pi compares as 0.
        EXPECT_NEAR(std::remainder(lng0 - lng1, 2 * 3.14159265358979323846), 0.0, 1e-12) << q;
    }
}

// ---------------------------------------------------------------------------------------------
// The demo planets
// ---------------------------------------------------------------------------------------------

std::vector<uint8_t> ReadRuntimeTexture(const std::string& name)
{
    // A file that can't be opened or is read short gives an empty vector, which the image counts
    // below then report as 0 images.
    std::vector<uint8_t> bytes;
    const std::string path = std::string(CORVANE_TEXTURES_DIR) + "/" + name;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return bytes;
    std::fseek(file, 0, SEEK_END);
    bytes.resize(size_t(std::ftell(file)));
    std::fseek(file, 0, SEEK_SET);
    if (std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) bytes.clear();
    std::fclose(file);
    return bytes;
}

size_t ImageCount(const std::vector<uint8_t>& archive)
{
    // The number of images counts only if the walk came to a regular end. A truncated image, data
    // that is not DDS after the last image, or reaching the limit of 100000 gives 0, so a damaged
    // archive fails the comparison even when its first images are good.
    std::vector<ArchiveImageSpan> spans;
    return WalkArchive(archive.data(), archive.size(), 100000, spans) == ArchiveStep::End
               ? spans.size()
               : 0;
}

TEST(DemoPlanets, EveryFileKindInTheRuntimeTree)
{
    for (const char* body : {"Earth", "Tellus"}) {
        SCOPED_TRACE(body);
        const std::string b = body;
        EXPECT_EQ(ImageCount(ReadRuntimeTexture(b + ".tex")), 501u);
        EXPECT_EQ(ImageCount(ReadRuntimeTexture(b + "_cloud.tex")), 501u);
        EXPECT_EQ(ImageCount(ReadRuntimeTexture(b + "_ring.tex")), 3u);

        const std::vector<uint8_t> maskFile = ReadRuntimeTexture(b + "_lmask.bin");
        MaskFile mask;
        ASSERT_EQ(ReadMaskFile(maskFile.data(), maskFile.size(), 8, mask), MaskFileStatus::Ok);
        // The two bodies cover both mask file forms: Earth is written in the current one and
        // Tellus in the older one.
        EXPECT_EQ(mask.currentForm, b == "Earth");
        // The mask archive holds one image for each tile that needs a mask, and nothing for the
        // others. The bounds make sure that the planet has both sorts of tile, otherwise the
        // comparison of counts would prove little.
        const int needed = CountTilesNeedingMask(mask.tileFlags);
        EXPECT_GT(needed, 0);
        EXPECT_LT(needed, 501);
        EXPECT_EQ(ImageCount(ReadRuntimeTexture(b + "_lmask.tex")), size_t(needed));

        const std::vector<uint8_t> treeFile = ReadRuntimeTexture(b + "_tile.bin");
        TileTree tree;
        ASSERT_EQ(ReadTileTree(treeFile.data(), treeFile.size(), 14, true, true, tree),
                  TileTreeStatus::Ok);
        EXPECT_EQ(tree.plts, b == "Earth");
        int deepest = 0, level10 = 0, masks = 0;
        std::vector<int> bases;
        for (const TileTreeNode& n : tree.nodes) {
            deepest = std::max(deepest, n.level);
            level10 += n.level == 10;
            if (TileNeedsMask(n.flags)) ++masks;
            // Only the last entry is compared, so the list is free of duplicates as long as the
            // level 9 nodes of one base tile follow each other in tree.nodes.
            if (n.level == 9 && (bases.empty() || bases.back() != n.baseTile))
                bases.push_back(n.baseTile);
        }
        EXPECT_EQ(deepest, 14);
        EXPECT_GE(bases.size(), 6u);  // the wider region
        // A base tile that is complete to level 10 has 4 nodes at level 9 and 4 * 4 = 16 at level
        // 10, so 6 base tiles would give 96.
        EXPECT_EQ(level10, int(bases.size()) * 16);
        // Every node's images are in the archives, numbered or by offset.
        const std::vector<uint8_t> tiles = ReadRuntimeTexture(b + "_tile.tex");
        const std::vector<uint8_t> tileMasks = ReadRuntimeTexture(b + "_tile_lmask.tex");
        EXPECT_EQ(ImageCount(tiles), tree.nodes.size());
        EXPECT_EQ(ImageCount(tileMasks), size_t(masks));
        for (const TileTreeNode& n : tree.nodes) {
            // The flag decides how both indices of a node are read: as image numbers to be
            // multiplied by the stride, or as byte offsets to be used as they are.
            const bool numbered = (n.flags & TILE_NUMBERED) != 0;
            ArchiveImageSpan span;
            ASSERT_EQ(LocateArchiveImage(tiles.data(), tiles.size(),
                                         ArchiveImageOffset(n.surfaceIndex, numbered), span),
                      ArchiveImageStatus::Ok);
            // Numbered lookup works only if every image takes exactly one stride, so the size is
            // checked along with the position.
            EXPECT_EQ(span.size, kNumberedImageStride);
            if (TileNeedsMask(n.flags)) {
                ASSERT_EQ(LocateArchiveImage(tileMasks.data(), tileMasks.size(),
                                             ArchiveImageOffset(n.maskIndex, numbered), span),
                          ArchiveImageStatus::Ok);
            }
        }
    }
}

}  // namespace
