// SimpleBillBoard.fx: textured quads in the 3D scene: the Sun, the dots of far bodies,
// exhaust flames and their glow, reentry glow and trail, and beacons.
//
// The matrix at VS b0 is world x view x projection in the row-vector convention, uploaded
// untransposed: declared row_major and applied as mul(float4(p, 1), M). Some world matrices
// have a last column of zero (the dots), so the full four-component product is taken.

cbuffer BillBoardMatrix : register(b0)
{
    row_major float4x4 worldViewProjection;
};

cbuffer BillBoardColour : register(b0)
{
    float4 colourMultiplier;  // RGBA, multiplies the texel
};

Texture2D billboardTexture : register(t0);
SamplerState billboardSampler : register(s0);

struct BillBoardInput
{
    float3 position : POSITION;
    float2 uv : TEXCOORD0;
};

struct BillBoardOutput
{
    float4 position : SV_POSITION;
    float2 uv : TEXCOORD0;
};

BillBoardOutput VS_BillBoard(BillBoardInput input)
{
    BillBoardOutput output;
    output.position = mul(float4(input.position, 1.0f), worldViewProjection);
    output.uv = input.uv;
    return output;
}

float4 PS_BillBoard(BillBoardOutput input) : SV_TARGET
{
    return billboardTexture.Sample(billboardSampler, input.uv) * colourMultiplier;
}
