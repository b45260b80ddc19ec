// CameraPath.cpp: the monotone cubic through a camera path's key poses. No Windows header.
#include "host/world/CameraPath.h"

#include <algorithm>
#include <cmath>

namespace host {

namespace {

double Sign(double v) { return v > 0.0 ? 1.0 : (v < 0.0 ? -1.0 : 0.0); }

// Steffen's tangent at an inner point from the slopes of the intervals on either side and
// their lengths: 0 where the data turns, else no steeper than twice either slope, which keeps
// each piece within the values at its ends.
double InnerTangent(double slopeBefore, double slopeAfter, double before, double after)
{
    if (slopeBefore * slopeAfter <= 0.0) return 0.0;
    const double mean = (slopeBefore * after + slopeAfter * before) / (before + after);
    return Sign(slopeAfter) *
           std::min({2.0 * std::abs(slopeBefore), 2.0 * std::abs(slopeAfter), std::abs(mean)});
}

}  // namespace

double MonotoneCubic(const double* x, const double* y, size_t n, double at)
{
    if (n == 0) return 0.0;
    if (n == 1 || at <= x[0]) return y[0];
    if (at >= x[n - 1]) return y[n - 1];
    const size_t i = static_cast<size_t>(std::upper_bound(x, x + n, at) - x) - 1;
    auto slope = [&](size_t k) { return (y[k + 1] - y[k]) / (x[k + 1] - x[k]); };
    auto tangent = [&](size_t k) {
        if (k == 0 || k == n - 1) return 0.0;
        return InnerTangent(slope(k - 1), slope(k), x[k] - x[k - 1], x[k + 1] - x[k]);
    };
    const double h = x[i + 1] - x[i];
    const double t = (at - x[i]) / h;
    const double t2 = t * t;
    const double t3 = t2 * t;
    return (2 * t3 - 3 * t2 + 1) * y[i] + (t3 - 2 * t2 + t) * h * tangent(i) +
           (-2 * t3 + 3 * t2) * y[i + 1] + (t3 - t2) * h * tangent(i + 1);
}

CameraPathKey CameraPathPose(const std::vector<CameraPathKey>& keys, double frame)
{
    CameraPathKey out;
    if (keys.empty()) return out;
    const size_t n = keys.size();
    std::vector<double> x(n), channel(n);
    for (size_t i = 0; i < n; ++i) x[i] = keys[i].frame;
    auto through = [&](auto value) {
        for (size_t i = 0; i < n; ++i) channel[i] = value(keys[i]);
        return MonotoneCubic(x.data(), channel.data(), n, frame);
    };
    out.frame = static_cast<int>(std::floor(frame));
    out.pose.longitude = through([](const CameraPathKey& k) { return k.pose.longitude; });
    out.pose.latitude = through([](const CameraPathKey& k) { return k.pose.latitude; });
    // Altitude by its logarithm: the same share of the height per frame from orbit to the
    // ground, and never below 0.
    out.pose.altitude = std::expm1(
        through([](const CameraPathKey& k) { return std::log1p(k.pose.altitude); }));
    out.pose.altitude = std::max(out.pose.altitude, 0.0);
    out.pose.heading = through([](const CameraPathKey& k) { return k.pose.heading; });
    out.pose.pitch = through([](const CameraPathKey& k) { return k.pose.pitch; });
    out.aperture = through([](const CameraPathKey& k) { return k.aperture; });
    return out;
}

}  // namespace host
