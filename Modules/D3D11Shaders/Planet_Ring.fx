// Planet_Ring.fx: a planet's rings, a textured half-annulus in the equatorial plane drawn
// twice, the half behind the planet before it and the half in front after it. The image's
// alpha is the rings' density; the face the Sun shines on is lit, the other one shows the
// dimmer light that passes through, and the planet's shadow falls across both. The image is
// read along v by the true distance from the centre (0 at the outer radius, 1 at the inner),
// so the edges and bands are circles, not the mesh's polygon; u is the mesh's.
//
// Frames: the ring world (axes times the planet's drawn radius, camera-relative translation
// = the planet's centre) x the view-projection, row-vector, uploaded untransposed. The ring
// plane's normal and the sun direction are in the same camera-relative global frame.

cbuffer RingTransform : register(b0)
{
    row_major float4x4 ringWorld;
    row_major float4x4 viewProjection;
};

cbuffer RingNormal : register(b0)
{
    float4 ringNormal;    // (0, 1, 0, 0) x ringWorld, normalised
    float3 sunDirection;  // from the Sun to the planet, unit; 0 when unknown
    float normalReserved0;
    float innerRadius;    // planet radii
    float outerRadius;
    float2 normalReserved1;
};

Texture2D ringImage : register(t0);
SamplerState ringSampler : register(s0);

struct RingInput
{
    float3 position : POSITION;
    float2 uv : TEXCOORD0;
};

struct RingOutput
{
    float4 position : SV_POSITION;
    float2 uv : TEXCOORD0;
    float3 place : TEXCOORD1;   // camera-relative
    float4 planet : TEXCOORD2;  // the planet's centre and drawn radius
};

RingOutput VS_Ring(RingInput input)
{
    RingOutput output;
    const float3 p = mul(float4(input.position, 1.0f), ringWorld).xyz;
    output.position = mul(float4(p, 1.0f), viewProjection);
    output.uv = input.uv;
    output.place = p;
    output.planet = float4(ringWorld[3].xyz, length(ringWorld[0].xyz));
    return output;
}

float4 PS_Ring(RingOutput input) : SV_TARGET
{
    const float3 n = ringNormal.xyz;
    const float3 q = input.place - input.planet.xyz;
    const float rad = max(input.planet.w, 1e-6f);
    const float r = length(q - dot(q, n) * n) / rad;
    const float v = (outerRadius - r) / max(outerRadius - innerRadius, 1e-6f);
    // Within the first and last rows' centres: the sampler wraps, and the outer edge would
    // otherwise take half of the inner edge's row.
    float width, height;
    ringImage.GetDimensions(width, height);
    const float edge = 0.5f / max(height, 1.0f);
    const float2 uv = float2(input.uv.x, clamp(v, edge, 1.0f - edge));
    float4 texel = ringImage.SampleLevel(ringSampler, uv, 0.0f);
    if (v < 0.0f || v > 1.0f) texel.a = 0.0f;
    const float3 s = sunDirection;
    if (dot(s, s) < 0.5f) return texel;

    const float sunSide = dot(n, -s);
    const float cameraSide = dot(n, -input.place);
    const float tilt = saturate(abs(sunSide) * 3.0f);
    float light = 0.45f + 0.55f * tilt;
    if (sunSide * cameraSide < 0.0f) light *= 0.35f;  // the unlit face

    // Behind the planet as the Sun sees it: along the light beyond the centre, within the
    // planet's radius of the axis through it.
    const float along = dot(q, s);
    const float apart = length(q - along * s) / rad;
    const float lit = along > 0.0f ? smoothstep(0.97f, 1.03f, apart) : 1.0f;
    light *= lerp(0.04f, 1.0f, lit);
    return float4(texel.rgb * light, texel.a);
}
