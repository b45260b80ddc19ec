// PlanetScenes.h: what the planet picture tests share: the geometry of a planet without
// rotation (its frame is the global one) and of the host's camera, where a point of the
// planet lands on the screenshot, the scenarios of planets seen by a row of cameras, the runs
// of the host with Corvane and the pixels read back from their screenshots.
#pragma once

#include "tests/support/CorvaneRun.h"
#include "tests/support/PngImage.h"

#include <cstdint>
#include <string>
#include <vector>

namespace corvane::test {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180;
constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr double kAperture = 20 * kDeg;
constexpr double kRadius = 6.371e6;
constexpr double kSunDistance = 1.5e11;

// ---------------------------------------------------------------------------------------------
// Geometry
// ---------------------------------------------------------------------------------------------

struct Vec {
    double x, y, z;
};
inline Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec operator*(double s, Vec a) { return {s * a.x, s * a.y, s * a.z}; }
double Dot(Vec a, Vec b);
Vec Cross(Vec a, Vec b);
Vec Unit(Vec a);
// (cos lat cos lng, sin lat, cos lat sin lng), radians: the mesh frame.
Vec Direction(double lat, double lng);
std::string Json(Vec v);

// The host's camera frame (columns right, up, forward; right = up x forward) and the client's
// perspective: where a global point lands, in pixels.
struct Camera {
    Vec position;
    Vec forward;
    Vec up = {0, 1, 0};

    std::string Keys() const;
    // False when the point is behind the camera or within 2 pixels of the frame's edge.
    bool Project(Vec point, double& px, double& py) const;
};

// A camera `alt` metres straight above a direction of a planet at `planet`, north up.
Camera Above(Vec planet, Vec up, double alt);

// ---------------------------------------------------------------------------------------------
// Scenarios and runs
// ---------------------------------------------------------------------------------------------

// A whole "Corvane.cfg" (so it is read as it is) with the tile loader's frequency.
std::string ClientConfig(int tileFrequency);

struct PlanetBody {
    std::string name;
    Vec position;
    int maxLevel = 8;
    std::string extra = "";  // more keys of "params"
    std::string more = "";   // more keys of the body ("atmosphere", ...)
};
std::string Bodies(const std::vector<PlanetBody>& planets);

// Frames 0 .. 3n - 1: camera k from frame 3k, its screenshot at frame 3k + 2. The frame of a
// camera's jump is drawn with coarse levels (the rotation cap), and a screenshot may show the
// frame presented before its own: two frames later both are drawn at the planet's level.
std::string Scenario(const std::string& config, const std::vector<PlanetBody>& planets,
                     const std::vector<Camera>& cameras, const std::string& more = "");

// The host with `client`; every expectation of a clean run checked.
HostRunResult RunPlanets(const std::string& name, const std::string& json, size_t shots,
                         const std::string& client = "Corvane");
Image Shot(const HostRunResult& run, size_t index);

// ---------------------------------------------------------------------------------------------
// Pixels
// ---------------------------------------------------------------------------------------------

inline int R(uint32_t c) { return int(c >> 16 & 0xFF); }
inline int G(uint32_t c) { return int(c >> 8 & 0xFF); }
inline int B(uint32_t c) { return int(c & 0xFF); }
int Brightest(uint32_t c);

// The mean of the 3 x 3 pixels around (x, y).
uint32_t Around(const Image& image, double x, double y);

// The pixel colour at a direction (degrees) of a sphere of `radius` around `planet`, or false
// when it is off the frame.
bool ColourAt(const Image& image, const Camera& camera, Vec planet, double latDeg,
              double lngDeg, uint32_t& colour, double radius = kRadius);

}  // namespace corvane::test
