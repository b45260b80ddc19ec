// VisualMath.h: what every visual computes about its body without a device: the apparent
// size and activity, the placement and brightness of the dot that stands for a far body.
// Pure code.
//
// Positions are global (m, the star at the origin) or relative to the camera; apertures are
// half the vertical field of view (radians); sizes on screen are pixels of radius.
#pragma once

#include "client/MathHelpers.h"

// A visual is drawn as a body only above this apparent size; below it, as a dot.
constexpr double kActiveApparentSize = 2.5;
// Dots are placed this far from the camera, in the body's direction (m).
constexpr double kDotDistance = 1.0e4;

// size x renderHeight x 0.5 / (tan(aperture) x d') with d' = distance - size, at least 1 (a
// camera inside the body). 0 when the aperture gives no projection (tan 0 or not finite).
double ApparentSize(double size, double distance, double renderHeight, double aperture);

// Strictly above 2.5: an object of exactly 2.5 pixels is still a dot.
bool IsActive(double apparentSize);

// The billboard of a dot: a point `kDotDistance` away in the body's direction, and the
// half-size that makes it 1 pixel (apparent size below 0.3) or 2 pixels across on screen.
struct DotPlacement {
    bool visible = false;  // false for a distance or apparent size of 0: nothing is drawn
    Double3 direction = {0, 0, 1};
    Double3 position = {0, 0, 0};
    double scale = 0;
};
DotPlacement PlaceDot(const Double3& relative, double distance, double size, double renderHeight,
                      double aperture);

// sqrt(s . c + 1), at most 1, with s the direction from the star to the body and c the
// direction from the camera to the body: 1 for the lit side, 0 for the night side seen with
// the star behind the body. A body at the star or at the camera counts as lit.
double DotBrightness(const Double3& position, const Double3& starPosition,
                     const Double3& relative);
