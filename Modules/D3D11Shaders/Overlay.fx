// Overlay.fx: the host's 2D panels and multifunction displays, and the back buffer's 2D layer
// composed over the rendered frame.
//
// Vertices are the host's mesh vertices (position, normal, texture coordinates). The matrix
// at VS b0 holds one output component's coefficients for x, y, z, 1 per group of four floats,
// so with the default column_major packing the product is mul(float4(p, 1), M).

cbuffer OverlayMatrix : register(b0)
{
    float4x4 overlayMatrix;
};

cbuffer PanelParameters : register(b1)
{
    int mfdFlag;            // 1 for an MFD group
    float mfdTransparency;  // 0..1: the MFD's opacity over the panel
    float2 reserved;
};

Texture2D picture : register(t0);
SamplerState pictureSampler : register(s0);

struct OverlayInput
{
    float3 position : POSITION;
    float3 normal : NORMAL;
    float2 uv : TEXCOORD0;
};

struct OverlayOutput
{
    float4 position : SV_POSITION;
    float2 uv : TEXCOORD0;
};

OverlayOutput VS_Overlay(OverlayInput input)
{
    OverlayOutput output;
    output.position = mul(float4(input.position, 1.0f), overlayMatrix);
    output.uv = input.uv;
    return output;
}

float4 PS_Overlay(OverlayOutput input) : SV_TARGET
{
    float4 texel = picture.Sample(pictureSampler, input.uv);
    // What the host draws on an MFD surface leaves its alpha meaningless: the opacity is the
    // configured one.
    if (mfdFlag == 1) texel.a = mfdTransparency;
    return texel;
}

float4 PS_GDI(OverlayOutput input) : SV_TARGET
{
    float4 texel = picture.Sample(pictureSampler, input.uv);
    // The layer is cleared to black each frame: black leaves the frame visible. GDI leaves
    // the alpha of what it draws undefined, so everything else is opaque.
    if (max(texel.r, max(texel.g, texel.b)) < 0.5f / 255.0f) discard;
    return float4(texel.rgb, 1.0f);
}
