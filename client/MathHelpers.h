// Vector and matrix helpers that complement the D3DX-style math: affine inverse, frames for
// billboards and beams, host-rotation conversion, index wrapping. Pure code, no windows.h.
//
// Matrices are row-vector, row-major (m[row][column]), as everywhere in the client.
#pragma once

#include "platform/math/D3DXMath.h"

#include <cstdint>

// Three doubles, the precision of the host's positions and directions.
struct Double3 {
    double x, y, z;
};

// ---------------------------------------------------------------------------------------------
// Matrices
// ---------------------------------------------------------------------------------------------

// Inverse of an affine matrix (last column (0, 0, 0, 1) within 0.001). E_INVALIDARG when the
// matrix is not affine or its 3 x 3 block is singular (|det| 0, not finite, or an inverse that
// overflows); inverse is then untouched. inverse may alias m.
HRESULT InvertAffine(const D3DXMATRIX& m, D3DXMATRIX* inverse);

// Length of the longest of the three axis rows of the 3 x 3 block.
float MaxAxisScale(const D3DXMATRIX& m);

// Rotation about y by angle (radians) with m[0][2] = sin a, m[2][0] = -sin a.
D3DXMATRIX RotationY(float angle);

// Sets the first three elements of rows 0, 1, 2 to u, v, w; the other elements stay.
void FromAxes(D3DXMATRIX* m, const D3DXVECTOR3& u, const D3DXVECTOR3& v, const D3DXVECTOR3& w);

// Identity with the upper 3 x 3 block = r (a host rotation matrix, r[row][column]).
D3DXMATRIX FromRotation(const double (&r)[3][3]);

// Billboard frame towards direction d at position p, size s: rows s d, s (w x d), s w, (p, 0)
// with w = (-dz, 0, dx) / |(dx, dz)|, or w = (0, 0, 1) when d is along y (or zero). The whole
// last column is 0, m[3][3] included, so transformed points have w = 0 (infinite depth).
// The double form computes in doubles and stores floats.
D3DXMATRIX DirectedWorld(const D3DXVECTOR3& d, const D3DXVECTOR3& p, float s);
D3DXMATRIX DirectedWorld(const Double3& d, const Double3& p, double s);

// Beam frame: q = normalise(d x r), e = normalise(q x d); rows a e, a q, b d, (p, 0), last
// column 0. When d is parallel to r, q comes from d x (0, 0, 1) (or d x (1, 0, 0)); a zero d
// gives q = (0, 0, 1) and e = (1, 0, 0). Never NaN for finite input.
D3DXMATRIX BeamWorld(const D3DXVECTOR3& r, const D3DXVECTOR3& p, const D3DXVECTOR3& d, float a,
                     float b);

// ---------------------------------------------------------------------------------------------
// Scalars and conversions
// ---------------------------------------------------------------------------------------------

D3DXVECTOR3 ToFloat3(double x, double y, double z);
D3DXVECTOR3 ToFloat3(const Double3& v);

// Index into a list of n: an index decremented below 0 (bit 15 set) wraps to n - 1, one at or
// past the end to 0. With n = 0 the answer is 0, and the caller must not index.
std::uint16_t WrapIndex(std::uint16_t i, std::uint16_t n);

// Clamp to 0 .. 1; NaN gives 0.
float Saturate(float v);
