// ConventionCheck.fx: a small effect that the checking module compiles by the client's effect
// convention (one entry point at a time, no macros, no include handler, strict mode).

cbuffer Transform : register(b0)
{
    row_major float4x4 worldViewProjection;
};

cbuffer Colour : register(b0)
{
    float4 colour;
};

struct VertexIn {
    float3 position : POSITION;
    float2 uv : TEXCOORD0;
};

struct VertexOut {
    float4 position : SV_POSITION;
    float2 uv : TEXCOORD0;
};

VertexOut VS_Check(VertexIn v)
{
    VertexOut o;
    o.position = mul(float4(v.position, 1.0), worldViewProjection);
    o.uv = v.uv;
    return o;
}

float4 PS_Check(VertexOut v) : SV_TARGET
{
    return float4(colour.rgb * saturate(v.uv.x + 0.5), 1.0);
}
