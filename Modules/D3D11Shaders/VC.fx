// VC.fx: the virtual cockpit: its meshes lit like the rest, the multifunction displays and the
// head-up display with the host's live surfaces.
//
// Matrices are row-vector, uploaded untransposed (row_major, mul(float4(p, 1), M)). Host-drawn
// surfaces carry no meaningful alpha: displays are drawn opaque, the HUD by its brightness.

cbuffer CockpitCamera : register(b0)
{
    row_major float4x4 cockpitViewProjection;  // near plane 0.15 m
};

cbuffer CockpitGroup : register(b1)
{
    row_major float4x4 groupWorld;
};

cbuffer CockpitLighting : register(b0)
{
    float4 sunDirection;
    float4 ambientLight;
    float4 sunColour;
    float4 specularColour;
};

cbuffer CockpitMaterial : register(b1)
{
    float3 matAmbient;
    float matAlpha;
    float3 matDiffuse;
    uint matFlags;
    float3 matSpecular;
    float matPower;
    float3 matEmissive;
    float matTexMix;
};

Texture2D cockpitTexture : register(t0);
SamplerState cockpitSampler : register(s0);

struct CockpitInput
{
    float3 position : POSITION;
    float3 normal : NORMAL;
    float3 tangent : TANGENT;
    float2 uv : TEXCOORD0;
};

struct CockpitOutput
{
    float4 position : SV_POSITION;
    float3 normal : TEXCOORD0;
    float2 uv : TEXCOORD1;
};

CockpitOutput VS_VC(CockpitInput input)
{
    CockpitOutput output;
    float4 world = mul(float4(input.position, 1.0f), groupWorld);
    output.position = mul(world, cockpitViewProjection);
    output.normal = mul(float4(input.normal, 0.0f), groupWorld).xyz;
    output.uv = input.uv;
    return output;
}

float4 PS_VC(CockpitOutput input) : SV_TARGET
{
    // Texture coordinates that do not change across the pixel have no level of detail, and
    // this rasterizer samples black there: the first level is the right one.
    const bool flat = all(ddx(input.uv) == 0.0f) && all(ddy(input.uv) == 0.0f);
    float4 filtered = cockpitTexture.Sample(cockpitSampler, input.uv);
    float4 first = cockpitTexture.SampleLevel(cockpitSampler, input.uv, 0.0f);
    float4 texel = (matFlags & 0x01) ? (flat ? first : filtered) : float4(1.0f, 1.0f, 1.0f, 1.0f);
    float alpha = (matFlags & 0x01) ? texel.a : matAlpha;
    if (matFlags & 0x02) alpha = texel.a * matAlpha;
    if (matFlags & 0x40) return float4(texel.rgb * matDiffuse + matEmissive, alpha);
    float3 n = normalize(input.normal);
    float lambert = saturate(dot(n, -normalize(sunDirection.xyz)));
    float3 light = matDiffuse * sunColour.rgb * lambert + matAmbient * ambientLight.rgb;
    return float4(texel.rgb * light + matEmissive, alpha);
}

float4 PS_MFD(CockpitOutput input) : SV_TARGET
{
    // A display without a surface shows its glass: dark.
    if ((matFlags & 0x01) == 0) return float4(0.02f, 0.02f, 0.02f, 1.0f);
    return float4(cockpitTexture.Sample(cockpitSampler, input.uv).rgb, 1.0f);
}

float4 PS_HUD(CockpitOutput input) : SV_TARGET
{
    // The HUD surface is black where nothing is drawn: its brightness is its coverage.
    float3 c = cockpitTexture.Sample(cockpitSampler, input.uv).rgb;
    return float4(c, max(c.r, max(c.g, c.b)));
}
