// Planet.fx: the ground of a tiled planet. One vertex program for every patch and three pixel
// programs: land only (no mask image), with the land/water/lights mask, and with the mask and
// the water detail texture.
//
// Frames: positions come out of the patch world matrix relative to the camera (the camera at
// the origin) in the global orientation, times the planet's distance scale; the Sun lies at
// the global origin, so the light travels along sunDirection. Matrices are row-vector and
// uploaded untransposed (row_major, mul(v, M)).
//
// The mask image (DXT1): alpha 1 on land, 0 on water; RGB the colour of the night lights.
//
// The pixel programs read only their own buffers (PS b0, b1): what they need of the layer's
// light comes through the vertex program's outputs.

cbuffer PlanetLight : register(b0)
{
    float3 sunDirection;  // from the Sun to the planet, unit
    float lightReserved0;
    float3 fogColour;
    float lightReserved1;
    float lightSpecularPower;
    float hazeStrength;   // 0 .. 0.7
    float ambient;        // 0 .. 1
    float fogDensity;     // per scaled metre
    int fogMode;          // 2: squared-exponential fog, else none
    float sunRadius;      // apparent radius of the Sun (rad)
    float densityFactor;  // 0.02 .. 0.9 with an atmosphere, 0 without
    float lightReserved2;
};

cbuffer PlanetTransform : register(b1)
{
    row_major float4x4 worldViewProjection;
    row_major float4x4 world;
    float4 textureRange;  // (umax - umin, umin, vmax - vmin, vmin)
};

cbuffer PlanetColour : register(b0)
{
    float3 skyColour;     // added over the planet
    float colourOne;
    float3 tint;          // day-side tint of the atmosphere
    float specularPower;
};

cbuffer PlanetTileFlags : register(b1)
{
    int waterMode;        // 1 all water, 2 land and water by the mask, 0 land
    int hasMask;
    float hasDetail;
    float nightLights;    // 1 when the tile shows night lights
};

Texture2D surfaceImage : register(t0);
Texture2D maskImage : register(t1);
Texture2D waterDetail : register(t2);
SamplerState planetSampler : register(s0);
SamplerState detailSampler : register(s1);

struct PlanetInput
{
    float3 position : POSITION;
    float3 normal : NORMAL;
    float2 tc0 : TEXCOORD0;
    float2 tc1 : TEXCOORD1;
};

struct PlanetOutput
{
    float4 position : SV_POSITION;
    float2 uv : TEXCOORD0;          // in the image, after the range
    float2 detailUv : TEXCOORD1;
    float3 normal : TEXCOORD2;      // global orientation
    float3 toCamera : TEXCOORD3;    // from the point to the camera
    float2 light : TEXCOORD4;       // (light on the ground with the ambient, night share)
    float3 haze : TEXCOORD5;        // the haze added towards the limb
    float4 fog : TEXCOORD6;         // fog colour and density (0: no fog)
    float3 toSun : TEXCOORD7;       // unit
};

PlanetOutput VS_Planet(PlanetInput input)
{
    PlanetOutput output;
    output.position = mul(float4(input.position, 1.0f), worldViewProjection);
    output.uv = float2(input.tc0.x * textureRange.x + textureRange.y,
                       input.tc0.y * textureRange.z + textureRange.w);
    output.detailUv = input.tc1;

    const float3 p = mul(float4(input.position, 1.0f), world).xyz;
    const float3 n = normalize(mul(input.normal, (float3x3)world));
    output.normal = n;
    output.toCamera = -p;

    // The Sun is a disc: the terminator is softened by its apparent radius and, in an
    // atmosphere, by twilight.
    const float cosSun = dot(n, -sunDirection);
    const float soft = max(sunRadius, 0.002f) + 0.08f * densityFactor;
    const float day = saturate((cosSun + soft) / (2.0f * soft + 0.0001f));
    const float lit = saturate(cosSun) * 0.85f + day * 0.15f;
    const float night = saturate(-cosSun * 6.0f + 0.15f);

    output.light = float2(max(lit, ambient), night);
    output.fog = float4(fogColour, fogMode == 2 ? fogDensity : 0.0f);
    output.toSun = -sunDirection;

    // Haze over the limb of the day side, in the tint's colour.
    const float rim = pow(1.0f - saturate(dot(n, normalize(-p))), 3.0f);
    output.haze = hazeStrength * rim * day * float3(0.35f, 0.5f, 0.85f);
    return output;
}

// The lit ground: the surface image by the light, with a reflection on water and night lights.
// Only what a pixel needs is computed: on this stack the pixel programs' arithmetic is a good
// part of a planet's frame.
float4 Shade(PlanetOutput input, float3 texel, float water, float3 lights, float3 ripple)
{
    float3 colour = texel * tint * input.light.x;
    if (water > 0.0f) {
        const float3 normal = normalize(input.normal + ripple);
        const float3 toSun = normalize(input.toSun);
        const float3 h = normalize(normalize(input.toCamera) + toSun);
        const float glint = pow(saturate(dot(normal, h)), specularPower);
        const float sunUp = saturate(dot(normal, toSun) * 4.0f);
        colour += water * glint * sunUp * float3(0.9f, 0.88f, 0.8f);
    }
    colour += lights * input.light.y + input.haze;
    if (input.fog.a > 0.0f) {
        // Squared-exponential fog by the distance to each pixel (patches are far larger than
        // the fog's reach near the ground).
        const float depth = input.fog.a * length(input.toCamera);
        colour = lerp(input.fog.rgb, colour, exp(-depth * depth));
    }
    return float4(colour + skyColour, 1.0f);
}

float4 PS_Planet_0(PlanetOutput input) : SV_TARGET
{
    const float3 texel = surfaceImage.Sample(planetSampler, input.uv).rgb;
    const float water = waterMode == 1 ? 1.0f : 0.0f;
    return Shade(input, texel, water, float3(0.0f, 0.0f, 0.0f), float3(0.0f, 0.0f, 0.0f));
}

// The mask's alpha tells land from water on mixed tiles; its colour is the night lights.
float4 PS_Planet_1(PlanetOutput input) : SV_TARGET
{
    const float3 texel = surfaceImage.Sample(planetSampler, input.uv).rgb;
    const float4 mask = maskImage.Sample(planetSampler, input.uv);
    float water = 0.0f;
    if (waterMode == 1) water = 1.0f;
    else if (waterMode == 2) water = 1.0f - mask.a;
    const float3 lights = mask.rgb * mask.a * nightLights;
    return Shade(input, texel, water, lights, float3(0.0f, 0.0f, 0.0f));
}

// As PS_Planet_1, with the water's normal rippled by the detail texture.
float4 PS_Planet_2(PlanetOutput input) : SV_TARGET
{
    const float3 texel = surfaceImage.Sample(planetSampler, input.uv).rgb;
    const float4 mask = maskImage.Sample(planetSampler, input.uv);
    float water = 0.0f;
    if (waterMode == 1) water = 1.0f;
    else if (waterMode == 2) water = 1.0f - mask.a;
    const float3 lights = mask.rgb * mask.a * nightLights;
    float3 ripple = float3(0.0f, 0.0f, 0.0f);
    if (water > 0.0f && hasDetail > 0.5f) {
        ripple = 0.08f * (waterDetail.Sample(detailSampler, input.detailUv).rgb * 2.0f - 1.0f);
    }
    return Shade(input, texel, water, lights, ripple);
}
