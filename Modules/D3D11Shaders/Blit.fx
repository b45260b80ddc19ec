// Blit.fx: surface copies drawn by the texture manager: colour-keyed copies, scaled copies,
// and the conversion of a file texture into a GDI-capable surface. Also used by the loading
// screen.
//
// Vertices {x, y, u, v}: x, y relative to the target (0..1, y down), u, v relative to the
// source. The matrix at VS b0 holds one output component's coefficients for x, y, z, 1 per
// group of four floats, so with the default column_major packing the product is
// mul(float4(p, 1), M).

cbuffer BlitMatrix : register(b0)
{
    float4x4 blitMatrix;
};

cbuffer BlitParameters : register(b1)
{
    float3 keyColour;  // 0..1
    float blitMode;    // 1 colour-keyed copy, 2 conversion, 3 plain copy
};

Texture2D sourceTexture : register(t0);
SamplerState sourceSampler : register(s0);

struct BlitInput
{
    float2 position : POSITION;
    float2 uv : TEXCOORD0;
};

struct BlitOutput
{
    float4 position : SV_POSITION;
    float2 uv : TEXCOORD0;
};

BlitOutput VSBlit(BlitInput input)
{
    BlitOutput output;
    output.position = mul(float4(input.position, 0.0f, 1.0f), blitMatrix);
    output.uv = input.uv;
    return output;
}

// Half a step of an 8-bit channel: a texel equals the key when each channel is within it.
static const float keyTolerance = 0.5f / 255.0f;

float4 PSBlit(BlitOutput input) : SV_TARGET
{
    float4 texel = sourceTexture.Sample(sourceSampler, input.uv);
    if (blitMode < 1.5f) {
        float3 difference = abs(texel.rgb - keyColour);
        // Blending is off, so a keyed texel must not be written at all.
        if (max(difference.r, max(difference.g, difference.b)) < keyTolerance) discard;
    }
    // Modes 1, 2 and 3 all write the texel as it is, alpha included.
    return texel;
}
