// PlanetScenes.cpp: the planet picture tests' geometry, scenarios, runs and pixels.
#include "tests/planetviews/PlanetScenes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace corvane::test {

// ---------------------------------------------------------------------------------------------
// Geometry
// ---------------------------------------------------------------------------------------------

double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vec Cross(Vec a, Vec b)
{
    // Follows the usual cyclic order, so swapping the arguments flips the sign. Project relies on
    // this: up x forward gives right, not left.
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Needs a vector of non-zero length, because a zero one divides by zero and yields no usable
// direction.
Vec Unit(Vec a) { return (1.0 / std::sqrt(Dot(a, a))) * a; }

Vec Direction(double lat, double lng)
{
    // Latitude is measured towards +y: (0, 0) gives (1, 0, 0), latitude 90 degrees gives (0, 1,
    // 0), and longitude 90 degrees on the equator gives (0, 0, 1).
    return {std::cos(lat) * std::cos(lng), std::sin(lat), std::cos(lat) * std::sin(lng)};
}

std::string Json(Vec v)
{
    std::ostringstream s;
    // 17 significant digits bring a double back exactly. The stream's default of 6 would round a
    // coordinate near 1.5e11 to steps of 1000 km, far coarser than the cameras' altitudes.
    s.precision(17);
    s << "[" << v.x << ", " << v.y << ", " << v.z << "]";
    return s.str();
}

std::string Camera::Keys() const
{
    // Returns bare keys without braces, so that Scenario can put them both in the top-level
    // "camera" and in a timeline entry.
    return R"("position": )" + Json(position) + R"(, "direction": )" + Json(forward) +
           R"(, "up": )" + Json(up) + R"(, "aperture": 20)";
}

bool Camera::Project(Vec point, double& px, double& py) const
{
    const Vec z = Unit(forward);
    // `up` only has to lean away from `forward`: the cross products rebuild a right-angled frame
    // from it. Parallel vectors would leave no right axis.
    const Vec x = Unit(Cross(up, z));
    const Vec y = Cross(z, x);
    const Vec p = point - position;
    // Must come before the divisions by depth below, which would mirror a point behind the camera
    // into the picture.
    if (Dot(p, z) <= 0) return false;
    const double t = std::tan(kAperture);
    // kAperture is half the vertical field of view, so the horizontal tangent is widened by 640 /
    // 480. A point straight ahead has ratio 0 and lands at (320, 240).
    px = (Dot(p, x) / Dot(p, z) / (t * kWidth / kHeight) + 1) * 0.5 * kWidth;
    py = (1 - Dot(p, y) / Dot(p, z) / t) * 0.5 * kHeight;
    return px >= 2 && py >= 2 && px < kWidth - 2 && py < kHeight - 2;
}

Camera Above(Vec planet, Vec up, double alt)
{
    Camera c;
    // `up` must have unit length, as `alt` is added to the radius before scaling.
    c.position = planet + (kRadius + alt) * up;
    c.forward = -1.0 * up;
    const Vec pole = {0, 1, 0};
    // Removes from the pole its part along `up`, which leaves north on the horizon. Directly over
    // a pole nothing remains to normalise, so `up` must not be the y axis.
    c.up = Unit(pole - Dot(pole, up) * up);
    return c;
}

// ---------------------------------------------------------------------------------------------
// Scenarios and runs
// ---------------------------------------------------------------------------------------------

std::string ClientConfig(int tileFrequency)
{
    return R"("clientFiles": [{"file": "Corvane.cfg", "lines": ["Threading = 0",
        "Supported AA modes = 1", "Selected AA mode = 0", "AA_mode_0 = No AA",
        "AA_mode_0_count = 1", "AA_mode_0_quality = 0",
        "Planet tile loading frequency = )" +
           std::to_string(tileFrequency) + R"("]}])";
}

std::string Bodies(const std::vector<PlanetBody>& planets)
{
    std::string json = R"("bodies": [{"name": "Sun", "type": "star"})";
    for (const PlanetBody& p : planets) {
        // `extra` lands inside "params" and `more` after its closing brace, so each must bring its
        // own leading comma when not empty.
        json += R"(, {"name": ")" + p.name + R"(", "radius": 6.371e6, "position": )" +
                Json(p.position) + R"(, "params": {"maxLevel": )" + std::to_string(p.maxLevel) +
                p.extra + "}" + p.more + "}";
    }
    return json + "]";
}

std::string Scenario(const std::string& config, const std::vector<PlanetBody>& planets,
                     const std::vector<Camera>& cameras, const std::string& more)
{
    std::string timeline, shots;
    for (size_t i = 0; i < cameras.size(); ++i) {
        // Camera 0 is the scenario's starting camera, so timeline entries begin with the second.
        // Two cameras give 6 frames, one jump at frame 3 and screenshots at 2 and 5.
        if (i > 0) {
            timeline += (timeline.empty() ? "" : ", ") + std::string(R"({"frame": )") +
                        std::to_string(3 * i) + R"(, "camera": {)" + cameras[i].Keys() + "}}";
            shots += ", ";
        }
        shots += std::to_string(3 * i + 2);
    }
    // Reads cameras[0], so the list must not be empty. `more` is joined with a comma only when
    // there is something to add, which keeps the JSON valid.
    return R"({"title": "planet views", "frames": )" + std::to_string(3 * cameras.size()) +
           R"(, "video": {"width": 640, "height": 480}, "screenshots": {"frames": [)" + shots +
           R"(]}, "config": {)" + config + "}, " + Bodies(planets) + R"(, "camera": {)" +
           cameras[0].Keys() + R"(}, "timeline": [)" + timeline + "]" +
           (more.empty() ? "" : ", " + more) + "}";
}

HostRunResult RunPlanets(const std::string& name, const std::string& json, size_t shots,
                         const std::string& client)
{
    // The checks below are EXPECTs, since googletest's fatal ASSERTs cannot be used in a function
    // that returns a value. The run comes back even after a failure, and callers look at the
    // screenshot count before going on.
    HostRunResult run = RunClient(name, json, client);
    EXPECT_TRUE(run.started) << run.error;
    EXPECT_EQ(run.exitCode, 0) << run.log;
    EXPECT_EQ(run.screenshots.size(), shots) << run.log;
    EXPECT_FALSE(run.LogHas("not built")) << run.log;
    EXPECT_FALSE(run.LogHas("message box")) << run.log;
    return run;
}

Image Shot(const HostRunResult& run, size_t index)
{
    Image image;
    std::string error;
    // The index test comes first, so a missing screenshot is reported without touching the list;
    // the error text is then empty.
    if (index >= run.screenshots.size() || !ReadPng(run.screenshots[index], image, error))
        ADD_FAILURE() << "screenshot " << index << ": " << error;
    return image;
}

// ---------------------------------------------------------------------------------------------
// Pixels
// ---------------------------------------------------------------------------------------------

int Brightest(uint32_t c) { return std::max({R(c), G(c), B(c)}); }

uint32_t Around(const Image& image, double x, double y)
{
    int r = 0, g = 0, b = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            // Coordinates are truncated to a pixel and its neighbours read, so the point must lie
            // at least one pixel inside the image. The 2-pixel margin of Project guarantees that
            // for a kWidth x kHeight picture.
            const uint32_t c = image.Rgb(unsigned(int(x) + dx), unsigned(int(y) + dy));
            r += R(c), g += G(c), b += B(c);
        }
    // Channels are averaged apart so that none carries into the next; the division rounds down, so
    // a sum of 2290 gives 254.
    return uint32_t(r / 9) << 16 | uint32_t(g / 9) << 8 | uint32_t(b / 9);
}

bool ColourAt(const Image& image, const Camera& camera, Vec planet, double latDeg,
              double lngDeg, uint32_t& colour, double radius)
{
    double px, py;
    // Only the frame is tested, not whether the sphere itself hides the point: callers must pick
    // directions on the camera's side. `colour` stays untouched on false.
    if (!camera.Project(planet + radius * Direction(latDeg * kDeg, lngDeg * kDeg), px, py))
        return false;
    colour = Around(image, px, py);
    return true;
}

}  // namespace corvane::test
