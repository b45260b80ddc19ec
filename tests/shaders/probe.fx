// Small vertex and pixel programs that keep the shader check honest.
cbuffer Transform : register(b0)
{
    row_major float4x4 mWVP;
    float4 vTint;
};

struct VSOut
{
    float4 pos : SV_POSITION;
    float2 uv  : TEXCOORD0;
};

Texture2D tex0 : register(t0);
SamplerState samp0 : register(s0);

VSOut VS_Probe(float3 pos : POSITION, float2 uv : TEXCOORD0)
{
    VSOut o;
    o.pos = mul(float4(pos, 1.0f), mWVP);
    o.uv = uv;
    return o;
}

float4 PS_Probe(VSOut i) : SV_TARGET
{
    float4 c = tex0.Sample(samp0, i.uv) * vTint;
    clip(c.a - 0.01f);
    return c;
}
