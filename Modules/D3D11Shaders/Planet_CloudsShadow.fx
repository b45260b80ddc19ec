// Planet_CloudsShadow.fx: the shadows of a planet's clouds, drawn with the cloud layer's
// images on the planet layout's patch templates at the ground's radius, blending black over
// the surface by the cover times the shadows' strength. Only the day side is darkened: where
// the Sun is below the horizon the ground has no sunlight to lose.
//
// Frames: as "Planet_Clouds.fx" (camera-relative, global orientation, row-vector matrices).

cbuffer CloudShadowFog : register(b0)
{
    int fogMode;          // 0 here: the camera planet's fog ends with its surface
    float fogDensity;
    float shadowStrength; // 1 - the planet's cloud shadow depth
    float fogReserved0;
    float3 sunDirection;  // from the Sun to the planet, unit
    float fogReserved1;
};

cbuffer CloudTransform : register(b1)
{
    row_major float4x4 world;
    row_major float4x4 viewProjection;
};

cbuffer CloudDetail : register(b0)
{
    float detailBlend;
    float3 detailReserved;
};

Texture2D cloudImage : register(t0);
Texture2D cloudDetail : register(t1);
SamplerState cloudSampler : register(s0);
SamplerState detailSampler : register(s1);

struct ShadowInput
{
    float3 position : POSITION;
    float3 normal : NORMAL;
    float2 tc0 : TEXCOORD0;
    float2 tc1 : TEXCOORD1;
};

struct ShadowOutput
{
    float4 position : SV_POSITION;
    float2 uv : TEXCOORD0;
    float2 detailUv : TEXCOORD1;
    float darkness : TEXCOORD2;  // the darkening under a full cover
};

ShadowOutput VS_CloudsShadow(ShadowInput input)
{
    ShadowOutput output;
    const float4 p = mul(float4(input.position, 1.0f), world);
    output.position = mul(float4(p.xyz, 1.0f), viewProjection);
    output.uv = input.tc0;
    output.detailUv = input.tc1;
    const float3 n = normalize(mul(input.normal, (float3x3)world));
    // Full from 7 degrees of solar elevation, none once the Sun has set; fogged ground (mode
    // 2) keeps less of its shadows with distance.
    float darkness = shadowStrength * saturate(dot(n, -sunDirection) * 8.0f);
    if (fogMode == 2) darkness *= exp(-fogDensity * length(p.xyz));
    output.darkness = darkness;
    return output;
}

// The clouds' own detail (see "Planet_Clouds.fx"), so that a shadow has its cloud's shape.
float DetailOctave(float2 uv)
{
    // The texture has its top level only: where a pixel spans more than a texel or so the
    // octave is replaced by its mean, instead of shimmering.
    const float2 texels = uv * 256.0f;
    const float footprint = max(length(ddx(texels)), length(ddy(texels)));
    const float keep = saturate(2.0f - footprint);
    return lerp(0.5f, cloudDetail.Sample(detailSampler, uv).a, keep);
}

float DetailCover(float2 uv)
{
    return saturate(0.6f * DetailOctave(uv * 16.0f) + 0.4f * DetailOctave(uv * 96.0f));
}

float4 PS_CloudsShadow_0(ShadowOutput input) : SV_TARGET
{
    const float cover = cloudImage.Sample(cloudSampler, input.uv).a;
    return float4(0.0f, 0.0f, 0.0f, cover * input.darkness);
}

float4 PS_CloudsShadow_1(ShadowOutput input) : SV_TARGET
{
    const float cloud = cloudImage.Sample(cloudSampler, input.uv).a;
    const float detail = DetailCover(input.detailUv);
    const float broken = saturate((detail - 0.25f) * 2.0f + cloud - 0.5f);
    const float cover = cloud * lerp(1.0f, broken, detailBlend);
    return float4(0.0f, 0.0f, 0.0f, cover * input.darkness);
}
