// CelBackground.fx: the background image of the sky, a planet's base texture set drawn on the
// inside of a sphere of 2000 m around the camera with the planet patches of level 8.
//
// Vertices are the planet layout (40 bytes: position, normal, two texture coordinates); the
// background uses the position and the first texture coordinates. The matrix at VS b0 is patch
// world x view-projection (row-vector, uploaded untransposed); PS b1 is (I, I, I, I) for the
// intensity I of the frame.

cbuffer BackgroundMatrix : register(b0)
{
    row_major float4x4 patchTransform;
};

cbuffer BackgroundColour : register(b1)
{
    float4 intensity;
};

Texture2D tileTexture : register(t0);
SamplerState tileSampler : register(s0);

struct PlanetVertex
{
    float3 position : POSITION;
    float3 normal : NORMAL;
    float2 uv0 : TEXCOORD0;
    float2 uv1 : TEXCOORD1;
};

struct BackgroundOutput
{
    float4 position : SV_POSITION;
    float2 uv : TEXCOORD0;
};

BackgroundOutput VS_CelBackground(PlanetVertex input)
{
    BackgroundOutput output;
    output.position = mul(float4(input.position, 1.0f), patchTransform);
    output.uv = input.uv0;
    return output;
}

float4 PS_CelBackground(BackgroundOutput input) : SV_TARGET
{
    return tileTexture.Sample(tileSampler, input.uv) * intensity;
}
