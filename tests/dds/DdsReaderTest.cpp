// DDS reader: every layout parses to the right description and level geometry, the levels'
// bytes are where they belong, and every hostile header is refused without a read past the
// end of the buffer.
#include "platform/dds/DdsReader.h"

#include "GuardedBuffer.h"
#include "TestImages.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <ostream>
#include <string>

using dds::DdsLayout;
using dds::DdsStatus;
using dds::DxgiFormat;
namespace h = dds::header;

namespace {

// ---------------------------------------------------------------------------------------------
// Formats
// ---------------------------------------------------------------------------------------------

struct FormatCase {
    const char* name;
    DdsLayout layout;
    // Adds the 20-byte extension header, which moves level 0 from byte 128 to byte 148.
    bool dx10;
    uint32_t fourCC;  // when not 0, written over the layout's own FourCC
    // Size of level 0 and the number of levels stored. The count may be shorter than the full
    // chain (DXT3 at 16 x 16 stores 3 of 5) but not longer, since the reader refuses that.
    uint32_t width, height, levels;
    DxgiFormat format;
    // Compared with desc.alphaFormat. It is true for BC4, BC5 and X8R8G8B8 as well, so it does not
    // mean that the texels carry an alpha value.
    bool alpha;
    size_t rowPitch0, slicePitch0;  // of level 0 as served
    size_t fileBytes;               // header and all levels as stored
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FormatCase. Without it a failing case is printed as raw bytes instead of its name.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

// The sums are worked by hand so that they check the code independently. DXT1 at 64 x 32 has 16 x
// 8 blocks of 8 bytes: pitch 128, slice 1024, then 256, 64, 16 and three levels of one block. At
// 30 x 10 the edges round up to 8 x 3 blocks: 64 and 192. Rows in the file have no padding: R8G8B8
// at 6 x 4 takes 72 bytes, its 3 x 2 level 18 and its 1 x 1 level 3.
const FormatCase kFormats[] = {
    // BC: 8 or 16 bytes per 4x4 block, one row of blocks per pitch.
    {"DXT1", DdsLayout::BC1, false, 0, 64, 32, 7, DxgiFormat::BC1_UNorm, false, 128, 1024,
     128 + 1024 + 256 + 64 + 16 + 8 + 8 + 8},
    {"DXT1 odd size", DdsLayout::BC1, false, 0, 30, 10, 1, DxgiFormat::BC1_UNorm, false, 64, 192, 128 + 192},
    {"DXT2", DdsLayout::BC2, false, h::FourCC('D', 'X', 'T', '2'), 16, 16, 1, DxgiFormat::BC2_UNorm, true, 64, 256, 128 + 256},
    {"DXT3", DdsLayout::BC2, false, 0, 16, 16, 3, DxgiFormat::BC2_UNorm, true, 64, 256, 128 + 256 + 64 + 16},
    {"DXT4", DdsLayout::BC3, false, h::FourCC('D', 'X', 'T', '4'), 16, 16, 1, DxgiFormat::BC3_UNorm, true, 64, 256, 128 + 256},
    {"DXT5", DdsLayout::BC3, false, 0, 32, 16, 6, DxgiFormat::BC3_UNorm, true, 128, 512,
     128 + 512 + 128 + 32 + 16 + 16 + 16},
    {"ATI1", DdsLayout::BC4, false, 0, 16, 16, 1, DxgiFormat::BC4_UNorm, true, 32, 128, 128 + 128},
    {"BC4U", DdsLayout::BC4, false, h::FourCC('B', 'C', '4', 'U'), 16, 16, 1, DxgiFormat::BC4_UNorm, true, 32, 128, 128 + 128},
    {"ATI2", DdsLayout::BC5, false, 0, 16, 16, 1, DxgiFormat::BC5_UNorm, true, 64, 256, 128 + 256},
    {"BC5U", DdsLayout::BC5, false, h::FourCC('B', 'C', '5', 'U'), 16, 16, 1, DxgiFormat::BC5_UNorm, true, 64, 256, 128 + 256},
    // Uncompressed: width x bytes per pixel.
    {"A8R8G8B8", DdsLayout::A8R8G8B8, false, 0, 8, 4, 4, DxgiFormat::B8G8R8A8_UNorm, true, 32, 128,
     128 + 128 + 32 + 8 + 4},
    {"X8R8G8B8", DdsLayout::X8R8G8B8, false, 0, 8, 4, 1, DxgiFormat::B8G8R8X8_UNorm, true, 32, 128, 128 + 128},
    {"A8B8G8R8", DdsLayout::A8B8G8R8, false, 0, 8, 4, 1, DxgiFormat::R8G8B8A8_UNorm, true, 32, 128, 128 + 128},
    {"X8B8G8R8", DdsLayout::X8B8G8R8, false, 0, 8, 4, 2, DxgiFormat::R8G8B8A8_UNorm, true, 32, 128, 128 + 128 + 32},
    {"A1R5G5B5", DdsLayout::A1R5G5B5, false, 0, 8, 4, 1, DxgiFormat::B5G5R5A1_UNorm, true, 16, 64, 128 + 64},
    {"R5G6B5", DdsLayout::R5G6B5, false, 0, 8, 4, 1, DxgiFormat::B5G6R5_UNorm, false, 16, 64, 128 + 64},
    // 24-bit is served as 32-bit: the pitches are those of B8G8R8A8, the file's are 3 bytes.
    {"R8G8B8", DdsLayout::R8G8B8, false, 0, 6, 4, 3, DxgiFormat::B8G8R8A8_UNorm, true, 24, 96,
     128 + 72 + 18 + 3},
    {"L8", DdsLayout::L8, false, 0, 10, 3, 2, DxgiFormat::R8_UNorm, false, 10, 30, 128 + 30 + 5},
    // DX10 extension header: 20 more bytes before the data.
    {"DX10 BC1", DdsLayout::BC1, true, 0, 16, 16, 5, DxgiFormat::BC1_UNorm, false, 32, 128,
     148 + 128 + 32 + 8 + 8 + 8},
    {"DX10 BC3", DdsLayout::BC3, true, 0, 16, 8, 1, DxgiFormat::BC3_UNorm, true, 64, 128, 148 + 128},
    {"DX10 B8G8R8A8", DdsLayout::A8R8G8B8, true, 0, 4, 4, 1, DxgiFormat::B8G8R8A8_UNorm, true, 16, 64, 148 + 64},
    {"DX10 R8G8B8A8", DdsLayout::A8B8G8R8, true, 0, 4, 4, 1, DxgiFormat::R8G8B8A8_UNorm, true, 16, 64, 148 + 64},
    {"DX10 R8", DdsLayout::L8, true, 0, 4, 4, 1, DxgiFormat::R8_UNorm, false, 4, 16, 148 + 16},
};

class DdsFormats : public ::testing::TestWithParam<FormatCase> {};

// Builds a file with a known pattern, parses it, and then decodes what the reader points at.
// Geometry and contents are checked separately, so a right offset with a wrong pitch still fails.
TEST_P(DdsFormats, ParseToTheirDescriptionLevelsAndPixels)
{
    const FormatCase& c = GetParam();
    // True where the served format cannot return a full alpha channel; the one-bit A1R5G5B5 counts
    // among these. The pattern is then built opaque. R8G8B8 and X8B8G8R8 are served in formats
    // with alpha but store none, so the calls below add them by layout.
    const bool opaque = c.format != DxgiFormat::BC2_UNorm && c.format != DxgiFormat::BC3_UNorm &&
                        c.format != DxgiFormat::B8G8R8A8_UNorm && c.format != DxgiFormat::R8G8B8A8_UNorm;
    std::vector<uint8_t> file = ddstest::PatternFile(c.layout, c.width, c.height, c.levels,
                                                     opaque || c.layout == DdsLayout::R8G8B8 ||
                                                         c.layout == DdsLayout::X8B8G8R8,
                                                     c.dx10);
    // Checks the file builder against the table before the reader is judged by its output.
    ASSERT_EQ(file.size(), c.fileBytes);
    // Only the code in the header changes, as DXT2 and DXT3 share one block layout, like DXT4 and
    // DXT5. The size checked above therefore still holds.
    if (c.fourCC != 0) dds::WriteU32(file.data() + h::kPfFourCC, c.fourCC);

    // Declared before the image because levels that need no conversion point into this buffer,
    // which must outlive them. The file ends exactly with its last level, so reading one byte too
    // many is caught here too.
    ddstest::GuardedBuffer buffer(file);
    ASSERT_TRUE(buffer.ok());
    dds::DdsImage image;
    ASSERT_EQ(dds::ReadDds(buffer.data(), buffer.size(), image), DdsStatus::Ok);
    EXPECT_EQ(image.desc.width, c.width);
    EXPECT_EQ(image.desc.height, c.height);
    EXPECT_EQ(image.desc.mipCount, c.levels);
    EXPECT_EQ(image.desc.arraySize, 1u);
    EXPECT_EQ(image.desc.format, c.format);
    EXPECT_EQ(image.desc.hasDx10Header, c.dx10);
    EXPECT_EQ(image.desc.alphaFormat, c.alpha);
    // Fatal on a mismatch, since the lines below index levels[0] and loop up to c.levels.
    ASSERT_EQ(image.levels.size(), c.levels);
    // These are the pitches after conversion: R8G8B8 at 6 x 4 gives 24 and 96, though its rows
    // take 18 bytes in the file.
    EXPECT_EQ(image.levels[0].rowPitch, c.rowPitch0);
    EXPECT_EQ(image.levels[0].slicePitch, c.slicePitch0);
    // Counts from the start of the file even when the level was converted and its data pointer
    // leads elsewhere.
    EXPECT_EQ(image.levels[0].fileOffset, c.dx10 ? 148u : 128u);

    for (uint32_t level = 0; level < c.levels; ++level) {
        const dds::DdsLevel& l = image.levels[level];
        // Edges halve, round down and stop at 1: level 6 of 64 x 32 is 1 x 1, although 32 >> 6 is
        // 0.
        EXPECT_EQ(l.width, dds::MipEdge(c.width, level));
        EXPECT_EQ(l.height, dds::MipEdge(c.height, level));
        // Every level decodes to its own pattern: the right bytes were found at the right place.
        dds::LevelView view{c.format, l.width, l.height, l.data, l.slicePitch, l.rowPitch};
        dds::Rgba8Image decoded;
        ASSERT_TRUE(dds::DecodeImage(view, decoded)) << "level " << level;
        // The level number goes into the pattern, and the opaque condition must be the same as in
        // the PatternFile call above, or the alpha values would differ.
        dds::Rgba8Image expected = ddstest::BlockPattern(l.width, l.height, level,
                                                         opaque || c.layout == DdsLayout::R8G8B8 ||
                                                             c.layout == DdsLayout::X8B8G8R8);
        // Turns the source pattern, in place and texel by texel, into what the format gives back.
        // That is what lets the comparison below demand a difference of 0.
        for (size_t i = 0; i < expected.pixels.size(); i += 4)
            ddstest::ExpectedTexel(c.format, &expected.pixels[i], &expected.pixels[i]);
        EXPECT_EQ(ddstest::MaxDifference(decoded, expected), 0) << "level " << level;
    }
    // Levels the reader did not have to convert are served from the caller's buffer.
    const bool expanded = c.layout == DdsLayout::R8G8B8 || c.layout == DdsLayout::X8B8G8R8;
    // Checks both directions: an unconverted level must not be copied, and a converted one must
    // not point into the file. X8R8G8B8 stays in place because B8G8R8X8 has the same bytes, while
    // X8B8G8R8 is served as R8G8B8A8 and needs its fourth byte filled.
    EXPECT_EQ(image.levels[0].data == buffer.data() + image.levels[0].fileOffset, !expanded);
}

INSTANTIATE_TEST_SUITE_P(Layouts, DdsFormats, ::testing::ValuesIn(kFormats),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores here, so
                             // "DXT1 odd size" becomes DXT1_odd_size. Names must remain distinct
                             // after the replacement.
                             std::string name = info.param.name;
                             // The cast below matters because isalnum is undefined for negative
                             // char values.
                             for (char& ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

TEST(DdsExpansion, TwentyFourBitAndX8B8G8R8GetOpaqueAlpha)
{
    dds::Rgba8Image picture = ddstest::Image(2, 1);
    // Alphas of 40 and 0, so neither a preserved alpha nor a zero filler byte can pass for the
    // expected 255.
    const uint8_t texels[8] = {10, 20, 30, 40, 200, 100, 50, 0};
    std::memcpy(picture.pixels.data(), texels, 8);

    std::vector<uint8_t> file24, fileX;
    // One level and no DX10 header, which is why the comparisons below find the texels at byte
    // 128.
    ASSERT_TRUE(dds::MakeDdsFile(DdsLayout::R8G8B8, picture, 1, false, file24));
    ASSERT_TRUE(dds::MakeDdsFile(DdsLayout::X8B8G8R8, picture, 1, false, fileX));
    // The file holds B, G, R for 24-bit and R, G, B, 0 for X8B8G8R8.
    const uint8_t stored24[6] = {30, 20, 10, 50, 100, 200};
    const uint8_t storedX[8] = {10, 20, 30, 0, 200, 100, 50, 0};
    EXPECT_EQ(std::memcmp(file24.data() + 128, stored24, 6), 0);
    EXPECT_EQ(std::memcmp(fileX.data() + 128, storedX, 8), 0);

    dds::DdsImage image24, imageX;
    ASSERT_EQ(dds::ReadDds(file24.data(), file24.size(), image24), DdsStatus::Ok);
    ASSERT_EQ(dds::ReadDds(fileX.data(), fileX.size(), imageX), DdsStatus::Ok);
    const uint8_t served24[8] = {30, 20, 10, 255, 50, 100, 200, 255};  // B8G8R8A8
    const uint8_t servedX[8] = {10, 20, 30, 255, 200, 100, 50, 255};   // R8G8B8A8
    EXPECT_EQ(std::memcmp(image24.levels[0].data, served24, 8), 0);
    EXPECT_EQ(std::memcmp(imageX.levels[0].data, servedX, 8), 0);

    // The levels live in the image's own storage and survive a move of the image.
    dds::DdsImage moved = std::move(image24);
    // The data pointer was set before the move, so this holds only if the storage behind it kept
    // its address or the pointer was updated.
    EXPECT_EQ(std::memcmp(moved.levels[0].data, served24, 8), 0);
}

// ---------------------------------------------------------------------------------------------
// Hostile input
// ---------------------------------------------------------------------------------------------

struct Patch {
    // Counted from the start of the file. All four bytes must lie inside the uncut base file,
    // because patches are written before it is shortened.
    size_t offset;
    uint32_t value;
};

struct HostileCase {
    const char* name;
    bool dx10;                 // start from a DX10 file instead of a legacy one
    size_t keep;               // bytes kept (kAll: the whole file)
    // Applied in order, and possibly to bytes that keep then removes, as in "bad magic, short".
    // When empty, the case tests the length alone.
    std::vector<Patch> patches;
    // Both ReadDds and ReadDdsDescription must return this status.
    DdsStatus expected;
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

// Zero cannot serve as the marker because keeping 0 bytes is a case of its own.
constexpr size_t kAll = size_t(-1);
// The base: 64 x 64 DXT1 with its full chain of 7 levels, 128 + 2728 bytes (148 + 2728 as DX10).
constexpr size_t kBaseData = 2048 + 512 + 128 + 32 + 8 + 8 + 8;

// Neighbouring rows pin the limits and the order of checks. 127 bytes is a short header, 128 short
// data; three bytes with a bad magic report the length first. Width 16385 is refused for its size,
// while 16384 square gets as far as ShortData: 4096 x 4096 blocks of 8 bytes against 2728 present.
// That row zeroes the linear size, since the old 2048 would disagree with the new dimensions. 64 x
// 64 has 7 levels, so 8 is the first count too many.
const HostileCase kHostile[] = {
    {"empty", false, 0, {}, DdsStatus::ShortHeader},
    {"three bytes", false, 3, {}, DdsStatus::ShortHeader},
    {"magic only", false, 4, {}, DdsStatus::ShortHeader},
    {"header cut", false, 127, {}, DdsStatus::ShortHeader},
    {"header only", false, 128, {}, DdsStatus::ShortData},
    {"last level one byte short", false, 128 + kBaseData - 1, {}, DdsStatus::ShortData},
    {"bad magic", false, kAll, {{h::kMagicOffset, 0x20534443}}, DdsStatus::BadMagic},
    {"bad magic, short", false, 3, {{h::kMagicOffset, 0x00000000}}, DdsStatus::ShortHeader},
    {"header size 0", false, kAll, {{h::kSize, 0}}, DdsStatus::BadHeaderSize},
    {"pixel format size 24", false, kAll, {{h::kPfSize, 24}}, DdsStatus::BadHeaderSize},
    {"zero width", false, kAll, {{h::kWidth, 0}}, DdsStatus::BadDimensions},
    {"zero height", false, kAll, {{h::kHeight, 0}}, DdsStatus::BadDimensions},
    {"width 16385", false, kAll, {{h::kWidth, 16385}}, DdsStatus::BadDimensions},
    {"huge both", false, kAll, {{h::kWidth, 0xFFFFFFFF}, {h::kHeight, 0xFFFFFFFF}}, DdsStatus::BadDimensions},
    {"16384 square, data missing", false, kAll, {{h::kWidth, 16384}, {h::kHeight, 16384},
     {h::kPitchOrLinearSize, 0}}, DdsStatus::ShortData},
    {"8 levels for 64 x 64", false, kAll, {{h::kMipMapCount, 8}}, DdsStatus::TooManyMips},
    {"level count 0xFFFFFFFF", false, kAll, {{h::kMipMapCount, 0xFFFFFFFF}}, DdsStatus::TooManyMips},
    {"linear size disagrees", false, kAll, {{h::kPitchOrLinearSize, 1000}}, DdsStatus::LinearSizeMismatch},
    {"linear size of the whole chain", false, kAll, {{h::kPitchOrLinearSize, kBaseData}},
     DdsStatus::LinearSizeMismatch},
    {"cube map", false, kAll, {{h::kCaps2, 0xFE00}}, DdsStatus::CubeOrVolume},
    {"volume", false, kAll, {{h::kCaps2, 0x200000}}, DdsStatus::CubeOrVolume},
    {"depth 4", false, kAll, {{h::kFlags, 0x1007 | 0x800000}, {h::kDepth, 4}}, DdsStatus::CubeOrVolume},
    {"unknown FourCC", false, kAll, {{h::kPfFourCC, h::FourCC('A', 'B', 'C', 'D')}}, DdsStatus::UnsupportedFormat},
    {"no pixel format flags", false, kAll, {{h::kPfFlags, 0}}, DdsStatus::UnsupportedFormat},
    {"RGB with odd masks", false, kAll, {{h::kPfFlags, h::kPfFlagRgb}, {h::kPfBitCount, 32}, {h::kPfRMask, 0x3FF},
     {h::kPfGMask, 0xFFC00}, {h::kPfBMask, 0x3FF00000}, {h::kPitchOrLinearSize, 0}}, DdsStatus::UnsupportedFormat},
    {"DX10 header cut", true, 140, {}, DdsStatus::ShortHeader},
    {"DX10 float format", true, kAll, {{h::kDx10Format, 2}}, DdsStatus::UnsupportedFormat},
    {"DX10 3D texture", true, kAll, {{h::kDx10Dimension, 4}}, DdsStatus::CubeOrVolume},
    {"DX10 cube", true, kAll, {{h::kDx10MiscFlag, 4}}, DdsStatus::CubeOrVolume},
    {"DX10 array of 2", true, kAll, {{h::kDx10ArraySize, 2}}, DdsStatus::CubeOrVolume},
    {"DX10 data short", true, 148 + kBaseData - 8, {}, DdsStatus::ShortData},
};

class DdsHostile : public ::testing::TestWithParam<HostileCase> {};

// Starts from a valid file and damages only what the case names, so the status can be traced to
// that one change.
TEST_P(DdsHostile, IsRefusedWithoutReadingPastTheBuffer)
{
    const HostileCase& c = GetParam();
    // Size, layout and level count must agree with kBaseData, from which the cut lengths in the
    // table are derived.
    std::vector<uint8_t> file = ddstest::PatternFile(DdsLayout::BC1, 64, 64, 7, true, c.dx10);
    ASSERT_EQ(file.size(), (c.dx10 ? 148 : 128) + kBaseData);
    // Must come before the cut: afterwards the offset could lie beyond the end of the vector.
    for (const Patch& p : c.patches) dds::WriteU32(file.data() + p.offset, p.value);
    if (c.keep != kAll) file.resize(c.keep);

    // The buffer ends at an inaccessible page: a read past its end crashes the test.
    ddstest::GuardedBuffer buffer(file);
    ASSERT_TRUE(buffer.ok());
    dds::DdsImage image;
    dds::DdsDescription desc;
    // The second call, in the message, runs only when the comparison fails.
    EXPECT_EQ(dds::ReadDds(buffer.data(), buffer.size(), image), c.expected)
        << dds::DdsStatusText(dds::ReadDds(buffer.data(), buffer.size(), image));
    // The description alone is refused for missing level data too, not just for a bad header.
    EXPECT_EQ(dds::ReadDdsDescription(buffer.data(), buffer.size(), desc), c.expected);
    // The image was empty before the call, so this shows that a refused file leaves no partial
    // levels behind. It does not show that an already filled image is cleared.
    EXPECT_TRUE(image.levels.empty());
    EXPECT_TRUE(image.expanded.empty());
    // Compares the characters, not the pointers. Two refusals sharing one text would still pass.
    EXPECT_STRNE(dds::DdsStatusText(c.expected), dds::DdsStatusText(DdsStatus::Ok));
}

INSTANTIATE_TEST_SUITE_P(Inputs, DdsHostile, ::testing::ValuesIn(kHostile),
                         [](const auto& info) {
                             // The same naming rule as for the formats: "bad magic, short" becomes
                             // bad_magic__short, with one underscore each for the comma and the
                             // space.
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

TEST(DdsHostileNull, NullBufferIsRefused)
{
    dds::DdsImage image;
    // The size is not 0, so the refusal has to come from the pointer and not from an empty length.
    EXPECT_EQ(dds::ReadDds(nullptr, 1000, image), DdsStatus::NullData);
}

// A zero field and a row pitch given with the PITCH flag are what many writers leave: both
// are accepted.
TEST(DdsLenient, ZeroLinearSizeAndPitchFlagAreAccepted)
{
    // The steps below patch this same vector one after another, so earlier changes still apply in
    // later reads.
    std::vector<uint8_t> file = ddstest::PatternFile(DdsLayout::BC1, 64, 64, 1, true);
    dds::DdsImage image;
    dds::WriteU32(file.data() + h::kPitchOrLinearSize, 0);
    EXPECT_EQ(dds::ReadDds(file.data(), file.size(), image), DdsStatus::Ok);
    // With this flag the field is a row pitch. 64 texels are 16 blocks of 8 bytes, so 128 is
    // right, whereas the linear size of the level would be 2048.
    dds::WriteU32(file.data() + h::kFlags, 0x1007 | h::kFlagPitch);
    dds::WriteU32(file.data() + h::kPitchOrLinearSize, 16 * 8);
    EXPECT_EQ(dds::ReadDds(file.data(), file.size(), image), DdsStatus::Ok);
    // A mip count of 0 means one level; bytes after the last level are ignored.
    dds::WriteU32(file.data() + h::kMipMapCount, 0);
    // Growing the vector may move its storage, which invalidates level pointers from the reads
    // above; the next read sets them anew.
    file.resize(file.size() + 100, 0xEE);
    ASSERT_EQ(dds::ReadDds(file.data(), file.size(), image), DdsStatus::Ok);
    EXPECT_EQ(image.desc.mipCount, 1u);
}

}  // namespace
