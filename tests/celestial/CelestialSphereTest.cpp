// The celestial sphere on Wine's device: the catalogue variants as vertex buffers (none for an
// empty chunk), the host's parameters and its log line, a host that answers more constellation
// lines than it was given room for, and what a frame draws against a dark and a bright sky.
#include "celestial/CelestialSphere.h"

#include "celestial/CelestialGeometry.h"
#include "tests/support/TestDevice.h"
#include "tools/celgen/SkyGen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

using corvane::test::TestServices;

namespace {

class CelestialSphereTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        for (const celgen::OutputFile& f : celgen::MakeStarFixtures()) {
            std::ofstream out(f.name, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(f.bytes.data()),
                      std::streamsize(f.bytes.size()));
        }
    }

    void SetUp() override
    {
        ASSERT_HRESULT_SUCCEEDED(services.Create(64, 64));
        ASSERT_HRESULT_SUCCEEDED(CreateCelSphereEffect(services, effect));
        services.configParams[CFGPRM_STARRENDERPRM] = &starParams;
        services.configParams[CFGPRM_PLANETARIUMFLAG] = &flags;
    }
    void TearDown() override { ReleaseCelSphereEffect(effect); }

    std::unique_ptr<CelestialSphere> Make(const std::string& file)
    {
        return std::make_unique<CelestialSphere>(services, &effect, file);
    }

    TestServices services;
    CelSphereEffect effect;
    StarRenderPrm starParams = {0.0, 6.0, 0.1, true};
    uint32_t flags = 0;
};

TEST_F(CelestialSphereTest, CatalogueVariantsBecomeBuffers)
{
    const struct {
        const char* file;
        size_t buffers;
        uint32_t stars;
    } cases[] = {
        {"Star40000.bin", 2, 40000},
        {"Star32768.bin", 1, 32768},
        {"StarEarlyFaint.bin", 1, 10},
        {"StarAllFaint.bin", 0, 0},
        {"StarPartial.bin", 1, 3},
        {"StarEmpty.bin", 0, 0},
        {"NoSuchStar.bin", 0, 0},
    };
    for (const auto& c : cases) {
        const auto sphere = Make(c.file);
        EXPECT_EQ(sphere->StarBufferCount(), c.buffers) << c.file;
        EXPECT_EQ(sphere->StarCount(), c.stars) << c.file;
        EXPECT_EQ(sphere->Index()[0], c.stars) << c.file;
    }
    // Neither a missing file nor any of these writes a message.
    EXPECT_TRUE(services.log.empty()) << services.log.front();
}

TEST_F(CelestialSphereTest, InconsistentLimitsAreLoggedAndLoadedAtFullBrightness)
{
    starParams = {6.0, 6.0, 0.1, false};
    const auto sphere = Make("Star40000.bin");
    EXPECT_TRUE(services.LogHas("Inconsistent magnitude limits for background stars"));
    EXPECT_EQ(sphere->StarCount(), 40000u);
    // Every star has brightness 1: level 128, so index 127 still counts them all.
    EXPECT_EQ(sphere->Index()[127], 40000u);
    EXPECT_EQ(sphere->Index()[128], 0u);
}

TEST_F(CelestialSphereTest, HostAnsweringMoreLinesThanItHadRoomFor)
{
    services.constellations.assign(4 * 1200, 0.25f);
    services.constellationAnswer = 1200;
    EXPECT_EQ(Make("StarEmpty.bin")->ConstellationLineCount(), 1000u);
    services.constellations.assign(4 * 3, 0.25f);
    services.constellationAnswer = -1;
    EXPECT_EQ(Make("StarEmpty.bin")->ConstellationLineCount(), 3u);
    services.constellations.clear();
    EXPECT_EQ(Make("StarEmpty.bin")->ConstellationLineCount(), 0u);
}

TEST_F(CelestialSphereTest, SkyCutAndSwitchesInAFrame)
{
    services.constellations.assign(4 * 5, 0.25f);
    const auto sphere = Make("Star40000.bin");
    ID3D11RenderTargetView* target = services.main.view.Get();
    services.context->OMSetRenderTargets(1, &target, nullptr);
    const D3DXMATRIX viewProjection = D3DXMATRIX::Identity();

    sphere->Render(viewProjection, 0, 0.0f, nullptr);
    EXPECT_EQ(sphere->StarsDrawn(), 40000u);
    EXPECT_EQ(sphere->LineDraws(), 0u);

    const float grey[3] = {0.1f, 0.1f, 0.1f};
    sphere->Render(viewProjection, PLN_ENABLE | PLN_ECLIPTIC | PLN_ECL0 | PLN_CONST, 0.3f, grey);
    EXPECT_EQ(sphere->StarsDrawn(), sphere->Index()[38]);
    EXPECT_LT(sphere->StarsDrawn(), 40000u);
    EXPECT_GT(sphere->StarsDrawn(), 0u);
    // 10 latitude circles, 12 meridians, the 0 degree circle, the constellation lines.
    EXPECT_EQ(sphere->LineDraws(), 24u);

    const float day[3] = {0.4f, 0.6f, 0.9f};
    sphere->Render(viewProjection, PLN_ENABLE, 0.6f, day);
    EXPECT_EQ(sphere->StarsDrawn(), 0u);
}

}  // namespace
