// D3D11Pad.fx: the GPU sketchpad's lines, rectangles, ellipses and polygons.
//
// Positions are target pixels (x right, y down), turned into clip space by the pad's
// orthographic projection, which is uploaded in D3DX order (a point is a row vector). The
// vertex's z is the dash distance of lines (pixels), the ring angle of ellipses (radians) or
// the pen offset of wide rectangles (pixels). Each entry point is compiled on its own, so the
// vertex and pixel constant buffers may share register b0.

cbuffer PadShape : register(b0)
{
    row_major float4x4 Projection;
    float4 Shape;  // x, y, width, height; or centre x, centre y, half width, half height
};

cbuffer PadColour : register(b0)
{
    float4 Colour;
    int Dash;      // 1 for a dotted pen
    int3 Reserved;
};

struct PadInput
{
    float3 position : POSITION;
};

struct PadOutput
{
    float4 position : SV_Position;
    float along : TEXCOORD0;     // dash parameter as the vertex gave it
    float scale : TEXCOORD1;     // pixels per unit of it
};

// Dots of three pixels with gaps of three along the outline.
static const float kDashPeriod = 6.0;

PadOutput Place(float2 pixel, float along, float scale)
{
    PadOutput o;
    o.position = mul(float4(pixel, 0.0, 1.0), Projection);
    o.along = along;
    o.scale = scale;
    return o;
}

// A unit-square position (0..1) in the shape rectangle; z is the ring angle.
PadOutput VS_Ellipse(PadInput i)
{
    float2 pixel = Shape.xy + i.position.xy * Shape.zw;
    // Radians to pixels along the ring: the mean radius.
    float radius = 0.25 * (abs(Shape.z) + abs(Shape.w));
    return Place(pixel, i.position.z, radius);
}

// Corner signs (+-1) about the centre; z widens (outer) or narrows (inner) the corner.
PadOutput VS_WideRect(PadInput i)
{
    float2 pixel = Shape.xy + i.position.xy * (Shape.zw + i.position.z);
    return Place(pixel, 0.0, 1.0);
}

// A pixel position; z is the distance along the line.
PadOutput VS_Line(PadInput i)
{
    return Place(i.position.xy, i.position.z, 1.0);
}

PadOutput VS_Fill(PadInput i)
{
    return Place(i.position.xy, 0.0, 1.0);
}

float4 PS_Draw(PadOutput i) : SV_Target
{
    if (Dash == 1)
    {
        float pixels = i.along * i.scale;
        if (frac(pixels / kDashPeriod) >= 0.5) discard;
    }
    return Colour;
}

float4 PS_Fill(PadOutput i) : SV_Target
{
    return Colour;
}
