// Vector and matrix helpers that complement the D3DX-style math. Pure code.
#include "client/MathHelpers.h"

#include <cmath>

namespace {

// Tolerance on the last column of a matrix that is to be treated as affine.
constexpr float kAffineTolerance = 0.001f;

template <class V>
V Cross(const V& a, const V& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// a / |a|, or nothing (false) when |a| is 0 or not finite.
bool Normalise(const D3DXVECTOR3& a, D3DXVECTOR3* out)
{
    const float length = D3DXVec3Length(&a);
    if (!(length > 0) || !std::isfinite(length)) return false;
    *out = a / length;
    return true;
}

// Rows s d, s (w x d), s w, (p, 0) with w perpendicular to d in the horizontal plane; the
// last column stays 0, m[3][3] included.
template <class Real, class V>
D3DXMATRIX DirectedFrame(const V& d, const V& p, Real s)
{
    const Real h = std::hypot(d.x, d.z);
    // d along y (or zero): the horizontal perpendicular is undefined; take z, the limit of
    // w when d leans towards +x.
    const V w = (h > 0) ? V{-d.z / h, 0, d.x / h} : V{0, 0, 1};
    const V u = Cross(w, d);
    D3DXMATRIX m;
    const V rows[3] = {d, u, w};
    for (int i = 0; i < 3; ++i) {
        m.m[i][0] = float(s * rows[i].x);
        m.m[i][1] = float(s * rows[i].y);
        m.m[i][2] = float(s * rows[i].z);
    }
    m.m[3][0] = float(p.x);
    m.m[3][1] = float(p.y);
    m.m[3][2] = float(p.z);
    return m;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Matrices
// ---------------------------------------------------------------------------------------------

HRESULT InvertAffine(const D3DXMATRIX& m, D3DXMATRIX* inverse)
{
    if (std::fabs(m.m[3][3] - 1.0f) > kAffineTolerance || std::fabs(m.m[0][3]) > kAffineTolerance ||
        std::fabs(m.m[1][3]) > kAffineTolerance || std::fabs(m.m[2][3]) > kAffineTolerance)
        return E_INVALIDARG;
    // NaN in the last column fails the comparisons above without being caught by them.
    if (!std::isfinite(m.m[3][3]) || !std::isfinite(m.m[0][3]) || !std::isfinite(m.m[1][3]) ||
        !std::isfinite(m.m[2][3]))
        return E_INVALIDARG;

    auto a = [&](int i, int j) { return double(m.m[i][j]); };
    // Cofactors of the 3 x 3 block; adj[j][i] = cofactor(i, j).
    double adj[3][3];
    adj[0][0] = a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1);
    adj[0][1] = a(0, 2) * a(2, 1) - a(0, 1) * a(2, 2);
    adj[0][2] = a(0, 1) * a(1, 2) - a(0, 2) * a(1, 1);
    adj[1][0] = a(1, 2) * a(2, 0) - a(1, 0) * a(2, 2);
    adj[1][1] = a(0, 0) * a(2, 2) - a(0, 2) * a(2, 0);
    adj[1][2] = a(0, 2) * a(1, 0) - a(0, 0) * a(1, 2);
    adj[2][0] = a(1, 0) * a(2, 1) - a(1, 1) * a(2, 0);
    adj[2][1] = a(0, 1) * a(2, 0) - a(0, 0) * a(2, 1);
    adj[2][2] = a(0, 0) * a(1, 1) - a(0, 1) * a(1, 0);
    const double det = a(0, 0) * adj[0][0] + a(0, 1) * adj[1][0] + a(0, 2) * adj[2][0];
    if (det == 0 || !std::isfinite(det)) return E_INVALIDARG;

    D3DXMATRIX r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.m[i][j] = float(adj[i][j] / det);
    // Bottom row: -(t x inverse block) for the translation row t.
    for (int j = 0; j < 3; ++j)
        r.m[3][j] = float(-(a(3, 0) * r.m[0][j] + a(3, 1) * r.m[1][j] + a(3, 2) * r.m[2][j]));
    r.m[3][3] = 1.0f;
    for (const auto& row : r.m)
        for (float v : row)
            if (!std::isfinite(v)) return E_INVALIDARG;
    *inverse = r;
    return S_OK;
}

float MaxAxisScale(const D3DXMATRIX& m)
{
    float largest = 0;
    for (int i = 0; i < 3; ++i) {
        const float sq = m.m[i][0] * m.m[i][0] + m.m[i][1] * m.m[i][1] + m.m[i][2] * m.m[i][2];
        if (sq > largest) largest = sq;
    }
    return std::sqrt(largest);
}

D3DXMATRIX RotationY(float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    D3DXMATRIX m;
    m.m[0][0] = m.m[2][2] = c;
    m.m[0][2] = s;
    m.m[2][0] = -s;
    m.m[1][1] = m.m[3][3] = 1.0f;
    return m;
}

void FromAxes(D3DXMATRIX* m, const D3DXVECTOR3& u, const D3DXVECTOR3& v, const D3DXVECTOR3& w)
{
    const D3DXVECTOR3* rows[3] = {&u, &v, &w};
    for (int i = 0; i < 3; ++i) {
        m->m[i][0] = rows[i]->x;
        m->m[i][1] = rows[i]->y;
        m->m[i][2] = rows[i]->z;
    }
}

D3DXMATRIX FromRotation(const double (&r)[3][3])
{
    D3DXMATRIX m = D3DXMATRIX::Identity();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m.m[i][j] = float(r[i][j]);
    return m;
}

D3DXMATRIX DirectedWorld(const D3DXVECTOR3& d, const D3DXVECTOR3& p, float s)
{
    return DirectedFrame<float>(d, p, s);
}

D3DXMATRIX DirectedWorld(const Double3& d, const Double3& p, double s)
{
    return DirectedFrame<double>(d, p, s);
}

D3DXMATRIX BeamWorld(const D3DXVECTOR3& r, const D3DXVECTOR3& p, const D3DXVECTOR3& d, float a,
                     float b)
{
    // d parallel to r (or zero) leaves d x r without a direction: fall back to fixed axes,
    // each crossed with d so that q stays perpendicular to the beam.
    D3DXVECTOR3 q;
    if (!Normalise(Cross(d, r), &q) && !Normalise(Cross(d, D3DXVECTOR3(0, 0, 1)), &q) &&
        !Normalise(Cross(d, D3DXVECTOR3(1, 0, 0)), &q))
        q = D3DXVECTOR3(0, 0, 1);
    D3DXVECTOR3 e;
    if (!Normalise(Cross(q, d), &e)) e = D3DXVECTOR3(1, 0, 0);

    D3DXMATRIX m;
    FromAxes(&m, e * a, q * a, d * b);
    m.m[3][0] = p.x;
    m.m[3][1] = p.y;
    m.m[3][2] = p.z;
    return m;
}

// ---------------------------------------------------------------------------------------------
// Scalars and conversions
// ---------------------------------------------------------------------------------------------

D3DXVECTOR3 ToFloat3(double x, double y, double z) { return {float(x), float(y), float(z)}; }

D3DXVECTOR3 ToFloat3(const Double3& v) { return ToFloat3(v.x, v.y, v.z); }

std::uint16_t WrapIndex(std::uint16_t i, std::uint16_t n)
{
    if (n == 0) return 0;
    if (i & 0x8000u) return std::uint16_t(n - 1);
    return i < n ? i : 0;
}

float Saturate(float v) { return v > 0 ? (v < 1 ? v : 1.0f) : 0.0f; }
