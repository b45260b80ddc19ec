// Planet_Haze.fx: the glow of a planet's atmosphere along its horizon: a ring between the
// horizon circle and a circle at the top of the atmosphere (or, in the second draw of the
// pass after the ground, a disc in from the horizon over the planet's face). Colour and
// opacity come per vertex from the CPU; the ring flag fades the opacity away from the
// horizon with its square, as haze thins fast above it.
//
// Frames: the haze frame (y towards the camera) x the planet's world x the view-projection,
// row-vector, uploaded untransposed.

cbuffer HazeTransform : register(b0)
{
    row_major float4x4 worldViewProjection;
};

struct HazeInput
{
    float3 position : POSITION;
    float4 colour : TEXCOORD0;  // rgb and the opacity q
    float ring : TEXCOORD1;     // 1 on the horizon circle, 0 on the other
};

struct HazeOutput
{
    float4 position : SV_POSITION;
    float4 colour : TEXCOORD0;
    float ring : TEXCOORD1;
};

HazeOutput VS_Haze(HazeInput input)
{
    HazeOutput output;
    output.position = mul(float4(input.position, 1.0f), worldViewProjection);
    output.colour = input.colour;
    output.ring = input.ring;
    return output;
}

float4 PS_Haze(HazeOutput input) : SV_TARGET
{
    const float r = saturate(input.ring);
    return float4(input.colour.rgb, input.colour.a * r * r);
}
