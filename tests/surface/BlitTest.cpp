// Fills, blits and bitmap copies on Wine's device, checked pixel by pixel on read-back:
// clipping, colour keys, a surface copied onto itself, scaled copies with linear and point
// sampling, bitmap conversions, and the queue of two-thread mode.
#include "surface/TextureManager.h"
#include "tests/support/TestDevice.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <vector>

namespace {

using corvane::test::ReadPixels;
using corvane::test::TestServices;

// Read-back gives 0xAARRGGBB, so these compare directly with its values. Their alpha of 255 also
// tells a texel copied from a bitmap (0xFFFF0000) from one that a fill wrote (0x00FF0000).
constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu;
// A fill writes alpha 0.
constexpr uint32_t Filled(uint32_t colour) { return colour & 0x00FFFFFFu; }

// GoogleTest makes a new fixture object for each test, so the device, the layer, the log and the
// list of surfaces start afresh and no test depends on another.
class SurfaceOps : public ::testing::Test {
protected:
    // The device must exist before the blit pipeline is made, since the pipeline's shaders and
    // states belong to it. A fatal failure here keeps the test body from running. Tests rely on
    // the 256 x 192 layer by number, for clipping at its corner and for the size reported for a
    // null surface.
    void SetUp() override
    {
        ASSERT_HRESULT_SUCCEEDED(host.Create(256, 192));
        manager = std::make_unique<TextureManager>(host);
        ASSERT_HRESULT_SUCCEEDED(manager->CreateBlitPipeline());
    }

    // EXPECT is used because ASSERT returns without a value and so cannot stand in a function that
    // returns a pointer. A failure is recorded, but the caller still goes on with the result,
    // which may be null.
    D3D11Surface* Make(uint32_t w, uint32_t h, uint32_t colour)
    {
        D3D11Surface* s = manager->Registry().CreateSurface(w, h);
        EXPECT_NE(s, nullptr);
        if (s) {
            EXPECT_TRUE(manager->Operations().FillSurface(s, colour));
        }
        return s;
    }

    // A bitmap surface whose pixel (x, y) is pattern(x, y) (alpha forced to 255).
    template <class Pattern>
    D3D11Surface* MakePattern(uint32_t w, uint32_t h, Pattern pattern)
    {
        // The product is taken in size_t so that it cannot wrap in 32 bits. A row of 32-bit pixels
        // needs no padding, so the vector is laid out just as CreateBitmap reads it.
        std::vector<uint32_t> bits(size_t(w) * h);
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) bits[y * w + x] = pattern(x, y);
        HBITMAP bitmap = CreateBitmap(int(w), int(h), 1, 32, bits.data());
        EXPECT_NE(bitmap, nullptr);
        D3D11Surface* s = manager->Registry().CreateSurfaceFromBitmap(bitmap);
        // The bitmap goes before the surface is first read, so the surface has to hold its own
        // copy of the pixels.
        DeleteObject(bitmap);
        EXPECT_NE(s, nullptr);
        return s;
    }

    // Null stands for the 2D layer, as it does in the blit calls. The result is empty when the
    // read fails, so an indexed access relies on the read having worked. For a surface with a
    // waiting fill this counts as a use by the device: the fill is made and is in the pixels
    // returned.
    std::vector<uint32_t> Pixels(D3D11Surface* s)
    {
        return ReadPixels(host.device.Get(), host.context.Get(),
                          s ? s->Texture() : host.layer.texture.Get());
    }

    TestServices host;
    // Declared after the host because members are destroyed in reverse order: the manager goes
    // first, while the services and the device it was built on still exist.
    std::unique_ptr<TextureManager> manager;
};

// ---------------------------------------------------------------------------------------------
// Fills
// ---------------------------------------------------------------------------------------------

TEST_F(SurfaceOps, FillRectReachesTheEdgesForZeroAndWrappingSizes)
{
    D3D11Surface* s = Make(40, 30, kBlue);
    // A size of 0 means up to the edge: from (10, 10) this covers columns 10 to 39 and rows 10 to
    // 29.
    ASSERT_TRUE(manager->Operations().FillRect(s, 10, 10, 0, 0, kRed));
    // 0xFFFFFFF0 is -16 when read as signed, and far more than the 35 columns left when read as
    // unsigned. The fill must stop at the edge: columns 5 to 39, rows 2 to 4.
    ASSERT_TRUE(manager->Operations().FillRect(s, 5, 2, 0xFFFFFFF0u, 3, kGreen));
    const std::vector<uint32_t> px = Pixels(s);
    for (uint32_t y = 0; y < 30; ++y)
        for (uint32_t x = 0; x < 40; ++x) {
            // The two rectangles share no row (2 to 4 against 10 to 29), so the order of the two
            // tests below does not matter.
            uint32_t expected = Filled(kBlue);
            if (x >= 10 && y >= 10) expected = Filled(kRed);
            if (x >= 5 && y >= 2 && y < 5) expected = Filled(kGreen);
            ASSERT_EQ(px[y * 40 + x], expected) << x << ", " << y;
        }
}

// A whole fill of a surface that GDI wrote last waits for the surface's next DC, which gets
// it in GDI's memory (so that the host's fill-then-draw takes one GetDC and reads nothing back
// from the device); whatever reaches the texture first makes it on the device instead. Either
// way everyone sees what the device's own fill writes, and GDI draws over the fill.
TEST_F(SurfaceOps, WholeFillAfterGdiMatchesTheDeviceFill)
{
    constexpr uint32_t w = 37, h = 23;  // rows of an odd length
    // The alphas differ (0, 0xFF, 0x7F) because a fill must drop them on both paths: 0x7F80FF01
    // has to read back as 0x0080FF01.
    const uint32_t colours[] = {0x00000000u, 0xFF102030u, 0x00FFFFFFu, 0x7F80FF01u};
    HBRUSH red = CreateSolidBrush(RGB(0xFF, 0, 0));
    // Makes GDI the last writer of the surface, the state in which a whole fill waits. Acquire and
    // release are paired here. A failed ASSERT leaves the lambda only, and the test goes on.
    const auto drawRed = [&](D3D11Surface* s, RECT box) {
        HDC dc = manager->AcquireDC(s);
        ASSERT_NE(dc, nullptr);
        FillRect(dc, &box, red);
        manager->ReleaseSurfaceDC(s);
    };
    for (uint32_t colour : colours) {
        SCOPED_TRACE(testing::Message() << std::hex << colour);
        const uint32_t c = Filled(colour);
        // Make fills on the device, so the surface starts with the device as its last writer, and
        // that fill has nothing to wait for.
        D3D11Surface* s = Make(w, h, kBlue);
        ASSERT_NE(s, nullptr);
        EXPECT_FALSE(s->GdiWroteLast());
        EXPECT_FALSE(s->FillPending()) << "a fill of a surface the device wrote waited";
        drawRed(s, {0, 0, 5, 5});
        ASSERT_TRUE(s->GdiWroteLast());

        // The next use is a DC: the fill is in it, made in GDI's memory.
        ASSERT_TRUE(manager->Operations().FillSurface(s, colour));
        EXPECT_TRUE(s->FillPending()) << "the fill was made on the device";
        HDC dc = manager->AcquireDC(s);
        ASSERT_NE(dc, nullptr);
        EXPECT_FALSE(s->FillPending());
        EXPECT_TRUE(s->GdiWroteLast()) << "the DC's fill was made on the device";
        // A COLORREF holds red in its low byte, the reverse of the texture's order, so the
        // channels are taken out one by one: 0x00102030 becomes RGB(0x10, 0x20, 0x30), which is
        // 0x00302010.
        EXPECT_EQ(GetPixel(dc, 0, 0), RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF));
        // The far corner shows that the fill reached the last pixel of the last row, not just the
        // start of the memory.
        EXPECT_EQ(GetPixel(dc, int(w) - 1, int(h) - 1),
                  RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF));
        // GDI leaves out the right and bottom edges, so the mark covers columns 30 and 31 and rows
        // 20 and 21. It is drawn after the fill and must lie over it.
        const RECT mark = {30, 20, 32, 22};
        FillRect(dc, &mark, red);
        manager->ReleaseSurfaceDC(s);
        std::vector<uint32_t> px = Pixels(s);
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                const bool marked = x >= 30 && x < 32 && y >= 20 && y < 22;
                // Alpha is masked off because GDI drawing does not keep a meaningful value in that
                // byte. The device paths below are compared with alpha included.
                ASSERT_EQ(px[y * w + x] & 0x00FFFFFFu, marked ? 0x00FF0000u : c) << x << ", " << y;
            }

        // The next use is the device's: a read-back, a copy from the surface, a copy onto it.
        ASSERT_TRUE(manager->Operations().FillSurface(s, colour));
        // No new GDI drawing is needed before this fill: the mark left GDI as the last writer, and
        // reading the pixels back did not change that.
        ASSERT_TRUE(s->FillPending());
        EXPECT_EQ(Pixels(s), std::vector<uint32_t>(size_t(w) * h, c));
        EXPECT_FALSE(s->FillPending());

        // The read-back had the fill made on the device, so GDI must draw again before the next
        // whole fill will wait.
        drawRed(s, {0, 0, 5, 5});
        ASSERT_TRUE(manager->Operations().FillSurface(s, colour));
        ASSERT_TRUE(s->FillPending());
        D3D11Surface* copy = Make(w, h, kGreen);
        ASSERT_NE(copy, nullptr);
        // The copy must see the waiting fill. Without it the target would show the red 5 x 5
        // corner, or the blue or green of older contents.
        ASSERT_TRUE(manager->Operations().Blit(copy, 0, 0, s, 0));
        EXPECT_EQ(Pixels(copy), std::vector<uint32_t>(size_t(w) * h, c));

        drawRed(s, {0, 0, 5, 5});
        ASSERT_TRUE(manager->Operations().FillSurface(s, colour));
        ASSERT_TRUE(s->FillPending());
        // The waiting whole fill has to be made before this partial one. Pixel (4, 4) shows it: it
        // lies in the red box but outside the green one, so it would stay red if the whole fill
        // were dropped.
        ASSERT_TRUE(manager->Operations().FillRect(s, 0, 0, 4, 4, kGreen));
        EXPECT_FALSE(s->GdiWroteLast());
        px = Pixels(s);
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                ASSERT_EQ(px[y * w + x], x < 4 && y < 4 ? Filled(kGreen) : c) << x << ", " << y;

        // Drawn on by the device since: the next fill is made there at once.
        ASSERT_TRUE(manager->Operations().FillSurface(s, colour));
        EXPECT_FALSE(s->FillPending());
        EXPECT_EQ(Pixels(s), std::vector<uint32_t>(size_t(w) * h, c));
        // Both surfaces are released within the pass, so the next colour starts with a surface
        // that GDI has never written.
        EXPECT_TRUE(manager->Registry().ReleaseSurface(copy));
        EXPECT_TRUE(manager->Registry().ReleaseSurface(s));
    }
    DeleteObject(red);
}

TEST_F(SurfaceOps, FillsRefuseWhatTheyCannotDo)
{
    D3D11Surface* s = Make(40, 30, kBlue);
    // The surface is 40 wide, so a start at column 41 is refused, while column 40, the edge
    // itself, is accepted further down as an empty fill.
    EXPECT_FALSE(manager->Operations().FillRect(s, 41, 0, 1, 1, kRed));   // outside
    EXPECT_FALSE(
        manager->Operations().FillRect(nullptr, 0, 0, 1, 1, kRed));  // the back buffer's layer
    EXPECT_FALSE(manager->Operations().FillSurface(nullptr, kRed));
    // The address of an int stands for a pointer that was never a surface. It must be refused by
    // looking the address up, since an int is too small to be read as a surface.
    int unknown = 0;
    EXPECT_FALSE(
        manager->Operations().FillSurface(reinterpret_cast<D3D11Surface*>(&unknown), kRed));
    EXPECT_TRUE(
        manager->Operations().FillRect(s, 40, 30, 5, 5, kRed));  // at the corner: nothing to do
    // Neither the refused calls nor the accepted empty one may have written a pixel.
    EXPECT_EQ(Pixels(s), std::vector<uint32_t>(40 * 30, Filled(kBlue)));
}

// Each side may run from 1 to 4096. The failing cases break the limit on one side at a time, so
// both width and height are seen to be checked.
TEST_F(SurfaceOps, SurfaceSizeLimits)
{
    struct Case { uint32_t w, h; bool made; };
    const Case cases[] = {{4096, 4096, true}, {4097, 1, false}, {1, 4097, false}, {0, 5, false},
                          {5, 0, false}, {1, 1, true}};
    for (const Case& c : cases) {
        D3D11Surface* s = manager->Registry().CreateSurface(c.w, c.h);
        EXPECT_EQ(s != nullptr, c.made) << c.w << " x " << c.h;
        if (s) {
            EXPECT_TRUE(manager->Registry().ReleaseSurface(s));
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Blits
// ---------------------------------------------------------------------------------------------

TEST_F(SurfaceOps, BlitAtCopiesOnlyWhatFits)
{
    // Green holds x and blue holds y, so a copied texel tells where it came from.
    D3D11Surface* source =
        MakePattern(64, 64, [](uint32_t x, uint32_t y) { return 0xFF000000u | x << 8 | y; });
    D3D11Surface* target = Make(128, 128, kBlue);
    // Only 28 x 28 texels fit from (100, 100). Target pixel (110, 105) must show source (10, 5),
    // which is 0xFF000A05.
    ASSERT_TRUE(manager->Operations().Blit(target, 100, 100, source, 0));
    EXPECT_FALSE(manager->Operations().Blit(target, 129, 0, source, 0));
    // Two nulls would mean the layer copied onto itself, which is refused, though null on one side
    // alone is accepted.
    EXPECT_FALSE(manager->Operations().Blit(nullptr, 0, 0, nullptr, 0));
    const std::vector<uint32_t> px = Pixels(target);
    for (uint32_t y = 0; y < 128; ++y)
        for (uint32_t x = 0; x < 128; ++x) {
            const uint32_t expected = (x >= 100 && y >= 100)
                                          ? 0xFF000000u | (x - 100) << 8 | (y - 100)
                                          : Filled(kBlue);
            ASSERT_EQ(px[y * 128 + x], expected) << x << ", " << y;
        }
}

// One case of the colour key test. Bit 1 of the flags picks the source's key and bit 2 the
// target's. Either key is compared with the source's texels, and a texel that matches is skipped,
// so the target keeps its blue there.
struct KeyCase {
    const char* what;
    uint32_t flags;
    uint32_t sourceKey, targetKey;
    uint32_t onRed, onGreen;  // what the target shows where the source is red / green
};

// GoogleTest prints a failing parameter with this operator. It finds it by the argument's type, so
// it has to stay in the same namespace as KeyCase.
std::ostream& operator<<(std::ostream& os, const KeyCase& c) { return os << c.what; }

class ColourKeys : public SurfaceOps, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(ColourKeys, KeyedTexelsAreNotWritten)
{
    const KeyCase& c = GetParam();
    // Left half red, right half green; the target is blue.
    D3D11Surface* source =
        MakePattern(16, 8, [](uint32_t x, uint32_t) { return x < 8 ? kRed : kGreen; });
    D3D11Surface* target = Make(16, 8, kBlue);
    // Both keys are set whatever the flags say, so a case with flags 0 also shows that a key alone
    // does nothing.
    ASSERT_TRUE(manager->Registry().SetColourKey(source, c.sourceKey));
    ASSERT_TRUE(manager->Registry().SetColourKey(target, c.targetKey));
    // With flags 2 and a green target key, the red half is copied and the green half is skipped,
    // although no target texel is green. Flags 3 give the same result, so the source's red key is
    // then ignored.
    ASSERT_TRUE(manager->Operations().BlitRect(target, 0, 0, source, 0, 0, 16, 8, c.flags));
    const std::vector<uint32_t> px = Pixels(target);
    // One texel from inside each half is enough: (2, 3) where the source is red, (12, 3) where it
    // is green.
    EXPECT_EQ(px[3 * 16 + 2], c.onRed);
    EXPECT_EQ(px[3 * 16 + 12], c.onGreen);
}

// The tests are named by index because GoogleTest allows only letters, digits and underscores in
// names, and the descriptions have spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, ColourKeys, ::testing::Values(
    KeyCase{"no key", 0, kRed, kGreen, kRed, kGreen},
    KeyCase{"source key", 1, kRed, kGreen, Filled(kBlue), kGreen},
    KeyCase{"target key", 2, kRed, kGreen, kRed, Filled(kBlue)},
    KeyCase{"both: the target's wins", 3, kRed, kGreen, kRed, Filled(kBlue)},
    KeyCase{"a key's alpha does not count", 1, 0x00FF0000u, kGreen, Filled(kBlue), kGreen},
    KeyCase{"flags without a key bit copy plainly", 4, kRed, kGreen, kRed, kGreen}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::to_string(info.index); });

TEST_F(SurfaceOps, OverlappingBlitRectOnOneSurface)
{
    // Red is three times the column, at most 79 * 3 = 237, so it fits its byte and no two columns
    // look alike.
    auto column = [](uint32_t x, uint32_t) { return 0xFF000000u | (x * 3) << 16 | 0x40u; };
    // The overlap is tried both as a plain copy and as a keyed one.
    for (uint32_t flags : {0u, 1u}) {
        D3D11Surface* s = MakePattern(80, 4, column);
        // Blue is 0x40 in the whole pattern, so a key with blue 1 never matches and the keyed pass
        // must give the plain result.
        ASSERT_TRUE(manager->Registry().SetColourKey(s, 0x00000001u));  // matches nothing
        // Columns 0 to 49 go to 10 to 59, so 10 to 49 are both read and written. Copying in place
        // from left to right would repeat the first ten columns.
        ASSERT_TRUE(manager->Operations().BlitRect(s, 10, 0, s, 0, 0, 50, 4, flags));
        const std::vector<uint32_t> px = Pixels(s);
        for (uint32_t x = 0; x < 80; ++x) {
            // Column 25 must show the old column 15, red 45, which is 0xFF2D0040. Columns outside
            // 10 to 59 keep their own value.
            const uint32_t from = (x >= 10 && x < 60) ? x - 10 : x;
            ASSERT_EQ(px[2 * 80 + x], column(from, 0)) << "flags " << flags << ", column " << x;
        }
    }
}

TEST_F(SurfaceOps, ScaledBlitSamplesLinearlyWhenWidthsDiffer)
{
    // Columns alternate black and white: halving the width averages each pair to grey.
    D3D11Surface* source =
        MakePattern(256, 4, [](uint32_t x, uint32_t) { return x % 2 ? 0xFFFFFFFFu : 0xFF000000u; });
    D3D11Surface* target = Make(128, 8, kBlue);
    ASSERT_TRUE(manager->Operations().ScaledBlit(target, 0, 0, 128, 8, source, 0, 0, 256, 4, 0));
    std::vector<uint32_t> px = Pixels(target);
    // The centre of target column x falls between source columns 2x and 2x + 1, so linear sampling
    // gives about 127. The range 100 to 155 leaves room for rounding but excludes pure black and
    // white. The two outermost columns are left out.
    for (uint32_t x = 1; x < 127; ++x) {
        const uint32_t red = (px[4 * 128 + x] >> 16) & 0xFF;
        EXPECT_GE(red, 100u) << x;
        EXPECT_LE(red, 155u) << x;
    }
    // Equal widths, doubled height: every texel is taken as it is.
    ASSERT_TRUE(manager->Operations().ScaledBlit(target, 0, 0, 128, 8, source, 0, 0, 128, 4, 0));
    // The source's rows are all alike, so this checks the columns: black and white must come back
    // exactly, with no grey.
    px = Pixels(target);
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 128; ++x)
            ASSERT_EQ(px[y * 128 + x], x % 2 ? 0xFFFFFFFFu : 0xFF000000u) << x << ", " << y;
}

TEST_F(SurfaceOps, ScaledBlitOntoItself)
{
    auto pattern = [](uint32_t x, uint32_t y) { return 0xFF000000u | x << 16 | y << 8; };
    D3D11Surface* s = MakePattern(64, 32, pattern);
    // The right half, doubled in height, over the top-left quarter... and a plain copy of the
    // whole surface onto itself, which changes nothing.
    ASSERT_TRUE(manager->Operations().ScaledBlit(s, 0, 0, 32, 32, s, 32, 0, 32, 16, 0));
    // Runs after the scaled copy, so the pixels below show both results and a self-copy that
    // damaged the surface would be seen.
    ASSERT_TRUE(manager->Operations().Blit(s, 0, 0, s, 0));
    const std::vector<uint32_t> px = Pixels(s);
    for (uint32_t y = 0; y < 32; ++y)
        for (uint32_t x = 0; x < 64; ++x) {
            // The 32 x 32 target takes up the whole left half, and two rows show one source row:
            // pixel (5, 9) comes from (37, 4), which is 0xFF250400. The right half was only read
            // and stays as it was.
            const uint32_t expected = x < 32 ? pattern(x + 32, y / 2) : pattern(x, y);
            ASSERT_EQ(px[y * 64 + x], expected) << x << ", " << y;
        }
}

TEST_F(SurfaceOps, BlitsWithTheLayer)
{
    D3D11Surface* s = Make(20, 10, kGreen);
    ASSERT_TRUE(
        manager->Operations().Blit(nullptr, 250, 190, s, 0));  // cut to 6 x 2 at the layer's corner
    D3D11Surface* back = Make(8, 8, kBlue);
    // The 8 x 8 source box starts at (252, 188) on a 256 x 192 layer, so it is cut to 4 x 4 and
    // the rest of the target keeps its blue.
    ASSERT_TRUE(manager->Operations().BlitRect(back, 0, 0, nullptr, 252, 188, 8, 8, 0));
    const std::vector<uint32_t> layer = Pixels(nullptr);
    // The alpha is that of the filled source, 0: a blit copies alpha as it finds it.
    EXPECT_EQ(layer[191 * 256 + 255], Filled(kGreen));
    const std::vector<uint32_t> px = Pixels(back);
    EXPECT_EQ(px[2 * 8 + 0], Filled(kGreen));   // layer (252, 190)
    EXPECT_EQ(px[0 * 8 + 7], Filled(kBlue));    // (259, 188) is outside the layer: not copied
}

// ---------------------------------------------------------------------------------------------
// Bitmaps
// ---------------------------------------------------------------------------------------------

// An 8-bit DIB section, top row first, palette i -> (i, 255 - i, 7) with 255 white.
HBITMAP MakeEightBit(uint32_t w, uint32_t h, uint8_t (*index)(uint32_t, uint32_t))
{
    // BITMAPINFO declares room for a single colour, so header and full palette are laid out
    // together here and passed under its type.
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[256];
    } info = {};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = LONG(w);
    // A negative height makes the first row in memory the top one. With a positive height the
    // pixels written below would appear upside down.
    info.header.biHeight = -LONG(h);
    info.header.biPlanes = 1;
    info.header.biBitCount = 8;
    info.header.biCompression = BI_RGB;
    info.header.biClrUsed = 256;
    // RGBQUAD lists blue, green, red, reserved, so 7 is the blue and i the red.
    for (int i = 0; i < 256; ++i) info.colours[i] = {7, BYTE(255 - i), BYTE(i), 0};
    info.colours[255] = {255, 255, 255, 0};
    void* bits = nullptr;
    // No device context is needed, because with DIB_RGB_COLORS the palette holds the colours
    // themselves. The memory behind bits belongs to the bitmap and goes with it at DeleteObject.
    HBITMAP bitmap = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info),
                                      DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr) return nullptr;
    // The rows of a DIB are padded to four bytes: 6 pixels take 8 bytes, and 8 pixels take 8.
    const uint32_t stride = (w + 3) & ~3u;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) static_cast<uint8_t*>(bits)[y * stride + x] = index(x, y);
    GdiFlush();
    return bitmap;
}

uint32_t PaletteColour(uint8_t i)
{
    // The same palette as 0xAARRGGBB with alpha 255: index 23 gives red 0x17, green 0xE8, blue 7,
    // which is 0xFF17E807.
    return i == 255 ? 0xFFFFFFFFu : 0xFF000000u | i << 16 | (255u - i) << 8 | 7u;
}

TEST_F(SurfaceOps, SurfaceFromBitmapDepths)
{
    HBITMAP eight = MakeEightBit(
        6, 4, [](uint32_t x, uint32_t y) { return uint8_t(x == 5 ? 255 : 10 * y + x); });
    ASSERT_NE(eight, nullptr);
    D3D11Surface* s = manager->Registry().CreateSurfaceFromBitmap(eight);
    DeleteObject(eight);
    ASSERT_NE(s, nullptr);
    std::vector<uint32_t> px = Pixels(s);
    EXPECT_EQ(px[0], PaletteColour(0));
    // Column 3 of row 2 holds index 10 * 2 + 3 = 23. A flipped bitmap or a wrong stride would give
    // another index.
    EXPECT_EQ(px[2 * 6 + 3], PaletteColour(23));
    EXPECT_EQ(px[1 * 6 + 5], 0xFFFFFFFFu) << "index 255 takes its palette colour";

    const uint8_t bgr[3 * 4 * 2 + 0] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12,
                                        13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
    HBITMAP twentyFour = CreateBitmap(4, 2, 1, 24, bgr);  // rows of 12 bytes, word-aligned
    ASSERT_NE(twentyFour, nullptr);
    s = manager->Registry().CreateSurfaceFromBitmap(twentyFour);
    DeleteObject(twentyFour);
    ASSERT_NE(s, nullptr);
    px = Pixels(s);
    // The bytes 1, 2, 3 are blue, green and red, and the conversion adds alpha 255.
    EXPECT_EQ(px[0], 0xFF030201u);
    // The last pixel has the bytes 22, 23 and 24 (0x16, 0x17, 0x18), so the second row is read
    // from byte 12.
    EXPECT_EQ(px[7], 0xFF181716u);

    const uint16_t sixteen[4] = {0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF};
    HBITMAP shorts = CreateBitmap(2, 2, 1, 16, sixteen);
    ASSERT_NE(shorts, nullptr);
    s = manager->Registry().CreateSurfaceFromBitmap(shorts);
    DeleteObject(shorts);
    ASSERT_NE(s, nullptr) << "an unsupported depth still gives a surface of the bitmap's size";
    EXPECT_EQ(s->Size().width, 2u);
    // The bitmap is white, so zeros show that nothing of it was copied.
    EXPECT_EQ(Pixels(s), std::vector<uint32_t>(4, 0u));
    // Fatal, because calling back() on an empty vector is undefined.
    ASSERT_FALSE(host.log.empty());
    EXPECT_EQ(host.log.back(), "16 bit bmp not supported.");

    EXPECT_EQ(manager->Registry().CreateSurfaceFromBitmap(nullptr), nullptr);
    // A brush is a live GDI handle of the wrong kind, so checking for null alone would not refuse
    // it.
    HBITMAP notABitmap = reinterpret_cast<HBITMAP>(CreateSolidBrush(RGB(1, 2, 3)));
    EXPECT_EQ(manager->Registry().CreateSurfaceFromBitmap(notABitmap), nullptr);
    DeleteObject(notABitmap);
}

TEST_F(SurfaceOps, CopyBitmapWholeAndRectangles)
{
    D3D11Surface* s = Make(6, 4, kBlue);
    HBITMAP eight = MakeEightBit(
        6, 4, [](uint32_t x, uint32_t y) { return uint8_t(x == 5 ? 255 : 10 * y + x); });
    ASSERT_TRUE(manager->Operations().CopyBitmap(s, eight, 0, 0, 0, 0));  // 0 x 0: the whole bitmap
    std::vector<uint32_t> px = Pixels(s);
    EXPECT_EQ(px[3 * 6 + 2], PaletteColour(32));
    EXPECT_EQ(px[3 * 6 + 5], 0xFFFFFFFFu);
    DeleteObject(eight);

    // A rectangle at (2, 3) of a 8 x 7 bitmap is 6 x 4: columns 2.., rows 3.., unmirrored.
    HBITMAP larger = MakeEightBit(8, 7, [](uint32_t x, uint32_t y) { return uint8_t(10 * y + x); });
    // A size of 0 takes what is left from the start: 8 - 2 = 6 columns and 7 - 3 = 4 rows, just
    // the size of the surface.
    ASSERT_TRUE(manager->Operations().CopyBitmap(s, larger, 2, 3, 0, 0));
    px = Pixels(s);
    EXPECT_EQ(px[0], PaletteColour(32));
    // The surface's last pixel comes from bitmap (7, 6), index 10 * 6 + 7 = 67.
    EXPECT_EQ(px[3 * 6 + 5], PaletteColour(67));
    EXPECT_FALSE(manager->Operations().CopyBitmap(s, larger, 9, 0, 0, 0));
    DeleteObject(larger);

    // 32 bits are copied with their alpha.
    std::vector<uint32_t> bits(24, 0x80112233u);
    HBITMAP thirtyTwo = CreateBitmap(6, 4, 1, 32, bits.data());
    ASSERT_TRUE(manager->Operations().CopyBitmap(s, thirtyTwo, 0, 0, 6, 4));
    EXPECT_EQ(Pixels(s), std::vector<uint32_t>(24, 0x80112233u));
    DeleteObject(thirtyTwo);

    // 24-bit rectangles are not converted: the surface is cleared, and the line is logged.
    std::vector<uint8_t> bgr(6 * 3 * 4, 0x55);
    HBITMAP twentyFour = CreateBitmap(6, 4, 1, 24, bgr.data());
    // The call reports success though no pixel is converted, so its result alone does not tell
    // that the copy took place. Making a new surface from a 24-bit bitmap does convert it.
    ASSERT_TRUE(manager->Operations().CopyBitmap(s, twentyFour, 0, 0, 0, 0));
    EXPECT_EQ(Pixels(s), std::vector<uint32_t>(24, 0u));
    EXPECT_EQ(host.log.back(), "24 bitmap rect not supported.");
    DeleteObject(twentyFour);
}

TEST_F(SurfaceOps, CopyBitmapOfAnotherSizeIsRefused)
{
    D3D11Surface* s = Make(128, 128, kBlue);
    std::vector<uint32_t> bits(100 * 100, 0xFFFFFFFFu);
    HBITMAP bitmap = CreateBitmap(100, 100, 1, 32, bits.data());
    // A copy never scales: 100 x 100 does not match the 128 x 128 surface, so it is refused and
    // the surface keeps its fill.
    EXPECT_FALSE(manager->Operations().CopyBitmap(s, bitmap, 0, 0, 0, 0));
    // Here null does not stand for the layer, unlike in the blits.
    EXPECT_FALSE(manager->Operations().CopyBitmap(nullptr, bitmap, 0, 0, 0, 0));
    EXPECT_FALSE(manager->Operations().CopyBitmap(s, nullptr, 0, 0, 0, 0));
    DeleteObject(bitmap);
    EXPECT_EQ(Pixels(s), std::vector<uint32_t>(128 * 128, Filled(kBlue)));
}

// ---------------------------------------------------------------------------------------------
// References, release and the queue
// ---------------------------------------------------------------------------------------------

TEST_F(SurfaceOps, ReferencesAndTheFiveFrameRelease)
{
    D3D11Surface* s = Make(8, 8, kBlue);
    D3D11Surface* other = Make(8, 8, kRed);
    // A surface starts with one reference. This makes two, so the first release leaves it usable
    // and the second takes it off the list.
    manager->Registry().AddReference(s);
    ASSERT_TRUE(manager->Registry().ReleaseSurface(s));
    EXPECT_TRUE(manager->Registry().IsSurface(s));
    EXPECT_TRUE(manager->Operations().Blit(other, 0, 0, s, 0))
        << "still usable with one reference left";
    ASSERT_TRUE(manager->Registry().ReleaseSurface(s));
    EXPECT_FALSE(manager->Registry().IsSurface(s));
    EXPECT_FALSE(manager->Operations().Blit(other, 0, 0, s, 0)) << "gone from the list at once";
    EXPECT_FALSE(manager->Registry().ReleaseSurface(s));
    EXPECT_EQ(manager->Registry().PendingReleaseCount(), 1u);
    // The surface outlives five sweeps and is destroyed by the sixth.
    for (int sweep = 0; sweep < 5; ++sweep) manager->SweepReleased();
    EXPECT_EQ(manager->Registry().PendingReleaseCount(), 1u);
    manager->SweepReleased();
    EXPECT_EQ(manager->Registry().PendingReleaseCount(), 0u);

    // The starting values differ from the layer's size, so the checks show that the call wrote
    // them.
    uint32_t w = 1, h = 1;
    EXPECT_TRUE(manager->Registry().GetSurfaceSize(nullptr, &w, &h));
    EXPECT_EQ(w, 256u);
    EXPECT_EQ(h, 192u);
    EXPECT_TRUE(
        manager->Registry().GetSurfaceSize(s, &w, &h));  // no longer held: outputs untouched
    // The pointer no longer leads to a surface and serves only as an address to look up. The call
    // still returns true, so 256 is left from the call before.
    EXPECT_EQ(w, 256u);
}

TEST_F(SurfaceOps, QueuedOperationsRunLaterAndKeepTheirSurfacesAlive)
{
    // Set after SetUp, so the pipeline is made directly and only what follows is queued.
    host.twoThreaded = true;
    D3D11Surface* target = manager->Registry().CreateSurface(16, 16);
    D3D11Surface* source = manager->Registry().CreateSurface(16, 16);
    ASSERT_TRUE(manager->Operations().FillSurface(target, kBlue));
    ASSERT_TRUE(manager->Operations().FillSurface(source, kRed));
    ASSERT_TRUE(manager->Operations().BlitRect(target, 4, 4, source, 0, 0, 4, 4, 0));
    ASSERT_TRUE(manager->Operations().FillRect(source, 0, 0, 0, 0, kGreen));
    // Making a surface is not queued: the four are two whole fills, the blit and the last fill.
    EXPECT_EQ(manager->Operations().QueuedOperationCount(), 4u);
    // Both released before anything ran; the sweeps run the queue before any destruction.
    ASSERT_TRUE(manager->Registry().ReleaseSurface(source));
    // Only the source has been released, with operations on it still queued. Ten sweeps are more
    // than the six a release takes, so both the queue and the pending list must be empty
    // afterwards.
    for (int frame = 0; frame < 10; ++frame) manager->SweepReleased();
    EXPECT_EQ(manager->Operations().QueuedOperationCount(), 0u);
    EXPECT_EQ(manager->Registry().PendingReleaseCount(), 0u);
    const std::vector<uint32_t> px = Pixels(target);
    // Pixel (5, 5) lies in the blitted square, columns and rows 4 to 7. It would be green if the
    // source's last fill had run before the blit.
    EXPECT_EQ(px[5 * 16 + 5], Filled(kRed)) << "the blit ran before the source's last fill";
    EXPECT_EQ(px[0], Filled(kBlue));
    // Each entry into the scene lock must have been matched by a leave, or the depth would not
    // return to 0.
    EXPECT_EQ(host.lockDepth, 0);
}

}  // namespace
