// Texture files on Wine's device: DDS files written by the test into its own "Textures\"
// folder, loaded with the configured levels, shared by name, missing, hostile or mis-named;
// file textures turned into GDI-capable surfaces; the extended maps with their switches, the
// bump map converted to a BC1 normal map, and GDI access with its lock.
#include "surface/TextureManager.h"
#include "tests/support/TestDevice.h"

#include "platform/dds/DdsWriter.h"
#include "platform/dds/ImageCodec.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using corvane::test::ReadPixels;
using corvane::test::TestServices;

using dds::DdsLayout;

// Colour tells the position: red is x * 16, green is y * 16, blue is 0x40 throughout, so pixel (3,
// 2) holds 30 20 40. The casts wrap, so the pattern repeats every 16 pixels: at x = 4000 the
// product 64000 is 250 * 256 and red is 0 again.
dds::Rgba8Image Picture(uint32_t w, uint32_t h, uint8_t alpha)
{
    dds::Rgba8Image image;
    image.width = w;
    image.height = h;
    image.pixels.resize(size_t(w) * h * 4);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            uint8_t* p = image.At(x, y);
            p[0] = uint8_t(x * 16);
            p[1] = uint8_t(y * 16);
            p[2] = 0x40;
            p[3] = alpha;
        }
    return image;
}

// An empty vector still creates the file, with no bytes in it. The ASSERT returns only from this
// helper, so after a failed open the calling test runs on with the failure recorded.
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// The tests pass levels 0 for the whole mip chain, which is 16, 8, 4, 2, 1 for a 16 x 16 picture,
// and 1 for level 0 alone.
void WriteDds(const std::string& path, DdsLayout layout, const dds::Rgba8Image& image,
              uint32_t levels)
{
    std::vector<uint8_t> file;
    ASSERT_TRUE(dds::MakeDdsFile(layout, image, levels, false, file));
    WriteFile(path, file);
}

class Textures : public ::testing::Test {
protected:
    // The blit pipeline needs the host's device, so Create runs first. CreateDirectoryA fails
    // without harm when an earlier test has made the folder. Files stay there between tests, so
    // each test writes the ones it loads again.
    void SetUp() override
    {
        ASSERT_HRESULT_SUCCEEDED(host.Create(64, 48));
        host.items.meshMipMaps = 2;  // the full chain
        manager = std::make_unique<TextureManager>(host);
        ASSERT_HRESULT_SUCCEEDED(manager->CreateBlitPipeline());
        CreateDirectoryA("Textures", nullptr);
    }

    std::vector<uint32_t> Pixels(D3D11Surface* s)
    {
        return ReadPixels(host.device.Get(), host.context.Get(), s->Texture());
    }

    // Level 0 of a BC1 texture, decoded.
    dds::Rgba8Image DecodeBC1(ID3D11Texture2D* texture)
    {
        return corvane::test::ReadDecoded(host.device.Get(), host.context.Get(), texture, 0);
    }

    bool Reported(const std::string& line, uint32_t kind) const
    {
        for (const auto& entry : host.splash)
            if (entry.first == line && entry.second == kind) return true;
        return false;
    }

    // Declared before the manager because members are destroyed in reverse order: the manager,
    // built on this host, goes first.
    TestServices host;
    std::unique_ptr<TextureManager> manager;
};

// ---------------------------------------------------------------------------------------------
// Loading
// ---------------------------------------------------------------------------------------------

TEST_F(Textures, SharedTexturesAreLoadedOnceAndNeverReleased)
{
    WriteDds("Textures\\shared.dds", DdsLayout::A8R8G8B8, Picture(8, 8, 255), 1);
    D3D11Surface* first = manager->Loader().LoadTexture("shared.dds", kTextureShared);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->Texture(), nullptr);
    EXPECT_EQ(manager->Loader().LoadTexture("shared.dds", kTextureShared), first);
    EXPECT_EQ(manager->Loader().LoadTexture("shared.dds", 0), first)
        << "a plain load finds the shared one";
    EXPECT_EQ(host.splash.size(), 1u);
    EXPECT_TRUE(Reported("Loading texture: Textures\\shared.dds", 1));
    EXPECT_TRUE(manager->Registry().IsSharedTexture(first));
    // A shared texture is kept apart from the ordinary surfaces: IsSurface denies it, and
    // ReleaseSurface returns false and leaves it registered, so one user cannot take it from the
    // others.
    EXPECT_FALSE(manager->Registry().IsSurface(first));
    EXPECT_FALSE(manager->Registry().ReleaseSurface(first));
    EXPECT_TRUE(manager->Registry().IsSharedTexture(first));

    D3D11Surface* plain =
        manager->Loader().LoadTexture("shared.dds", 8 | 1);  // only the value 8 counts
    EXPECT_EQ(plain, first);
}

TEST_F(Textures, MissingAndUnreadableFilesGiveASurfaceWithoutTexture)
{
    WriteFile("Textures\\empty.dds", {});
    WriteFile("Textures\\three.dds", {'D', 'D', 'S'});
    // A PNG signature under a .dds name. At 200 bytes the file is longer than the 128 bytes that
    // open a DDS file, so its length alone does not give it away.
    std::vector<uint8_t> png(200, 0);
    std::memcpy(png.data(), "\x89PNG\r\n\x1a\n", 8);
    WriteFile("Textures\\picture.dds", png);
    std::vector<uint8_t> truncated;
    ASSERT_TRUE(dds::MakeDdsFile(DdsLayout::A8R8G8B8, Picture(16, 16, 255), 1, false, truncated));
    // The 4-byte magic and the 124-byte header stay whole and promise 16 * 16 * 4 = 1024 bytes of
    // pixels, of which 100 remain.
    truncated.resize(128 + 100);
    WriteFile("Textures\\truncated.dds", truncated);
    std::vector<uint8_t> bc1Of30;
    // 30 is not a multiple of 4, which Direct3D 11 demands of the top level of a block-compressed
    // texture. The writer must still accept the size; the load must fail.
    ASSERT_TRUE(dds::MakeDdsFile(DdsLayout::BC1, Picture(30, 30, 255), 1, false, bc1Of30));
    WriteFile("Textures\\thirty.dds", bc1Of30);

    const std::string longName(300, 'n');
    for (const std::string& name :
         {std::string("missing.dds"), std::string("empty.dds"), std::string("three.dds"),
          std::string("picture.dds"), std::string("truncated.dds"), std::string("thirty.dds"),
          longName}) {
        host.splash.clear();
        D3D11Surface* s = manager->Loader().LoadTexture(name.c_str(), 0);
        ASSERT_NE(s, nullptr) << name;
        EXPECT_EQ(s->Texture(), nullptr) << name;
        EXPECT_EQ(s->GetShaderView(), nullptr) << name;
        EXPECT_FALSE(manager->Registry().IsSurface(s)) << name;
        ASSERT_EQ(host.splash.size(), 1u) << name;
        EXPECT_EQ(host.splash[0].second, 2u) << name;
        // rfind with position 0 tests for a prefix. Only 20 characters of the name are compared,
        // because the message for the 300-character name has to be cut to stay under the 256
        // checked below.
        EXPECT_EQ(
            host.splash[0].first.rfind("Texture not found: Textures\\" + name.substr(0, 20), 0), 0u)
            << host.splash[0].first;
        EXPECT_LT(host.splash[0].first.size(), 256u);
        // The host may drop it: it waits its five frames like any other.
        const size_t pending = manager->Registry().PendingReleaseCount();
        EXPECT_TRUE(manager->Registry().ReleaseSurface(s));
        EXPECT_EQ(manager->Registry().PendingReleaseCount(), pending + 1);
    }
}

TEST_F(Textures, AlphaFormatAndLevelsFollowTheFile)
{
    // alpha is the expected AlphaFormat(), which is not the same as the file storing alpha:
    // X8R8G8B8 has only filler in its fourth byte and is still expected to count.
    struct Case { const char* name; DdsLayout layout; bool alpha; };
    const Case cases[] = {
        {"bc1.dds", DdsLayout::BC1, false},          {"bc3.dds", DdsLayout::BC3, true},
        {"x8r8g8b8.dds", DdsLayout::X8R8G8B8, true}, {"a8b8g8r8.dds", DdsLayout::A8B8G8R8, true},
        {"r5g6b5.dds", DdsLayout::R5G6B5, false},    {"l8.dds", DdsLayout::L8, false}};
    for (const Case& c : cases) {
        WriteDds(std::string("Textures\\") + c.name, c.layout, Picture(16, 16, 200), 0);
        D3D11Surface* s = manager->Loader().LoadTexture(c.name, 0);
        ASSERT_NE(s->Texture(), nullptr) << c.name;
        EXPECT_EQ(s->AlphaFormat(), c.alpha) << c.name;
        EXPECT_TRUE(s->FromFile());
        EXPECT_EQ(s->Name(), std::string("Textures\\") + c.name);
    }

    // A file with the full chain of 5 levels, loaded by each "Mesh mip maps" setting.
    WriteDds("Textures\\chain.dds", DdsLayout::A8R8G8B8, Picture(16, 16, 255), 0);
    struct Levels { int item; UINT levels; };
    // Item 0 keeps level 0 alone, item 1 gives four levels and item 2 all five. The name is loaded
    // three times without the shared flag, so each load makes a texture with its own level count.
    for (const Levels& l : {Levels{0, 1}, Levels{1, 4}, Levels{2, 5}}) {
        host.items.meshMipMaps = l.item;
        D3D11Surface* s = manager->Loader().LoadTexture("chain.dds", 0);
        ASSERT_NE(s->Texture(), nullptr);
        D3D11_TEXTURE2D_DESC desc = {};
        s->Texture()->GetDesc(&desc);
        EXPECT_EQ(desc.MipLevels, l.levels) << "item " << l.item;
        EXPECT_EQ(desc.Usage, D3D11_USAGE_IMMUTABLE);
    }
    // A file with one level, asked for the full chain: the levels are generated.
    WriteDds("Textures\\single.dds", DdsLayout::BC1, Picture(16, 16, 255), 1);
    host.items.meshMipMaps = 2;  // the full chain
    D3D11Surface* single = manager->Loader().LoadTexture("single.dds", 0);
    ASSERT_NE(single->Texture(), nullptr);
    D3D11_TEXTURE2D_DESC desc = {};
    single->Texture()->GetDesc(&desc);
    EXPECT_EQ(desc.MipLevels, 5u);
}

// ---------------------------------------------------------------------------------------------
// File textures turned into render surfaces
// ---------------------------------------------------------------------------------------------

TEST_F(Textures, DeviceContextOnAFileTextureShowsTheFilesPicture)
{
    const dds::Rgba8Image picture = Picture(8, 8, 255);
    WriteDds("Textures\\panel.dds", DdsLayout::A8R8G8B8, picture, 0);
    D3D11Surface* s = manager->Loader().LoadTexture("panel.dds", 0);
    ASSERT_NE(s->Texture(), nullptr);
    ASSERT_TRUE(manager->Registry().SetColourKey(s, 0xFF00FF00u));

    // AcquireDC exchanges the file's immutable texture, which GDI cannot draw on, for a
    // GDI-capable one behind the same D3D11Surface pointer. Name, size and the colour key set
    // above must survive the exchange; only FromFile() turns false.
    HDC dc = manager->AcquireDC(s);
    ASSERT_NE(dc, nullptr);
    EXPECT_FALSE(s->FromFile());
    EXPECT_TRUE(manager->Registry().IsSurface(s)) << "the same handle";
    EXPECT_TRUE(s->KeyEnabled());
    EXPECT_EQ(s->Name(), "Textures\\panel.dds");
    EXPECT_EQ(s->Size().width, 8u);
    // Right and bottom are exclusive, so the brush covers just (0, 0) and (1, 0). Magenta reads
    // the same in GDI's 0x00BBGGRR order and in the 0xAARRGGBB of ReadPixels.
    RECT corner = {0, 0, 2, 1};
    HBRUSH brush = CreateSolidBrush(RGB(0xFF, 0x00, 0xFF));
    ::FillRect(dc, &corner, brush);
    DeleteObject(brush);
    manager->ReleaseSurfaceDC(s);

    const std::vector<uint32_t> px = Pixels(s);
    // Alpha is masked out because GDI does not maintain it.
    EXPECT_EQ(px[0] & 0x00FFFFFFu, 0x00FF00FFu) << "drawn through GDI";
    // Row 0 is left out because GDI drew on it. Elsewhere the conversion has to be exact, alpha
    // included: the file's 30 20 40 at (3, 2) must read 0xFF302040.
    for (uint32_t y = 1; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x) {
            const uint8_t* p = picture.At(x, y);
            const uint32_t expected =
                0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
            ASSERT_EQ(px[y * 8 + x], expected) << x << ", " << y;
        }
    EXPECT_TRUE(manager->Registry().ReleaseSurface(s));
    EXPECT_FALSE(manager->Registry().IsSurface(s));
}

TEST_F(Textures, BlitFromACompressedFileTexture)
{
    dds::Rgba8Image flat = Picture(8, 8, 255);
    for (size_t i = 0; i < flat.pixels.size(); i += 4) {
        flat.pixels[i] = 0xFF;      // a colour BC1 holds exactly
        flat.pixels[i + 1] = 0x00;
        flat.pixels[i + 2] = 0xFF;
    }
    WriteDds("Textures\\flat.dds", DdsLayout::BC1, flat, 0);
    D3D11Surface* file = manager->Loader().LoadTexture("flat.dds", 0);
    D3D11Surface* target = manager->Registry().CreateSurface(16, 16);
    ASSERT_TRUE(manager->Operations().FillSurface(target, 0xFF000000u));
    // The 8 x 8 source lands on columns and rows 4 to 11, so (6, 6) shows its texel (2, 2) and (0,
    // 0) keeps the fill. Even as the source of a blit a file texture is converted, so FromFile()
    // is false afterwards.
    ASSERT_TRUE(manager->Operations().Blit(target, 4, 4, file, 0));
    EXPECT_FALSE(file->FromFile());
    const std::vector<uint32_t> px = Pixels(target);
    EXPECT_EQ(px[6 * 16 + 6] & 0x00FFFFFFu, 0x00FF00FFu);
    EXPECT_EQ(px[0], 0u);
}

TEST_F(Textures, RegionsBeyondTheLargestScratchBufferAreRefused)
{
    // File textures may be wider than any surface the host can make.
    WriteDds("Textures\\wide.dds", DdsLayout::A8R8G8B8, Picture(10000, 4, 255), 1);
    D3D11Surface* wide = manager->Loader().LoadTexture("wide.dds", 0);
    ASSERT_NE(wide->Texture(), nullptr);
    EXPECT_FALSE(manager->Operations().FillRect(wide, 0, 0, 10000, 4, 0xFF00FF00u));
    EXPECT_FALSE(manager->Operations().BlitRect(wide, 0, 0, wide, 0, 0, 10000, 4, 0));
    EXPECT_TRUE(wide->FromFile()) << "refused before anything was converted";
    EXPECT_TRUE(manager->Operations().FillRect(wide, 0, 0, 4000, 4, 0xFF00FF00u));
    const std::vector<uint32_t> px = Pixels(wide);
    // Column 3999 is the last one filled, and the fill's alpha does not arrive: 0xFF00FF00 reads
    // back as 0x0000FF00. Column 4000 is still the picture's, where 4000 * 16 wraps to red 0, row
    // 0 gives green 0, and blue is 0x40.
    EXPECT_EQ(px[3999], 0x0000FF00u);
    EXPECT_EQ(px[4000] & 0x00FFFFFFu, 0x00000040u) << "the file's picture beyond the fill";
}

TEST_F(Textures, TwoThreadModeConvertsFileTexturesInsideTheLock)
{
    host.twoThreaded = true;
    WriteDds("Textures\\mesh.dds", DdsLayout::BC1, Picture(8, 8, 255), 0);
    D3D11Surface* file = manager->Loader().LoadTexture("mesh.dds", 0);
    D3D11Surface* target = manager->Registry().CreateSurface(8, 8);
    // The source is still a file texture, so this one call queues two operations: the draw that
    // brings the file's picture into the new texture, then the blit that reads it. In the other
    // order the blit would read a texture not yet filled.
    ASSERT_TRUE(manager->Operations().Blit(target, 0, 0, file, 0));
    EXPECT_EQ(host.lockEntries, 1) << "the exchange of the texture ran inside SceneLock";
    EXPECT_EQ(host.lockDepth, 0);
    EXPECT_FALSE(file->FromFile());
    EXPECT_EQ(manager->Operations().QueuedOperationCount(), 2u)
        << "the conversion draw, then the blit";
    manager->Operations().RunQueuedOperations();
    EXPECT_EQ(manager->Operations().QueuedOperationCount(), 0u);
}

TEST_F(Textures, DeviceContextFailureLeavesTheLock)
{
    host.twoThreaded = true;
    D3D11Surface* s = manager->Registry().CreateSurface(8, 8);
    // In two-thread mode AcquireDC enters the scene lock, and a success keeps it until
    // ReleaseSurfaceDC, so the depth is 1 while the DC is out. A failed call has to undo its own
    // entry: a depth stuck above 0 would mean a lock that is never given back.
    HDC first = manager->AcquireDC(s);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(host.lockDepth, 1);
    EXPECT_EQ(manager->AcquireDC(s), nullptr) << "a second DC of the same surface";
    EXPECT_EQ(host.log.back(), "GetDC() failed");
    EXPECT_EQ(host.lockDepth, 1) << "the failed call left what it entered";
    manager->ReleaseSurfaceDC(s);
    EXPECT_EQ(host.lockDepth, 0);
    manager->ReleaseSurfaceDC(s);  // a DC that is not out changes nothing
    EXPECT_EQ(host.lockDepth, 0);
    // The int only lends an address that was never registered as a surface. AcquireDC must return
    // null for it and leave no lock held.
    int unknown = 0;
    EXPECT_EQ(manager->AcquireDC(reinterpret_cast<D3D11Surface*>(&unknown)), nullptr);
    EXPECT_EQ(host.lockDepth, 0);

    // A null surface stands for the host's 2D layer, whose accesses the host counts; its DC is
    // given back with null too.
    HDC layer = manager->AcquireDC(nullptr);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(host.layerAccesses, 1u);
    manager->ReleaseSurfaceDC(nullptr);
    EXPECT_EQ(host.lockDepth, 0);
}

// ---------------------------------------------------------------------------------------------
// Extended maps
// ---------------------------------------------------------------------------------------------

TEST_F(Textures, ExtendedMapsFollowTheirSwitches)
{
    WriteDds("Textures\\hull.dds", DdsLayout::BC1, Picture(8, 8, 255), 0);
    WriteDds("Textures\\hull_norm.dds", DdsLayout::A8R8G8B8, Picture(8, 8, 255), 0);
    WriteDds("Textures\\hull_spec.dds", DdsLayout::BC3, Picture(8, 8, 128), 0);
    D3D11Surface* hull = manager->Loader().LoadTexture("hull.dds", 0);
    ASSERT_NE(hull->Texture(), nullptr);

    // The _norm and _spec files exist already, so the null results come from the switches alone.
    ExtendedMaps maps = manager->Loader().LoadExtendedMaps(hull);
    EXPECT_EQ(maps.normal, nullptr) << "every switch is off";
    EXPECT_EQ(maps.specular, nullptr);

    host.items.meshNormalMaps = host.items.meshSpecularMaps = host.items.meshEmissiveMaps = 1;
    host.splash.clear();
    maps = manager->Loader().LoadExtendedMaps(hull);
    ASSERT_NE(maps.normal, nullptr);
    ASSERT_NE(maps.specular, nullptr);
    EXPECT_EQ(maps.emissive, nullptr) << "no _ems file";
    EXPECT_TRUE(manager->Registry().IsSurface(maps.normal));
    EXPECT_TRUE(Reported("Loading normal map: Textures\\hull_norm.dds", 5));
    EXPECT_TRUE(Reported("Loading specular map: Textures\\hull_spec.dds", 5));
    EXPECT_EQ(host.splash.size(), 2u) << "a missing map is silent";

    // A '.' in a folder name moves the split into the folder.
    CreateDirectoryA("Textures\\a.b", nullptr);
    CreateDirectoryA("Textures\\a_norm.b", nullptr);
    WriteDds("Textures\\a.b\\hull.dds", DdsLayout::BC1, Picture(8, 8, 255), 0);
    WriteDds("Textures\\a_norm.b\\hull.dds", DdsLayout::BC1, Picture(8, 8, 255), 0);
    // The suffix goes in before the first '.' of the whole path: Textures\a.b\hull.dds leads to
    // Textures\a_norm.b\hull.dds, not to Textures\a.b\hull_norm.dds.
    D3D11Surface* dotted = manager->Loader().LoadTexture("a.b\\hull.dds", 0);
    maps = manager->Loader().LoadExtendedMaps(dotted);
    ASSERT_NE(maps.normal, nullptr);
    EXPECT_EQ(maps.normal->Name(), "Textures\\a_norm.b\\hull.dds");
}

TEST_F(Textures, BumpMapBecomesABC1NormalMap)
{
    // Heights 0, 64, 64, 128, 128, 64, 64, 0 across (wrapping): the central difference is
    // +32/255 over columns 0..3 and -32/255 over 4..7, the same in every row.
    dds::Rgba8Image heights = Picture(8, 4, 255);
    const uint8_t column[8] = {0, 64, 64, 128, 128, 64, 64, 0};
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 8; ++x) heights.At(x, y)[0] = column[x];
    WriteDds("Textures\\hull.dds", DdsLayout::BC1, Picture(8, 4, 255), 0);
    // With both switches on, this _norm map has to give way to the one made from the bump map, so
    // the surface count may grow by 1 and not by 2.
    WriteDds("Textures\\hull_norm.dds", DdsLayout::A8R8G8B8, Picture(8, 4, 255), 0);
    WriteDds("Textures\\hull_bump.dds", DdsLayout::L8, heights, 1);
    host.items.meshNormalMaps = host.items.meshBumpMaps = 1;
    D3D11Surface* hull = manager->Loader().LoadTexture("hull.dds", 0);
    const size_t before = manager->Registry().SurfaceCount();

    const ExtendedMaps maps = manager->Loader().LoadExtendedMaps(hull);
    ASSERT_NE(maps.normal, nullptr);
    EXPECT_EQ(manager->Registry().SurfaceCount(), before + 1)
        << "the replaced _norm map was released";
    EXPECT_TRUE(Reported("Loading bump map: Textures\\hull_bump.dds", 5));
    EXPECT_FALSE(maps.normal->AlphaFormat());
    D3D11_TEXTURE2D_DESC desc = {};
    maps.normal->Texture()->GetDesc(&desc);
    EXPECT_EQ(desc.Format, DXGI_FORMAT_BC1_UNORM);

    // n = normalise(-4 * slope, 0, 1): slope +0.1255 gives (-0.4487, 0, 0.8937), stored as
    // (n + 1) / 2 * 255 = (70, 128, 241); slope -0.1255 gives (185, 128, 241). BC1 keeps
    // 5 or 6 bits of each.
    const dds::Rgba8Image normals = DecodeBC1(maps.normal->Texture());
    ASSERT_EQ(normals.width, 8u);
    // Columns 0 to 3 and 4 to 7 fall into separate 4 x 4 blocks, so each block holds a single
    // colour. The 5 bits of red and blue have steps of about 8 and the 6 bits of green steps of
    // about 4, which the tolerances of 6 and 4 cover.
    for (uint32_t x = 0; x < 8; ++x) {
        const uint8_t* n = normals.At(x, 2);
        EXPECT_NEAR(n[0], x < 4 ? 70 : 185, 6) << x;
        EXPECT_NEAR(n[1], 128, 4) << x;
        EXPECT_NEAR(n[2], 241, 6) << x;
    }

    // A height map whose size is no whole number of blocks cannot be BC1: nothing is left.
    WriteDds("Textures\\odd.dds", DdsLayout::A8R8G8B8, Picture(6, 6, 255), 1);
    WriteDds("Textures\\odd_bump.dds", DdsLayout::L8, Picture(6, 6, 255), 1);
    // With normal maps off, the bump map is the only source left. Its 6 x 6 size cannot be
    // converted, so the result is null, and the unchanged count shows that no half-made surface
    // stays registered.
    host.items.meshNormalMaps = 0;
    D3D11Surface* odd = manager->Loader().LoadTexture("odd.dds", 0);
    const size_t held = manager->Registry().SurfaceCount();
    EXPECT_EQ(manager->Loader().LoadExtendedMaps(odd).normal, nullptr);
    EXPECT_EQ(manager->Registry().SurfaceCount(), held);
}

}  // namespace
