// CelSphere.fx: the celestial sphere's points and lines: the stars, the coordinate grids and
// reference circles, the constellation lines, and the vessels' bounding boxes.
//
// Vertices are 16 bytes: a position on the sphere around the camera (or in a box's frame), then
// one float that is the star's brightness (bmin .. 1) and 1 for lines. The matrix at VS b0 is
// the transform of the draw in the row-vector convention, uploaded untransposed: the plain
// view-projection, the rotated frame x view-projection for the rotated grid, or world x
// view-projection for a box. Points are one pixel: Direct3D 11 has no point size.
//
// The pass sets no blend state of its own (it draws with what the background left, an
// alpha blend), so PS_Star writes alpha 1 and the line colours carry alpha 1.

cbuffer CelSphereMatrix : register(b0)
{
    row_major float4x4 transform;
};

cbuffer CelSphereColour : register(b1)
{
    float4 lineColour;  // RGBA of the lines being drawn
};

struct StarLineInput
{
    float3 position : POSITION;
    float brightness : COLOR0;
};

struct StarLineOutput
{
    float4 position : SV_POSITION;
    float brightness : COLOR0;
};

StarLineOutput VS_Star_Line(StarLineInput input)
{
    StarLineOutput output;
    output.position = mul(float4(input.position, 1.0f), transform);
    output.brightness = input.brightness;
    return output;
}

float4 PS_Star(StarLineOutput input) : SV_TARGET
{
    return float4(input.brightness, input.brightness, input.brightness, 1.0f);
}

float4 PS_Line(StarLineOutput input) : SV_TARGET
{
    return lineColour;
}
