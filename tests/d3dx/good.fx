// Test data: a vertex and a pixel program in the client's style (row-major world matrix,
// explicit registers, Texture2D sampling), valid in strict mode for shader model 4.0.
cbuffer MatrixBuffer : register(b0)
{
    row_major float4x4 WorldViewProj;
};

Texture2D Image : register(t0);
SamplerState Linear : register(s0);

struct VSOut {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
};

VSOut VS_Good(float3 position : POSITION, float2 uv : TEXCOORD0)
{
    VSOut o;
    o.position = mul(float4(position, 1), WorldViewProj);
    o.uv = uv;
    return o;
}

float4 PS_Good(VSOut i) : SV_Target
{
    return Image.Sample(Linear, i.uv);
}
