// The host's camera driven by itself: camera paths through key poses (the monotone cubic of
// each channel, the altitude by its logarithm, the path reader and its errors) and the motion
// of the camera keys over a body and in a cockpit, checked against spherical trigonometry
// worked out apart from the host's vector code.
#include "host/scenario/Scenario.h"
#include "host/world/CameraKeys.h"
#include "host/world/CameraPath.h"
#include "host/world/HostMath.h"
#include "host/world/World.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace host;

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;
constexpr double kRadius = 6.371e6;

CameraPathKey Key(int frame, double lng, double lat, double alt, double heading = 0,
                  double pitch = 0)
{
    CameraPathKey k;
    k.frame = frame;
    k.pose = {lng * kDeg, lat * kDeg, alt, heading * kDeg, pitch * kDeg};
    return k;
}

// The derivative of one channel of the path by frames, from the left or the right of frame.
template <typename Channel>
double Slope(const std::vector<CameraPathKey>& keys, double frame, double side, Channel channel)
{
    const double h = 1e-6;
    const double a = channel(CameraPathPose(keys, frame));
    const double b = channel(CameraPathPose(keys, frame + side * h));
    return (b - a) / (side * h);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Camera paths
// ---------------------------------------------------------------------------------------------

TEST(CameraPath, PassesEveryKeyWithoutOvershootOrJump)
{
    // Unevenly spaced keys; longitude rises, then falls back (a turning point at frame 30);
    // altitude falls from orbit to the ground by five orders of magnitude.
    const std::vector<CameraPathKey> keys = {
        Key(0, 10, 0, 2.0e7, 0, -90),   Key(10, 20, 5, 2.0e6, 40, -60),
        Key(30, 40, 6, 2.0e4, 80, -30), Key(35, 30, 8, 500, 100, -10),
        Key(80, 25, 9, 20, 120, 0)};
    for (const CameraPathKey& k : keys) {
        const CameraPathKey at = CameraPathPose(keys, k.frame);
        EXPECT_NEAR(at.pose.longitude, k.pose.longitude, 1e-12) << "frame " << k.frame;
        EXPECT_NEAR(at.pose.latitude, k.pose.latitude, 1e-12) << "frame " << k.frame;
        EXPECT_NEAR(at.pose.altitude, k.pose.altitude, 1e-6 * k.pose.altitude);
        EXPECT_NEAR(at.pose.heading, k.pose.heading, 1e-12);
        EXPECT_NEAR(at.pose.pitch, k.pose.pitch, 1e-12);
    }
    // Between two keys every channel stays within their values, and where the keys on both
    // sides go the same way it is monotone.
    for (size_t i = 0; i + 1 < keys.size(); ++i) {
        const CameraPathKey& a = keys[i];
        const CameraPathKey& b = keys[i + 1];
        double lastAlt = a.pose.altitude;
        for (double f = a.frame; f <= b.frame; f += 0.25) {
            const BodyCameraPose p = CameraPathPose(keys, f).pose;
            EXPECT_GE(p.longitude, std::min(a.pose.longitude, b.pose.longitude) - 1e-12) << f;
            EXPECT_LE(p.longitude, std::max(a.pose.longitude, b.pose.longitude) + 1e-12) << f;
            EXPECT_LE(p.altitude, lastAlt * (1 + 1e-12)) << f;
            EXPECT_GE(p.altitude, b.pose.altitude * (1 - 1e-12)) << f;
            lastAlt = p.altitude;
        }
    }
    // No jump in speed at an inner key: the slopes from both sides agree; and at the turning
    // point of the longitude, and at both ends, the channel is at rest.
    auto lng = [](const CameraPathKey& k) { return k.pose.longitude; };
    auto logAlt = [](const CameraPathKey& k) { return std::log1p(k.pose.altitude); };
    for (double f : {10.0, 35.0}) {
        EXPECT_NEAR(Slope(keys, f, -1, lng), Slope(keys, f, 1, lng), 1e-6) << f;
        EXPECT_NEAR(Slope(keys, f, -1, logAlt), Slope(keys, f, 1, logAlt), 1e-3) << f;
        EXPECT_GT(std::abs(Slope(keys, f, 1, logAlt)), 0.01) << f;
    }
    EXPECT_NEAR(Slope(keys, 30, -1, lng), 0.0, 1e-6);
    EXPECT_NEAR(Slope(keys, 30, 1, lng), 0.0, 1e-6);
    EXPECT_NEAR(Slope(keys, 0, 1, lng), 0.0, 1e-6);
    EXPECT_NEAR(Slope(keys, 80, -1, logAlt), 0.0, 1e-6);

    // Before the first key and after the last the path holds their poses.
    EXPECT_DOUBLE_EQ(CameraPathPose(keys, -5).pose.altitude, 2.0e7);
    EXPECT_NEAR(CameraPathPose(keys, 500).pose.altitude, 20.0, 1e-9);
    // Halfway between two keys alone, the altitude is the geometric mean of 1 m plus each.
    const std::vector<CameraPathKey> two = {Key(0, 0, 0, 1.0e6), Key(100, 0, 0, 99.0)};
    EXPECT_NEAR(CameraPathPose(two, 50).pose.altitude, std::sqrt(1.000001e6 * 100.0) - 1.0, 1e-6);
    // One key: a camera held still; no keys: the default pose.
    const std::vector<CameraPathKey> one = {Key(7, 5, 6, 700, 10, 20)};
    EXPECT_NEAR(CameraPathPose(one, 0).pose.latitude, 6 * kDeg, 1e-15);
    EXPECT_NEAR(CameraPathPose(one, 99).pose.pitch, 20 * kDeg, 1e-15);
    EXPECT_EQ(CameraPathPose({}, 3).pose.altitude, 0.0);
}

TEST(CameraPath, ReaderKeepsOmittedValuesAndRefusesBadKeys)
{
    std::string error;
    auto s = ParseScenario(R"({"bodies": [{"name": "Sun", "type": "star"}, {"name": "E"}],
        "timeline": [{"frame": 4, "cameraPath": {"body": "E", "keys": [
            {"frame": 4, "lng": 10, "lat": 20, "alt": 3000, "heading": 370, "pitch": -45,
             "aperture": 30},
            {"frame": 10, "alt": 50},
            {"frame": 12, "lat": -5, "aperture": 10}]}}]})",
                           error);
    ASSERT_TRUE(s) << error;
    ASSERT_EQ(s->timeline.size(), 1u);
    const TimelineEvent& e = s->timeline[0];
    EXPECT_EQ(e.kind, TimelineEvent::Kind::CameraPath);
    EXPECT_EQ(e.cameraPath.body, "E");
    ASSERT_EQ(e.cameraPath.keys.size(), 3u);
    const CameraPathKey& second = e.cameraPath.keys[1];
    EXPECT_EQ(second.frame, 10);
    EXPECT_NEAR(second.pose.longitude, 10 * kDeg, 1e-12);
    EXPECT_NEAR(second.pose.latitude, 20 * kDeg, 1e-12);
    EXPECT_EQ(second.pose.altitude, 50.0);
    EXPECT_NEAR(second.pose.heading, 370 * kDeg, 1e-12);  // not wrapped
    EXPECT_NEAR(second.aperture, 30 * kDeg, 1e-12);
    EXPECT_NEAR(e.cameraPath.keys[2].pose.latitude, -5 * kDeg, 1e-12);
    EXPECT_NEAR(e.cameraPath.keys[2].aperture, 10 * kDeg, 1e-12);

    struct Bad {
        const char* path;
        const char* place;
    };
    const Bad cases[] = {
        {R"({"keys": [{"frame": 0}]})", "timeline[0].cameraPath.body"},
        {R"({"body": "E", "keys": []})", "timeline[0].cameraPath.keys"},
        {R"({"body": "E"})", "timeline[0].cameraPath.keys"},
        {R"({"body": "E", "keys": [{"lng": 3}]})", "timeline[0].cameraPath.keys[0].frame"},
        {R"({"body": "E", "keys": [{"frame": 5}, {"frame": 5}]})",
         "timeline[0].cameraPath.keys[1].frame"},
        {R"({"body": "E", "keys": [{"frame": 5}, {"frame": 2}]})",
         "timeline[0].cameraPath.keys[1].frame"},
        {R"({"body": "E", "keys": [{"frame": 0, "alt": -1}]})",
         "timeline[0].cameraPath.keys[0].alt"},
        {R"({"body": "E", "keys": [{"frame": 0, "lat": 91}]})",
         "timeline[0].cameraPath.keys[0].lat"},
        {R"({"body": "E", "keys": [{"frame": 0, "pitch": -95}]})",
         "timeline[0].cameraPath.keys[0].pitch"},
        {R"({"body": "E", "keys": [{"frame": 0, "aperture": 0}]})",
         "timeline[0].cameraPath.keys[0].aperture"},
        {R"({"body": "E", "keys": [{"frame": 0, "roll": 3}]})", "timeline[0].cameraPath.keys[0]"},
        {R"({"body": "E", "keys": [{"frame": 0, "alt": "high"}]})",
         "timeline[0].cameraPath.keys[0].alt"},
        {R"({"body": "E", "keys": {"frame": 0}})", "timeline[0].cameraPath.keys"},
        {R"([1, 2])", "timeline[0].cameraPath"},
    };
    for (const Bad& c : cases) {
        const std::string text =
            std::string(R"({"timeline": [{"frame": 0, "cameraPath": )") + c.path + "}]}";
        std::string why;
        EXPECT_FALSE(ParseScenario(text, why)) << c.path;
        EXPECT_EQ(why.rfind(c.place, 0), 0u) << c.path << " -> " << why;
    }
}

// ---------------------------------------------------------------------------------------------
// Camera keys
// ---------------------------------------------------------------------------------------------

TEST(CameraKeys, MotionOverABodyFollowsGreatCirclesAtSpeedsOfTheAltitude)
{
    CameraKeys none;
    CameraKeys forward;
    forward.forward = true;
    CameraKeys back;
    back.back = true;
    CameraKeys right;
    right.right = true;
    CameraKeys left;
    left.left = true;
    CameraKeys forwardRight = forward;
    forwardRight.right = true;
    CameraKeys both = forward;
    both.back = true;
    CameraKeys climb;
    climb.climb = true;
    CameraKeys descend;
    descend.descend = true;
    CameraKeys turnRight;
    turnRight.turn = turnRight.right = true;
    CameraKeys turnUp;
    turnUp.turn = turnUp.forward = true;
    CameraKeys turnDownClimb;
    turnDownClimb.turn = turnDownClimb.back = turnDownClimb.climb = true;

    // Independent of the host's vectors: the destination and final bearing of a great circle
    // on a sphere from latitude lat (deg) on course (deg) over the angle d (rad).
    auto destinationLat = [](double lat, double course, double d) {
        return std::asin(std::sin(lat * kDeg) * std::cos(d) +
                         std::cos(lat * kDeg) * std::sin(d) * std::cos(course * kDeg));
    };
    auto destinationLng = [&](double lng, double lat, double course, double d) {
        const double lat2 = destinationLat(lat, course, d);
        return lng * kDeg + std::atan2(std::sin(course * kDeg) * std::sin(d) * std::cos(lat * kDeg),
                                       std::cos(d) - std::sin(lat * kDeg) * std::sin(lat2));
    };
    auto finalBearing = [&](double lng, double lat, double course, double d) {
        const double lat1 = lat * kDeg;
        const double lat2 = destinationLat(lat, course, d);
        const double dl = destinationLng(lng, lat, course, d) - lng * kDeg;
        // The bearing from the destination back to the start, turned half a circle.
        return std::atan2(std::sin(dl) * std::cos(lat1),
                          std::sin(lat2) * std::cos(lat1) * std::cos(dl) -
                              std::cos(lat2) * std::sin(lat1));
    };

    const double dt = 0.5;
    // The angle a step covers at altitude alt: speed alt (1/s) times dt over the radius.
    auto angle = [&](double alt) { return std::max(alt, 10.0) * dt / (kRadius + alt); };
    struct Case {
        const char* what;
        BodyCameraPose from;  // degrees and metres here, converted below
        CameraKeys keys;
        BodyCameraPose to;
    };
    const double a1 = angle(1.0e5) / kDeg;
    const double a2 = angle(2.0e6);
    const double a3 = angle(5.0) / kDeg;
    const Case cases[] = {
        {"nothing held", {30, 40, 1e5, 10, -5}, none, {30, 40, 1e5, 10, -5}},
        {"north along a meridian", {30, 0, 1e5, 0, -5}, forward, {30, a1, 1e5, 0, -5}},
        {"back south", {30, 0, 1e5, 0, 0}, back, {30, -a1, 1e5, 0, 0}},
        {"sideways east along the equator", {30, 0, 1e5, 0, 0}, right, {30 + a1, 0, 1e5, 0, 0}},
        {"sideways west", {30, 0, 1e5, 0, 0}, left, {30 - a1, 0, 1e5, 0, 0}},
        {"east along the equator", {30, 0, 1e5, 90, 0}, forward, {30 + a1, 0, 1e5, 90, 0}},
        {"opposite keys cancel", {30, 0, 1e5, 90, 0}, both, {30, 0, 1e5, 90, 0}},
        {"north-east from 45 N, 2000 km up",
         {-170, 45, 2e6, 45, -20},
         forward,
         {destinationLng(-170, 45, 45, a2) / kDeg, destinationLat(45, 45, a2) / kDeg, 2e6,
          finalBearing(-170, 45, 45, a2) / kDeg, -20}},
        {"forward and right: course 45 degrees right of the heading, the heading carried",
         {-170, 45, 2e6, 0, 0},
         forwardRight,
         {destinationLng(-170, 45, 45, a2) / kDeg, destinationLat(45, 45, a2) / kDeg, 2e6,
          finalBearing(-170, 45, 45, a2) / kDeg - 45, 0}},
        {"west across the date line", {-179.9, 0, 1e5, 270, 0}, forward,
         {-179.9 - a1, 0, 1e5, 270, 0}},
        {"below 10 m at the speed of 10 m", {0, 0, 5, 0, 0}, forward, {0, a3, 5, 0, 0}},
        {"climbing by half the altitude in half a second", {0, 0, 1e4, 0, 0}, climb,
         {0, 0, 1.5e4, 0, 0}},
        {"descending", {0, 0, 1e4, 0, 0}, descend, {0, 0, 5e3, 0, 0}},
        {"descending at 12 m", {0, 0, 12, 0, 0}, descend, {0, 0, 6, 0, 0}},
        {"descending stops at 1 m", {0, 0, 3, 0, 0}, descend, {0, 0, 1, 0, 0}},
        {"below 1 m it stays", {0, 0, 0.5, 0, 0}, descend, {0, 0, 0.5, 0, 0}},
        {"turning right", {0, 0, 1e4, 350, 0}, turnRight, {0, 0, 1e4, 372.5, 0}},
        {"turning up", {0, 0, 1e4, 0, 10}, turnUp, {0, 0, 1e4, 0, 32.5}},
        {"turning up stops at 89 degrees", {0, 0, 1e4, 0, 80}, turnUp, {0, 0, 1e4, 0, 89}},
        {"turning down while climbing", {0, 0, 1e4, 0, 0}, turnDownClimb,
         {0, 0, 1.5e4, 0, -22.5}},
    };
    for (const Case& c : cases) {
        const BodyCameraPose from = {c.from.longitude * kDeg, c.from.latitude * kDeg,
                                     c.from.altitude, c.from.heading * kDeg, c.from.pitch * kDeg};
        const BodyCameraPose p = MoveBodyCamera(from, c.keys, kRadius, dt);
        EXPECT_NEAR(p.longitude / kDeg, c.to.longitude, 1e-9) << c.what;
        EXPECT_NEAR(p.latitude / kDeg, c.to.latitude, 1e-9) << c.what;
        EXPECT_NEAR(p.altitude, c.to.altitude, 1e-6) << c.what;
        EXPECT_NEAR(p.heading / kDeg, c.to.heading, 1e-9) << c.what;
        EXPECT_NEAR(p.pitch / kDeg, c.to.pitch, 1e-9) << c.what;
    }
}

TEST(CameraKeys, PoseOfTheWorldsCameraAndTheCockpitView)
{
    // The world places a camera by a pose; the pose worked out from where that camera is and
    // looks gives the same numbers back (the planet turned and tilted).
    std::string error;
    auto s = ParseScenario(R"({"bodies": [{"name": "Sun", "type": "star"},
        {"name": "E", "position": [1.5e11, 0, 0],
         "rotation": {"period": 86400, "offset": 30, "obliquity": 23.5}}],
        "camera": {"body": "E", "lng": -120, "lat": 35, "alt": 25000, "heading": 250,
                   "pitch": -30}})",
                           error);
    ASSERT_TRUE(s) << error;
    World w;
    ASSERT_TRUE(w.Build(*s, error)) << error;
    w.Update(5000.0, 5000.0);
    const HostBody* e = w.Body(1);
    const CameraState& c = w.Camera();
    const BodyCameraPose p =
        BodyPoseOf(TransposeMultiply(e->rotation, c.position - e->position),
                   TransposeMultiply(e->rotation, Column(c.rotation, 2)), e->size);
    EXPECT_NEAR(p.longitude / kDeg, -120, 1e-9);
    EXPECT_NEAR(p.latitude / kDeg, 35, 1e-9);
    EXPECT_NEAR(p.altitude, 25000, 1e-5);
    EXPECT_NEAR(std::remainder(p.heading / kDeg - 250, 360), 0, 1e-9);
    EXPECT_NEAR(p.pitch / kDeg, -30, 1e-9);

    // In a cockpit the arrows turn the view, with the modifier or without; Page keys do not.
    CameraKeys right;
    right.right = true;
    CameraKeys turnUp;
    turnUp.turn = turnUp.forward = true;
    CameraKeys climb;
    climb.climb = true;
    const VECTOR3 ahead = {0, 0, 1};
    VECTOR3 v = TurnCockpitView(ahead, right, 1.0);
    EXPECT_NEAR(v.x, std::sin(45 * kDeg), 1e-12);
    EXPECT_NEAR(v.z, std::cos(45 * kDeg), 1e-12);
    v = TurnCockpitView(ahead, turnUp, 0.5);
    EXPECT_NEAR(v.y, std::sin(22.5 * kDeg), 1e-12);
    EXPECT_NEAR(v.x, 0.0, 1e-12);
    v = TurnCockpitView(ahead, climb, 1.0);
    EXPECT_NEAR(v.z, 1.0, 1e-12);
    v = TurnCockpitView({0, 1, 0.01}, turnUp, 1.0);  // straight up is as far as 89 degrees
    EXPECT_NEAR(v.y, std::sin(89 * kDeg), 1e-12);

    // The cockpit's eye: the HUD mesh's offset, else the first mesh seen in the virtual
    // cockpit, else the vessel's origin; an index past the list falls through.
    VesselSpec vessel;
    vessel.meshes.resize(3);
    vessel.meshes[0].offset = {1, 0, 0};
    vessel.meshes[1].offset = {0, 2, 0};
    vessel.meshes[1].visibility = 0x4;
    vessel.meshes[2].offset = {0, 0, 3};
    EXPECT_FALSE(vessel.HasVcDisplays());
    EXPECT_TRUE(HasVirtualCockpit(vessel));
    EXPECT_EQ(CockpitEye(vessel).y, 2.0);
    vessel.vcHud = {2, 0};
    EXPECT_EQ(CockpitEye(vessel).z, 3.0);
    vessel.vcHud = {7, 0};
    EXPECT_EQ(CockpitEye(vessel).y, 2.0);
    vessel.meshes[1].visibility = 0x1;
    vessel.vcHud = {-1, -1};
    EXPECT_FALSE(HasVirtualCockpit(vessel));
    const VECTOR3 origin = CockpitEye(vessel);
    EXPECT_EQ(origin.x + origin.y + origin.z, 0.0);
}
