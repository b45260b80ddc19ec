// D3D11Text.fx: text quads from a glyph atlas, and the opaque box behind them.
//
// Vertices are target pixels with atlas coordinates (0..1); the transform is the pad's
// projection, or a rotation about the text followed by it, uploaded in D3DX order (a point is
// a row vector). The atlas holds white glyphs on black drawn by GDI, so its alpha means
// nothing: the coverage is read from the red channel.

cbuffer TextTransform : register(b0)
{
    row_major float4x4 Transform;
};

cbuffer TextColour : register(b1)
{
    float4 Colour;  // red, green, blue, text alpha; or the box colour
};

Texture2D Atlas : register(t0);
SamplerState AtlasSampler : register(s0);

struct TextInput
{
    float2 position : POSITION;
    float2 uv : TEXCOORD0;
};

struct TextOutput
{
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
};

TextOutput VS_Fill_Font(TextInput i)
{
    TextOutput o;
    o.position = mul(float4(i.position, 0.0, 1.0), Transform);
    o.uv = i.uv;
    return o;
}

float4 PS_Fill(TextOutput i) : SV_Target
{
    return Colour;
}

float4 PS_Font(TextOutput i) : SV_Target
{
    float coverage = Atlas.Sample(AtlasSampler, i.uv).r;
    return float4(Colour.rgb, Colour.a * coverage);
}
