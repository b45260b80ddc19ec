// Comparison helpers shared by the math tests: element-wise with the index in the message.
#pragma once

#include "platform/math/D3DXMath.h"

#include <gtest/gtest.h>

#include <cmath>

// The tolerance is absolute, not relative to the size of the elements, and 0 asks for equal
// values. A NaN in actual fails, since no comparison with it holds.
inline void ExpectMatrixNear(const D3DXMATRIX& actual, const D3DXMATRIX& expected,
                             float tolerance = 1e-5f)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(actual.m[i][j], expected.m[i][j], tolerance) << "m[" << i << "][" << j << "]";
}

inline void ExpectVectorNear(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected,
                             float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << "x";
    EXPECT_NEAR(actual.y, expected.y, tolerance) << "y";
    EXPECT_NEAR(actual.z, expected.z, tolerance) << "z";
}

// One NaN or infinity among the sixteen elements is enough for false.
inline bool AllFinite(const D3DXMATRIX& m)
{
    for (const auto& row : m.m)
        for (float v : row)
            if (!std::isfinite(v)) return false;
    return true;
}

// The point is taken as (x, y, z, 1) and the result is divided by w, so projections work too,
// provided w is not 0.
inline D3DXVECTOR3 TransformPoint(const D3DXVECTOR3& p, const D3DXMATRIX& m)
{
    D3DXVECTOR3 r;
    D3DXVec3TransformCoord(&r, &p, &m);
    return r;
}
