// BackgroundMath.cpp: orientation, intensity and level of the sky's background image.
// Pure code.
#include "celestial/BackgroundMath.h"

#include <algorithm>
#include <cmath>

namespace {

// Works out how the sky image is turned, how bright it is, which tile level is drawn and which
// patches may be seen. BackgroundOrientation feeds ViewInBackground, which brings the camera's
// forward axis into the mesh frame; BackgroundPatchNearView then compares it with a centre from
// BackgroundPatchCentre. No function keeps state.
constexpr double kDegree = 3.14159265358979323846 / 180.0;

Matrix3d AboutSecond(double t)
{
    const double c = std::cos(t), s = std::sin(t);
    return Matrix3d{{{c, 0, s}, {0, 1, 0}, {-s, 0, c}}};
}

Matrix3d AboutFirst(double t)
{
    const double c = std::cos(t), s = std::sin(t);
    return Matrix3d{{{1, 0, 0}, {0, c, s}, {0, -s, c}}};
}

Matrix3d Multiply(const Matrix3d& a, const Matrix3d& b)
{
    Matrix3d r = {};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) r.m[i][j] += a.m[i][k] * b.m[k][j];
    return r;
}

// Cumulative base tiles of levels 1 to k.
constexpr int kLevelStart[9] = {0, 1, 2, 3, 5, 13, 37, 137, 501};

}  // namespace

Matrix3d BackgroundOrientation()
{
    const Matrix3d a = AboutSecond(90.02 * kDegree);
    const Matrix3d b = AboutFirst(60.18 * kDegree);
    const Matrix3d c = AboutSecond(173.6 * kDegree);
    // With row vectors the leftmost factor acts first: a direction is turned by c, then b, then a.
    return Multiply(Multiply(c, b), a);
}

float BackgroundIntensity(double configured, int skyGlow)
{
    if (!std::isfinite(configured) || configured <= 0.0) return 0.0f;
    const double dimmed = skyGlow != 0 ? configured * std::exp(-0.05 * skyGlow) : configured;
    return float(dimmed);
}

int BackgroundDrawLevel(int views)
{
    for (int level = 8; level >= 5; --level) {
        // Searching downwards finds the highest complete level: 200 images fall short of 501 but
        // cover 137, giving 7.
        if (views >= kLevelStart[level]) return level;
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Which patches are drawn
// ---------------------------------------------------------------------------------------------

double HorizontalHalfFov(double aperture, double width, double height)
{
    // The negated test also catches a NaN height.
    if (!(height > 0.0)) return aperture;
    return std::atan(std::tan(aperture) * width / height);
}

void ViewInBackground(const Matrix3d& r0, const Matrix3d& camera, double direction[3])
{
    for (int i = 0; i < 3; ++i) {
        direction[i] = 0;
        for (int k = 0; k < 3; ++k) direction[i] += r0.m[i][k] * camera.m[k][2];
    }
}

void BackgroundPatchCentre(int row, int rows, int j, int n, bool south, double centre[3])
{
    constexpr double kPi = 3.14159265358979323846;
    // Row 0 is next to the equator: with 8 rows its centre is at 5.625 degrees, that of row 7 at
    // 84.375.
    const double lat = (row + 0.5) * (kPi / 2) / std::max(rows, 1);
    const double lng = (j + 0.5) * 2 * kPi / std::max(n, 1) + kPi;
    const double sign = south ? -1.0 : 1.0;
    centre[0] = std::cos(lng) * std::cos(lat);
    centre[1] = sign * std::sin(lat);
    centre[2] = sign * std::sin(lng) * std::cos(lat);
}

bool BackgroundPatchNearView(const double centre[3], const double view[3], int rows,
                             double halfFov)
{
    constexpr double kHalfDiagonal = 2.221441469079183;  // pi / sqrt 2
    const double dot = centre[0] * view[0] + centre[1] * view[1] + centre[2] * view[2];
    // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN; the
    // comparison below would then drop the patch straight ahead.
    const double angle = std::acos(std::clamp(dot, -1.0, 1.0));
    return angle - kHalfDiagonal / std::max(rows, 1) <= halfFov;
}
