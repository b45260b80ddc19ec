// The scenarios the checkout ships parse, and the film's camera path is one flight: from its
// first frame to the cockpit the camera never moves more than 0.15 of its height above the
// ground, nor turns more than 1.5 degrees, from one frame to the next (in Earth's turning
// frame, where the base and the lander stand still), and the
// cockpit camera that takes over where the path comes to rest sits where the path put it,
// looking the same way.
#include "host/scenario/Scenario.h"
#include "host/world/CameraPath.h"
#include "host/world/HostMath.h"
#include "host/world/World.h"
#include "tests/support/HostRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

using namespace host;

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;

std::string Scenarios() { return corvane::test::RuntimeDir() + "\\scenarios\\"; }

}  // namespace

TEST(Scenarios, EveryShippedScenarioParses)
{
    for (const char* name : {"demo.json", "film.json", "launch_dialog.json", "planet_tiles.json"}) {
        std::string error;
        EXPECT_TRUE(LoadScenario(Scenarios() + name, error)) << name << ": " << error;
    }
}

TEST(Scenarios, TheFilmFliesOnePathWithoutAJumpIntoTheCockpit)
{
    std::string error;
    std::optional<Scenario> s = LoadScenario(Scenarios() + "film.json", error);
    ASSERT_TRUE(s) << error;
    const TimelineEvent* path = nullptr;
    const TimelineEvent* cockpit = nullptr;
    for (const TimelineEvent& e : s->timeline) {
        if (e.kind == TimelineEvent::Kind::CameraPath) {
            EXPECT_EQ(path, nullptr) << "one path";
            path = &e;
        }
        if (e.kind == TimelineEvent::Kind::Camera) cockpit = &e;
    }
    ASSERT_NE(path, nullptr);
    ASSERT_NE(cockpit, nullptr);
    const std::vector<CameraPathKey>& keys = path->cameraPath.keys;
    const int last = keys.back().frame;
    EXPECT_EQ(cockpit->frame, last);
    ASSERT_TRUE(s->frames);
    EXPECT_GT(*s->frames, last);

    World w;
    ASSERT_TRUE(w.Build(*s, error)) << error;
    const double step = s->clock.step;
    VECTOR3 lastPosition = {0, 0, 0};
    VECTOR3 lastForward = {0, 0, 0};
    double worstMove = 0.0, worstTurn = 0.0;
    int worstMoveFrame = -1, worstTurnFrame = -1;
    // The camera as the host flies a path: over its body by the pose alone.
    CameraSpec spec = w.Camera().spec;
    spec.position.reset();
    spec.target.clear();
    spec.direction.reset();
    spec.up.reset();
    for (int frame = 0; frame <= last; ++frame) {
        w.Update(s->clock.start + frame * step, frame > 0 ? step : 0.0);
        const CameraPathKey k = CameraPathPose(keys, frame);
        spec.body = path->cameraPath.body;
        spec.longitude = k.pose.longitude;
        spec.latitude = k.pose.latitude;
        spec.altitude = k.pose.altitude;
        spec.heading = k.pose.heading;
        spec.pitch = k.pose.pitch;
        ASSERT_TRUE(w.SetCamera(spec, error)) << error;
        // In the planet's turning frame, where the base and the lander stand still.
        const HostBody* body = w.Camera().proxy;
        ASSERT_NE(body, nullptr);
        const VECTOR3 position =
            TransposeMultiply(body->rotation, w.Camera().position - body->position);
        const VECTOR3 forward =
            TransposeMultiply(body->rotation, Column(w.Camera().rotation, 2));
        if (frame > 0) {
            // Against the height of the lower of the two frames (10 m at least).
            const double move =
                Length(position - lastPosition) / std::max(k.pose.altitude, 10.0);
            const double turn =
                std::acos(std::clamp(Dot(forward, lastForward), -1.0, 1.0)) / kDeg;
            if (move > worstMove) worstMove = move, worstMoveFrame = frame;
            if (turn > worstTurn) worstTurn = turn, worstTurnFrame = frame;
        }
        lastPosition = position;
        lastForward = forward;
    }
    EXPECT_LT(worstMove, 0.15) << "at frame " << worstMoveFrame;
    EXPECT_LT(worstTurn, 1.5) << "at frame " << worstTurnFrame;

    // The cockpit camera of the last frame, as the event makes it, where the path rests.
    CameraSpec inside = spec;
    ASSERT_TRUE(ApplyCameraChange(inside, cockpit->cameraChange, error)) << error;
    ASSERT_TRUE(w.SetCamera(inside, error)) << error;
    const HostBody* body = w.Camera().proxy;
    const VECTOR3 eye = TransposeMultiply(body->rotation, w.Camera().position - body->position);
    const VECTOR3 look = TransposeMultiply(body->rotation, Column(w.Camera().rotation, 2));
    EXPECT_LT(Length(eye - lastPosition), 0.01);
    EXPECT_LT(std::acos(std::min(1.0, Dot(look, lastForward))) / kDeg, 0.05);
    EXPECT_NEAR(inside.aperture, keys.back().aperture, 1e-9);
}
