// BackgroundMath.cpp: orientation, intensity and level of the sky's background image.
// Pure code.
#include "celestial/BackgroundMath.h"

#include <cmath>

namespace {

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
        if (views >= kLevelStart[level]) return level;
    }
    return 0;
}
