// CloudFrame.cpp: the cloud layer's frame.
#include "planet/CloudFrame.h"

#include <cmath>

D3DXMATRIX CloudRotation(double rotation)
{
    D3DXMATRIX r = D3DXMATRIX::Identity();
    const float c = float(std::cos(rotation)), s = float(std::sin(rotation));
    r._11 = c;
    r._13 = -s;
    r._31 = s;
    r._33 = c;
    return r;
}

CloudFrame CloudFrameOf(const D3DXMATRIX& planetWorld, double R, double Rc, double d,
                        double rotation)
{
    CloudFrame f;
    f.shadowWorld = planetWorld;
    f.cloudWorld = planetWorld;
    // A layer a thousand times the planet's size or more is no cloud layer.
    if (!(R > 0) || !(Rc > 0) || !(Rc / R < 1.0e3) || !std::isfinite(d)) return f;
    if (!std::isfinite(rotation)) rotation = 0;
    f.below = Rc > d;
    f.above = d > kCloudBandShare * Rc;
    if (f.below && Rc > 0) {
        // acos of ratios that lie in 0 .. 1 for a layer above the ground.
        const double ground = std::acos(std::fmin(1.0, std::fmax(-1.0, R / Rc)));
        f.viewap = ground;
        if (d > R) f.viewap += std::acos(std::fmin(1.0, R / d));
    }
    if (rotation != 0) {
        const D3DXMATRIX turn = CloudRotation(rotation);
        D3DXMatrixMultiply(&f.shadowWorld, &turn, &planetWorld);
    }
    f.cloudWorld = f.shadowWorld;
    const float k = float(Rc / R);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) f.cloudWorld.m[r][c] *= k;
    return f;
}

float CloudShadowStrength(bool shadowsOn, float depth)
{
    if (!shadowsOn) return 0;
    const float strength = 1.0f - depth;
    if (!(strength >= 0.01f)) return 0;
    return strength > 1.0f ? 1.0f : strength;
}

int CloudPixelProgram(bool hasDetail, float blend) { return hasDetail && blend > 0.01f ? 1 : 0; }
