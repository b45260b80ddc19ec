// BackgroundMath.h: the background image of the sky: its orientation, its intensity against a
// bright sky, and the level an image set is drawn at. Pure code: no windows.h, no Direct3D
// header.
//
// The background is a planet's base texture set (levels 1 to 8, 501 images in base-tile
// order) drawn on the inside of a sphere of 2000 m around the camera. Its mesh frame has the
// galactic plane as equator: a mesh direction d (row vector) points at d R0 in the host's
// global frame.
#pragma once

#include <cstdint>

// The sphere's radius (m): inside the near plane of no view, outside nothing that is drawn
// before it.
constexpr double kBackgroundRadius = 2000.0;

// R0 = C B A, row-vector: A turns about the second axis by 90.02 degrees, B about the first by
// 60.18, C about the second by 173.6 (about the second axis by t: rows (cos t, 0, sin t),
// (0, 1, 0), (-sin t, 0, cos t); about the first: (1, 0, 0), (0, cos t, sin t),
// (0, -sin t, cos t)).
struct Matrix3d {
    double m[3][3];
};
Matrix3d BackgroundOrientation();

// The background's intensity for the configured one against the sky glow (0 .. 255 of the
// last frame): intensity x e^(-0.05 glow). A non-finite or negative configured intensity
// gives 0 (nothing drawn).
float BackgroundIntensity(double configured, int skyGlow);

// The level an image set of `views` images (in base-tile order) is drawn at: the highest of
// 5 .. 8 whose base tiles it holds all of; 0 (nothing drawn) below 37 images. The patches of
// levels below 5 are not patch rows, so a smaller set draws nothing.
int BackgroundDrawLevel(int views);

// ---------------------------------------------------------------------------------------------
// Which patches are drawn
// ---------------------------------------------------------------------------------------------

// The horizontal half field of view (radians) of a camera whose vertical one is `aperture`.
double HorizontalHalfFov(double aperture, double width, double height);

// The camera's viewing direction in the background's mesh frame: the third column of
// R0 x cameraRotation (the host's camera rotation, whose columns are right, up and forward in
// the global frame).
void ViewInBackground(const Matrix3d& r0, const Matrix3d& cameraRotation, double direction[3]);

// The centre direction (mesh frame) of patch j of the n patches of row `row` of `rows` per
// hemisphere: latitude (row + 0.5)(pi/2)/rows, longitude (j + 0.5) 2 pi / n + pi, the second
// and third components negated in the southern hemisphere.
void BackgroundPatchCentre(int row, int rows, int j, int n, bool south, double centre[3]);

// False when the patch lies wholly outside the view: the angle between the view direction and
// the patch centre, less the patch's half diagonal (pi / sqrt 2) / rows, exceeds the
// horizontal half field of view.
bool BackgroundPatchNearView(const double centre[3], const double view[3], int rows,
                             double halfFov);
