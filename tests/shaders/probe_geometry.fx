// A point-to-quad geometry program: Wine's compiler cannot take it, glslang parses it.
cbuffer Billboard : register(b0)
{
    row_major float4x4 mProj;
    float fSize;
};

struct GSIn  { float4 pos : SV_POSITION; };
struct GSOut { float4 pos : SV_POSITION; float2 uv : TEXCOORD0; };

[maxvertexcount(4)]
void GS_Probe(point GSIn p[1], inout TriangleStream<GSOut> stream)
{
    const float2 corners[4] = { float2(-1, -1), float2(-1, 1), float2(1, -1), float2(1, 1) };
    [unroll]
    for (int k = 0; k < 4; k++) {
        GSOut o;
        o.pos = mul(p[0].pos + float4(corners[k] * fSize, 0, 0), mProj);
        o.uv = corners[k] * 0.5f + 0.5f;
        stream.Append(o);
    }
    stream.RestartStrip();
}
