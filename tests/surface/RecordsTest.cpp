// Bitmap pixel conversion from plain bytes, texture and extended-map paths, progress lines,
// and the deferred-release list, without a device.
#include "surface/BitmapPixels.h"
#include "surface/SurfaceLists.h"
#include "surface/TextureNames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------------------------------------
// Bitmap pixels
// ---------------------------------------------------------------------------------------------

uint32_t PixelAt(const std::vector<uint8_t>& bgra, uint32_t width, uint32_t x, uint32_t y)
{
    // The bytes are copied into a word because a byte vector must not be read through a uint32_t
    // pointer. On a little-endian machine the first byte, blue, becomes the lowest. At width 3,
    // pixel (1, 0) is bytes 4 to 7. Nothing checks the bounds, so x and y must lie inside the
    // bitmap.
    uint32_t v = 0;
    std::memcpy(&v, bgra.data() + (size_t(y) * width + x) * 4, 4);
    return v;  // 0xAARRGGBB
}

TEST(BitmapHeaders, RefusedBeforeAnythingIsAllocated)
{
    struct Case { int64_t w, h; uint32_t bpp; bool ok; };
    // A side of 16384 passes and 16385 does not. At 32 bits, 70000 x 70000 would need 19.6 billion
    // bytes, more than a 32-bit size can hold. Zero and negative sides are refused, and so are
    // depths of 0 and 48 bits.
    const Case cases[] = {{640, 480, 24, true}, {70000, 70000, 32, false}, {0, 5, 8, false},
                          {5, -3, 8, false}, {16384, 1, 32, true}, {16385, 1, 32, false},
                          {4, 4, 0, false}, {4, 4, 48, false}};
    for (const Case& c : cases) {
        uint32_t w = 0, h = 0;
        EXPECT_EQ(CheckBitmapHeader({c.w, c.h, c.bpp}, w, h), c.ok) << c.w << " x " << c.h;
    }
    EXPECT_EQ(BitmapRowBytes(3, 24), 10u);  // 9 bytes padded to a whole word
    EXPECT_EQ(BitmapRowBytes(3, 8), 4u);
    // A row of 70000 pixels at 32 bits would be 280000 bytes; the result 0 marks it as refused and
    // is not a length.
    EXPECT_EQ(BitmapRowBytes(70000, 32), 0u);
}

TEST(BitmapPixels, EightBitThroughAll256PaletteEntries)
{
    uint8_t palette[1024] = {};
    // A palette entry is four bytes: blue, green, red and an unused one, so the red of index 1 is
    // byte 6. The unused byte stays 0 in both entries, yet the pixels come out with alpha 255,
    // because alpha is not taken from the palette.
    palette[1 * 4 + 2] = 0xC0;                         // index 1: red 0xC0
    std::memset(palette + 255 * 4, 0xFF, 3);          // index 255: white
    const uint8_t bits[4] = {0, 1, 255, 0};           // 3 pixels, row padded to 4
    BitmapBits b{3, 1, 8, 4, bits, sizeof(bits), palette};
    std::vector<uint8_t> out;
    const char* log = nullptr;
    ASSERT_TRUE(ConvertBitmap(b, out, &log));
    EXPECT_EQ(log, nullptr);
    EXPECT_EQ(PixelAt(out, 3, 0, 0), 0xFF000000u);
    EXPECT_EQ(PixelAt(out, 3, 1, 0), 0xFFC00000u);
    EXPECT_EQ(PixelAt(out, 3, 2, 0), 0xFFFFFFFFu);  // index 255 keeps its colour
}

TEST(BitmapPixels, WholeBitmapDepths)
{
    // 2 x 2 at 24 bits (rows of 6 bytes), and at 32 bits with alpha bytes that are forced.
    const uint8_t bits24[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const uint8_t bits32[16] = {1, 2, 3, 0, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    std::vector<uint8_t> out;
    const char* log = nullptr;
    ASSERT_TRUE(ConvertBitmap({2, 2, 24, 6, bits24, 12, nullptr}, out, &log));
    // Pixel (1, 1) starts at byte 6 + 3 = 9, so the values 10, 11 and 12 are its blue, green and
    // red.
    EXPECT_EQ(PixelAt(out, 2, 1, 1), 0xFF0C0B0Au);
    ASSERT_TRUE(ConvertBitmap({2, 2, 32, 8, bits32, 16, nullptr}, out, &log));
    EXPECT_EQ(PixelAt(out, 2, 0, 0), 0xFF030201u);
    // The source alpha is 15 here and 0 at (0, 0); a whole-bitmap conversion turns both into 255.
    EXPECT_EQ(PixelAt(out, 2, 1, 1), 0xFF0E0D0Cu);

    struct Case { uint32_t bpp; const char* line; };
    const Case refused[] = {{16, "16 bit bmp not supported."}, {4, "Unrecognized Bitmap format"}};
    for (const Case& c : refused) {
        // An unsupported depth still returns true: the caller gets a surface of zeros, and the log
        // line tells it why. On entry out holds the pixels of an earlier conversion, so the zeros
        // show that they are overwritten.
        ASSERT_TRUE(ConvertBitmap({2, 2, c.bpp, 8, bits32, 16, nullptr}, out, &log));
        ASSERT_NE(log, nullptr);
        EXPECT_STREQ(log, c.line);
        EXPECT_EQ(out, std::vector<uint8_t>(16, 0)) << "a cleared surface, not stale memory";
    }
    // Bits that stop short of the last row are not read.
    ASSERT_TRUE(ConvertBitmap({2, 2, 32, 8, bits32, 15, nullptr}, out, &log));
    EXPECT_NE(log, nullptr);
    // The 15 bytes hold the whole first row, yet that row is not converted either: one missing
    // byte clears the entire surface.
    EXPECT_EQ(out, std::vector<uint8_t>(16, 0));
}

TEST(BitmapPixels, RectangleRowsAndColumnsUnmirrored)
{
    // 5 x 4 at 8 bits, rows of 6 bytes; pixel (x, y) holds index 10 * y + x.
    std::vector<uint8_t> bits(24, 0);
    uint8_t palette[1024] = {};
    for (int i = 0; i < 256; ++i) palette[i * 4] = uint8_t(i);  // blue = index
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 5; ++x) bits[y * 6 + x] = uint8_t(10 * y + x);
    BitmapBits b{5, 4, 8, 6, bits.data(), bits.size(), palette};
    std::vector<uint8_t> out;
    const char* log = nullptr;
    // The rectangle is x 2, y 3, 3 wide and 1 high, so it covers indices 32, 33 and 34. A flipped
    // row order would give 2, 3, 4, and mirrored columns would put 34 first. The output is packed
    // to the rectangle's width, without the source's padding.
    ASSERT_TRUE(ConvertBitmapRect(b, {2, 3, 3, 1}, out, &log));
    EXPECT_EQ(PixelAt(out, 3, 0, 0), 0xFF000000u | 32u);
    EXPECT_EQ(PixelAt(out, 3, 2, 0), 0xFF000000u | 34u);

    // 32 bits keep their alpha in a rectangle; 16 and 24 bits are not converted.
    const uint8_t bits32[8] = {1, 2, 3, 0x40, 5, 6, 7, 0x80};
    ASSERT_TRUE(ConvertBitmapRect({2, 1, 32, 8, bits32, 8, nullptr}, {1, 0, 1, 1}, out, &log));
    EXPECT_EQ(PixelAt(out, 1, 0, 0), 0x80070605u);
    ASSERT_TRUE(ConvertBitmapRect({2, 1, 24, 8, bits32, 8, nullptr}, {0, 0, 2, 1}, out, &log));
    EXPECT_STREQ(log, "24 bitmap rect not supported.");
    ASSERT_TRUE(ConvertBitmapRect({2, 1, 16, 4, bits32, 8, nullptr}, {0, 0, 2, 1}, out, &log));
    EXPECT_STREQ(log, "16 bitmap rect not supported.");
}

// ---------------------------------------------------------------------------------------------
// Paths and lines
// ---------------------------------------------------------------------------------------------

TEST(TexturePaths, PrefixAndLengthLimit)
{
    EXPECT_EQ(TextureFilePath("hull.dds").value_or(""), "Textures\\hull.dds");
    EXPECT_FALSE(TextureFilePath(nullptr));
    EXPECT_FALSE(TextureFilePath(std::string(300, 'a').c_str())) << "never truncated";
    // The prefix takes 9 characters, so this path is exactly kMaxTexturePath long and still
    // accepted; the next one is a character longer and gives no path.
    EXPECT_TRUE(TextureFilePath(std::string(kMaxTexturePath - 9, 'a').c_str()));
    EXPECT_FALSE(TextureFilePath(std::string(kMaxTexturePath - 8, 'a').c_str()));
}

TEST(TexturePaths, ExtendedMapsSplitAtTheFirstDot)
{
    struct Case { const char* texture; ExtendedMap map; const char* expected; };
    // The suffix goes in front of the first dot of the whole path, not of the file name, so a dot
    // in a folder name draws it into the folder.
    const Case cases[] = {
        {"Textures\\hull.dds", ExtendedMap::Normal, "Textures\\hull_norm.dds"},
        {"Textures\\hull.dds", ExtendedMap::Bump, "Textures\\hull_bump.dds"},
        {"Textures\\hull.dds", ExtendedMap::Specular, "Textures\\hull_spec.dds"},
        {"Textures\\hull.dds", ExtendedMap::Emissive, "Textures\\hull_ems.dds"},
        {"Textures\\a.b\\hull.dds", ExtendedMap::Normal, "Textures\\a_norm.b\\hull.dds"},
        {"Textures\\hull.v2.dds", ExtendedMap::Specular, "Textures\\hull_spec.v2.dds"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExtendedMapPath(c.texture, c.map).value_or("(none)"), c.expected) << c.texture;
    EXPECT_FALSE(ExtendedMapPath("Textures\\hull", ExtendedMap::Normal));
    // The lengths 9 + (kMaxTexturePath - 13) + 4 add up to exactly the limit, so it is the 5
    // characters of _norm that push the result over it.
    const std::string nearLimit = "Textures\\" + std::string(kMaxTexturePath - 13, 'a') + ".dds";
    EXPECT_FALSE(ExtendedMapPath(nearLimit, ExtendedMap::Normal)) << "longer than a path may be";
}

TEST(TexturePaths, ReportLinesAreCutToTheirBuffers)
{
    EXPECT_EQ(ReportLine("Loading texture: %s", "Textures\\a.dds", kTextureReportSize),
              "Loading texture: Textures\\a.dds");
    const std::string line = ReportLine("Loading normal map: %s", std::string(300, 'x'), kMapReportSize);
    // The full line would have 20 + 300 characters; the cut leaves one place of the buffer for the
    // terminating zero.
    EXPECT_EQ(line.size(), kMapReportSize - 1);
    EXPECT_EQ(line.rfind("Loading normal map: xxx", 0), 0u);
}

// ---------------------------------------------------------------------------------------------
// Deferred release
// ---------------------------------------------------------------------------------------------

D3D11Surface* Fake(uintptr_t n) { return reinterpret_cast<D3D11Surface*>(n * 16); }

TEST(DeferredRelease, DestroyedAtTheSixthSweep)
{
    DeferredReleaseList list;
    // Made-up addresses serve here because the list keeps and compares the pointers without
    // following them.
    list.Add(Fake(1));
    for (int sweep = 1; sweep <= 5; ++sweep) {
        EXPECT_TRUE(list.Sweep().empty()) << "sweep " << sweep;
        EXPECT_TRUE(list.Contains(Fake(1)));
    }
    const std::vector<D3D11Surface*> gone = list.Sweep();
    ASSERT_EQ(gone.size(), 1u);
    EXPECT_EQ(gone[0], Fake(1));
    EXPECT_EQ(list.Count(), 0u);
}

TEST(DeferredRelease, TheEntryMovedIntoAFreedSlotWaitsOneMoreSweep)
{
    DeferredReleaseList list;
    list.Add(Fake(1));
    list.Sweep();           // 1 at age 1
    list.Add(Fake(2));      // 2 at age 0
    list.Add(Fake(3));
    for (int i = 0; i < 4; ++i) list.Sweep();  // 1 at 5, 2 and 3 at 4
    // The last entry fills the freed slot and the sweep goes on to the next slot, so 3 stays at 4
    // while 2 reaches 5. The order is now 3, 2, which is why 3 leaves one sweep after 2 although
    // they were added together.
    std::vector<D3D11Surface*> gone = list.Sweep();  // 1 expires, 3 moves into its slot unaged
    ASSERT_EQ(gone.size(), 1u);
    EXPECT_EQ(gone[0], Fake(1));
    gone = list.Sweep();  // 3 reaches only 5 now, 2 expires (age 6)
    ASSERT_EQ(gone.size(), 1u);
    EXPECT_EQ(gone[0], Fake(2));
    gone = list.Sweep();
    ASSERT_EQ(gone.size(), 1u);
    EXPECT_EQ(gone[0], Fake(3));
}

TEST(DeferredRelease, MoreThan1024PendingAreAllKept)
{
    DeferredReleaseList list;
    for (uintptr_t i = 1; i <= 3000; ++i) list.Add(Fake(i));
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(list.Sweep().empty());
    EXPECT_EQ(list.Count(), 3000u);
    // Each expired entry's slot takes the last one, which waits for the next sweep: half go
    // at the sixth sweep, the rest over the sweeps after it, none lost.
    EXPECT_EQ(list.Sweep().size(), 1500u);
    size_t destroyed = 1500;
    // About half of the entries go in each sweep: 1500 become 750, 375, 187 and so on, which
    // empties the list after 11 more. The bound of 20 ends the loop even if an entry never leaves.
    for (int sweep = 0; sweep < 20 && list.Count() > 0; ++sweep) destroyed += list.Sweep().size();
    EXPECT_EQ(destroyed, 3000u);
    EXPECT_EQ(list.Count(), 0u);
}

}  // namespace
