// DDS test fixtures: identifying patterns in every layout, and hostile variants.
#include "tools/texgen/Fixtures.h"

#include "platform/dds/DdsWriter.h"

namespace texgen {

namespace {

// ---------------------------------------------------------------------------------------------
// Patterns
// ---------------------------------------------------------------------------------------------

uint8_t Step5(uint32_t v) { return uint8_t((v & 31) << 3 | (v & 31) >> 2); }
uint8_t Step6(uint32_t v) { return uint8_t((v & 63) << 2 | (v & 63) >> 4); }

// Flat 4x4 blocks: red steps with the column, green with the row, blue with the level.
// Alpha is 255 for layouts whose alpha is absent or one bit (and for BC1, whose alpha is
// punch-through), otherwise a multiple of 17 so that BC2 holds it exactly.
dds::Rgba8Image Pattern(uint32_t width, uint32_t height, uint32_t level, bool opaque)
{
    dds::Rgba8Image image;
    image.width = width;
    image.height = height;
    image.pixels.resize(size_t(width) * height * 4);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t bx = x / 4, by = y / 4;
            uint8_t* t = image.At(x, y);
            t[0] = Step5(bx * 7 + level * 3 + 1);
            t[1] = Step6(by * 11 + level * 5 + 2);
            t[2] = Step5(bx + by + level * 9);
            t[3] = opaque ? 255 : uint8_t(17 * ((bx + 2 * by + level) % 16));
        }
    }
    return image;
}

bool LayoutIsOpaque(dds::DdsLayout layout)
{
    switch (layout) {
    case dds::DdsLayout::BC1:
    case dds::DdsLayout::X8R8G8B8:
    case dds::DdsLayout::X8B8G8R8:
    case dds::DdsLayout::A1R5G5B5:
    case dds::DdsLayout::R5G6B5:
    case dds::DdsLayout::R8G8B8:
    case dds::DdsLayout::L8:
    case dds::DdsLayout::BC4:
    case dds::DdsLayout::BC5: return true;
    default: return false;
    }
}

// A file whose every level carries its own pattern (not a downsample), so a reader of any
// level can tell which level it got.
bool PatternFile(dds::DdsLayout layout, uint32_t width, uint32_t height, uint32_t levels,
                 bool dx10, std::vector<uint8_t>& out)
{
    std::vector<std::vector<uint8_t>> encoded(levels);
    for (uint32_t level = 0; level < levels; ++level) {
        const dds::Rgba8Image image = Pattern(dds::MipEdge(width, level), dds::MipEdge(height, level),
                                              level, LayoutIsOpaque(layout));
        if (!dds::EncodeLayout(layout, image, encoded[level])) return false;
    }
    return dds::WriteDds(layout, width, height, encoded, dx10, out);
}

struct LayoutName {
    dds::DdsLayout layout;
    const char* name;
};

const LayoutName kLayouts[] = {
    {dds::DdsLayout::BC1, "bc1"},           {dds::DdsLayout::BC2, "bc2"},
    {dds::DdsLayout::BC3, "bc3"},           {dds::DdsLayout::BC4, "bc4"},
    {dds::DdsLayout::BC5, "bc5"},           {dds::DdsLayout::A8R8G8B8, "a8r8g8b8"},
    {dds::DdsLayout::X8R8G8B8, "x8r8g8b8"}, {dds::DdsLayout::A8B8G8R8, "a8b8g8r8"},
    {dds::DdsLayout::X8B8G8R8, "x8b8g8r8"}, {dds::DdsLayout::A1R5G5B5, "a1r5g5b5"},
    {dds::DdsLayout::R5G6B5, "r5g6b5"},     {dds::DdsLayout::R8G8B8, "r8g8b8"},
    {dds::DdsLayout::L8, "l8"},
};

// ---------------------------------------------------------------------------------------------
// Hostile variants of a valid 64 x 64 BC1 file with a full chain
// ---------------------------------------------------------------------------------------------

struct Patch {
    size_t offset;
    uint32_t value;
};

struct Hostile {
    const char* name;
    const char* expect;
    size_t keep;        // bytes kept from the start (SIZE_MAX: all)
    Patch patches[2];   // applied when offset is not 0
};

constexpr size_t kAll = size_t(-1);
namespace h = dds::header;

const Hostile kHostile[] = {
    {"empty", "file shorter than its DDS header", 0, {}},
    {"three_bytes", "file shorter than its DDS header", 3, {}},
    {"header_cut", "file shorter than its DDS header", 100, {}},
    {"header_only", "file shorter than its mip levels", 128, {}},
    {"short_data", "file shorter than its mip levels", 128 + 2000, {}},
    {"bad_magic", "not a DDS file", kAll, {{h::kMagicOffset + 0, 0x20534443}, {}}},
    {"bad_header_size", "size is wrong", kAll, {{h::kSize, 100}, {}}},
    {"bad_pixel_format_size", "size is wrong", kAll, {{h::kPfSize, 24}, {}}},
    {"zero_width", "width or height", kAll, {{h::kWidth, 0}, {}}},
    {"huge_dimensions", "width or height", kAll, {{h::kWidth, 65536}, {h::kHeight, 65536}}},
    {"too_many_mips", "more mip levels", kAll, {{h::kMipMapCount, 8}, {}}},
    {"linear_size_mismatch", "linear size", kAll, {{h::kPitchOrLinearSize, 1000}, {}}},
    {"cube", "cube", kAll, {{h::kCaps2, 0xFE00}, {}}},
    {"volume", "cube", kAll, {{h::kCaps2, 0x200000}, {}}},
    {"unknown_fourcc", "unsupported", kAll, {{h::kPfFourCC, h::FourCC('A', 'B', 'C', 'D')}, {}}},
};

}  // namespace

bool MakeFixtures(std::vector<Fixture>& out)
{
    out.clear();
    for (const LayoutName& l : kLayouts) {
        Fixture chain{std::string(l.name) + "_64x32_full.dds", {}, "ok"};
        Fixture single{std::string(l.name) + "_16x16_single.dds", {}, "ok"};
        if (!PatternFile(l.layout, 64, 32, dds::FullMipCount(64, 32), false, chain.bytes) ||
            !PatternFile(l.layout, 16, 16, 1, false, single.bytes))
            return false;
        out.push_back(std::move(chain));
        out.push_back(std::move(single));
        if (l.layout != dds::DdsLayout::R8G8B8 && l.layout != dds::DdsLayout::X8B8G8R8) {
            Fixture dx10{std::string("dx10_") + l.name + "_32x32_3levels.dds", {}, "ok"};
            if (!PatternFile(l.layout, 32, 32, 3, true, dx10.bytes)) return false;
            out.push_back(std::move(dx10));
        }
    }
    // BC data whose top level is not a multiple of 4: readable, but Direct3D 11 refuses it.
    Fixture odd{"bc1_30x30.dds", {}, "ok (texture creation refuses it)"};
    if (!PatternFile(dds::DdsLayout::BC1, 30, 30, 1, false, odd.bytes)) return false;
    out.push_back(std::move(odd));

    std::vector<uint8_t> valid;
    if (!PatternFile(dds::DdsLayout::BC1, 64, 64, 7, false, valid)) return false;
    for (const Hostile& hostile : kHostile) {
        Fixture f{std::string("hostile_") + hostile.name + ".dds", valid, hostile.expect};
        if (hostile.keep != kAll) f.bytes.resize(hostile.keep);
        for (const Patch& p : hostile.patches)
            if (p.offset != 0 || p.value != 0) dds::WriteU32(f.bytes.data() + p.offset, p.value);
        out.push_back(std::move(f));
    }
    return true;
}

}  // namespace texgen
