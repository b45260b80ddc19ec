// CameraPath.h: a camera flown through key poses over a body. Each channel of the pose
// (longitude, latitude, the logarithm of 1 m plus the altitude, heading, pitch and aperture) is
// a monotone cubic of the frame number through the keys: the camera passes every key, never
// overshoots between two keys (so never sinks below the lower of two altitudes), and moves
// without a jump in place or speed. It starts from rest at the first key and comes to rest at
// the last. Heading and longitude are not wrapped: a path that turns through north gives
// headings past 360 degrees. No Windows header.
#pragma once

#include "host/scenario/Scenario.h"

#include <cstddef>
#include <vector>

namespace host {

// The pose at a frame (fractions allowed): the first key's pose before it, the last key's
// after it, a default pose without keys. Keys must come in ascending frames, as the reader
// gives them.
CameraPathKey CameraPathPose(const std::vector<CameraPathKey>& keys, double frame);

// The monotone cubic through (x[i], y[i]), x strictly ascending, at `at`: cubic Hermite pieces
// with Steffen's tangents inside (0 where y turns) and 0 at both ends; y[0] before x[0] and
// y[n-1] after x[n-1]. n >= 1.
double MonotoneCubic(const double* x, const double* y, size_t n, double at);

}  // namespace host
