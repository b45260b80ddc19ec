// Draws a quad from vertex ids: left half red, right half blue, tinted by the cbuffer.
cbuffer Tint : register(b0)
{
    float4 vTint;
};

struct VSOut
{
    float4 pos : SV_POSITION;
    float2 ndc : TEXCOORD0;
};

VSOut VS_Quad(uint id : SV_VertexID)
{
    // Two triangles covering the centre square of the target: x, y in [-0.5, 0.5].
    const float2 corners[6] = {
        float2(-0.5, -0.5), float2(-0.5, 0.5), float2(0.5, 0.5),
        float2(-0.5, -0.5), float2(0.5, 0.5), float2(0.5, -0.5)
    };
    VSOut o;
    o.ndc = corners[id];
    o.pos = float4(o.ndc, 0.0, 1.0);
    return o;
}

float4 PS_Quad(VSOut i) : SV_TARGET
{
    float4 c = i.ndc.x < 0.0 ? float4(1, 0, 0, 1) : float4(0, 0, 1, 1);
    return lerp(c, vTint, vTint.a);
}
