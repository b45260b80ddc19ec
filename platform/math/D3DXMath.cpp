// D3DX 9 style math: the out-of-line functions of D3DXMath.h. Every function computes into a
// local first and stores at the end, so out may alias an input.
#include "platform/math/D3DXMath.h"

#include <cstring>

namespace {

// Implements matrix arithmetic, vector normalising and transforms, the usual world and projection
// matrix builders, and a bounding sphere. The matrix operators are thin layers over the
// pointer-style functions or work element by element, and the builders start from an identity or
// zero matrix and fill in the entries that differ. Points are row vectors, so in a product the
// left matrix acts first and translation sits in row 3. Determinant and inverse share one double
// precision minor routine.
bool Finite(float v) { return std::isfinite(v); }

// 3 x 3 minor of m without row r and column c, in double (the general inverse and the
// determinant both use it).
double Minor(const D3DXMATRIX& m, int r, int c)
{
    // Lists the three row and column indices that remain: leaving out row 1 gives rows 0, 2, 3.
    // The lambda then addresses the 3 x 3 block as if it were contiguous.
    int rows[3], cols[3];
    for (int i = 0, k = 0; i < 4; ++i)
        if (i != r) rows[k++] = i;
    for (int j = 0, k = 0; j < 4; ++j)
        if (j != c) cols[k++] = j;
    auto at = [&](int i, int j) { return double(m.m[rows[i]][cols[j]]); };
    return at(0, 0) * (at(1, 1) * at(2, 2) - at(1, 2) * at(2, 1)) -
           at(0, 1) * (at(1, 0) * at(2, 2) - at(1, 2) * at(2, 0)) +
           at(0, 2) * (at(1, 0) * at(2, 1) - at(1, 1) * at(2, 0));
}

// Expands along row 0 with alternating signs. The double result lets the inverse divide before
// anything is rounded to float.
double Determinant(const D3DXMATRIX& m)
{
    double det = 0;
    for (int c = 0; c < 4; ++c) {
        const double sign = (c % 2 == 0) ? 1.0 : -1.0;
        det += sign * double(m.m[0][c]) * Minor(m, 0, c);
    }
    return det;
}

// Rotation by angle about the z axis, in the x-y plane (D3DXMatrixRotationZ).
D3DXMATRIX RotationZ(float angle)
{
    D3DXMATRIX r;
    D3DXMatrixRotationZ(&r, angle);
    return r;
}

D3DXMATRIX Translation(float x, float y)
{
    D3DXMATRIX t;
    D3DXMatrixTranslation(&t, x, y, 0);
    return t;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Matrix type
// ---------------------------------------------------------------------------------------------

D3DXMATRIX::D3DXMATRIX(const float* f) { std::memcpy(m, f, sizeof(m)); }

D3DXMATRIX::D3DXMATRIX(float f11, float f12, float f13, float f14, float f21, float f22,
                       float f23, float f24, float f31, float f32, float f33, float f34,
                       float f41, float f42, float f43, float f44)
    : m{{f11, f12, f13, f14}, {f21, f22, f23, f24}, {f31, f32, f33, f34}, {f41, f42, f43, f44}}
{
}

D3DXMATRIX D3DXMATRIX::Identity()
{
    D3DXMATRIX r;
    D3DXMatrixIdentity(&r);
    return r;
}

// Passing this as both output and left operand works because the multiply finishes in a local; m
// *= m is fine for the same reason.
D3DXMATRIX& D3DXMATRIX::operator*=(const D3DXMATRIX& b)
{
    D3DXMatrixMultiply(this, this, &b);
    return *this;
}

D3DXMATRIX& D3DXMATRIX::operator+=(const D3DXMATRIX& b)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m[i][j] += b.m[i][j];
    return *this;
}

D3DXMATRIX& D3DXMATRIX::operator-=(const D3DXMATRIX& b)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m[i][j] -= b.m[i][j];
    return *this;
}

D3DXMATRIX& D3DXMATRIX::operator*=(float s)
{
    for (auto& row : m)
        for (float& v : row) v *= s;
    return *this;
}

// There is no test for s = 0; the entries then become infinite or NaN.
D3DXMATRIX& D3DXMATRIX::operator/=(float s)
{
    for (auto& row : m)
        for (float& v : row) v /= s;
    return *this;
}

D3DXMATRIX D3DXMATRIX::operator-() const { return *this * -1.0f; }

D3DXMATRIX D3DXMATRIX::operator*(const D3DXMATRIX& b) const
{
    D3DXMATRIX r;
    D3DXMatrixMultiply(&r, this, &b);
    return r;
}

D3DXMATRIX D3DXMATRIX::operator+(const D3DXMATRIX& b) const
{
    D3DXMATRIX r = *this;
    return r += b;
}

D3DXMATRIX D3DXMATRIX::operator-(const D3DXMATRIX& b) const
{
    D3DXMATRIX r = *this;
    return r -= b;
}

D3DXMATRIX D3DXMATRIX::operator*(float s) const
{
    D3DXMATRIX r = *this;
    return r *= s;
}

D3DXMATRIX D3DXMATRIX::operator/(float s) const
{
    D3DXMATRIX r = *this;
    return r /= s;
}

// Exact comparison without tolerance: a matrix holding a NaN is not equal even to itself, while 0
// and -0 count as equal. D3DXMatrixIsIdentity inherits this, so an identity with rounding errors
// is not recognised.
bool D3DXMATRIX::operator==(const D3DXMATRIX& b) const
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (m[i][j] != b.m[i][j]) return false;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Vectors
// ---------------------------------------------------------------------------------------------

D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v)
{
    const float length = D3DXVec3Length(v);
    // The test is on the length, not the components. Components around 1e20 are finite, but their
    // squares overflow float, so such a vector also yields zero; very tiny ones can underflow to
    // length 0 with the same result.
    if (length > 0 && Finite(length))
        *out = *v / length;
    else
        *out = D3DXVECTOR3();
    return out;
}

D3DXVECTOR4* D3DXVec4Normalize(D3DXVECTOR4* out, const D3DXVECTOR4* v)
{
    const float length = D3DXVec4Length(v);
    if (length > 0 && Finite(length))
        *out = *v / length;
    else
        *out = D3DXVECTOR4();
    return out;
}

D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m)
{
    // With w = 1 the translation in row 3 is applied in full.
    const D3DXVECTOR4 p(*v, 1.0f);
    D3DXVECTOR4 r;
    D3DXVec4Transform(&r, &p, m);
    *out = D3DXVECTOR3(r.x / r.w, r.y / r.w, r.z / r.w);
    return out;
}

D3DXVECTOR4* D3DXVec4Transform(D3DXVECTOR4* out, const D3DXVECTOR4* v, const D3DXMATRIX* m)
{
    const float in[4] = {v->x, v->y, v->z, v->w};
    float r[4];
    // Component j is the dot product of the vector with column j, so in[3] scales the translation
    // row: w = 0 transforms a direction without moving it.
    for (int j = 0; j < 4; ++j)
        r[j] = in[0] * m->m[0][j] + in[1] * m->m[1][j] + in[2] * m->m[2][j] + in[3] * m->m[3][j];
    *out = D3DXVECTOR4(r);
    return out;
}

// ---------------------------------------------------------------------------------------------
// Matrix builders and operations
// ---------------------------------------------------------------------------------------------

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out)
{
    *out = D3DXMATRIX();
    out->_11 = out->_22 = out->_33 = out->_44 = 1.0f;
    return out;
}

bool D3DXMatrixIsIdentity(const D3DXMATRIX* m) { return *m == D3DXMATRIX::Identity(); }

// Entry (i, j) is row i of a times column j of b. For row vectors p x (a x b) = (p x a) x b, so a
// is applied before b, and swapping the arguments changes the result.
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b)
{
    D3DXMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a->m[i][0] * b->m[0][j] + a->m[i][1] * b->m[1][j] +
                        a->m[i][2] * b->m[2][j] + a->m[i][3] * b->m[3][j];
    *out = r;
    return out;
}

D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m)
{
    D3DXMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.m[i][j] = m->m[j][i];
    *out = r;
    return out;
}

// Rounding to float can turn a tiny determinant into 0 although D3DXMatrixInverse still succeeds:
// a uniform scale of 1e-16 has determinant 1e-48, below the float range, yet its inverse holds
// 1e16.
float D3DXMatrixDeterminant(const D3DXMATRIX* m) { return float(Determinant(*m)); }

D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* m)
{
    const double det = Determinant(*m);
    // Only an exact zero is refused here; a nearly singular matrix goes on, and the finite check
    // further down catches entries too large for float.
    if (det == 0 || !std::isfinite(det)) return nullptr;
    // Inverse = adjugate / det; the adjugate is the transposed cofactor matrix.
    D3DXMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            const double sign = ((i + j) % 2 == 0) ? 1.0 : -1.0;
            // The swapped indices do the transposing: the cofactor of row 0, column 3 is stored at
            // row 3, column 0.
            r.m[j][i] = float(sign * Minor(*m, i, j) / det);
        }
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (!Finite(r.m[i][j])) return nullptr;
    // Outputs are written only after all checks, so a null return leaves determinant untouched as
    // well as out.
    if (determinant) *determinant = float(det);
    *out = r;
    return out;
}

D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z)
{
    D3DXMatrixIdentity(out);
    out->_41 = x;
    out->_42 = y;
    out->_43 = z;
    return out;
}

D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float sx, float sy, float sz)
{
    *out = D3DXMATRIX();
    out->_11 = sx;
    out->_22 = sy;
    out->_33 = sz;
    out->_44 = 1.0f;
    return out;
}

D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, float angle)
{
    // A quarter turn takes +y to +z: row 1 becomes (0, 0, 1).
    const float c = std::cos(angle), s = std::sin(angle);
    D3DXMatrixIdentity(out);
    out->_22 = c;
    out->_23 = s;
    out->_32 = -s;
    out->_33 = c;
    return out;
}

D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    D3DXMatrixIdentity(out);
    out->_11 = c;
    // The signs sit opposite to the X and Z versions because the cycle runs z to x: a quarter turn
    // takes +z to +x and +x to -z.
    out->_13 = -s;
    out->_31 = s;
    out->_33 = c;
    return out;
}

D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    D3DXMatrixIdentity(out);
    out->_11 = c;
    // A quarter turn takes +x to +y.
    out->_12 = s;
    out->_21 = -s;
    out->_22 = c;
    return out;
}

D3DXMATRIX* D3DXMatrixRotationAxis(D3DXMATRIX* out, const D3DXVECTOR3* axis, float angle)
{
    D3DXVECTOR3 n;
    D3DXVec3Normalize(&n, axis);
    // Normalising reports an unusable axis as the zero vector, which is what this compares
    // against.
    if (n == D3DXVECTOR3()) return D3DXMatrixIdentity(out);
    // Axis-angle formula with k = 1 - cos. For the axis (0, 0, 1) it reduces to
    // D3DXMatrixRotationZ: _11 = c, _12 = s and _33 = k + c = 1.
    const float c = std::cos(angle), s = std::sin(angle), k = 1.0f - c;
    D3DXMATRIX r = D3DXMATRIX::Identity();
    r._11 = k * n.x * n.x + c;
    r._12 = k * n.x * n.y + s * n.z;
    r._13 = k * n.x * n.z - s * n.y;
    r._21 = k * n.y * n.x - s * n.z;
    r._22 = k * n.y * n.y + c;
    r._23 = k * n.y * n.z + s * n.x;
    r._31 = k * n.z * n.x + s * n.y;
    r._32 = k * n.z * n.y - s * n.x;
    r._33 = k * n.z * n.z + c;
    *out = r;
    return out;
}

D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovY, float aspect, float zn,
                                       float zf)
{
    // Cotangent of half the angle: a 90 degree field gives 1, and with aspect 2 the x scale is
    // 0.5.
    const float yScale = 1.0f / std::tan(fovY * 0.5f);
    *out = D3DXMATRIX();
    out->_11 = yScale / aspect;
    out->_22 = yScale;
    out->_33 = zf / (zf - zn);
    // Copies view depth into w for the later divide; _44 stays 0. With zn = 1 and zf = 5, _33 is
    // 1.25 and _43 is -1.25, so z = 1 gives 0 and z = 5 gives 5 / 5 = 1. zn and zf must differ.
    out->_34 = 1.0f;
    out->_43 = -zn * zf / (zf - zn);
    return out;
}

D3DXMATRIX* D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* out, float l, float r, float b, float t,
                                       float zn, float zf)
{
    D3DXMatrixIdentity(out);
    // Each pair of bounds must differ, but may be reversed to flip an axis: b = 600, t = 0 maps y
    // = 0 to 1 and y = 600 to -1. For l = 0, r = 800 the scale is 0.0025 and the offset -1.
    out->_11 = 2.0f / (r - l);
    out->_22 = 2.0f / (t - b);
    out->_33 = 1.0f / (zf - zn);
    out->_41 = (l + r) / (l - r);
    out->_42 = (t + b) / (b - t);
    out->_43 = zn / (zn - zf);
    return out;
}

D3DXMATRIX* D3DXMatrixTransformation2D(D3DXMATRIX* out, const D3DXVECTOR2* scalingCentre,
                                       float scalingRotation, const D3DXVECTOR2* scaling,
                                       const D3DXVECTOR2* rotationCentre, float rotation,
                                       const D3DXVECTOR2* translation)
{
    const D3DXVECTOR2 sc = scalingCentre ? *scalingCentre : D3DXVECTOR2();
    const D3DXVECTOR2 rc = rotationCentre ? *rotationCentre : D3DXVECTOR2();
    const D3DXVECTOR2 t = translation ? *translation : D3DXVECTOR2();

    D3DXMATRIX r = D3DXMATRIX::Identity();
    // Without scaling, scalingCentre and scalingRotation have no effect.
    if (scaling) {
        // Move the scaling centre to the origin, turn the scaling axes onto x and y, scale,
        // turn back and move back.
        D3DXMATRIX s;
        D3DXMatrixScaling(&s, scaling->x, scaling->y, 1.0f);
        r = Translation(-sc.x, -sc.y) * RotationZ(-scalingRotation) * s *
            RotationZ(scalingRotation) * Translation(sc.x, sc.y);
    }
    // Moving back from the rotation centre and the final translation are both plain shifts, so
    // they are added into one matrix. With centre (1, 0), a quarter turn and translation (5, 0),
    // the point (2, 0) goes to (1, 0), then (0, 1), then (6, 1).
    r = r * Translation(-rc.x, -rc.y) * RotationZ(rotation) * Translation(rc.x + t.x, rc.y + t.y);
    *out = r;
    return out;
}

// ---------------------------------------------------------------------------------------------
// Bounding volumes
// ---------------------------------------------------------------------------------------------

HRESULT D3DXComputeBoundingSphere(const D3DXVECTOR3* firstPosition, std::uint32_t count,
                                  std::uint32_t stride, D3DXVECTOR3* centre, float* radius)
{
    if (!firstPosition || !centre || !radius || count == 0) return D3DERR_INVALIDCALL;
    // Positions are read byte-wise: vertex records need not be aligned for float access.
    const auto* bytes = reinterpret_cast<const unsigned char*>(firstPosition);
    auto position = [&](std::uint32_t i) {
        float p[3];
        // The index is widened before multiplying so that, where size_t is 64 bits, large buffers
        // do not wrap at 32. Only 12 bytes are read per vertex, whatever the stride.
        std::memcpy(p, bytes + std::size_t(i) * stride, sizeof(p));
        return D3DXVECTOR3(p);
    };
    // Summing in double keeps small coordinates from being lost once the total over many vertices
    // grows large.
    double sum[3] = {0, 0, 0};
    for (std::uint32_t i = 0; i < count; ++i) {
        const D3DXVECTOR3 p = position(i);
        sum[0] += p.x;
        sum[1] += p.y;
        sum[2] += p.z;
    }
    const D3DXVECTOR3 c(float(sum[0] / count), float(sum[1] / count), float(sum[2] / count));
    // A second pass is needed because distances depend on the finished mean. The sphere encloses
    // the points but need not be the smallest: x positions 0, 0 and 3 give centre 1 and radius 2,
    // where 1.5 would do. A single vertex gives radius 0.
    float largest = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const D3DXVECTOR3 d = position(i) - c;
        const float distance = D3DXVec3Length(&d);
        if (distance > largest) largest = distance;
    }
    *centre = c;
    *radius = largest;
    return S_OK;
}
