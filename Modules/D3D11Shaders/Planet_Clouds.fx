// Planet_Clouds.fx: a planet's cloud layer, drawn on the planet layout's patch templates at
// the layer's radius: from above after the ground, from below (inside faces) before it. The
// image's alpha is the cloud cover; the detail texture "cloud1.dds" breaks it into finer
// structure as the camera nears the layer.
//
// Frames: positions come out of the world matrix relative to the camera in the global
// orientation, times the planet's distance scale; the Sun lies at the global origin, so the
// light travels along sunDirection. Matrices are row-vector and uploaded untransposed
// (row_major, mul(v, M)); world and view-projection come separately.

cbuffer CloudLight : register(b0)
{
    float3 sunDirection;  // from the Sun to the planet, unit
    float lightReserved0;
    float densityFactor;  // 0.02 .. 0.9 with an atmosphere, 0 without
    float sunRadius;      // apparent radius of the Sun (rad)
    float hazeStrength;   // 0 .. 0.7
    float ambient;        // 0 .. 1
};

cbuffer CloudTransform : register(b1)
{
    row_major float4x4 world;
    row_major float4x4 viewProjection;
};

cbuffer CloudDetail : register(b0)
{
    float detailBlend;    // 0 .. 1
    float3 detailReserved;
};

Texture2D cloudImage : register(t0);
Texture2D cloudDetail : register(t1);
SamplerState cloudSampler : register(s0);   // clamp
SamplerState detailSampler : register(s1);  // wrap

struct CloudInput
{
    float3 position : POSITION;
    float3 normal : NORMAL;
    float2 tc0 : TEXCOORD0;
    float2 tc1 : TEXCOORD1;
};

struct CloudOutput
{
    float4 position : SV_POSITION;
    float2 uv : TEXCOORD0;
    float2 detailUv : TEXCOORD1;
    float3 light : TEXCOORD2;  // the cloud's colour under the Sun and the ambient light
};

CloudOutput VS_Clouds(CloudInput input)
{
    CloudOutput output;
    const float4 p = mul(float4(input.position, 1.0f), world);
    output.position = mul(float4(p.xyz, 1.0f), viewProjection);
    output.uv = input.tc0;
    output.detailUv = input.tc1;

    // Lit like the ground: a terminator softened by the Sun's disc and, in an atmosphere, by
    // twilight, which reddens the clouds along it.
    const float3 n = normalize(mul(input.normal, (float3x3)world));
    const float cosSun = dot(n, -sunDirection);
    const float soft = max(sunRadius, 0.002f) + 0.08f * densityFactor;
    const float day = saturate((cosSun + soft) / (2.0f * soft + 0.0001f));
    const float lit = saturate(cosSun) * 0.75f + day * 0.25f;
    const float dusk = saturate(densityFactor * 3.0f) * (1.0f - saturate(cosSun * 5.0f)) * day;
    const float3 colour = lerp(float3(1.0f, 1.0f, 1.0f), float3(1.0f, 0.72f, 0.5f), dusk);
    // The atmosphere between the camera and a cloud near the limb blues it a little.
    const float rim = pow(1.0f - saturate(dot(n, normalize(-p.xyz))), 4.0f);
    const float3 haze = hazeStrength * rim * day * float3(0.25f, 0.35f, 0.6f);
    // Seen from below, a cloud shows its shaded underside.
    const float under = dot(n, -p.xyz) < 0.0f ? 0.6f : 1.0f;
    output.light = max(lit * under, ambient) * colour + haze;
    return output;
}

// The detail texture at two scales, 16 and 96 times the patch's detail coordinates (4 times
// a patch across): structures of a few kilometres and of a few hundred metres on a level-8
// patch, which is what a camera near the layer sees of it.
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

float4 PS_Clouds_0(CloudOutput input) : SV_TARGET
{
    const float4 cloud = cloudImage.Sample(cloudSampler, input.uv);
    return float4(cloud.rgb * input.light, cloud.a);
}

// The detail texture breaks the cover up: at blend 1 a cover of a is drawn between 0 and a,
// as the detail's cover says.
float4 PS_Clouds_1(CloudOutput input) : SV_TARGET
{
    const float4 cloud = cloudImage.Sample(cloudSampler, input.uv);
    const float detail = DetailCover(input.detailUv);
    const float broken = saturate((detail - 0.25f) * 2.0f + cloud.a - 0.5f);
    const float cover = cloud.a * lerp(1.0f, broken, detailBlend);
    return float4(cloud.rgb * input.light, cover);
}
