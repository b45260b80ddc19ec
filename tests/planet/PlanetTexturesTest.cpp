// The texture readers on Wine's device: views made from the fixture archives, counts and
// skipped images, the base level and mask rules over real views, single images by offset,
// and detail textures.
#include "planet/PlanetTextures.h"

#include "DeviceTest.h"
#include "planet/PlanetFiles.h"
#include "PlanetTestFiles.h"

#include <string>
#include <vector>

using planettest::ComPtr;
using planettest::FixturePath;
using planettest::ReadFixture;

namespace {

// Checks the archive and single-file texture loaders by turning fixture images into shader
// resource views and reading back the number each image carries. Tests that need a whole archive
// go through Load, which drops the previous views, fills views_ and returns how many were made;
// the base level and mask rules are then checked against that count. The single-image and detail
// tests leave views_ alone and hold one view per case.
class PlanetTextures : public planettest::DeviceTest {
protected:
    // Loads an archive into views_ (released at the end of the test).
    int Load(const std::string& file, int maxCount)
    {
        // The vector holds raw pointers, so refilling it without this would leak the views of an
        // earlier Load in the same test.
        Release();
        // One slot more than the loader may fill: with maxCount 10 there are 11, and views_[10]
        // shows whether it wrote past its limit.
        views_.assign(size_t(maxCount) + 1, nullptr);
        const int n = LoadTextureArchive(device.Get(), FixturePath(file).c_str(), maxCount,
                                         views_.data());
        // Runs over the spare slot too, so everything from the returned count onwards must still
        // be null.
        for (int i = n; i < int(views_.size()); ++i) EXPECT_EQ(views_[size_t(i)], nullptr);
        return n;
    }
    // Nulls each pointer as it goes, so a second call, as from TearDown after Load, releases
    // nothing twice.
    void Release()
    {
        for (ID3D11ShaderResourceView*& v : views_)
            if (v) v->Release(), v = nullptr;
    }
    void TearDown() override { Release(); }

    // Owns one reference per non-null entry. Its size is the last maxCount plus one, not the
    // number of views loaded, so tests go by Load's return value.
    std::vector<ID3D11ShaderResourceView*> views_;
};

// A skipped image leaves no hole: in Pbad3.tex view 2 carries number 3, and the later images move
// down by one as well.
TEST_F(PlanetTextures, ArchivesGiveTheirViewsInOrder)
{
    struct Case {
        const char* file;
        int maxCount;
        int views;
        // Only a prefix of the views, never longer than the count in the same row, so the loop
        // below stays within loaded views.
        std::vector<int> numbers;  // image numbers of views 0, 1, ...
    } cases[] = {
        {"P.tex", 501, 501, {0, 1, 2, 3}},
        {"P.tex", 10, 10, {0, 1}},
        {"P40.tex", 501, 40, {0}},
        {"Pbad3.tex", 501, 5, {0, 1, 3, 4, 5}},  // the undecodable third image is skipped
        {"Ptrail.tex", 501, 5, {0, 1, 2, 3, 4}},
        {"Ptrunc.tex", 501, 4, {0, 1, 2, 3}},
        {"Phuge.tex", 501, 3, {0, 1, 2}},
        {"Pempty.tex", 501, 0, {}},
        {"Pmissing.tex", 501, 0, {}},
        {"P_cloud.tex", 501, 501, {0, 1}},
        {"P_ring.tex", 3, 3, {0, 1, 2}},
        {"P1_ring.tex", 3, 1, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " max " + std::to_string(c.maxCount));
        ASSERT_EQ(Load(c.file, c.maxCount), c.views);
        for (size_t i = 0; i < c.numbers.size(); ++i) EXPECT_EQ(NumberOf(views_[i]), c.numbers[i]);
    }
    // The table ended on another archive, so P.tex is loaded again; its last view is 500, the slot
    // after it being the spare one.
    ASSERT_EQ(Load("P.tex", 501), 501);
    EXPECT_EQ(NumberOf(views_[500]), 500);
    const D3D11_TEXTURE2D_DESC desc = TextureDesc(views_[137]);
    EXPECT_EQ(desc.Width, 8u);
    EXPECT_EQ(desc.MipLevels, 1u);
    EXPECT_EQ(desc.Format, DXGI_FORMAT_BC1_UNORM);
    EXPECT_EQ(desc.Usage, D3D11_USAGE_IMMUTABLE);
    EXPECT_EQ(desc.BindFlags, UINT(D3D11_BIND_SHADER_RESOURCE));
    ASSERT_EQ(Load("P_cloud.tex", 501), 501);
    EXPECT_EQ(TextureDesc(views_[0]).Format, DXGI_FORMAT_BC3_UNORM);
}

TEST_F(PlanetTextures, ShortBaseArchiveLowersTheLevel)
{
    struct Case {
        const char* file;
        int level;
        int expectedLevel;
    } cases[] = {{"P40.tex", 8, 6}, {"P.tex", 8, 8}, {"P.tex", 3, 3}, {"P.tex", 4, 4},
                 {"Pempty.tex", 8, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The tile count of the requested level is the cap, so a full archive leaves no surplus.
        const int n = Load(c.file, LevelStart[c.level]);
        const int level = LoweredBaseLevel(c.level, n);
        EXPECT_EQ(level, c.expectedLevel);
        // No level is left when nothing loaded, hence no last tile to look at.
        if (level == 0) continue;
        // Views beyond the level are surplus; tile i keeps view i.
        EXPECT_EQ(n - LevelStart[level], c.file == std::string("P40.tex") ? 3 : 0);
        // The last tile of the lowered level. P40.tex gives 40 views with 3 surplus, so level 6
        // takes 37 and view 36 must carry number 36.
        EXPECT_EQ(NumberOf(views_[size_t(LevelStart[level]) - 1]), LevelStart[level] - 1);
    }
}

TEST_F(PlanetTextures, MaskArchiveAllOrNothing)
{
    const std::vector<uint8_t> bytes = ReadFixture("P_lmask.bin");
    MaskFile mask;
    ASSERT_EQ(ReadMaskFile(bytes.data(), bytes.size(), 8, mask), MaskFileStatus::Ok);
    // Serves as both the cap for loading and the count that must be reached for the masks to be
    // used.
    const int needed = CountTilesNeedingMask(mask.tileFlags);
    struct Case {
        const char* file;
        bool used;
    } cases[] = {{"P_lmask.tex", true}, {"Pshort_lmask.tex", false}, {"Pmissing_lmask.tex", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const int n = Load(c.file, needed);
        // A fresh copy for each case, because settling can clear the mask requests in place and
        // the next case needs them intact.
        std::vector<uint32_t> flags = mask.tileFlags;
        EXPECT_EQ(SettleMaskFlags(flags, needed, n, true, true), c.used);
        if (!c.used) {
            // With the archive rejected no tile may still ask for a mask, or it would index views
            // that were never loaded.
            EXPECT_EQ(CountTilesNeedingMask(flags), 0);
            continue;
        }
        // Each needing tile takes the next view, in base order.
        int next = 0;
        // View and tile indices differ: if only tiles 0 and 2 needed masks, they would take views
        // 0 and 1. Numbers are read back for views 0, 50, 100 and so on, while next counts them
        // all.
        for (size_t t = 0; t < flags.size(); ++t) {
            if (!TileNeedsMask(flags[t])) continue;
            if (next % 50 == 0) {
                EXPECT_EQ(NumberOf(views_[size_t(next)]), next) << "tile " << t;
            }
            ++next;
        }
        EXPECT_EQ(next, needed);
    }
}

TEST_F(PlanetTextures, SingleImagesByOffset)
{
    const std::string numbered = FixturePath("Pnum_tile.tex");
    const std::string tree = FixturePath("Ptree_tile.tex");
    struct Case {
        const char* what;
        const char* path;
        // In bytes. Images of the numbered archive are 32896 bytes apart, so image 5 starts at
        // 164480, whereas a bare 5 lands inside the first header. In the tree archive the 4 x 4
        // image takes 128 + 8 bytes.
        int64_t offset;
        int number;  // -1: E_FAIL expected
    } cases[] = {
        {"image 5 numbered", numbered.c_str(), ArchiveImageOffset(5, true), 2005},
        {"image 0", numbered.c_str(), 0, 2000},
        {"index 5 as an offset", numbered.c_str(), 5, -1},
        {"index 70000 numbered", numbered.c_str(), ArchiveImageOffset(70000, true), -1},
        {"index -5", numbered.c_str(), ArchiveImageOffset(-5, false), -1},
        {"offset past the end", numbered.c_str(), 8 * 32896, -1},
        {"a 4 x 4 image of the PLTS archive", tree.c_str(), 0, 0},
        {"an 8 x 8 image after it", tree.c_str(), 128 + 8, 1},
        {"size field 0xFFFFFFF0", FixturePath("Phuge.tex").c_str(), 3 * 160, -1},
        {"truncated last image", FixturePath("Ptrunc.tex").c_str(), 4 * 160, -1},
        {"missing archive", FixturePath("Pmissing_tile.tex").c_str(), 0, -1},
        {"no path", nullptr, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ComPtr<ID3D11ShaderResourceView> view;
        const HRESULT hr = LoadArchiveImage(device.Get(), c.path, c.offset, &view);
        if (c.number < 0) {
            EXPECT_EQ(hr, E_FAIL);
            // A failed load must also leave the output null, not just return the error.
            EXPECT_EQ(view, nullptr);
            continue;
        }
        ASSERT_HRESULT_SUCCEEDED(hr);
        EXPECT_EQ(NumberOf(view.Get()), c.number);
        EXPECT_EQ(TextureDesc(view.Get()).MipLevels, 1u);
        EXPECT_EQ(TextureDesc(view.Get()).Usage, D3D11_USAGE_IMMUTABLE);
    }
    ComPtr<ID3D11ShaderResourceView> view;
    // The second image: a 128-byte header and 64 x 64 blocks of 8 bytes make 32896 for a 256 x 256
    // BC1 image.
    ASSERT_HRESULT_SUCCEEDED(LoadArchiveImage(device.Get(), numbered.c_str(), 32896, &view));
    EXPECT_EQ(TextureDesc(view.Get()).Width, 256u);
}

TEST_F(PlanetTextures, DetailTexturesTopLevelOnly)
{
    struct Case {
        const char* name;
        bool ok;
    } cases[] = {{"waves.dds", true}, {"cloud1.dds", true}, {"empty.dds", false},
                 {"three.dds", false}, {"short.dds", false}, {"png.dds", false},
                 {"missing.dds", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComPtr<ID3D11ShaderResourceView> view;
        // Takes the bare name, since the loader itself looks in the Textures folder.
        const HRESULT hr = LoadTextureFile(device.Get(), c.name, &view);
        EXPECT_EQ(SUCCEEDED(hr), c.ok);
        if (!c.ok) {
            EXPECT_EQ(hr, E_FAIL);
            continue;
        }
        EXPECT_EQ(TextureDesc(view.Get()).MipLevels, 1u);  // the files have four
    }
    ComPtr<ID3D11ShaderResourceView> view;
    // 300 characters exceed MAX_PATH (260); a name that long must give a plain failure, as must a
    // null one.
    EXPECT_EQ(LoadTextureFile(device.Get(), std::string(300, 'w').c_str(), &view), E_FAIL);
    EXPECT_EQ(LoadTextureFile(device.Get(), nullptr, &view), E_FAIL);
}

}  // namespace
