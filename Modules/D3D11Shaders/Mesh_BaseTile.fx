// Mesh_BaseTile.fx: the flat ground tiles of surface bases, lit by the Sun and fogged by the
// planet they lie on.
//
// Matrices are row-vector, uploaded untransposed (row_major, mul(float4(p, 1), M)). The
// tile's sun direction (global, the direction the light travels) arrives at PS b1.

cbuffer TilePlanet : register(b0)
{
    row_major float4x4 frameViewProjection;
    uint fogMode;
    float3 fogColour;
    float3 planetSunDirection;
    float densityFactor;
    float hazeStrength;
    float ambientLevel;
    float fogDensity;
    float sunRadius;
};

cbuffer TileMatrices : register(b1)
{
    row_major float4x4 tileWorld;
    row_major float4x4 tileViewProjection;
};

cbuffer TileLighting : register(b0)
{
    float4 sunDirection;
    float4 ambientLight;
    float4 sunColour;
    float4 specularColour;
};

cbuffer TileSun : register(b1)
{
    float4 tileSunDirection;
};

Texture2D tileTexture : register(t0);
SamplerState tileSampler : register(s0);

struct TileInput
{
    float3 position : POSITION;
    float3 normal : NORMAL;
    float3 tangent : TANGENT;
    float2 uv : TEXCOORD0;
};

struct TileOutput
{
    float4 position : SV_POSITION;
    float3 normal : TEXCOORD0;
    float2 uv : TEXCOORD1;
    float4 fog : TEXCOORD2;  // fog colour, and 1 clear .. 0 all fog
};

TileOutput VS_BaseTile(TileInput input)
{
    TileOutput output;
    float4 world = mul(float4(input.position, 1.0f), tileWorld);
    output.position = mul(world, tileViewProjection);
    output.normal = mul(float4(input.normal, 0.0f), tileWorld).xyz;
    output.uv = input.uv;
    float clear = fogMode != 0 ? exp(-fogDensity * length(world.xyz)) : 1.0f;
    output.fog = float4(fogColour, clear);
    return output;
}

float4 PS_BaseTile(TileOutput input) : SV_TARGET
{
    // Texture coordinates that do not change across the pixel have no level of detail, and
    // this rasterizer samples black there: the first level is the right one.
    const bool flat = all(ddx(input.uv) == 0.0f) && all(ddy(input.uv) == 0.0f);
    float4 filtered = tileTexture.Sample(tileSampler, input.uv);
    float4 first = tileTexture.SampleLevel(tileSampler, input.uv, 0.0f);
    float4 texel = flat ? first : filtered;
    float lambert = saturate(dot(normalize(input.normal), -normalize(tileSunDirection.xyz)));
    float3 colour = texel.rgb * (sunColour.rgb * lambert + ambientLight.rgb);
    return float4(lerp(input.fog.rgb, colour, input.fog.a), texel.a);
}
