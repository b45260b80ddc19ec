// Direct3D glue: textures and views made from DDS bytes, read back through staging
// textures; the load info's level counts, first level, format conversion and GDI
// compatibility; refusals; and the normal map computed between two textures.
#include "platform/dds/D3DX11Dds.h"

#include "platform/dds/ImageCodec.h"
#include "TestImages.h"
#include "tests/support/TestDevice.h"

#include <d3d11.h>
#include <dxgi.h>
#include <windows.h>
#include <wrl/client.h>

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

using Microsoft::WRL::ComPtr;
using dds::DdsLayout;
using dds::DxgiFormat;

namespace {

// ---------------------------------------------------------------------------------------------
// Fixture
// ---------------------------------------------------------------------------------------------

class D3dx11Dds : public ::testing::Test {
protected:
    // A failed ASSERT here is a fatal failure in SetUp, so googletest skips the test body and no
    // test runs with a null device. googletest builds a new fixture object for each test, so
    // textures and device state don't carry over from one test to the next.
    void SetUp() override
    {
        ASSERT_HRESULT_SUCCEEDED(corvane::test::MakeTestDevice(device, context));
    }

    // Returns the stored bytes of one level without decoding. The callers compare the size with
    // width x height x 4, so row padding of the mapped staging texture must not appear in the
    // result.
    std::vector<uint8_t> ReadLevel(ID3D11Texture2D* texture, UINT level)
    {
        return corvane::test::ReadLevel(device.Get(), context.Get(), texture, level);
    }

    // Same read-back, but decoded to R, G, B, A texels, so that textures of different formats can
    // be compared with one expected image.
    dds::Rgba8Image ReadDecoded(ID3D11Texture2D* texture, UINT level)
    {
        return corvane::test::ReadDecoded(device.Get(), context.Get(), texture, level);
    }

    HRESULT Load(const std::vector<uint8_t>& file, const D3DX11_IMAGE_LOAD_INFO& info,
                 ComPtr<ID3D11Texture2D>& texture)
    {
        // Taking the address of a ComPtr releases what it held before the call writes to it. Tests
        // can therefore load several times into the same `texture` without leaking the earlier
        // one.
        return D3DX11CreateTexture2DFromMemory(device.Get(), file.data(), file.size(), &info, &texture);
    }

    // The device is declared before its context, so the context is released first when the fixture
    // is destroyed.
    ComPtr<ID3D11Device> device;
    ComPtr<ID3D11DeviceContext> context;
};

// Builds the picture a level should show after a trip through `format`. `w` and `h` are the size
// of that level, not of the top one, so the caller halves them itself.
dds::Rgba8Image Expected(DxgiFormat format, uint32_t w, uint32_t h, uint32_t level, bool opaque)
{
    dds::Rgba8Image image = ddstest::BlockPattern(w, h, level, opaque);
    // Each texel is rewritten in place, with source and destination the same four bytes. What the
    // format cannot keep is thus already gone from the expected image, and callers can ask for a
    // difference of 0.
    for (size_t i = 0; i < image.pixels.size(); i += 4)
        ddstest::ExpectedTexel(format, &image.pixels[i], &image.pixels[i]);
    return image;
}

// ---------------------------------------------------------------------------------------------
// Textures and views from memory
// ---------------------------------------------------------------------------------------------

struct UploadCase {
    const char* name;
    DdsLayout layout;
    // Picks the pattern with full alpha. It is set for the rows whose layout has no graded alpha
    // to give back, and the same value must go to both the file and the expected image.
    bool opaque;
    // The format both the image info and the created texture must report. It differs from the
    // layout for R8G8B8, because DXGI has no 24-bit format and the texels are widened to 32 bits.
    DXGI_FORMAT format;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct. Without it a failing case would be printed as raw bytes.
void PrintTo(const UploadCase& c, std::ostream* os) { *os << c.name; }

const UploadCase kUploads[] = {
    {"BC1", DdsLayout::BC1, true, DXGI_FORMAT_BC1_UNORM},
    {"BC3", DdsLayout::BC3, false, DXGI_FORMAT_BC3_UNORM},
    {"B8G8R8A8", DdsLayout::A8R8G8B8, false, DXGI_FORMAT_B8G8R8A8_UNORM},
    {"R8G8B8 expanded", DdsLayout::R8G8B8, true, DXGI_FORMAT_B8G8R8A8_UNORM},
    {"L8", DdsLayout::L8, true, DXGI_FORMAT_R8_UNORM},
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one D3dx11Dds already has.
class D3dx11Upload : public D3dx11Dds, public ::testing::WithParamInterface<UploadCase> {};

TEST_P(D3dx11Upload, EveryFileLevelReadsBackAsWritten)
{
    const UploadCase& c = GetParam();
    // Three levels of 32 x 16 are 32 x 16, 16 x 8 and 8 x 4, all whole 4 x 4 blocks. The edges
    // differ so that a swap of width and height shows up.
    const std::vector<uint8_t> file = ddstest::PatternFile(c.layout, 32, 16, 3, c.opaque);
    ASSERT_FALSE(file.empty());

    D3DX11_IMAGE_INFO info = {};
    // The info is read first because the load below is filled from it, so a wrong field here would
    // also spoil the texture.
    ASSERT_HRESULT_SUCCEEDED(D3DX11GetImageInfoFromMemory(file.data(), file.size(), &info));
    EXPECT_EQ(info.Width, 32u);
    EXPECT_EQ(info.Height, 16u);
    EXPECT_EQ(info.Depth, 1u);
    EXPECT_EQ(info.ArraySize, 1u);
    EXPECT_EQ(info.MipLevels, 3u);
    EXPECT_EQ(info.Format, c.format);
    EXPECT_EQ(info.ResourceDimension, D3D11_RESOURCE_DIMENSION_TEXTURE2D);
    EXPECT_EQ(info.ImageFileFormat, D3DX11_IFF_DDS);

    // The load info the client fills for a planet archive image: the image's own everything.
    D3DX11_IMAGE_LOAD_INFO load = {};
    // A width that is not the image's own is refused with E_INVALIDARG, as the refusals test
    // shows, so these two must come from the info and not from a wish to scale.
    load.Width = info.Width;
    load.Height = info.Height;
    load.Depth = 1;
    load.FirstMipLevel = 0;
    load.MipLevels = info.MipLevels;
    // An immutable texture takes its contents at creation and cannot be written later, so all
    // three levels have to be handed over in the create call.
    load.Usage = D3D11_USAGE_IMMUTABLE;
    load.BindFlags = D3D11_BIND_SHADER_RESOURCE;
    load.CpuAccessFlags = 0;
    load.MiscFlags = 0;
    load.Format = info.Format;
    load.Filter = D3DX11_FILTER_NONE;
    load.MipFilter = D3DX11_FILTER_NONE;
    // Only the address is stored, so `info` has to stay alive until the create call returns.
    load.pSrcInfo = &info;
    ComPtr<ID3D11ShaderResourceView> view;
    ASSERT_HRESULT_SUCCEEDED(D3DX11CreateShaderResourceViewFromMemory(device.Get(), file.data(), file.size(),
                                                                      &load, &view));
    ComPtr<ID3D11Resource> resource;
    // GetResource adds a reference that `resource` then owns. The query to ID3D11Texture2D after
    // it fails if the view was made on another kind of resource.
    view->GetResource(&resource);
    ComPtr<ID3D11Texture2D> texture;
    ASSERT_HRESULT_SUCCEEDED(resource.As(&texture));
    D3D11_TEXTURE2D_DESC desc = {};
    texture->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 32u);
    EXPECT_EQ(desc.MipLevels, 3u);
    EXPECT_EQ(desc.Format, c.format);
    EXPECT_EQ(desc.Usage, D3D11_USAGE_IMMUTABLE);
    D3D11_SHADER_RESOURCE_VIEW_DESC viewDesc = {};
    view->GetDesc(&viewDesc);
    // The view must span the whole chain. A view of the top level alone would still pass the
    // texture checks above.
    EXPECT_EQ(viewDesc.Texture2D.MipLevels, 3u);

    for (UINT level = 0; level < 3; ++level) {
        const dds::Rgba8Image got = ReadDecoded(texture.Get(), level);
        // DxgiFormat uses the numbers of DXGI_FORMAT, so the cast keeps the meaning. MipEdge gives
        // the level's own size: for level 2, 32 becomes 8 and 16 becomes 4.
        const dds::Rgba8Image want = Expected(DxgiFormat(uint32_t(c.format)), dds::MipEdge(32, level),
                                              dds::MipEdge(16, level), level, c.opaque);
        EXPECT_EQ(ddstest::MaxDifference(got, want), 0) << "level " << level;
    }
    // The decoded comparison goes through a reader that knows the format, so a channel swap made
    // both on loading and on reading would cancel out. Looking at the raw bytes rules that out.
    if (c.layout == DdsLayout::R8G8B8) {
        // The stored bytes themselves: B, G, R and the added alpha 255.
        const std::vector<uint8_t> bytes = ReadLevel(texture.Get(), 0);
        const dds::Rgba8Image pattern = ddstest::BlockPattern(32, 16, 0, true);
        ASSERT_EQ(bytes.size(), 32u * 16 * 4);
        EXPECT_EQ(bytes[0], pattern.pixels[2]);
        EXPECT_EQ(bytes[2], pattern.pixels[0]);
        EXPECT_EQ(bytes[3], 255);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, D3dx11Upload, ::testing::ValuesIn(kUploads), [](const auto& info) {
    // googletest accepts only letters, digits and underscores in a parameter name and requires
    // names to be unique, so "R8G8B8 expanded" becomes "R8G8B8_expanded".
    std::string name = info.param.name;
    for (char& ch : name)
        if (ch == ' ') ch = '_';
    return name;
});

// ---------------------------------------------------------------------------------------------
// Mip levels
// ---------------------------------------------------------------------------------------------

// Four flat quadrants (red, green, blue, white; `swapped` reverses them) of an image whose
// edge is a multiple of 8: down to a quadrant of 4 x 4 texels every BC format holds it exactly.
dds::Rgba8Image QuadrantImage(uint32_t edge, bool swapped)
{
    dds::Rgba8Image image = ddstest::Image(edge, edge);
    const uint8_t colours[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    for (uint32_t y = 0; y < edge; ++y)
        for (uint32_t x = 0; x < edge; ++x) {
            // Numbers the quadrants row by row: 0 top left, 1 top right, 2 bottom left, 3 bottom
            // right. With edge 16, the texel x 9, y 3 gives 0 * 2 + 1 = 1, which is green.
            const int quadrant = (y >= edge / 2) * 2 + (x >= edge / 2);
            // The swap turns the picture by half a turn: 3 - 0 puts white at the top left and 3 -
            // 3 puts red at the bottom right. A level's origin can be told from its corners alone.
            std::memcpy(image.At(x, y), colours[swapped ? 3 - quadrant : quadrant], 4);
        }
    return image;
}

std::vector<uint8_t> QuadrantFile(DdsLayout layout, uint32_t levels)
{
    // The edge is 64, so a full chain has seven levels: 64, 32, 16, 8, 4, 2 and 1. The expected
    // counts in kMips depend on this size.
    std::vector<uint8_t> file;
    dds::MakeDdsFile(layout, QuadrantImage(64, false), levels, false, file);
    return file;
}

struct MipCase {
    const char* name;
    DdsLayout layout;
    // Levels stored in the file itself; any further level of the texture has to be generated.
    UINT fileLevels;
    UINT requested;  // load info MipLevels
    UINT expected;
};

void PrintTo(const MipCase& c, std::ostream* os) { *os << c.name; }

// Against a possible chain of seven levels, 0 and D3DX11_DEFAULT mean all seven, and 12 is cut
// down to seven. D3DX11_FROM_FILE takes the file's own count, and a request for 1 drops the other
// six levels of a full file.
const MipCase kMips[] = {
    {"BC1 one", DdsLayout::BC1, 1, 1, 1},
    {"BC1 four", DdsLayout::BC1, 1, 4, 4},
    {"BC1 full", DdsLayout::BC1, 1, 0, 7},
    {"BC1 default", DdsLayout::BC1, 1, D3DX11_DEFAULT, 7},
    {"BC1 from file", DdsLayout::BC1, 1, D3DX11_FROM_FILE, 1},
    {"BC1 beyond the chain", DdsLayout::BC1, 1, 12, 7},
    {"BC1 full chain in the file one asked", DdsLayout::BC1, 7, 1, 1},
    {"BC1 full chain in the file from file", DdsLayout::BC1, 7, D3DX11_FROM_FILE, 7},
    {"B8G8R8A8 full", DdsLayout::A8R8G8B8, 1, 0, 7},
    {"BC3 four", DdsLayout::BC3, 1, 4, 4},
    {"BC3 two in the file full", DdsLayout::BC3, 2, 0, 7},
};

class D3dx11Mips : public D3dx11Dds, public ::testing::WithParamInterface<MipCase> {};

// Checks the level count and format first, then looks at texels of the lower levels, since a chain
// of the right length could still hold empty levels.
TEST_P(D3dx11Mips, MissingLevelsAreGeneratedInTheFilesFormat)
{
    const MipCase& c = GetParam();
    const std::vector<uint8_t> file = QuadrantFile(c.layout, c.fileLevels);
    D3DX11_IMAGE_LOAD_INFO load = {};
    load.MipLevels = c.requested;
    load.Usage = D3D11_USAGE_IMMUTABLE;
    ComPtr<ID3D11Texture2D> texture;
    ASSERT_HRESULT_SUCCEEDED(Load(file, load, texture));
    D3D11_TEXTURE2D_DESC desc = {};
    texture->GetDesc(&desc);
    EXPECT_EQ(desc.MipLevels, c.expected);
    // Generated levels must not change the format: a BC file is encoded again after the
    // downsampling and does not become a 32-bit texture.
    EXPECT_EQ(desc.Format, DXGI_FORMAT(dds::FormatOfLayout(c.layout)));

    // Stops at level 3, where the edge is 64 >> 3 = 8 and a quadrant is just one 4 x 4 block. From
    // level 4 on, one block holds several quadrants and BC no longer keeps the colours exactly.
    // Cases with one level skip the loop.
    for (UINT level = 1; level < c.expected && level <= 3; ++level) {
        const uint32_t edge = 64 >> level;
        const dds::Rgba8Image got = ReadDecoded(texture.Get(), level);
        ASSERT_EQ(got.width, edge);
        const uint8_t* topLeft = got.At(0, 0);
        const uint8_t* bottomRight = got.At(edge - 1, edge - 1);
        // The top left corner must stay pure red and the bottom right pure white. Averaging inside
        // a flat quadrant changes nothing, so any deviation means texels were mixed across
        // quadrants or never written.
        EXPECT_EQ(topLeft[0], 255) << "level " << level;
        EXPECT_EQ(topLeft[1], 0) << "level " << level;
        EXPECT_EQ(bottomRight[1], 255) << "level " << level;
        EXPECT_EQ(bottomRight[2], 255) << "level " << level;
    }
    if (c.expected == 7) {
        // Level 6 is the single texel that averages all four quadrants. Each channel is 255 in two
        // of the four colours, so it gives (255 + 255) / 4 = 127.5. The tolerance of 5 leaves room
        // for the RGB565 step and repeated rounding.
        const dds::Rgba8Image last = ReadDecoded(texture.Get(), 6);
        ASSERT_EQ(last.pixels.size(), 4u);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(last.pixels[k], 128, 5) << "channel " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, D3dx11Mips, ::testing::ValuesIn(kMips), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name)
        if (ch == ' ') ch = '_';
    return name;
});

TEST_F(D3dx11Dds, FileLevelsAreUsedAndOnlyTheMissingOnesGenerated)
{
    // A 32 x 32 BC3 file of two levels whose level 1 is not the downsample of level 0: its
    // quadrants are swapped. Four levels asked for.
    std::vector<std::vector<uint8_t>> levels(2);
    ASSERT_TRUE(dds::EncodeLayout(DdsLayout::BC3, QuadrantImage(32, false), levels[0]));
    // The swapped level 1 works as a marker: a loader that downsampled level 0 instead of using
    // the file's level would put red at the top left, where this one has white.
    ASSERT_TRUE(dds::EncodeLayout(DdsLayout::BC3, QuadrantImage(16, true), levels[1]));
    std::vector<uint8_t> file;
    ASSERT_TRUE(dds::WriteDds(DdsLayout::BC3, 32, 32, levels, false, file));
    D3DX11_IMAGE_LOAD_INFO load = {};
    // Two levels come from the file and two, of 8 x 8 and 4 x 4, have to be generated.
    load.MipLevels = 4;
    ComPtr<ID3D11Texture2D> texture;
    ASSERT_HRESULT_SUCCEEDED(Load(file, load, texture));
    D3D11_TEXTURE2D_DESC desc = {};
    texture->GetDesc(&desc);
    EXPECT_EQ(desc.MipLevels, 4u);
    EXPECT_EQ(ddstest::MaxDifference(ReadDecoded(texture.Get(), 1), QuadrantImage(16, true)), 0)
        << "level 1 is the file's own";
    // At 8 x 8 each quadrant is still one whole BC block, so an exact match can be asked. Level 3,
    // with quadrants of 2 x 2, is not compared.
    EXPECT_EQ(ddstest::MaxDifference(ReadDecoded(texture.Get(), 2), QuadrantImage(8, true)), 0)
        << "level 2 is generated from the file's level 1";

    // FirstMipLevel 1: the texture starts at the file's level 1.
    load.FirstMipLevel = 1;
    // FROM_FILE counts from the first level used: two levels in the file less the one skipped
    // leaves one.
    load.MipLevels = D3DX11_FROM_FILE;
    ASSERT_HRESULT_SUCCEEDED(Load(file, load, texture));
    texture->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 16u);
    EXPECT_EQ(desc.MipLevels, 1u);
    EXPECT_EQ(ddstest::MaxDifference(ReadDecoded(texture.Get(), 0), QuadrantImage(16, true)), 0);

    // FirstMipLevel beyond the file's levels: made from its last level.
    load.FirstMipLevel = 2;
    // The file has levels 0 and 1 only, so level 2 must be computed. Its edge is 32 >> 2 = 8, and
    // the swapped picture proves that level 1 was the source.
    load.MipLevels = 1;
    ASSERT_HRESULT_SUCCEEDED(Load(file, load, texture));
    texture->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 8u);
    EXPECT_EQ(ddstest::MaxDifference(ReadDecoded(texture.Get(), 0), QuadrantImage(8, true)), 0);
}

// ---------------------------------------------------------------------------------------------
// Formats asked for
// ---------------------------------------------------------------------------------------------

TEST_F(D3dx11Dds, GdiCompatibleB8G8R8A8IsConvertedAndTakesADC)
{
    // The first two rows name the target format, the others leave it open. For BC1 the GDI flag
    // alone must then bring about the decoding to B8G8R8A8.
    struct Conversion {
        DdsLayout layout;
        DXGI_FORMAT requested;  // FROM_FILE: left to the GDI flag
    };
    const Conversion conversions[] = {
        {DdsLayout::BC3, DXGI_FORMAT_B8G8R8A8_UNORM},
        {DdsLayout::A8B8G8R8, DXGI_FORMAT_B8G8R8A8_UNORM},
        {DdsLayout::R8G8B8, DXGI_FORMAT_FROM_FILE},
        {DdsLayout::BC1, DXGI_FORMAT_FROM_FILE},
    };
    for (const Conversion& conversion : conversions) {
        // Of the four layouts only BC3 and A8B8G8R8 are given varying alpha; the other two must
        // come back with alpha 255.
        const bool opaque = conversion.layout != DdsLayout::BC3 && conversion.layout != DdsLayout::A8B8G8R8;
        const std::vector<uint8_t> file = ddstest::PatternFile(conversion.layout, 32, 32, 1, opaque);
        D3DX11_IMAGE_LOAD_INFO load = {};
        load.MipLevels = 1;
        load.Usage = D3D11_USAGE_DEFAULT;
        // Direct3D creates a GDI-compatible texture only if it can also be a render target, so
        // this flag has to go together with the misc flag and DEFAULT usage below and above.
        load.BindFlags = D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET;
        load.MiscFlags = D3D11_RESOURCE_MISC_GDI_COMPATIBLE;
        load.Format = conversion.requested;
        ComPtr<ID3D11Texture2D> texture;
        ASSERT_HRESULT_SUCCEEDED(Load(file, load, texture)) << int(conversion.layout);
        D3D11_TEXTURE2D_DESC desc = {};
        texture->GetDesc(&desc);
        EXPECT_EQ(desc.Format, DXGI_FORMAT_B8G8R8A8_UNORM);
        EXPECT_EQ(ddstest::MaxDifference(ReadDecoded(texture.Get(), 0),
                                         Expected(DxgiFormat::B8G8R8A8_UNorm, 32, 32, 0, opaque)), 0)
            << int(conversion.layout);

        ComPtr<IDXGISurface1> surface;
        ASSERT_HRESULT_SUCCEEDED(texture.As(&surface));
        HDC dc = nullptr;
        // FALSE keeps the present contents, as GDI is meant to draw over the loaded picture. A
        // GetDC that succeeds is the proof that the misc flag reached the texture.
        ASSERT_HRESULT_SUCCEEDED(surface->GetDC(FALSE, &dc));
        EXPECT_NE(dc, nullptr);
        // The DC has to be given back before Direct3D uses or releases the texture. A null
        // rectangle marks the whole surface as changed.
        surface->ReleaseDC(nullptr);
    }
}

TEST_F(D3dx11Dds, BcIsDecodedAndThirtyTwoBitLayoutsSwapped)
{
    const std::vector<uint8_t> bc1 = ddstest::PatternFile(DdsLayout::BC1, 16, 16, 1, true);
    const std::vector<uint8_t> rgba = ddstest::PatternFile(DdsLayout::A8B8G8R8, 16, 16, 1, false);
    D3DX11_IMAGE_LOAD_INFO load = {};
    load.MipLevels = 1;
    ComPtr<ID3D11Texture2D> texture;

    // The X8 format has no alpha, so the expected image is built for that format and not for
    // B8G8R8A8.
    load.Format = DXGI_FORMAT_B8G8R8X8_UNORM;
    ASSERT_HRESULT_SUCCEEDED(Load(bc1, load, texture));
    EXPECT_EQ(ddstest::MaxDifference(ReadDecoded(texture.Get(), 0), Expected(DxgiFormat::B8G8R8X8_UNorm, 16, 16, 0, true)), 0);

    load.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    ASSERT_HRESULT_SUCCEEDED(Load(bc1, load, texture));
    std::vector<uint8_t> bytes = ReadLevel(texture.Get(), 0);
    const dds::Rgba8Image pattern = ddstest::BlockPattern(16, 16, 0, true);
    ASSERT_EQ(bytes.size(), pattern.pixels.size());
    // Compares every byte without a decoder in between. This works for a BC1 source only because
    // the opaque block pattern survives BC1 without loss.
    EXPECT_EQ(bytes, pattern.pixels) << "R8G8B8A8 bytes are R, G, B, A";

    load.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
    // The source has R, G, B, A in memory and the target B, G, R, A. Bytes 0 and 2 change places
    // while green and alpha stay, as the four checks below spell out.
    ASSERT_HRESULT_SUCCEEDED(Load(rgba, load, texture));
    bytes = ReadLevel(texture.Get(), 0);
    const dds::Rgba8Image withAlpha = ddstest::BlockPattern(16, 16, 0, false);
    ASSERT_EQ(bytes.size(), withAlpha.pixels.size());
    EXPECT_EQ(bytes[0], withAlpha.pixels[2]);
    EXPECT_EQ(bytes[1], withAlpha.pixels[1]);
    EXPECT_EQ(bytes[2], withAlpha.pixels[0]);
    EXPECT_EQ(bytes[3], withAlpha.pixels[3]);
}

// ---------------------------------------------------------------------------------------------
// Refusals
// ---------------------------------------------------------------------------------------------

TEST_F(D3dx11Dds, RefusalsAreHresultsWithNothingCreated)
{
    const std::vector<uint8_t> good = ddstest::PatternFile(DdsLayout::BC1, 16, 16, 1, true);
    // A DDS file starts with a 4-byte magic and a 124-byte header, so 100 bytes end inside the
    // header.
    std::vector<uint8_t> shortFile(good.begin(), good.begin() + 100);
    std::vector<uint8_t> badMagic = good;
    badMagic[0] = 'X';
    const std::vector<uint8_t> empty;

    D3DX11_IMAGE_INFO info = {};
    EXPECT_EQ(D3DX11GetImageInfoFromMemory(shortFile.data(), shortFile.size(), &info), E_FAIL);
    EXPECT_EQ(D3DX11GetImageInfoFromMemory(badMagic.data(), badMagic.size(), &info), E_FAIL);
    EXPECT_EQ(D3DX11GetImageInfoFromMemory(good.data(), 3, &info), E_FAIL);
    // Unusable arguments give E_INVALIDARG, whereas data that cannot be parsed gives E_FAIL. The
    // three bytes above are a valid pointer to too little data and so belong to the second kind.
    EXPECT_EQ(D3DX11GetImageInfoFromMemory(nullptr, 0, &info), E_INVALIDARG);
    EXPECT_EQ(D3DX11GetImageInfoFromMemory(good.data(), good.size(), nullptr), E_INVALIDARG);

    struct Refusal {
        const char* what;
        // Points to one of the vectors above, which outlive the table.
        const std::vector<uint8_t>* file;
        D3DX11_IMAGE_LOAD_INFO load;
        HRESULT expected;
    };
    D3DX11_IMAGE_LOAD_INFO defaults = {};
    D3DX11_IMAGE_LOAD_INFO wrongWidth = {};
    wrongWidth.Width = 32;
    D3DX11_IMAGE_LOAD_INFO gdiBc1 = {};
    gdiBc1.Format = DXGI_FORMAT_BC1_UNORM;
    gdiBc1.MiscFlags = D3D11_RESOURCE_MISC_GDI_COMPATIBLE;
    D3DX11_IMAGE_LOAD_INFO floatFormat = {};
    floatFormat.Format = DXGI_FORMAT_R32G32B32A32_FLOAT;
    D3DX11_IMAGE_LOAD_INFO firstTooDeep = {};
    // A 16 x 16 image has levels 0 to 4, so 5 is the first index outside the chain.
    firstTooDeep.FirstMipLevel = 5;
    D3DX11_IMAGE_LOAD_INFO bcTopTwoByTwo = {};  // level 3 of 16 x 16 is 2 x 2: no BC texture
    bcTopTwoByTwo.FirstMipLevel = 3;
    const Refusal refusals[] = {
        {"short file", &shortFile, defaults, E_FAIL},
        {"bad magic", &badMagic, defaults, E_FAIL},
        {"empty", &empty, defaults, E_FAIL},
        {"width other than the image's", &good, wrongWidth, E_INVALIDARG},
        {"GDI-compatible BC1", &good, gdiBc1, E_INVALIDARG},
        {"a format the reader does not make", &good, floatFormat, E_INVALIDARG},
        {"first level beyond the chain", &good, firstTooDeep, E_INVALIDARG},
        {"BC top level of 2 x 2", &good, bcTopTwoByTwo, E_INVALIDARG},
    };
    for (const Refusal& r : refusals) {
        // The out pointers start with a value that is not null, so the checks below can tell "set
        // to null on failure" from "left alone". The value is never dereferenced or released.
        ID3D11Texture2D* texture = reinterpret_cast<ID3D11Texture2D*>(0x1);
        ID3D11ShaderResourceView* view = reinterpret_cast<ID3D11ShaderResourceView*>(0x1);
        // An empty vector may return a null data pointer, which would be refused as a bad
        // argument. Passing a real pointer with size 0 tests the empty file itself.
        const uint8_t* data = r.file->empty() ? good.data() : r.file->data();
        EXPECT_EQ(D3DX11CreateTexture2DFromMemory(device.Get(), data, r.file->size(), &r.load, &texture), r.expected)
            << r.what;
        // The view function is run with the same inputs because it must hand on the same HRESULT
        // and leave no view behind.
        EXPECT_EQ(D3DX11CreateShaderResourceViewFromMemory(device.Get(), data, r.file->size(), &r.load, &view),
                  r.expected)
            << r.what;
        EXPECT_EQ(texture, nullptr) << r.what;
        EXPECT_EQ(view, nullptr) << r.what;
    }
    ID3D11ShaderResourceView* view = nullptr;
    EXPECT_EQ(D3DX11CreateShaderResourceViewFromMemory(nullptr, good.data(), good.size(), nullptr, &view), E_INVALIDARG);
}

// Direct3D 11 refuses BC textures whose top level is not a multiple of 4; the layer says so
// up front, with the device's own answer.
TEST_F(D3dx11Dds, BcTopLevelNotAMultipleOfFourIsRefusedLikeTheDevice)
{
    const std::vector<uint8_t> file = ddstest::PatternFile(DdsLayout::BC1, 30, 30, 1, true);
    D3DX11_IMAGE_INFO info = {};
    // Reading the info succeeds, since a 30 x 30 BC1 file is valid: its blocks simply reach past
    // the edge. Only making a texture of it is refused.
    ASSERT_HRESULT_SUCCEEDED(D3DX11GetImageInfoFromMemory(file.data(), file.size(), &info));
    EXPECT_EQ(info.Width, 30u);
    ComPtr<ID3D11ShaderResourceView> view;
    // Without load info the file's own format is used, which is what brings the block rule into
    // play.
    EXPECT_EQ(D3DX11CreateShaderResourceViewFromMemory(device.Get(), file.data(), file.size(), nullptr, &view),
              E_INVALIDARG);

    D3D11_TEXTURE2D_DESC desc = {};
    desc.Width = 30;
    desc.Height = 30;
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.Format = DXGI_FORMAT_BC1_UNORM;
    desc.SampleDesc.Count = 1;
    desc.Usage = D3D11_USAGE_DEFAULT;
    desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
    ComPtr<ID3D11Texture2D> direct;
    // Asks the device directly for the same texture. If a runtime ever accepted this size, this
    // line would fail and show that the refusal above no longer matches.
    EXPECT_EQ(device->CreateTexture2D(&desc, nullptr, &direct), E_INVALIDARG);

    // The same picture asked for as B8G8R8A8 is fine.
    D3DX11_IMAGE_LOAD_INFO load = {};
    // Decoded texels are not tied to 4 x 4 blocks, so the size of 30 is no obstacle once the
    // format is changed.
    load.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
    EXPECT_HRESULT_SUCCEEDED(D3DX11CreateShaderResourceViewFromMemory(device.Get(), file.data(), file.size(),
                                                                      &load, &view));
}

// ---------------------------------------------------------------------------------------------
// Normal maps
// ---------------------------------------------------------------------------------------------

TEST_F(D3dx11Dds, NormalMapOfAnL8RampIntoBc1)
{
    // Height rises by 16 per texel to the right in an L8 file, as a "_bump" map would.
    dds::Rgba8Image ramp = ddstest::Image(16, 16);
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 16; ++x) ramp.At(x, y)[0] = uint8_t(16 * x);
    std::vector<uint8_t> file;
    ASSERT_TRUE(dds::MakeDdsFile(DdsLayout::L8, ramp, 1, false, file));
    D3DX11_IMAGE_LOAD_INFO load = {};
    load.MipLevels = 1;
    load.Usage = D3D11_USAGE_IMMUTABLE;
    ComPtr<ID3D11Texture2D> heights;
    ASSERT_HRESULT_SUCCEEDED(Load(file, load, heights));

    D3D11_TEXTURE2D_DESC desc = {};
    desc.Width = 16;
    desc.Height = 16;
    // For 16 x 16 this makes five levels, down to 1 x 1, and all of them must be filled by the one
    // call below.
    desc.MipLevels = 0;  // full chain
    desc.ArraySize = 1;
    desc.Format = DXGI_FORMAT_BC1_UNORM;
    desc.SampleDesc.Count = 1;
    // The results are written after creation, so the destination cannot be immutable like the
    // height texture.
    desc.Usage = D3D11_USAGE_DEFAULT;
    desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
    ComPtr<ID3D11Texture2D> normals;
    ASSERT_HRESULT_SUCCEEDED(device->CreateTexture2D(&desc, nullptr, &normals));
    ASSERT_HRESULT_SUCCEEDED(D3DX11ComputeNormalMap(context.Get(), heights.Get(), 0, D3DX11_CHANNEL_RED, 4.0f,
                                                    normals.Get()));

    // Inside the ramp: n = normalise(-4 * (32 / 255) / 2, 0, 1) -> (96, 128, 251), exact up
    // to the RGB565 step in BC1's flat middle blocks.
    const dds::Rgba8Image top = ReadDecoded(normals.Get(), 0);
    ASSERT_EQ(top.width, 16u);
    // These are the two middle blocks of the row. Columns next to the left and right edges are
    // left out because the slope there depends on how neighbours outside the image are taken.
    // Inside, the vector's length is sqrt(1 + 0.251 * 0.251) = 1.031, so x is -0.243 and is stored
    // as (1 - 0.243) * 127.5, about 96.
    for (uint32_t x = 4; x < 12; ++x) {
        EXPECT_NEAR(top.At(x, 5)[0], 96, 4) << "x " << x;
        // Green has six bits in RGB565 against five for red and blue, so its step is about 4
        // instead of 8 and half the tolerance is enough.
        EXPECT_NEAR(top.At(x, 5)[1], 128, 2) << "x " << x;
        EXPECT_NEAR(top.At(x, 5)[2], 251, 4) << "x " << x;
    }
    // Every level was written: the 1 x 1 level is a normal leaning towards -x as well.
    const dds::Rgba8Image last = ReadDecoded(normals.Get(), 4);
    ASSERT_EQ(last.pixels.size(), 4u);
    // A normal without slope would store 128 here, so a value under 124 shows that the lean to -x
    // was kept down to the last level. Blue above 150 means that z still points out of the
    // surface.
    EXPECT_LT(last.pixels[0], 124);
    EXPECT_GT(last.pixels[2], 150);

    // Refusals: flags, an unknown channel, a destination of another size or not DEFAULT usage.
    EXPECT_EQ(D3DX11ComputeNormalMap(context.Get(), heights.Get(), 0x10000, D3DX11_CHANNEL_RED, 4.0f, normals.Get()),
              E_INVALIDARG);
    EXPECT_EQ(D3DX11ComputeNormalMap(context.Get(), heights.Get(), 0, 3, 4.0f, normals.Get()), E_INVALIDARG);
    // Only the width changes, so the wide texture differs from the accepted destination in nothing
    // but its size.
    desc.Width = 32;
    ComPtr<ID3D11Texture2D> wide;
    ASSERT_HRESULT_SUCCEEDED(device->CreateTexture2D(&desc, nullptr, &wide));
    EXPECT_EQ(D3DX11ComputeNormalMap(context.Get(), heights.Get(), 0, D3DX11_CHANNEL_RED, 4.0f, wide.Get()),
              E_INVALIDARG);
    // The height texture has the right size but was loaded as IMMUTABLE, so this refusal cannot
    // come from the size check.
    EXPECT_EQ(D3DX11ComputeNormalMap(context.Get(), heights.Get(), 0, D3DX11_CHANNEL_RED, 4.0f, heights.Get()),
              E_INVALIDARG);
    EXPECT_EQ(D3DX11ComputeNormalMap(context.Get(), nullptr, 0, D3DX11_CHANNEL_RED, 4.0f, normals.Get()),
              E_INVALIDARG);
}

}  // namespace
