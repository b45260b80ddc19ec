// ParticleStream.fx: particle streams (exhaust, contrails, reentry plasma) as camera-facing
// billboards, one point per particle: self-lit, lit by the star at the four corners, or as a
// shadow lying on the ground.
//
// Two ways to the same billboards. Where the device compiles a geometry shader, each point
// goes through VS_Particle and GS_Particle emits its quad. Where it does not, VS_ParticleQuad
// takes the particle buffer as per-instance data and makes corner SV_VertexID (0 .. 3) of a
// triangle strip itself. Both compute the corners as the client's BillboardCorners does:
// corner i at the point + size (s_p P + s_q Q), with P, Q the billboard frame of its facing
// direction w, clockwise as the camera sees it (top left, top right, bottom left, bottom right).
//
// Matrices are row-vector, uploaded untransposed: declared row_major, applied as mul(v, M).

cbuffer ParticleFrame : register(b0)
{
    row_major float4x4 viewProjection;  // camera-relative positions to clip space
    float4 cornerLight;                 // the diffuse light factors of corners c1 .. c4
    uint mode;                          // 0 normal, 1 shadow
    float3 shadowDirection;             // shadows: the billboard faces along it (into the body)
};

cbuffer ColourBuffer : register(b0)
{
    float4 colour;  // emissive streams: multiplies the texel
};

Texture2D streamTexture : register(t0);
SamplerState streamSampler : register(s0);

struct ParticleInput
{
    float3 position : POSITION;  // camera-relative (m)
    float size : TEXCOORD0;      // half width (m)
    float alpha : TEXCOORD1;     // at least 0.1
    uint variant : TEXCOORD2;    // 0 .. 7, of a 4 x 2 atlas
};

struct ParticlePoint
{
    float3 position : POSITION;
    float size : TEXCOORD0;
    float alpha : TEXCOORD1;
    nointerpolation uint variant : TEXCOORD2;
};

struct ParticlePixel
{
    float4 position : SV_POSITION;
    float2 uv : TEXCOORD0;
    float alpha : TEXCOORD1;
    float light : TEXCOORD2;
};

ParticlePoint VS_Particle(ParticleInput input)
{
    ParticlePoint output;
    output.position = input.position;
    output.size = input.size;
    output.alpha = input.alpha;
    output.variant = input.variant;
    return output;
}

// The billboard frame of w (unit): P = (wy^2 + wz^2, -wx wy, -wx wz) and Q = (0, wz, -wy)
// normalised, (0, 0, 1) and (0, 1, 0) along the x axis; P turned so that P x Q points along w.
void BillboardFrame(float3 w, out float3 p, out float3 q)
{
    if (w.y != 0.0f || w.z != 0.0f) {
        p = normalize(float3(w.y * w.y + w.z * w.z, -w.x * w.y, -w.x * w.z));
        q = normalize(float3(0.0f, w.z, -w.y));
    } else {
        p = float3(0.0f, 0.0f, 1.0f);
        q = float3(0.0f, 1.0f, 0.0f);
    }
    if (dot(cross(p, q), w) < 0.0f) p = -p;
}

// Strip vertex i: the signs of P and Q (top left, top right, bottom left, bottom right).
float2 CornerSign(uint i)
{
    return float2((i & 1u) != 0u ? 1.0f : -1.0f, (i & 2u) != 0u ? -1.0f : 1.0f);
}

// Corner light factor of the signs (sp, sq) in the frame's own P (before it was turned):
// c1 (-,-), c2 (+,-), c3 (+,+), c4 (-,+).
float CornerLight(float sp, float sq)
{
    if (sq < 0.0f) return sp < 0.0f ? cornerLight.x : cornerLight.y;
    return sp > 0.0f ? cornerLight.z : cornerLight.w;
}

ParticlePixel Corner(float3 centre, float size, float alpha, uint variant, uint i)
{
    float3 w = mode == 1u ? shadowDirection : centre;
    w = dot(w, w) > 0.0f ? normalize(w) : float3(0.0f, 0.0f, 1.0f);
    float3 p;
    float3 q;
    BillboardFrame(w, p, q);
    // Whether P was turned, for the light factor of the corner's own normal.
    float3 p0;
    float3 q0;
    if (w.y != 0.0f || w.z != 0.0f) {
        p0 = normalize(float3(w.y * w.y + w.z * w.z, -w.x * w.y, -w.x * w.z));
    } else {
        p0 = float3(0.0f, 0.0f, 1.0f);
    }
    float turned = dot(p, p0) < 0.0f ? -1.0f : 1.0f;
    float2 s = CornerSign(i);
    ParticlePixel output;
    float3 corner = centre + (p * s.x + q * s.y) * size;
    output.position = mul(float4(corner, 1.0f), viewProjection);
    float2 cell = float2(float(variant % 4u) * 0.25f, float((variant / 4u) % 2u) * 0.5f);
    output.uv = cell + float2(s.x > 0.0f ? 0.25f : 0.0f, s.y > 0.0f ? 0.0f : 0.5f);
    output.alpha = alpha;
    output.light = CornerLight(s.x * turned, s.y);
    return output;
}

// The geometry shader only for compilers that take its syntax: the platform's compiler
// defines __SHADER_TARGET_STAGE, and the syntax check defines GEOMETRY_SHADER_CHECK. Wine's
// compiler sees neither and would refuse the whole file.
#if defined(__SHADER_TARGET_STAGE) || defined(GEOMETRY_SHADER_CHECK)
[maxvertexcount(4)]
void GS_Particle(point ParticlePoint input[1], inout TriangleStream<ParticlePixel> stream)
{
    for (uint i = 0u; i < 4u; ++i) {
        stream.Append(Corner(input[0].position, input[0].size, input[0].alpha, input[0].variant,
                             i));
    }
    stream.RestartStrip();
}
#endif

// Without a geometry shader: the particle is instance data, the corner the vertex's number.
ParticlePixel VS_ParticleQuad(ParticleInput input, uint vertex : SV_VertexID)
{
    return Corner(input.position, input.size, input.alpha, input.variant, vertex & 3u);
}

// Diffuse streams: the texel lit by the star at the corners (0.2 at least: the night side).
float4 PS_Particle_D(ParticlePixel input) : SV_TARGET
{
    float4 texel = streamTexture.Sample(streamSampler, input.uv);
    return float4(texel.rgb * saturate(input.light), texel.a * input.alpha);
}

// Emissive streams: the texel in the stream's colour, its own light.
float4 PS_Particle_E(ParticlePixel input) : SV_TARGET
{
    float4 texel = streamTexture.Sample(streamSampler, input.uv) * colour;
    return float4(texel.rgb, texel.a * input.alpha);
}

// Shadows: black where the particle's texel covers the ground.
float4 PS_Particle_S(ParticlePixel input) : SV_TARGET
{
    float4 texel = streamTexture.Sample(streamSampler, input.uv);
    return float4(0.0f, 0.0f, 0.0f, texel.a * input.alpha * 0.5f);
}
