// The client's math helpers: affine inverse and its refusals, axis scale, the y rotation,
// axis and rotation conversions, index wrapping, clamping, and the billboard and beam frames
// including the directions where a cross product vanishes.
#include "MathExpect.h"

#include "client/MathHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Quarter turn and scale 2 in x-y, scale 4 in z, moved by (1, 2, 3); its inverse by hand.
const D3DXMATRIX kAffine(0, 2, 0, 0, -2, 0, 0, 0, 0, 0, 4, 0, 1, 2, 3, 1);
const D3DXMATRIX kAffineInverse(0, -0.5f, 0, 0, 0.5f, 0, 0, 0, 0, 0, 0.25f, 0, -1, 0.5f, -0.75f, 1);

D3DXMATRIX WithElement(D3DXMATRIX m, int row, int col, float value)
{
    m.m[row][col] = value;
    return m;
}

// ---------------------------------------------------------------------------------------------
// InvertAffine
// ---------------------------------------------------------------------------------------------

TEST(InvertAffine, InvertsBlockAndTranslation)
{
    D3DXMATRIX inverse;
    ASSERT_EQ(InvertAffine(kAffine, &inverse), S_OK);
    ExpectMatrixNear(inverse, kAffineInverse);
    D3DXMATRIX product;
    D3DXMatrixMultiply(&product, &kAffine, &inverse);
    ExpectMatrixNear(product, D3DXMATRIX::Identity());

    D3DXMATRIX same = kAffine;
    ASSERT_EQ(InvertAffine(same, &same), S_OK);  // in place
    ExpectMatrixNear(same, kAffineInverse);
}

struct AffineCase {
    const char* what;
    D3DXMATRIX m;
    HRESULT expected;
};

TEST(InvertAffine, LastColumnToleranceAndSingularBlocks)
{
    D3DXMATRIX zeroScale;
    D3DXMatrixScaling(&zeroScale, 1, 0, 1);
    D3DXMATRIX tiny;  // determinant 1e-120 in double: its inverse overflows float
    D3DXMatrixScaling(&tiny, 1e-40f, 1e-40f, 1e-40f);
    const AffineCase cases[] = {
        {"third element 0.01", WithElement(kAffine, 2, 3, 0.01f), E_INVALIDARG},
        {"third element below tolerance", WithElement(kAffine, 2, 3, 0.0005f), S_OK},
        {"first element -0.002", WithElement(kAffine, 0, 3, -0.002f), E_INVALIDARG},
        {"m[3][3] 1.01", WithElement(kAffine, 3, 3, 1.01f), E_INVALIDARG},
        {"m[3][3] 1.0005", WithElement(kAffine, 3, 3, 1.0005f), S_OK},
        {"NaN in the last column", WithElement(kAffine, 1, 3, kNaN), E_INVALIDARG},
        {"zero scale", zeroScale, E_INVALIDARG},
        {"NaN in the block", WithElement(kAffine, 0, 0, kNaN), E_INVALIDARG},
        {"infinite translation", WithElement(kAffine, 3, 0, kInf), E_INVALIDARG},
        {"inverse beyond float range", tiny, E_INVALIDARG},
    };
    for (const AffineCase& c : cases) {
        SCOPED_TRACE(c.what);
        D3DXMATRIX inverse(kAffine);
        EXPECT_EQ(InvertAffine(c.m, &inverse), c.expected);
        if (c.expected == S_OK) {
            // The small last-column values are ignored: the inverse is the affine one.
            ExpectMatrixNear(inverse, kAffineInverse);
            EXPECT_TRUE(AllFinite(inverse));
        } else {
            EXPECT_EQ(inverse, kAffine) << "a failed inversion leaves the output as it was";
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Small matrix helpers
// ---------------------------------------------------------------------------------------------

TEST(MaxAxisScale, LongestAxisRowOnly)
{
    // Rows of length 5, 2 and sqrt(3); the translation row and last column do not count.
    const D3DXMATRIX m(3, 4, 0, 9, 0, 0, 2, 9, 1, 1, 1, 9, 100, 100, 100, 1);
    EXPECT_FLOAT_EQ(MaxAxisScale(m), 5);
    EXPECT_FLOAT_EQ(MaxAxisScale(D3DXMATRIX(0, 0, 0, 0, 0, -7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1)), 7);
}

TEST(RotationY, ElementsAndDirection)
{
    const float a = 0.5f, c = std::cos(a), s = std::sin(a);
    ExpectMatrixNear(RotationY(a), D3DXMATRIX(c, 0, s, 0, 0, 1, 0, 0, -s, 0, c, 0, 0, 0, 0, 1), 0);
    // The sense opposite to D3DXMatrixRotationY: x turns towards +z.
    ExpectVectorNear(TransformPoint({1, 0, 0}, RotationY(1.5707963f)), {0, 0, 1});
}

TEST(FromAxes, SetsTheBlockAndKeepsTheRest)
{
    D3DXMATRIX m(7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7);
    FromAxes(&m, {1, 2, 3}, {4, 5, 6}, {-1, -2, -3});
    EXPECT_EQ(m, D3DXMATRIX(1, 2, 3, 7, 4, 5, 6, 7, -1, -2, -3, 7, 7, 7, 7, 7));
}

TEST(FromRotation, BlockFromDoublesInIdentity)
{
    const double r[3][3] = {{0.5, 0.25, -1}, {2, 3, 4}, {-0.125, 6, 1e-3}};
    EXPECT_EQ(FromRotation(r),
              D3DXMATRIX(0.5f, 0.25f, -1, 0, 2, 3, 4, 0, -0.125f, 6, 1e-3f, 0, 0, 0, 0, 1));
}

// ---------------------------------------------------------------------------------------------
// Scalars
// ---------------------------------------------------------------------------------------------

struct WrapCase {
    std::uint16_t i, n, expected;
};

TEST(WrapIndex, BelowZeroWrapsToLastPastEndToFirst)
{
    const WrapCase cases[] = {
        {std::uint16_t(-1), 5, 4},  // decremented below 0
        {5, 5, 0},
        {4, 5, 4},
        {0, 5, 0},
        {7, 5, 0},
        {0x8000, 5, 4},  // bit 15 alone
        {0x7FFF, 5, 0},
        {std::uint16_t(-1), 0, 0},  // empty list: never n - 1 = 65535
        {0, 0, 0},
    };
    for (const WrapCase& c : cases)
        EXPECT_EQ(WrapIndex(c.i, c.n), c.expected) << "i " << c.i << " n " << c.n;
}

TEST(Saturate, ClampsToUnitRange)
{
    const float cases[][2] = {{1.5f, 1}, {-0.2f, 0}, {0.25f, 0.25f}, {0, 0}, {1, 1},
                              {kInf, 1}, {-kInf, 0}, {kNaN, 0}};
    for (const auto& c : cases) EXPECT_EQ(Saturate(c[0]), c[1]) << "of " << c[0];
}

TEST(ToFloat3, ConvertsEachComponent)
{
    EXPECT_EQ(ToFloat3(0.1, -2.5, 1e7 + 0.25), D3DXVECTOR3(0.1f, -2.5f, 1e7f));
    EXPECT_EQ(ToFloat3(Double3{3, 4, 5}), D3DXVECTOR3(3, 4, 5));
}

// ---------------------------------------------------------------------------------------------
// Billboard frame
// ---------------------------------------------------------------------------------------------

struct DirectedCase {
    const char* what;
    D3DXVECTOR3 d;
    D3DXMATRIX expected;  // p = (5, 6, 7), s = 2
};

TEST(DirectedWorld, RowsLastColumnZeroAndVerticalFallback)
{
    const DirectedCase cases[] = {
        // w = (-dz, 0, dx) / |(dx, dz)|, rows s d, s (w x d), s w, (p, 0).
        {"along x", {1, 0, 0}, D3DXMATRIX(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 5, 6, 7, 0)},
        {"along z", {0, 0, 1}, D3DXMATRIX(0, 0, 2, 0, 0, 2, 0, 0, -2, 0, 0, 0, 5, 6, 7, 0)},
        {"tilted", {0.48f, 0.6f, 0.64f},
         D3DXMATRIX(0.96f, 1.2f, 1.28f, 0, -0.72f, 1.6f, -0.96f, 0, -1.6f, 0, 1.2f, 0, 5, 6, 7, 0)},
        // Along y the horizontal perpendicular vanishes: w = (0, 0, 1).
        {"up", {0, 1, 0}, D3DXMATRIX(0, 2, 0, 0, -2, 0, 0, 0, 0, 0, 2, 0, 5, 6, 7, 0)},
        {"down", {0, -1, 0}, D3DXMATRIX(0, -2, 0, 0, 2, 0, 0, 0, 0, 0, 2, 0, 5, 6, 7, 0)},
        {"zero", {0, 0, 0}, D3DXMATRIX(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 5, 6, 7, 0)},
    };
    for (const DirectedCase& c : cases) {
        SCOPED_TRACE(c.what);
        const D3DXMATRIX f = DirectedWorld(c.d, D3DXVECTOR3(5, 6, 7), 2.0f);
        ExpectMatrixNear(f, c.expected);
        EXPECT_TRUE(AllFinite(f));
        const D3DXMATRIX d = DirectedWorld(Double3{c.d.x, c.d.y, c.d.z}, Double3{5, 6, 7}, 2.0);
        ExpectMatrixNear(d, c.expected);
        EXPECT_TRUE(AllFinite(d));
    }
}

TEST(DirectedWorld, FallbackIsTheLimitOfNearlyVerticalDirections)
{
    D3DXVECTOR3 d(1e-4f, 1, 0);
    D3DXVec3Normalize(&d, &d);
    ExpectMatrixNear(DirectedWorld(d, D3DXVECTOR3(), 1.0f),
                     DirectedWorld(D3DXVECTOR3(0, 1, 0), D3DXVECTOR3(), 1.0f), 1e-3f);
}

// ---------------------------------------------------------------------------------------------
// Beam frame
// ---------------------------------------------------------------------------------------------

struct BeamCase {
    const char* what;
    D3DXVECTOR3 r, d;
    D3DXMATRIX expected;  // p = (1, 2, 3), width 2, length 10
};

TEST(BeamWorld, RowsAndFallbacksWhenTheCrossProductVanishes)
{
    const BeamCase cases[] = {
        // q = d x r = (0,-1,0), e = q x d = (0,0,1): rows a e, a q, b d, (p, 0).
        {"reference across the beam", {0, 0, 1}, {1, 0, 0},
         D3DXMATRIX(0, 0, 2, 0, 0, -2, 0, 0, 10, 0, 0, 0, 1, 2, 3, 0)},
        // d x r = 0: q from d x (0,0,1), the same frame as above.
        {"reference along the beam", {2, 0, 0}, {1, 0, 0},
         D3DXMATRIX(0, 0, 2, 0, 0, -2, 0, 0, 10, 0, 0, 0, 1, 2, 3, 0)},
        {"zero reference", {0, 0, 0}, {1, 0, 0},
         D3DXMATRIX(0, 0, 2, 0, 0, -2, 0, 0, 10, 0, 0, 0, 1, 2, 3, 0)},
        // Beam along z as well: q from d x (1,0,0) = (0,1,0), e = (1,0,0).
        {"beam and reference along z", {0, 0, -3}, {0, 0, 1},
         D3DXMATRIX(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 10, 0, 1, 2, 3, 0)},
        {"zero beam", {0, 1, 0}, {0, 0, 0},
         D3DXMATRIX(2, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 1, 2, 3, 0)},
    };
    for (const BeamCase& c : cases) {
        SCOPED_TRACE(c.what);
        const D3DXMATRIX m = BeamWorld(c.r, D3DXVECTOR3(1, 2, 3), c.d, 2.0f, 10.0f);
        ExpectMatrixNear(m, c.expected);
        EXPECT_TRUE(AllFinite(m));
    }
}

} // namespace
