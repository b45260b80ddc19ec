// The background's image sets on Wine's device: a whole set, incomplete ones (the level
// lowered and the views past it released), an empty name, a missing file and a name too long
// for the name buffer; its intensity against the sky glow; which patches face the view; and
// a frame's patches drawn from their tiles' images, alpha-blended by the intensity, in the
// order of the base tiles, with a patch template made in the test.
#include "celestial/CelestialBackground.h"

#include "client/D3D11Helpers.h"
#include "client/MathHelpers.h"
#include "platform/dds/DdsWriter.h"
#include "tests/support/TestDevice.h"
#include "tools/celgen/SkyGen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

using corvane::test::TestServices;

namespace {

constexpr double kPi = 3.14159265358979323846;

class CelestialBackgroundTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        CreateDirectoryA("Textures", nullptr);
        // Solid sets: every image grey but the first tiles of levels 7 and 8 of each
        // hemisphere (one row of one patch): red in the north, blue in the south.
        for (const auto& [name, images] :
             {std::pair<const char*, int>{"Solid", 501}, {"Solid137", 137}}) {
            std::vector<uint8_t> archive;
            for (int i = 0; i < images; ++i) {
                dds::Rgba8Image image;
                image.width = image.height = 8;
                const bool north = i == 37 || i == 137, south = i == 38 || i == 138;
                for (uint32_t p = 0; p < 64; ++p) {
                    const uint8_t rgba[4] = {uint8_t(north ? 255 : south ? 0 : 128), 0,
                                             uint8_t(south ? 255 : north ? 0 : 128), 255};
                    image.pixels.insert(image.pixels.end(), rgba, rgba + 4);
                }
                std::vector<uint8_t> file;
                ASSERT_TRUE(dds::MakeDdsFile(dds::DdsLayout::BC1, image, 1, false, file));
                archive.insert(archive.end(), file.begin(), file.end());
            }
            std::ofstream out(std::string("Textures\\") + name + ".tex",
                              std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(archive.data()),
                      std::streamsize(archive.size()));
        }
        for (const auto& [name, images] :
             {std::pair<const char*, int>{"Sky", 501}, {"Sky137", 137}, {"Sky40", 40},
              {"Sky12", 12}}) {
            std::vector<uint8_t> archive;
            ASSERT_TRUE(celgen::MakeSkyArchive(images, archive));
            std::ofstream out(std::string("Textures\\") + name + ".tex",
                              std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(archive.data()),
                      std::streamsize(archive.size()));
        }
    }

    void SetUp() override
    {
        ASSERT_HRESULT_SUCCEEDED(services.Create(64, 64));
        services.configParams[CFGPRM_CSPHERETEXTURE] = name;
        services.configParams[CFGPRM_CSPHEREINTENS] = &configuredIntensity;
    }

    void Name(const std::string& text)
    {
        std::snprintf(name, sizeof name, "%s", text.c_str());
    }

    TestServices services;
    char name[300] = {};
    double configuredIntensity = 0.8;
};

TEST_F(CelestialBackgroundTest, ImageSetsWholeIncompleteAndAbsent)
{
    const struct {
        std::string name;
        bool enabled;
        int read, level;
        size_t kept;
        int drawLevel;
    } cases[] = {
        {"Sky", true, 501, 8, 501, 8},
        {"Sky137", true, 137, 7, 137, 7},
        {"Sky40", true, 40, 6, 37, 6},   // the three views past level 6 released
        {"Sky12", true, 12, 4, 5, 0},    // below level 5 there are no patch rows to draw
        {"Missing", true, 0, 8, 0, 0},
        {"", false, 0, 8, 0, 0},
        {std::string(253, 'S'), true, 0, 8, 0, 0},  // 257 characters with ".tex": no such file
    };
    for (const auto& c : cases) {
        Name(c.name);
        CelestialBackground background(services);
        EXPECT_TRUE(background.Effect().Complete());
        EXPECT_EQ(background.Enabled(), c.enabled) << c.name;
        EXPECT_EQ(background.ImagesRead(), c.read) << c.name;
        EXPECT_EQ(background.Level(), c.level) << c.name;
        EXPECT_EQ(background.ViewsKept(), c.kept) << c.name;
        EXPECT_EQ(background.DrawLevel(), c.drawLevel) << c.name;
        if (c.kept > 0) {
            EXPECT_NE(background.TileView(int(c.kept) - 1), nullptr) << c.name;
            EXPECT_EQ(background.TileView(int(c.kept)), nullptr) << c.name;
        }
        EXPECT_EQ(background.TileView(-1), nullptr);
        EXPECT_EQ(background.TileView(501), nullptr);
    }
    EXPECT_TRUE(services.log.empty()) << services.log.front();
}

TEST_F(CelestialBackgroundTest, IntensityFadesAgainstTheSkyGlowAndTheViewTurnsWithR0)
{
    Name("Sky137");
    CelestialBackground background(services);
    const Matrix3d identity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    background.Update(identity, 20 * kPi / 180, 1280, 720, 0);
    EXPECT_FLOAT_EQ(background.CurrentIntensity(), 0.8f);
    background.Update(identity, 20 * kPi / 180, 1280, 720, 20);
    EXPECT_NEAR(background.CurrentIntensity(), 0.8 * std::exp(-1.0), 1e-6);
    EXPECT_NEAR(background.HalfFov(), std::atan(std::tan(20 * kPi / 180) * 1280 / 720), 1e-12);
    // Looking along global z: the view in the mesh frame is R0's third column.
    const Matrix3d r0 = BackgroundOrientation();
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(background.ViewDirection()[i], r0.m[i][2], 1e-12);

    Name("");
    CelestialBackground disabled(services);
    disabled.Update(identity, 0.3, 1280, 720, 0);
    EXPECT_EQ(disabled.CurrentIntensity(), 0.0f);
}

bool Always(const void*, const D3DXVECTOR3&, float) { return true; }

TEST_F(CelestialBackgroundTest, PatchesDrawnFromTheirTilesBlendedByTheIntensity)
{
    // A template made here: one row of one patch, a square in clip space that covers the
    // target when the patch world of patch 0 is undone by the view-projection.
    struct PlanetVertex {
        float position[3], normal[3], uv0[2], uv1[2];
    };
    const PlanetVertex quad[4] = {{{-1, -1, 0.5f}, {0, 0, 1}, {0, 1}, {0, 4}},
                                  {{-1, 1, 0.5f}, {0, 0, 1}, {0, 0}, {0, 0}},
                                  {{1, 1, 0.5f}, {0, 0, 1}, {1, 0}, {4, 0}},
                                  {{1, -1, 0.5f}, {0, 0, 1}, {1, 1}, {4, 4}}};
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    ComPtr<ID3D11Buffer> vertices, indexBuffer;
    ASSERT_HRESULT_SUCCEEDED(CreateImmutableBuffer(services.device.Get(), D3D11_BIND_VERTEX_BUFFER,
                                                   sizeof quad, quad, vertices));
    ASSERT_HRESULT_SUCCEEDED(CreateImmutableBuffer(services.device.Get(), D3D11_BIND_INDEX_BUFFER,
                                                   sizeof indices, indices, indexBuffer));
    const D3D11_INPUT_ELEMENT_DESC layout[] = {
        VertexElement("POSITION", DXGI_FORMAT_R32G32B32_FLOAT, 0),
        VertexElement("NORMAL", DXGI_FORMAT_R32G32B32_FLOAT, 12),
        VertexElement("TEXCOORD", DXGI_FORMAT_R32G32_FLOAT, 24),
        {"TEXCOORD", 1, DXGI_FORMAT_R32G32_FLOAT, 0, 32, D3D11_INPUT_PER_VERTEX_DATA, 0},
    };
    ComPtr<ID3D11VertexShader> unused;
    ComPtr<ID3D11InputLayout> planetLayout;
    ASSERT_HRESULT_SUCCEEDED(services.VertexShader("CelBackground.fx", "VS_CelBackground", layout,
                                                   4, unused, planetLayout));

    BackgroundPatchRow row;
    row.vertices = vertices.Get();
    row.indices = indexBuffer.Get();
    row.indexCount = 6;
    row.radius = 1;
    row.patches = 1;

    const struct {
        const char* set;
        int glow;
        double red, blue;  // expected, 0 .. 255
        int drawn;
    } cases[] = {
        // North (red x I, alpha I over black), then south (blue x I, alpha I) over it.
        {"Solid", 0, 255 * 0.8 * 0.8 * 0.2, 255 * 0.8 * 0.8, 2},
        {"Solid137", 0, 255 * 0.8 * 0.8 * 0.2, 255 * 0.8 * 0.8, 2},  // level 7's first tiles
        {"Solid", 20, 255 * 0.2943 * 0.2943 * 0.7057, 255 * 0.2943 * 0.2943, 2},
        {"Sky12", 0, 0, 0, 0},  // nothing below level 5
    };
    for (const auto& c : cases) {
        Name(c.set);
        CelestialBackground background(services);
        const Matrix3d identity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
        background.Update(identity, 0.5, 64, 64, c.glow);

        // View-projection = the inverse of patch 0's world: RY(pi) x 2000 R0.
        D3DXMATRIX world = D3DXMATRIX::Identity();
        const Matrix3d r0 = BackgroundOrientation();
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) world.m[i][j] = float(2000 * r0.m[i][j]);
        const D3DXMATRIX patchWorld = RotationY(float(kPi)) * world;
        BackgroundPass pass;
        ASSERT_HRESULT_SUCCEEDED(InvertAffine(patchWorld, &pass.viewProjection));
        pass.planetLayout = planetLayout.Get();
        pass.rows = &row;
        pass.rowCount = 1;
        pass.southernRotation = D3DXMATRIX::Identity();
        pass.sphereInView = Always;

        ID3D11RenderTargetView* target = services.main.view.Get();
        const float black[4] = {0, 0, 0, 0};
        services.context->ClearRenderTargetView(target, black);
        services.context->OMSetRenderTargets(1, &target, nullptr);
        D3D11_VIEWPORT viewport = {0, 0, 64, 64, 0, 1};
        services.context->RSSetViewports(1, &viewport);
        const float factor[4] = {1, 1, 1, 1};
        services.context->OMSetBlendState(services.shared.blendAlphaRGB.Get(), factor,
                                          0xFFFFFFFF);
        services.context->RSSetState(services.shared.rasterSolidNoCull.Get());
        EXPECT_EQ(background.Render(pass), c.drawn) << c.set;
        const std::vector<uint32_t> pixels = services.Read(services.main);
        ASSERT_EQ(pixels.size(), 64u * 64u);
        const uint32_t centre = pixels[32 * 64 + 32];
        EXPECT_NEAR(double((centre >> 16) & 0xFF), c.red, 2.5) << c.set << " glow " << c.glow;
        EXPECT_NEAR(double(centre & 0xFF), c.blue, 2.5) << c.set << " glow " << c.glow;
        EXPECT_EQ((centre >> 8) & 0xFF, 0u) << c.set;
    }
}

TEST(BackgroundPatches, CentresAndTheViewTest)
{
    // Row 0 of 2 rows, patch 0 of 4: latitude 22.5 degrees, longitude 45 + 180 degrees.
    double c[3];
    BackgroundPatchCentre(0, 2, 0, 4, false, c);
    const double lat = 22.5 * kPi / 180, lng = 225 * kPi / 180;
    EXPECT_NEAR(c[0], std::cos(lng) * std::cos(lat), 1e-12);
    EXPECT_NEAR(c[1], std::sin(lat), 1e-12);
    EXPECT_NEAR(c[2], std::sin(lng) * std::cos(lat), 1e-12);
    double s[3];
    BackgroundPatchCentre(0, 2, 0, 4, true, s);
    EXPECT_NEAR(s[0], c[0], 1e-12);
    EXPECT_NEAR(s[1], -c[1], 1e-12);
    EXPECT_NEAR(s[2], -c[2], 1e-12);

    // 34 rows (level 8): a patch reaches (pi / sqrt 2) / 34 = 3.74 degrees past its centre.
    const double view[3] = {1, 0, 0};
    const double halfFov = 30 * kPi / 180;
    const auto at = [](double degrees, double out[3]) {
        out[0] = std::cos(degrees * kPi / 180);
        out[1] = std::sin(degrees * kPi / 180);
        out[2] = 0;
    };
    double p[3];
    at(33.7, p);
    EXPECT_TRUE(BackgroundPatchNearView(p, view, 34, halfFov));
    at(33.8, p);
    EXPECT_FALSE(BackgroundPatchNearView(p, view, 34, halfFov));
    at(180, p);
    EXPECT_FALSE(BackgroundPatchNearView(p, view, 34, halfFov));
}

}  // namespace
