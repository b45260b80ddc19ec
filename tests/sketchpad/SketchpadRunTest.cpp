// The sketchpads under the reference host: its MFDs and HUD (every sketchpad operation, the
// host's text boxes and polygon lists included) drawn through CorvaneSketchpadCheck.dll in
// each sketchpad mode, with the pads each mode gives and the pixels they drew.
#include "tests/support/CorvaneRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using corvane::test::HostRunResult;
using corvane::test::LinesWith;
using corvane::test::RunClient;
using corvane::test::ScenarioJson;

struct Report {
    int gpu = -1, gdi = -1, mfd = -1, hud = -1, layer = -1;
};

Report ReadReport(const HostRunResult& run)
{
    Report r;
    for (const std::string& line : LinesWith(run, "sketchpad check: frame 3:")) {
        std::sscanf(line.c_str(),
                    "sketchpad check: frame 3: GPU pads %d, GDI pads %d, MFD 0 green %d, "
                    "MFD 10 green %d, layer green %d",
                    &r.gpu, &r.gdi, &r.mfd, &r.hud, &r.layer);
    }
    return r;
}

std::string ConfigWithMode(int mode)
{
    std::string lines = "\"Threading = 0\", \"Supported AA modes = 1\", \"Selected AA mode = 0\", "
                        "\"AA_mode_0 = No AA\", \"AA_mode_0_count = 1\", \"AA_mode_0_quality = 0\", "
                        "\"Sketchpad mode = " + std::to_string(mode) + "\"";
    return "\"clientFiles\": [{\"file\": \"Corvane.cfg\", \"lines\": [" + lines + "]}], "
           "\"overlay\": {\"mfds\": true, \"mfdSize\": 128, \"hud\": true}";
}

TEST(SketchpadRun, EveryModeDrawsTheHostsMfdsAndHud)
{
    const struct {
        int mode;
        int gpu, gdi;  // 11 MFDs (MFD 10 as the HUD surface, always GPU) and the back buffer
    } cases[] = {{0, 1, 11}, {1, 2, 10}, {2, 12, 0}};
    int mfdGreen[3] = {};
    for (const auto& c : cases) {
        const std::string name = "sketchpad-mode-" + std::to_string(c.mode);
        const HostRunResult run = RunClient(name, ScenarioJson(5, ConfigWithMode(c.mode)),
                                            "CorvaneSketchpadCheck");
        ASSERT_TRUE(run.started) << run.error;
        EXPECT_EQ(run.exitCode, 0) << name << "\n" << run.log;
        const Report r = ReadReport(run);
        EXPECT_EQ(r.gpu, c.gpu) << name << "\n" << run.log;
        EXPECT_EQ(r.gdi, c.gdi) << name;
        EXPECT_GT(r.mfd, 200) << name;
        EXPECT_GT(r.hud, 200) << name;
        EXPECT_GT(r.layer, 200) << name;
        EXPECT_FALSE(run.LogHas("Shader ")) << name << ": an effect did not build";
        mfdGreen[c.mode] = r.mfd;
    }
    // MFD 0 drawn by GDI (mode 0) and by the GPU (mode 2): the same page to a pixel's edge.
    EXPECT_NEAR(mfdGreen[2], mfdGreen[0], 0.25 * mfdGreen[0]);
}

}  // namespace
