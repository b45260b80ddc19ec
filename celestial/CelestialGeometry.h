// CelestialGeometry.h: the lines of the celestial sphere: the coordinate grid circles, the
// constellation lines from the host's records, the rotated (equatorial) frame, and which of
// them the host's display switches draw, in which colour and frame.
// Pure code: no windows.h, no Direct3D header.
//
// Points of the lines lie on the sphere of radius kCelestialRadius around the camera, for a
// longitude lng and latitude lat, at R (cos lat cos lng, sin lat, cos lat sin lng): y is the
// pole of the grid, as in the host's global frame. (The star records put sin b on z instead.)
#pragma once

#include "celestial/StarCatalogue.h"
#include "platform/math/D3DXMath.h"

#include <cstdint>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Grids
// ---------------------------------------------------------------------------------------------

constexpr int kCircleVertices = 65;     // 64 segments, the last vertex repeats the first
constexpr int kLatitudeCircles = 11;    // -75 .. +75 degrees in steps of 15
constexpr int kMeridianCircles = 12;    // 0 .. 165 degrees in steps of 15, each a full circle
constexpr int kReferenceCircle = 5;     // the 0 degree latitude circle
// The obliquity of the rotated frame (rad): the rotated grid is the scene frame turned about
// its first axis by this angle.
constexpr double kObliquity = 0.4092797095927;

// R (cos lat cos lng, sin lat, cos lat sin lng), the fourth float 1.
StarVertex SpherePoint(double lng, double lat);

// 11 x 65 vertices: circle c at latitude (c - 5) x 15 degrees, vertex i at longitude
// i x 2 pi / 64. 11440 bytes.
std::vector<StarVertex> LatitudeCircles();
// 12 x 65 vertices: great circle d through the poles at longitude d x 15 degrees, vertex i at
// angle g = i x 2 pi / 64: R (cos lng cos g, sin g, sin lng cos g). 12480 bytes.
std::vector<StarVertex> MeridianCircles();

// The rotation of the rotated frame, applied before the view-projection (row vectors): rows
// (1, 0, 0), (0, cos e, sin e), (0, -sin e, cos e).
D3DXMATRIX RotatedFrame();

// ---------------------------------------------------------------------------------------------
// Constellation lines
// ---------------------------------------------------------------------------------------------

// The host's line record: two points on the sky (radians), lng1, lat1, lng2, lat2.
struct ConstellationLine {
    float lng1 = 0, lat1 = 0, lng2 = 0, lat2 = 0;
};
static_assert(sizeof(ConstellationLine) == 16);

// The client asks the host for at most this many lines.
constexpr unsigned kMaxConstellationLines = 1000;

// The vertices of the lines the host gave: two per line. `answered` is the host's count,
// which is taken as at most `capacity` (the records the host was given room for): a host that
// answers more than it could write is not believed.
std::vector<StarVertex> ConstellationVertices(const ConstellationLine* lines, unsigned answered,
                                              unsigned capacity);

// ---------------------------------------------------------------------------------------------
// What the display switches draw
// ---------------------------------------------------------------------------------------------

enum class CelestialLines {
    LatitudeCircles,  // `circles` of the latitude buffer, one strip each
    Meridians,        // all meridian circles
    Constellations,   // the constellation buffer as a line list
};

enum class CelestialFrame {
    Plain,    // the view-projection
    Rotated,  // RotatedFrame() x view-projection
};

// One draw of the celestial pass's lines, in order.
struct CelestialLineDraw {
    CelestialLines lines = CelestialLines::LatitudeCircles;
    CelestialFrame frame = CelestialFrame::Plain;
    float colour[4] = {0, 0, 0, 1};
    // LatitudeCircles: bit c set draws circle c.
    uint32_t circles = 0;
};

// The line draws for the display switches (the host's PLN_* flag word) and the sky brightness
// x (0 .. 1; the colours are scaled by 1 - x). Nothing without PLN_ENABLE. The grid of a frame
// leaves out its 0 degree circle when that circle is drawn on its own in the brighter colour.
// The constellation lines are drawn in the plain frame, the frame of the stars, whatever the
// grid switches. Without constellation lines (`haveConstellations` false) there is no such
// draw.
std::vector<CelestialLineDraw> PlanCelestialLines(uint32_t displayFlags, float skyBrightness,
                                                  bool haveConstellations);
