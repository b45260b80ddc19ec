// D3DX-style math against hand-computed results: products and their aliasing, projections,
// rotations, the 2D transformation, normalisation, transforms, inverse and bounding sphere.
#include "MathExpect.h"

#include "platform/math/D3DXMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// As a float this is not exactly pi, so the cosine of kPi / 2 is a tiny number rather than 0; the
// projection and rotation checks therefore need a tolerance.
constexpr float kPi = 3.14159265358979f;

// 1 .. 16 row by row: not symmetric, singular (rank 2), with a product known by hand.
const D3DXMATRIX kCount(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
// The first element is 1 x 1 + 2 x 5 + 3 x 9 + 4 x 13 = 90. All the entries are small integers
// that a float holds exactly, which is why the product checks can use tolerance 0.
const D3DXMATRIX kCountSquared(90, 100, 110, 120, 202, 228, 254, 280, 314, 356, 398, 440, 426,
                               484, 542, 600);

// The D3DX call returns its out pointer; dereferencing it in the return statement copies m into
// the result before the local goes away. Scaling below relies on the same.
D3DXMATRIX Translation(float x, float y, float z)
{
    D3DXMATRIX m;
    return *D3DXMatrixTranslation(&m, x, y, z);
}

D3DXMATRIX Scaling(float x, float y, float z)
{
    D3DXMATRIX m;
    return *D3DXMatrixScaling(&m, x, y, z);
}

// ---------------------------------------------------------------------------------------------
// Products
// ---------------------------------------------------------------------------------------------

TEST(MatrixMultiply, RowVectorOrderAndKnownProduct)
{
    D3DXMATRIX r;
    // The returned pointer is the out argument, which is what lets calls be nested inside
    // expressions.
    EXPECT_EQ(D3DXMatrixMultiply(&r, &kCount, &kCount), &r);
    ExpectMatrixNear(r, kCountSquared, 0);

    // Row vectors: p x (T x S) translates first, then scales.
    const D3DXMATRIX ts = Translation(1, 2, 3) * Scaling(2, 3, 4);
    // Translated first, (1,1,1) becomes (2,3,4); scaled by (2,3,4) that is (4,9,16).
    ExpectVectorNear(TransformPoint({1, 1, 1}, ts), {4, 9, 16});
    const D3DXMATRIX st = Scaling(2, 3, 4) * Translation(1, 2, 3);
    // In the other order (1,1,1) is scaled to (2,3,4) and then moved by (1,2,3) to (3,5,7), so a
    // swapped multiplication order cannot pass both checks.
    ExpectVectorNear(TransformPoint({1, 1, 1}, st), {3, 5, 7});
}

TEST(MatrixMultiply, OutMayAliasEitherInput)
{
    D3DXMATRIX a = kCount;
    // Each element of the product needs a whole row and a whole column of the inputs, so a version
    // that wrote straight into out would read values it had already overwritten.
    D3DXMatrixMultiply(&a, &a, &a);
    ExpectMatrixNear(a, kCountSquared, 0);

    const D3DXMATRIX t = Translation(1, 2, 3);
    D3DXMATRIX s = Scaling(2, 3, 4);
    D3DXMatrixMultiply(&s, &t, &s);  // out is the second operand
    // The last row is the translation after scaling: (1 x 2, 2 x 3, 3 x 4) = (2, 6, 12).
    ExpectMatrixNear(s, D3DXMATRIX(2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 2, 6, 12, 1));

    D3DXMATRIX b = kCount;
    // The compound operator has the same aliasing case, with its right operand being the object it
    // changes.
    b *= b;
    ExpectMatrixNear(b, kCountSquared, 0);
}

// ---------------------------------------------------------------------------------------------
// Projections
// ---------------------------------------------------------------------------------------------

struct PerspectiveCase {
    // The field of view is the full vertical angle in radians, aspect is width over height, and zn
    // and zf are the distances of the near and far planes.
    float fovY, aspect, zn, zf;
    D3DXMATRIX expected;
};

TEST(Projection, PerspectiveFovLHMatchesHandValues)
{
    const PerspectiveCase cases[] = {
        // 90 degrees: cot(45) = 1, x scale 1 / aspect; z: zf / (zf - zn) and -zn zf / (zf - zn).
        {kPi / 2, 2.0f, 1.0f, 101.0f,
         D3DXMATRIX(0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.01f, 1, 0, 0, -1.01f, 0)},
        // The cockpit: 60 degrees, 4:3, 0.15 .. 10^6; cot(30) = sqrt(3).
        {kPi / 3, 4.0f / 3.0f, 0.15f, 1e6f,
         D3DXMATRIX(1.2990381f, 0, 0, 0, 0, 1.7320508f, 0, 0, 0, 0, 1.00000015f, 1, 0, 0,
                    -0.15000002f, 0)},
    };
    for (const PerspectiveCase& c : cases) {
        // The trace names the row in a failure, since the comparison helper itself reports just
        // the element index.
        SCOPED_TRACE(testing::Message() << "fov " << c.fovY << " aspect " << c.aspect);
        D3DXMATRIX m;
        EXPECT_EQ(D3DXMatrixPerspectiveFovLH(&m, c.fovY, c.aspect, c.zn, c.zf), &m);
        ExpectMatrixNear(m, c.expected);
    }
}

TEST(Projection, PerspectiveMapsFrustumCornersAndDepthRange)
{
    D3DXMATRIX m;
    D3DXMatrixPerspectiveFovLH(&m, kPi / 2, 2.0f, 1.0f, 101.0f);
    // The perspective divide of TransformCoord: w = z.
    ExpectVectorNear(TransformPoint({2, 1, 1}, m), {1, 1, 0});
    // On the far plane w = 101: x is -101 x 0.5 / 101 = -0.5, y is -50.5 / 101 = -0.5, and z is
    // (101 x 1.01 - 1.01) / 101 = 1.
    ExpectVectorNear(TransformPoint({-101, -50.5f, 101}, m), {-0.5f, -0.5f, 1});
}

TEST(Projection, OrthoOffCenterLH)
{
    // The sketchpad's pixel projection (0, width, height, 0, 0, 1) for 800 x 600.
    D3DXMATRIX pad;
    EXPECT_EQ(D3DXMatrixOrthoOffCenterLH(&pad, 0, 800, 600, 0, 0, 1), &pad);
    // The x scale is 2 / 800 = 0.0025. Bottom is 600 and top is 0, so the y scale is 2 / (0 - 600)
    // = -1 / 300, which turns y-down pixels into y-up clip space.
    ExpectMatrixNear(pad, D3DXMATRIX(0.0025f, 0, 0, 0, 0, -1.0f / 300, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1));
    // x is 200 x 0.0025 - 1 = -0.5 and y is -150 / 300 + 1 = 0.5: a quarter of the way in from the
    // left and from the top.
    ExpectVectorNear(TransformPoint({200, 150, 0}, pad), {-0.5f, 0.5f, 0});

    D3DXMATRIX box;
    D3DXMatrixOrthoOffCenterLH(&box, -1, 3, -2, 2, 1, 5);
    // The x range -1 .. 3 is off centre, so it gives an offset of -(3 + -1) / 4 = -0.5, while -2
    // .. 2 gives none for y. Depth 1 .. 5 has scale 1 / 4 and offset -1 / 4.
    ExpectMatrixNear(box, D3DXMATRIX(0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.25f, 0, -0.5f, 0, -0.25f, 1));
    ExpectVectorNear(TransformPoint({3, 2, 5}, box), {1, 1, 1});
    // The opposite corners of the box reach the clip limits: -1 .. 1 in x and y, but 0 .. 1 in z.
    ExpectVectorNear(TransformPoint({-1, -2, 1}, box), {-1, -1, 0});
}

// ---------------------------------------------------------------------------------------------
// Rotations
// ---------------------------------------------------------------------------------------------

struct RotationCase {
    // Turning point about axis by angle, in radians, has to land on expected; the axis may have
    // any length except zero.
    const char* what;
    D3DXVECTOR3 axis;
    float angle;
    D3DXVECTOR3 point, expected;
};

TEST(Rotation, AxisRotationsTurnPointsClockwiseSeenFromTheAxis)
{
    // A turn of 120 degrees about (1,1,1) carries the coordinate axes round in a cycle, x to y to
    // z, so the general formula can be checked with whole numbers. The last row shows that
    // negating the axis reverses the turn.
    const RotationCase cases[] = {
        {"x: y to z", {1, 0, 0}, kPi / 2, {0, 1, 0}, {0, 0, 1}},
        {"y, axis not unit: x to -z", {0, 2, 0}, kPi / 2, {1, 0, 0}, {0, 0, -1}},
        {"z: x to y", {0, 0, 1}, kPi / 2, {1, 0, 0}, {0, 1, 0}},
        {"(1,1,1) by 120: x to y", {1, 1, 1}, 2 * kPi / 3, {1, 0, 0}, {0, 1, 0}},
        {"(1,1,1) by 120: y to z", {1, 1, 1}, 2 * kPi / 3, {0, 1, 0}, {0, 0, 1}},
        {"-z by 90: x to -y", {0, 0, -1}, kPi / 2, {1, 0, 0}, {0, -1, 0}},
    };
    for (const RotationCase& c : cases) {
        SCOPED_TRACE(c.what);
        D3DXMATRIX m;
        EXPECT_EQ(D3DXMatrixRotationAxis(&m, &c.axis, c.angle), &m);
        ExpectVectorNear(TransformPoint(c.point, m), c.expected);
    }
}

TEST(Rotation, AxisAgreesWithTheFixedAxisRotations)
{
    const float angle = 0.7f;
    // Two matrices are needed because both results are passed by reference to the same comparison.
    // With one buffer for both calls, the comparison would set a matrix against itself and pass
    // whatever the values.
    D3DXMATRIX fixed, any;
    const D3DXVECTOR3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    ExpectMatrixNear(*D3DXMatrixRotationAxis(&any, &x, angle), *D3DXMatrixRotationX(&fixed, angle));
    ExpectMatrixNear(*D3DXMatrixRotationAxis(&any, &y, angle), *D3DXMatrixRotationY(&fixed, angle));
    ExpectMatrixNear(*D3DXMatrixRotationAxis(&any, &z, angle), *D3DXMatrixRotationZ(&fixed, angle));

    const float c = std::cos(angle), s = std::sin(angle);
    // Agreement alone would also hold if both functions turned the wrong way, so the x rotation is
    // checked by element as well: the y axis goes to (0, c, s).
    ExpectMatrixNear(*D3DXMatrixRotationX(&fixed, angle),
                     D3DXMATRIX(1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1));
}

TEST(Rotation, ZeroOrNonFiniteAxisGivesIdentity)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The NaN axis has a NaN length, which does not compare equal to zero, so it is a case apart
    // from the zero axis.
    const D3DXVECTOR3 axes[] = {{0, 0, 0}, {nan, 0, 1}};
    for (const D3DXVECTOR3& axis : axes) {
        // The matrix starts as kCount, so an identity found afterwards was written by the call.
        D3DXMATRIX m(kCount);
        D3DXMatrixRotationAxis(&m, &axis, 1.0f);
        EXPECT_TRUE(D3DXMatrixIsIdentity(&m));
    }
}

// ---------------------------------------------------------------------------------------------
// 2D transformation
// ---------------------------------------------------------------------------------------------

struct Transform2DCase {
    // A null pointer leaves that part out, and a scaling or rotation without a centre acts about
    // the origin. Scaling is applied first, then rotation, then translation; both angles are in
    // radians.
    const char* what;
    const D3DXVECTOR2* scalingCentre;
    float scalingRotation;
    const D3DXVECTOR2* scaling;
    const D3DXVECTOR2* rotationCentre;
    float rotation;
    const D3DXVECTOR2* translation;
    D3DXVECTOR3 point, expected;
};

TEST(Transformation2D, ScalingRotationTranslationAboutTheirCentres)
{
    // The cases hold pointers to these vectors, so they need names and have to live as long as the
    // table. In the row that scales about (1,1), the point (2,2) is (1,1) from the centre, becomes
    // (2,3) under the scaling, and ends at (3,4).
    const D3DXVECTOR2 centre12(1, 2), centre11(1, 1), scale21(2, 1), scale23(2, 3), scale22(2, 2),
        shift(10, 20);
    const Transform2DCase cases[] = {
        {"nothing: identity", nullptr, 0, nullptr, nullptr, 0, nullptr, {3, 4, 0}, {3, 4, 0}},
        // (2,2) - (1,2) = (1,0); turned by 90: (0,1); + (1,2).
        {"rotation about (1,2)", nullptr, 0, nullptr, &centre12, kPi / 2, nullptr, {2, 2, 0}, {1, 3, 0}},
        {"scaling about (1,1)", &centre11, 0, &scale23, nullptr, 0, nullptr, {2, 2, 0}, {3, 4, 0}},
        // Scaling axes turned by 90: the factor 2 acts along y.
        {"turned scaling, y", nullptr, kPi / 2, &scale21, nullptr, 0, nullptr, {0, 1, 0}, {0, 2, 0}},
        {"turned scaling, x", nullptr, kPi / 2, &scale21, nullptr, 0, nullptr, {1, 0, 0}, {1, 0, 0}},
        // Turned by 45: the factor 2 acts along (1,1), (-1,1) stays.
        {"scaling along (1,1)", nullptr, kPi / 4, &scale21, nullptr, 0, nullptr, {1, 1, 0}, {2, 2, 0}},
        {"scaling across (1,1)", nullptr, kPi / 4, &scale21, nullptr, 0, nullptr, {-1, 1, 0}, {-1, 1, 0}},
        // (1,0) scaled (2,0), turned (0,2), moved (10,22).
        {"scale, rotate, translate", nullptr, 0, &scale22, nullptr, kPi / 2, &shift, {1, 0, 0}, {10, 22, 0}},
        {"scaling rotation without scaling is ignored", nullptr, 1.0f, nullptr, nullptr, 0, &shift,
         {1, 0, 0}, {11, 20, 0}},
    };
    for (const Transform2DCase& c : cases) {
        SCOPED_TRACE(c.what);
        D3DXMATRIX m;
        EXPECT_EQ(D3DXMatrixTransformation2D(&m, c.scalingCentre, c.scalingRotation, c.scaling,
                                             c.rotationCentre, c.rotation, c.translation),
                  &m);
        ExpectVectorNear(TransformPoint(c.point, m), c.expected);
        // A 2D transform leaves z and w alone.
        EXPECT_FLOAT_EQ(m._33, 1);
        EXPECT_FLOAT_EQ(m._44, 1);
    }
}

// ---------------------------------------------------------------------------------------------
// Vectors
// ---------------------------------------------------------------------------------------------

TEST(Vector, NormalizeGivesUnitOrZero)
{
    // The length is 5, giving (0.6, 0.8, 0). Working in place requires the length to be taken
    // before any component is overwritten.
    D3DXVECTOR3 v(3, 4, 0);
    EXPECT_EQ(D3DXVec3Normalize(&v, &v), &v);  // in place
    ExpectVectorNear(v, {0.6f, 0.8f, 0});
    const D3DXVECTOR3 zero;
    // Starting from ones shows that the zero result is written and not just left over; out4 does
    // the same below.
    D3DXVECTOR3 out(1, 1, 1);
    D3DXVec3Normalize(&out, &zero);
    EXPECT_EQ(out, D3DXVECTOR3(0, 0, 0));

    // All four components count towards the length, w included: the root of 1 + 4 + 4 + 16 is 5.
    D3DXVECTOR4 w(1, 2, 2, 4);
    D3DXVec4Normalize(&w, &w);
    EXPECT_EQ(w, D3DXVECTOR4(0.2f, 0.4f, 0.4f, 0.8f));
    const D3DXVECTOR4 zero4;
    D3DXVECTOR4 out4(1, 1, 1, 1);
    D3DXVec4Normalize(&out4, &zero4);
    EXPECT_EQ(out4, D3DXVECTOR4(0, 0, 0, 0));
}

TEST(Vector, CrossIsLeftHandedXYZAndMayAlias)
{
    D3DXVECTOR3 a(1, 0, 0);
    const D3DXVECTOR3 b(0, 1, 0);
    // Every component of a cross product needs components of both inputs, so out sharing a with
    // the first operand works only if the result is complete before it is stored.
    D3DXVec3Cross(&a, &a, &b);
    EXPECT_EQ(a, D3DXVECTOR3(0, 0, 1));
    const D3DXVECTOR3 p(1, 2, 3), q(4, 5, 6);
    D3DXVECTOR3 r;
    // The components are 2 x 6 - 3 x 5, 3 x 4 - 1 x 6 and 1 x 5 - 2 x 4.
    EXPECT_EQ(*D3DXVec3Cross(&r, &p, &q), D3DXVECTOR3(-3, 6, -3));
    // 4 + 10 + 18 = 32; the length below is the root of 16 + 25 + 36 = 77.
    EXPECT_FLOAT_EQ(D3DXVec3Dot(&p, &q), 32);
    EXPECT_FLOAT_EQ(D3DXVec3Length(&q), std::sqrt(77.0f));
}

TEST(Vector, Vec4TransformIsRowVectorTimesMatrix)
{
    D3DXVECTOR4 v(1, 0, -1, 2);
    EXPECT_EQ(D3DXVec4Transform(&v, &v, &kCount), &v);  // in place
    // Row 1 minus row 3 plus twice row 4 of kCount; the first component is 1 - 9 + 26 = 18.
    // Multiplying by columns in the other sense would give different numbers, because kCount is
    // not symmetric.
    EXPECT_EQ(v, D3DXVECTOR4(18, 20, 22, 24));
}

TEST(Vector, TransformCoordDividesByW)
{
    // w = 2 for every point: the result is half of (p x M).xyz.
    D3DXMATRIX m = Translation(1, 2, 3);
    m._44 = 2;
    D3DXVECTOR3 p(3, 4, 5);
    D3DXVec3TransformCoord(&p, &p, &m);  // in place
    // (3,4,5) moved by (1,2,3) is (4,6,8), and half of that is (2,3,4).
    ExpectVectorNear(p, {2, 3, 4});
}

// ---------------------------------------------------------------------------------------------
// Inverse, transpose, determinant
// ---------------------------------------------------------------------------------------------

TEST(MatrixInverse, InvertsAndRefusesSingular)
{
    const D3DXMATRIX ts = Translation(1, 2, 3) * Scaling(2, 4, 8);
    D3DXMATRIX inverse;
    float det = 0;
    EXPECT_EQ(D3DXMatrixInverse(&inverse, &det, &ts), &inverse);
    // The determinant is the product of the scales, 2 x 4 x 8; the translation adds nothing.
    EXPECT_FLOAT_EQ(det, 64);
    EXPECT_FLOAT_EQ(D3DXMatrixDeterminant(&ts), 64);
    // The translation row of ts is (2,8,24), as the move is scaled too. Undoing it gives -(2 / 2,
    // 8 / 4, 24 / 8) = (-1,-2,-3).
    ExpectMatrixNear(inverse, D3DXMATRIX(0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 0.125f, 0, -1, -2, -3, 1));

    D3DXMATRIX same = ts;
    // The determinant is optional, and the matrix may be inverted in place.
    D3DXMatrixInverse(&same, nullptr, &same);
    ExpectMatrixNear(same, inverse);

    D3DXMATRIX untouched = ts;
    // kCount has rank 2 and so determinant 0. The refusal shows as a null result, and out keeps
    // its contents, so a caller has to look at the return value.
    EXPECT_EQ(D3DXMatrixInverse(&untouched, nullptr, &kCount), nullptr);
    EXPECT_EQ(untouched, ts);
}

TEST(MatrixTranspose, SwapsRowsAndColumnsInPlace)
{
    D3DXMATRIX m = kCount;
    // In place, each pair across the diagonal has to be exchanged; plain assignment would lose one
    // value of the pair.
    D3DXMatrixTranspose(&m, &m);
    EXPECT_EQ(m, D3DXMATRIX(1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16));
}

// ---------------------------------------------------------------------------------------------
// Bounding sphere
// ---------------------------------------------------------------------------------------------

// Vertices of `stride` bytes with the position first and filler behind it, placed one byte
// into the buffer so that no float is aligned.
std::vector<unsigned char> MakeVertices(const std::vector<D3DXVECTOR3>& positions,
                                        std::uint32_t stride)
{
    // The filler is not zero, so a function that steps by the wrong stride picks up huge values
    // instead of harmless ones. Stride has to be at least the 12 bytes of a position, or the last
    // copy would run past the end.
    std::vector<unsigned char> bytes(1 + positions.size() * stride, 0xCD);
    // Bytes are copied because the target address is not aligned for a float, so it cannot be
    // written through a D3DXVECTOR3 pointer.
    for (std::size_t i = 0; i < positions.size(); ++i)
        std::memcpy(bytes.data() + 1 + i * stride, &positions[i], sizeof(D3DXVECTOR3));
    return bytes;
}

struct SphereCase {
    const char* what;
    std::vector<D3DXVECTOR3> positions;
    std::uint32_t stride;
    D3DXVECTOR3 centre;
    float radius;
};

TEST(BoundingSphere, CentreIsMeanAndRadiusLargestDistance)
{
    // For the second group the mean is (0 + 0 + 3) / 3 = 1 and the farthest vertex lies 3 - 1 = 2
    // away; a sphere round the box centre would have radius 1.5. The strides 40, 12 and 44 cover
    // padded and tightly packed vertices.
    const SphereCase cases[] = {
        {"symmetric cross, 40-byte patch vertices",
         {{11, 10, 10}, {9, 10, 10}, {10, 13, 10}, {10, 7, 10}}, 40, {10, 10, 10}, 3},
        // The mean (1,0,0), not the box centre (1.5,0,0).
        {"mean, not box centre", {{0, 0, 0}, {0, 0, 0}, {3, 0, 0}}, 12, {1, 0, 0}, 2},
        {"one vertex", {{5, -6, 7}}, 44, {5, -6, 7}, 0},
    };
    for (const SphereCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<unsigned char> bytes = MakeVertices(c.positions, c.stride);
        D3DXVECTOR3 centre;
        // No valid radius is negative, so the 0 expected for a single vertex has to come from the
        // call.
        float radius = -1;
        EXPECT_EQ(D3DXComputeBoundingSphere(reinterpret_cast<const D3DXVECTOR3*>(bytes.data() + 1),
                                            std::uint32_t(c.positions.size()), c.stride, &centre,
                                            &radius),
                  S_OK);
        ExpectVectorNear(centre, c.centre);
        EXPECT_NEAR(radius, c.radius, 1e-5f);
    }
}

TEST(BoundingSphere, RefusesNullPointersAndNoVertices)
{
    const D3DXVECTOR3 points[2] = {{0, 0, 0}, {1, 1, 1}};
    // The sevens are marks: after the four refusals they have to be unchanged.
    D3DXVECTOR3 centre(7, 7, 7);
    float radius = 7;
    // Each call has one bad argument and is otherwise valid, so each refusal is tested alone.
    EXPECT_EQ(D3DXComputeBoundingSphere(nullptr, 2, 12, &centre, &radius), D3DERR_INVALIDCALL);
    EXPECT_EQ(D3DXComputeBoundingSphere(points, 0, 12, &centre, &radius), D3DERR_INVALIDCALL);
    EXPECT_EQ(D3DXComputeBoundingSphere(points, 2, 12, nullptr, &radius), D3DERR_INVALIDCALL);
    EXPECT_EQ(D3DXComputeBoundingSphere(points, 2, 12, &centre, nullptr), D3DERR_INVALIDCALL);
    // A negative HRESULT is what the FAILED macro recognises.
    EXPECT_LT(D3DERR_INVALIDCALL, 0);
    EXPECT_EQ(centre, D3DXVECTOR3(7, 7, 7));
    EXPECT_EQ(radius, 7);
}

} // namespace
