// The planet file readers over bytes that end at an inaccessible page, so a read past the
// end crashes the test: names, the archive walk, single images by offset and number, the
// DDS-file check, both mask file forms, the base level and mask rules, and the tile tree.
#include "planet/PlanetFiles.h"

#include "PlanetTestFiles.h"
#include "tests/dds/GuardedBuffer.h"
#include "tools/planetgen/Fixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

using ddstest::GuardedBuffer;
using planettest::ReadFixture;
using planettest::SetU32;
using planettest::kNumberedImageBytes;
using planettest::kSmallImageBytes;

namespace {

// ---------------------------------------------------------------------------------------------
// Names
// ---------------------------------------------------------------------------------------------

TEST(PlanetFileNames, ComposedWhenTheyFitNeverCut)
{
    char out[kPlanetFileNameBuffer];
    EXPECT_TRUE(ComposePlanetFileName("Earth", "_tile_lmask.tex", out, sizeof out));
    EXPECT_STREQ(out, "Earth_tile_lmask.tex");

    const std::string fits(255 - 4, 'a');  // 255 characters with ".tex"
    // 251 letters and the 4 of the suffix make 255 characters, which with the terminator fill 256
    // bytes exactly.
    EXPECT_TRUE(ComposePlanetFileName(fits.c_str(), ".tex", out, sizeof out));
    EXPECT_EQ(std::strlen(out), 255u);

    const std::string tooLong(252, 'a');  // 256 characters: no room for the terminator
    EXPECT_FALSE(ComposePlanetFileName(tooLong.c_str(), ".tex", out, sizeof out));
    // The buffer still held the 255-character name from the call before, so an empty string here
    // shows that a refused name also clears the output.
    EXPECT_STREQ(out, "");
    const std::string longest(255, 'b');  // a host name at its limit with a long suffix
    EXPECT_FALSE(ComposePlanetFileName(longest.c_str(), "_tile_lmask.tex", out, sizeof out));
    EXPECT_STREQ(out, "");
    // A null body name is refused like one that is too long, without being read.
    EXPECT_FALSE(ComposePlanetFileName(nullptr, ".tex", out, sizeof out));
}

// ---------------------------------------------------------------------------------------------
// Archive walk
// ---------------------------------------------------------------------------------------------

struct WalkCase {
    // maxCount is the limit handed to the walk and end is the last step it reports.
    // ArchiveStep::Image as the end means that the walk stopped at the limit with the last image
    // still good, so it says nothing about what follows: P_ring.tex gives Image with a limit of 3
    // although it is asked for exactly the 3 images expected.
    const char* file;
    size_t maxCount;
    size_t images;
    ArchiveStep end;
};

TEST(ArchiveWalk, FixtureArchivesGiveTheirImagesAndHowTheWalkEnded)
{
    const WalkCase cases[] = {
        {"P.tex", 1000, 501, ArchiveStep::End},
        {"P.tex", 10, 10, ArchiveStep::Image},
        {"P40.tex", 501, 40, ArchiveStep::End},
        {"Pbad3.tex", 501, 6, ArchiveStep::End},  // decodability is not the walk's concern
        {"Ptrail.tex", 501, 5, ArchiveStep::NotDds},
        {"Ptrunc.tex", 501, 4, ArchiveStep::Truncated},
        {"Phuge.tex", 501, 3, ArchiveStep::Truncated},
        {"Pempty.tex", 501, 0, ArchiveStep::End},
        {"P_cloud.tex", 1000, 501, ArchiveStep::End},
        {"P_ring.tex", 3, 3, ArchiveStep::Image},
        {"P1_ring.tex", 3, 1, ArchiveStep::End},
    };
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.file);
        const std::vector<uint8_t> bytes = ReadFixture(c.file);
        GuardedBuffer buffer(bytes);
        ASSERT_TRUE(buffer.ok());
        std::vector<ArchiveImageSpan> spans;
        // Spans found before a bad image are kept, so a caller can use the first 4 images of
        // Ptrunc.tex although the walk ends as Truncated.
        EXPECT_EQ(WalkArchive(buffer.data(), buffer.size(), c.maxCount, spans), c.end);
        ASSERT_EQ(spans.size(), c.images);
        // The spans must lie end to end from byte 0: each one starts where the one before it
        // ended, with no gap or overlap.
        uint64_t next = 0;
        for (const ArchiveImageSpan& s : spans) {
            EXPECT_EQ(s.offset, next);
            next = s.offset + s.size;
        }
    }
}

TEST(ArchiveWalk, HostileSizesEndTheWalkWithoutWrapping)
{
    const std::vector<uint8_t> good = ReadFixture("P.tex");
    ASSERT_GE(good.size(), 3 * kSmallImageBytes);
    // A rest shorter than the 128-byte header ends the walk as End, not as Truncated, so 127 stray
    // bytes after an image are tolerated. The size 0xFFFFFF80 is chosen because adding 128 gives
    // 0x100000000, which is 0 in 32 bits; a 32-bit sum would make the image look empty, while a
    // 64-bit sum shows that it runs past the file.
    struct Case {
        const char* what;
        size_t keep;         // bytes of P.tex kept
        uint32_t sizeField;  // written into image 1's linear size (0: left)
        size_t images;
        ArchiveStep end;
    } cases[] = {
        {"127 bytes", 127, 0, 0, ArchiveStep::End},
        {"one image and 127 more bytes", kSmallImageBytes + 127, 0, 1, ArchiveStep::End},
        {"size 0xFFFFFFFF", 3 * kSmallImageBytes, 0xFFFFFFFF, 1, ArchiveStep::Truncated},
        {"size 0xFFFFFF80 (wraps 32 bits with 128)", 3 * kSmallImageBytes, 0xFFFFFF80, 1,
         ArchiveStep::Truncated},
        {"size 0: a bare header is an image span", 3 * kSmallImageBytes, 0, 3, ArchiveStep::End},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes(good.begin(), good.begin() + c.keep);
        // The linear size field is at byte 20 of a DDS file, counted from the magic. Image 0 is
        // left alone, so the walk must deliver one good image before it meets the edited header.
        if (c.sizeField) SetU32(bytes, kSmallImageBytes + 20, c.sizeField);
        GuardedBuffer buffer(bytes);
        std::vector<ArchiveImageSpan> spans;
        EXPECT_EQ(WalkArchive(buffer.data(), buffer.size(), 501, spans), c.end);
        EXPECT_EQ(spans.size(), c.images);
    }
}

// ---------------------------------------------------------------------------------------------
// Single images
// ---------------------------------------------------------------------------------------------

TEST(ArchiveImages, OffsetsOfNumberedIndicesAre64Bit)
{
    // 5 * 32896 = 164480. Without the numbered flag the index is already a byte offset and comes
    // back unchanged.
    EXPECT_EQ(ArchiveImageOffset(5, true), 164480);
    EXPECT_EQ(ArchiveImageOffset(5, false), 5);
    // 70000 * 32896 = 2302720000 is above the largest signed 32-bit value, 2147483647, so the
    // index must be widened before it is multiplied.
    EXPECT_EQ(ArchiveImageOffset(70000, true), int64_t(70000) * 32896);
    EXPECT_EQ(ArchiveImageOffset(0x7FFFFFFF, true), int64_t(0x7FFFFFFF) * 32896);
    // Any negative index tried here becomes -1 in either form and is not scaled; the locating
    // functions answer a negative offset with NegativeOffset.
    EXPECT_EQ(ArchiveImageOffset(-1, true), -1);
    EXPECT_EQ(ArchiveImageOffset(-5, false), -1);
}

TEST(ArchiveImages, LocatedOnlyWhenTheWholeImageIsThere)
{
    const std::vector<uint8_t> archive = ReadFixture("Pnum_tile.tex");
    ASSERT_EQ(archive.size(), 8 * kNumberedImageBytes);
    // Without its final byte the archive still holds the whole header of image 7, so only the
    // comparison of the image size with the file size can find the cut.
    std::vector<uint8_t> truncated(archive.begin(), archive.end() - 1);
    std::vector<uint8_t> hugeSize = archive;
    // 0xFFFFFFF0 + 128 would wrap to 112 in 32 bits and seem to fit easily; the lookup must report
    // Truncated instead.
    SetU32(hugeSize, 3 * kNumberedImageBytes + 20, 0xFFFFFFF0);

    // PastEnd means that no full 128-byte header fits at the offset, Truncated that the header is
    // there but the image is not. So 100 bytes before the end is PastEnd. Image 8 would start at 8
    // * 32896 = 263168, exactly the archive's size, and is PastEnd as well. The entries point at
    // the vectors above, which have to outlive the table.
    struct Case {
        const char* what;
        const std::vector<uint8_t>* bytes;
        int64_t offset;
        ArchiveImageStatus status;
    } cases[] = {
        {"image 5 numbered", &archive, ArchiveImageOffset(5, true), ArchiveImageStatus::Ok},
        {"image 7, the last", &archive, ArchiveImageOffset(7, true), ArchiveImageStatus::Ok},
        {"index 5 as a byte offset", &archive, ArchiveImageOffset(5, false),
         ArchiveImageStatus::NotDds},
        {"image 8, past the end", &archive, ArchiveImageOffset(8, true),
         ArchiveImageStatus::PastEnd},
        {"index 70000 numbered", &archive, ArchiveImageOffset(70000, true),
         ArchiveImageStatus::PastEnd},
        {"index -5", &archive, ArchiveImageOffset(-5, true), ArchiveImageStatus::NegativeOffset},
        {"100 bytes before the end", &archive, int64_t(archive.size()) - 100,
         ArchiveImageStatus::PastEnd},
        {"last image cut by one byte", &truncated, ArchiveImageOffset(7, true),
         ArchiveImageStatus::Truncated},
        {"size field 0xFFFFFFF0", &hugeSize, ArchiveImageOffset(3, true),
         ArchiveImageStatus::Truncated},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GuardedBuffer buffer(*c.bytes);
        ArchiveImageSpan span;
        EXPECT_EQ(LocateArchiveImage(buffer.data(), buffer.size(), c.offset, span), c.status);
        // The span is compared only for images that were found; what it holds after a failure is
        // not part of this test.
        if (c.status == ArchiveImageStatus::Ok) {
            EXPECT_EQ(span.offset, uint64_t(c.offset));
            EXPECT_EQ(span.size, kNumberedImageBytes);
        }
    }
}

TEST(ArchiveImages, HeaderCheckAgreesWithTheFileSize)
{
    // The loader reads 128 bytes at the offset, then asks whether the image fits the file.
    const std::vector<uint8_t> archive = ReadFixture("Pnum_tile.tex");
    // The next line takes iterators 128 bytes into the archive, which needs a fixture that was
    // really read.
    ASSERT_FALSE(archive.empty());
    // Only the header is in memory, and the archive's size is passed as a separate number. A check
    // that looked at pixel data to decide whether the image fits would run into the guard page.
    GuardedBuffer head(std::vector<uint8_t>(archive.begin(), archive.begin() + 128));
    ArchiveImageSpan span;
    EXPECT_EQ(CheckArchiveImageHeader(head.data(), 128, 0, archive.size(), span),
              ArchiveImageStatus::Ok);
    // The file size is one byte less than the image needs, the closest miss there can be.
    EXPECT_EQ(CheckArchiveImageHeader(head.data(), 128, 0, kNumberedImageBytes - 1, span),
              ArchiveImageStatus::Truncated);
    // The count of bytes actually read is tested as well as the file size: 100 bytes are no full
    // header, even though the file would be long enough.
    EXPECT_EQ(CheckArchiveImageHeader(head.data(), 100, 0, archive.size(), span),
              ArchiveImageStatus::PastEnd);  // a short read
    EXPECT_EQ(CheckArchiveImageHeader(head.data(), 128, -1, archive.size(), span),
              ArchiveImageStatus::NegativeOffset);
}

TEST(ArchiveImages, TopLevelOnlyCopy)
{
    std::vector<uint8_t> image = ReadFixture("waves.dds");  // four levels
    ASSERT_GE(image.size(), 128u);
    // Byte 28 is the low byte of the header's mipmap count in a DDS file.
    EXPECT_EQ(image[28], 4);
    // The header is edited in place and the data of the lower levels stays behind it; only the
    // level count drops from 4 to 1.
    EXPECT_TRUE(MakeTopLevelOnly(image.data(), image.size()));
    EXPECT_EQ(image[28], 1);
    // One byte less than a full header is refused.
    EXPECT_FALSE(MakeTopLevelOnly(image.data(), 127));
}

// ---------------------------------------------------------------------------------------------
// Detail textures
// ---------------------------------------------------------------------------------------------

TEST(DetailTextures, OnlyWholeDdsHeadersPass)
{
    const std::map<std::string, bool> cases = {
        {"waves.dds", true}, {"cloud1.dds", true}, {"empty.dds", false},
        {"three.dds", false}, {"short.dds", false}, {"png.dds", false},
    };
    for (const auto& [file, expected] : cases) {
        SCOPED_TRACE(file);
        // The buffer ends with the file's last byte, so a check that looked for a full header in a
        // shorter file would crash here, not just answer wrongly.
        GuardedBuffer buffer(ReadFixture(file));
        ASSERT_TRUE(buffer.ok());
        EXPECT_EQ(IsDdsFileData(buffer.data(), buffer.size()), expected);
    }
}

// ---------------------------------------------------------------------------------------------
// Mask files
// ---------------------------------------------------------------------------------------------

uint32_t ExpectedMaskFlags(int tile) { return planetgen::FixtureMaskByte(tile) & kTileFileBits; }

// The expected flags come from the fixture generator's own mask byte, cut to the bits a file may
// set, and not from a second run of the reader. Tiles that the file does not cover must be plain
// land.
TEST(MaskFiles, BothFormsGiveTheLowByteMaskedFromTheMinimumLevelOn)
{
    // entries is the number of mask entries really taken from the file. With minimum level 5 the
    // first entry belongs to tile 5, so 501 - 5 = 496 entries remain. With the oversized count
    // only the 50 entries present are used, and tiles 50 to 500 stay land.
    struct Case {
        const char* file;
        bool current;
        int minLevel;
        size_t entries;
    } cases[] = {
        {"P_lmask.bin", true, 1, 501},
        {"Pold_lmask.bin", false, 1, 501},
        {"P5_lmask.bin", true, 5, 496},
        {"Pbig_lmask.bin", true, 1, 50},  // a count of 100000, bounded by the file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        GuardedBuffer buffer(ReadFixture(c.file));
        ASSERT_TRUE(buffer.ok());
        MaskFile mask;
        ASSERT_EQ(ReadMaskFile(buffer.data(), buffer.size(), 8, mask), MaskFileStatus::Ok);
        EXPECT_EQ(mask.currentForm, c.current);
        EXPECT_EQ(mask.minLevel, c.minLevel);
        EXPECT_EQ(mask.entries, c.entries);
        // The flag table has one entry for each tile up to the requested base level, however few
        // the file supplies, so it can be indexed by tile number without another check.
        ASSERT_EQ(mask.tileFlags.size(), 501u);
        // LevelStart is indexed from 0 while levels count from 1, so the first tile of level 5 is
        // LevelStart[4].
        const int first = LevelStart[c.minLevel - 1];
        for (int t = 0; t < 501; ++t) {
            const bool covered = t >= first && size_t(t - first) < c.entries;
            ASSERT_EQ(mask.tileFlags[size_t(t)], covered ? ExpectedMaskFlags(t) : TILE_LAND)
                << "tile " << t;
        }
    }
}

TEST(MaskFiles, LevelFourWithAMaskOnOneHalfOnly)
{
    GuardedBuffer buffer(ReadFixture("P4_lmask.bin"));
    MaskFile mask;
    ASSERT_EQ(ReadMaskFile(buffer.data(), buffer.size(), 4, mask), MaskFileStatus::Ok);
    // Levels 1 to 3 have one tile each and level 4 has two, which makes 5. Tiles 3 and 4 are the
    // two halves.
    ASSERT_EQ(mask.tileFlags.size(), 5u);
    EXPECT_EQ(mask.tileFlags[3], TILE_LAND | TILE_WATER);
    EXPECT_EQ(mask.tileFlags[4], TILE_LAND);
    // The count goes by tile and not by level, so a level with one masked half needs a single mask
    // image.
    EXPECT_EQ(CountTilesNeedingMask(mask.tileFlags), 1);
}

TEST(MaskFiles, HostileHeadersMakeTheFileAbsentOrBoundTheEntries)
{
    const std::vector<uint8_t> current = ReadFixture("P_lmask.bin");
    const std::vector<uint8_t> older = ReadFixture("Pold_lmask.bin");
    ASSERT_FALSE(current.empty());
    ASSERT_FALSE(older.empty());
    // Each case spoils one good file in one respect. entries is what the reader should still take
    // from it, and 0 goes with every refused file.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        MaskFileStatus status;
        size_t entries;
    };
    // The bytes are taken by value, so each case edits its own copy and the good file stays as it
    // was for the next one.
    const auto edit = [](std::vector<uint8_t> bytes, size_t at, uint8_t value) {
        bytes[at] = value;
        return bytes;
    };
    const auto count = [](std::vector<uint8_t> bytes, uint32_t value) {
        // The current form keeps its entry count as 32 bits at byte 16.
        SetU32(bytes, 16, value);
        return bytes;
    };
    // The current form has a 22-byte header, with the minimum level at byte 20, and 2-byte
    // entries. Cutting it at 22 + 2 * 100 + 1 bytes leaves 100 whole entries, and the odd byte is
    // dropped. The older form has 2 header bytes and 1-byte entries, so 2 + 40 bytes give 40. Its
    // maximum level sets the count: levels 1 to 3 have 3 tiles. A count of -1 means no entries,
    // while 0x7FFFFFFF is bounded by the file.
    const Case cases[] = {
        {"current, minimum 0", edit(current, 20, 0), MaskFileStatus::BadLevel, 0},
        {"current, minimum 9", edit(current, 20, 9), MaskFileStatus::BadLevel, 0},
        {"current, minimum 255", edit(current, 20, 255), MaskFileStatus::BadLevel, 0},
        {"current, maximum 255 (not read)", edit(current, 21, 255), MaskFileStatus::Ok, 501},
        {"current, count -1", count(current, 0xFFFFFFFF), MaskFileStatus::Ok, 0},
        {"current, count 0x7FFFFFFF", count(current, 0x7FFFFFFF), MaskFileStatus::Ok, 501},
        {"current, 21 bytes", std::vector<uint8_t>(current.begin(), current.begin() + 21),
         MaskFileStatus::Short, 0},
        {"current, entries cut mid-way",
         std::vector<uint8_t>(current.begin(), current.begin() + 22 + 2 * 100 + 1),
         MaskFileStatus::Ok, 100},
        {"older, minimum 0", edit(older, 0, 0), MaskFileStatus::BadLevel, 0},
        {"older, minimum 9", edit(older, 0, 9), MaskFileStatus::BadLevel, 0},
        {"older, minimum 255", edit(older, 0, 255), MaskFileStatus::BadLevel, 0},
        {"older, maximum 0", edit(older, 1, 0), MaskFileStatus::BadLevel, 0},
        {"older, maximum 9", edit(older, 1, 9), MaskFileStatus::BadLevel, 0},
        {"older, maximum 255", edit(older, 1, 255), MaskFileStatus::BadLevel, 0},
        {"older, maximum below minimum", edit(edit(older, 0, 5), 1, 3), MaskFileStatus::BadLevel,
         0},
        {"older, maximum 3: three entries", edit(older, 1, 3), MaskFileStatus::Ok, 3},
        {"older, one byte", std::vector<uint8_t>(older.begin(), older.begin() + 1),
         MaskFileStatus::Short, 0},
        {"older, entries cut", std::vector<uint8_t>(older.begin(), older.begin() + 2 + 40),
         MaskFileStatus::Ok, 40},
        {"empty", {}, MaskFileStatus::Short, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GuardedBuffer buffer(c.bytes);
        ASSERT_TRUE(buffer.ok());
        MaskFile mask;
        EXPECT_EQ(ReadMaskFile(buffer.data(), buffer.size(), 8, mask), c.status);
        // A refused file still leaves a full table, all land, so a caller may go on with it as if
        // the planet had no masks.
        ASSERT_EQ(mask.tileFlags.size(), 501u);
        EXPECT_EQ(mask.entries, c.entries);
        for (size_t t = 0; t < 501; ++t) {
            // Entry number and tile number are the same here, because every case that is accepted
            // starts at level 1.
            const uint32_t expected = t < c.entries ? ExpectedMaskFlags(int(t)) : TILE_LAND;
            ASSERT_EQ(mask.tileFlags[t], expected) << "tile " << t;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Base level and mask textures
// ---------------------------------------------------------------------------------------------

TEST(BaseLevel, LoweredUntilTheViewsCoverTheLevel)
{
    // A level is usable only if there is a view for each tile up to its end. Level 8 ends at tile
    // 500 and needs 501 views, so 500 views lower it to 7, which needs 137. 36 views are one short
    // of the 37 for level 6 and give 5. No views give 0, and spare views never raise the level
    // that was asked for.
    struct Case {
        int level, views, expected;
    } cases[] = {
        {8, 501, 8}, {8, 500, 7}, {8, 137, 7}, {8, 40, 6}, {8, 37, 6}, {8, 36, 5},
        {8, 1, 1},   {8, 0, 0},   {3, 501, 3}, {4, 501, 4}, {4, 3, 3},  {4, 2, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LoweredBaseLevel(c.level, c.views), c.expected)
            << c.level << " with " << c.views << " views";
}

TEST(MaskTextures, AllOrNothingThenTheOptions)
{
    GuardedBuffer buffer(ReadFixture("P_lmask.bin"));
    MaskFile mask;
    ASSERT_EQ(ReadMaskFile(buffer.data(), buffer.size(), 8, mask), MaskFileStatus::Ok);
    const int needed = CountTilesNeedingMask(mask.tileFlags);
    // With a large count, one view short is still a nearly complete archive, clearly apart from
    // the case with no archive at all.
    ASSERT_GT(needed, 100);

    // The masks are used only if there is a view for every tile that needs one. Both options
    // matter only after that, and switching one off does not change the returned answer.
    struct Case {
        const char* what;
        int views;
        bool reflections, lights;
        bool used;
    } cases[] = {
        {"enough views, both options", needed, true, true, true},
        {"enough views, no lights", needed, true, false, true},
        {"enough views, no reflections", needed, false, true, true},
        {"one view short", needed - 1, true, true, false},
        {"no archive", 0, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The flags are settled in place, so each case starts from a fresh copy of what the file
        // gave.
        std::vector<uint32_t> flags = mask.tileFlags;
        EXPECT_EQ(SettleMaskFlags(flags, needed, c.views, c.reflections, c.lights), c.used);
        for (size_t t = 0; t < flags.size(); ++t) {
            uint32_t expected = TILE_LAND;
            if (c.used) {
                expected = mask.tileFlags[t];
                if (!c.lights) expected &= ~TILE_LIGHTS;
                // Land is added when water is taken away; a tile that was water only would
                // otherwise be left without any surface flag.
                if (!c.reflections) expected = (expected & ~TILE_WATER) | TILE_LAND;
            }
            ASSERT_EQ(flags[t], expected) << "tile " << t;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Tile trees
// ---------------------------------------------------------------------------------------------

std::vector<const TileTreeNode*> NodesUnder(const TileTree& tree, int baseTile)
{
    // The pointers lead into tree.nodes and hold only while that vector is not changed. They keep
    // the order of the tree, which the tests rely on when they take the last one as the deepest.
    std::vector<const TileTreeNode*> out;
    for (const TileTreeNode& n : tree.nodes)
        if (n.baseTile == baseTile) out.push_back(&n);
    return out;
}

const TileTreeNode* TopNode(const TileTree& tree, int baseTile, int quarter)
{
    // A negative parent marks a node directly under a base tile, so this finds the level 9 node of
    // one quarter. Null means that the reader made no node for it, which several cases expect.
    for (const TileTreeNode& n : tree.nodes)
        if (n.baseTile == baseTile && n.parent < 0 && n.quarter == quarter) return &n;
    return nullptr;
}

TEST(TileTrees, PltsTreeWithItsEdgeCases)
{
    const std::vector<uint8_t> bytes = ReadFixture("Ptree_tile.bin");
    const std::vector<uint8_t> surfaces = ReadFixture("Ptree_tile.tex");
    const std::vector<uint8_t> masks = ReadFixture("Ptree_tile_lmask.tex");
    GuardedBuffer buffer(bytes), surfaceArchive(surfaces), maskArchive(masks);
    TileTree tree;
    // Level 16 is asked for on purpose, above the deepest level the reader follows, so that the
    // cut at 14 below is the reader's own.
    ASSERT_EQ(ReadTileTree(buffer.data(), buffer.size(), 16, true, true, tree), TileTreeStatus::Ok);
    EXPECT_TRUE(tree.plts);
    EXPECT_EQ(tree.recordCount, tree.declaredCount);
    // A PLTS file is a 12-byte header followed by records of 32 bytes each.
    EXPECT_EQ(tree.recordCount, (bytes.size() - 12) / 32);
    EXPECT_FALSE(tree.nodeLimitReached);

    // Complete to level 10 under the first four level-8 tiles, parents first.
    for (int r = 0; r < 4; ++r) {
        const auto nodes = NodesUnder(tree, kLevel8FirstTile + r);
        // 4 nodes at level 9 and 16 at level 10, with nothing deeper under these tiles.
        ASSERT_EQ(nodes.size(), 20u);
        int level9 = 0, level10 = 0;
        for (const TileTreeNode* n : nodes) {
            level9 += n->level == 9;
            level10 += n->level == 10;
            // Every node starts as pending. The numbered flag must be absent, because the indices
            // of a PLTS tree are byte offsets.
            EXPECT_EQ(n->flags & (TILE_PENDING | TILE_NUMBERED), TILE_PENDING);
            if (n->parent >= 0) {
                // Both nodes are in the same vector, so comparing addresses compares positions.
                // Parents come first, which lets a single forward pass over the nodes find each
                // parent already handled.
                EXPECT_LT(&tree.nodes[size_t(n->parent)], n);
            }
            // Every image index of these nodes is a byte offset at an image.
            ArchiveImageSpan span;
            EXPECT_EQ(LocateArchiveImage(surfaceArchive.data(), surfaceArchive.size(),
                                         n->surfaceIndex, span),
                      ArchiveImageStatus::Ok);
            if (TileNeedsMask(n->flags)) {
                EXPECT_EQ(LocateArchiveImage(maskArchive.data(), maskArchive.size(), n->maskIndex,
                                             span),
                          ArchiveImageStatus::Ok);
            } else {
                // A node that needs no mask carries -1, so its index can't be mistaken for an
                // offset into the mask archive.
                EXPECT_EQ(n->maskIndex, -1);
            }
        }
        EXPECT_EQ(level9, 4);
        EXPECT_EQ(level10, 16);
    }

    // The chain to level 16 is cut at 14, the deepest level followed.
    const auto chain = NodesUnder(tree, kLevel8FirstTile + 10);
    // One node for each level from 9 to 14 makes 6; the records for levels 15 and 16 are not
    // followed.
    ASSERT_EQ(chain.size(), 6u);
    EXPECT_EQ(chain.back()->level, 14);

    // Special cases under tile 157.
    const int special = kLevel8FirstTile + 20;
    EXPECT_EQ(TopNode(tree, special, 0), nullptr);  // flags 0, no children
    const TileTreeNode* empty = TopNode(tree, special, 1);
    ASSERT_NE(empty, nullptr);
    // This record has no flags of its own but does have children, so the node is kept to hold
    // them. Only pending is set, and there is no image to load.
    EXPECT_EQ(empty->flags, TILE_PENDING);
    EXPECT_EQ(empty->surfaceIndex, -1);
    // The three top nodes in quarters 1, 2 and 3 plus the two children under quarter 1 make 5.
    EXPECT_EQ(NodesUnder(tree, special).size(), 5u);  // the empty node's two children counted
    const TileTreeNode* noSurface = TopNode(tree, special, 2);
    ASSERT_NE(noSurface, nullptr);
    EXPECT_EQ(noSurface->surfaceIndex, -1);
    // A missing surface image does not remove the land flag; the index of -1 alone tells that
    // there is nothing to load.
    EXPECT_EQ(noSurface->flags, TILE_LAND | TILE_PENDING);
    const TileTreeNode* maskless = TopNode(tree, special, 3);
    ASSERT_NE(maskless, nullptr);
    // The reader does not settle this contradiction: the flags still ask for a mask while the
    // index says there is none, so code using the node has to test the index too.
    EXPECT_TRUE(TileNeedsMask(maskless->flags));
    EXPECT_EQ(maskless->maskIndex, -1);

    // Hostile cases under tile 158: an offset inside an image, child numbers at and past n.
    const int hostile = kLevel8FirstTile + 21;
    const TileTreeNode* notDds = TopNode(tree, hostile, 0);
    ASSERT_NE(notDds, nullptr);
    ArchiveImageSpan span;
    // The tree reader takes image offsets as they are and does not look into the archive. A bad
    // one is found only when the image is located.
    EXPECT_EQ(LocateArchiveImage(surfaceArchive.data(), surfaceArchive.size(),
                                 notDds->surfaceIndex, span),
              ArchiveImageStatus::NotDds);
    EXPECT_EQ(TopNode(tree, hostile, 1), nullptr);
    ASSERT_NE(TopNode(tree, hostile, 2), nullptr);
    // Only quarters 0 and 2 give nodes. A child number that is not below the record count is
    // dropped without spoiling its neighbours.
    EXPECT_EQ(NodesUnder(tree, hostile).size(), 2u);
}

TEST(TileTrees, LevelLimitsAndOptions)
{
    GuardedBuffer buffer(ReadFixture("Ptree_tile.bin"));
    // The chain under tile 147 gains one node for each level past 8, so a limit of 12 gives 12 - 8
    // = 4, and 255 gives the same 6 as 14. Tile 137 is complete to level 10 only: 4 nodes at limit
    // 9, and 4 + 16 = 20 from limit 10 on.
    struct Case {
        int maxLevel;
        size_t chainNodes;  // under tile 147
        size_t nodesUnderTile137;
    } cases[] = {{8, 0, 0}, {9, 1, 4}, {10, 2, 20}, {12, 4, 20}, {14, 6, 20}, {255, 6, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxLevel);
        TileTree tree;
        const TileTreeStatus status = ReadTileTree(buffer.data(), buffer.size(), c.maxLevel, false,
                                                   false, tree);
        // The base tiles already cover level 8, so with a limit of 8 or less there is nothing in
        // the tree to use and it is reported as not read.
        EXPECT_EQ(status, c.maxLevel <= 8 ? TileTreeStatus::NotRead : TileTreeStatus::Ok);
        EXPECT_EQ(NodesUnder(tree, kLevel8FirstTile + 10).size(), c.chainNodes);
        EXPECT_EQ(NodesUnder(tree, kLevel8FirstTile).size(), c.nodesUnderTile137);
        for (const TileTreeNode& n : tree.nodes) {
            ASSERT_LE(n.level, c.maxLevel);
            // Without reflections and lights every node is land only.
            ASSERT_EQ(n.flags, TILE_LAND | TILE_PENDING);
        }
    }
}

TEST(TileTrees, NumberedTreeCarriesImageNumbers)
{
    GuardedBuffer buffer(ReadFixture("Pnum_tile.bin"));
    GuardedBuffer archive(ReadFixture("Pnum_tile.tex"));
    TileTree tree;
    ASSERT_EQ(ReadTileTree(buffer.data(), buffer.size(), 12, true, true, tree), TileTreeStatus::Ok);
    EXPECT_FALSE(tree.plts);
    ASSERT_EQ(tree.nodes.size(), 5u);
    for (const TileTreeNode& n : tree.nodes)
        EXPECT_EQ(n.flags & (TILE_PENDING | TILE_NUMBERED), TILE_PENDING | TILE_NUMBERED);
    const TileTreeNode* five = TopNode(tree, kLevel8FirstTile + 1, 0);
    ASSERT_NE(five, nullptr);
    EXPECT_EQ(five->surfaceIndex, 5);
    // The number 5 has to be multiplied by the stride before use. Taken as a byte offset it would
    // point into the header of image 0 and be rejected as NotDds.
    const int64_t offset = ArchiveImageOffset(five->surfaceIndex, true);
    EXPECT_EQ(offset, 164480);
    ArchiveImageSpan span;
    EXPECT_EQ(LocateArchiveImage(archive.data(), archive.size(), offset, span),
              ArchiveImageStatus::Ok);
}

TEST(TileTrees, HostileCountsAndRecords)
{
    const std::vector<uint8_t> plts = ReadFixture("Ptree_tile.bin");
    // The cases below cut the file after 368 records, so the fixture must be longer than a few
    // hundred records. 364 is the number of level 8 tiles, 137 to 500.
    ASSERT_GT(plts.size(), 12u + 364 * 32);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        TileTreeStatus status;
        size_t records;
        size_t nodes;
    };
    const auto withCount = [](std::vector<uint8_t> bytes, uint32_t n) {
        // The record count of a PLTS file is the 32-bit value at byte 8, after the magic and 4
        // more bytes.
        SetU32(bytes, 8, n);
        return bytes;
    };
    // 368 records are 364 for the level 8 tiles and 4 more. These 4 become the only nodes, as
    // child numbers from 368 up are out of range, and the huge declared count is bounded by the
    // bytes present.
    std::vector<uint8_t> baseOnly(plts.begin(), plts.begin() + 12 + 368 * 32);
    // A record that is its own child four times over: the walk is bounded by the records.
    std::vector<uint8_t> cycle(12 + 366 * 32, 0);
    std::memcpy(cycle.data(), "PLTS", 4);
    SetU32(cycle, 8, 366);
    // The four child numbers fill bytes 16 to 31 of a record. Record 0 leads to record 365, which
    // is where the walk enters the cycle.
    SetU32(cycle, 12 + 0 * 32 + 16, 365);
    // Followed only as far as level 14, the cycle would give 1 + 4 + 16 + 64 + 256 + 1024 = 1365
    // nodes. The result of 366 nodes shows that the record count stops it earlier.
    for (int j = 0; j < 4; ++j) SetU32(cycle, 12 + 365 * 32 + 16 + 4 * size_t(j), 365);
    // The flags are at byte 12 of a record. With land set, the record counts as a real tile and
    // not as an empty one.
    SetU32(cycle, 12 + 365 * 32 + 12, TILE_LAND);
    // Short is kept for files without a full header: 12 bytes for PLTS, so 11 fail. A bare header
    // is valid with 0 records, whatever count it declares. With n = 10 no child number of the
    // first ten records is in range, which leaves no nodes.
    const Case cases[] = {
        {"n = 0xFFFFFFFF", withCount(baseOnly, 0xFFFFFFFF), TileTreeStatus::Ok, 368, 4},
        {"n = 10", withCount(plts, 10), TileTreeStatus::Ok, 10, 0},
        {"n = 0", withCount(plts, 0), TileTreeStatus::Ok, 0, 0},
        {"header only", std::vector<uint8_t>(plts.begin(), plts.begin() + 12), TileTreeStatus::Ok,
         0, 0},
        {"PLTS and 7 bytes", std::vector<uint8_t>(plts.begin(), plts.begin() + 11),
         TileTreeStatus::Short, 0, 0},
        {"3 bytes", {1, 0, 0}, TileTreeStatus::Short, 0, 0},
        {"empty", {}, TileTreeStatus::Short, 0, 0},
        {"a record its own child", cycle, TileTreeStatus::Ok, 366, 366},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GuardedBuffer buffer(c.bytes);
        ASSERT_TRUE(buffer.ok());
        TileTree tree;
        EXPECT_EQ(ReadTileTree(buffer.data(), buffer.size(), 14, true, true, tree), c.status);
        // recordCount is the number of records usable after bounding, not the number the header
        // declares.
        EXPECT_EQ(tree.recordCount, c.records);
        EXPECT_EQ(tree.nodes.size(), c.nodes);
        for (const TileTreeNode& n : tree.nodes) ASSERT_LE(n.level, 14);
    }
}

}  // namespace
