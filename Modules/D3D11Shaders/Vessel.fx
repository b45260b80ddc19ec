// Vessel.fx: vessel meshes: materials, the base texture, normal, specular and emissive maps,
// a second texture, the Sun through the atmosphere (the vessel's lighting block), up to 12
// local lights, up to 8 beacons of the vessel itself as lights, and fog.
//
// Matrices are row-vector, uploaded untransposed: row_major and mul(float4(p, 1), M). The
// group world G places the mesh relative to the camera in the global orientation, so world
// positions are camera-relative and the eye sits at the origin. Local lights, beacons and fog
// are evaluated per vertex (their buffers are bound to the vertex stage).
//
// Beacon positions are in the vessel's frame, and G holds the group and mesh transforms as
// well, so the vessel's own world matrix (its rotation and camera-relative position) reaches
// the vertex stage in a buffer of its own at b4.

struct LocalLight
{
    float3 colourC;       // third colour triple x intensity (ambient)
    float unused0;
    float3 colourA;       // first (diffuse)
    float range;
    float3 colourB;       // second (specular)
    float spot;
    float3 position;      // camera-relative
    float spotScale;      // 1 / (cos(umbra / 2) - cos(penumbra / 2))
    float3 direction;
    float cosPenumbra;
    float3 attenuation;
    int type;             // 1 point, 2 spot
};

cbuffer MeshLights : register(b0)
{
    uint fogMode;
    float3 fogColour;
    float fogDensity;
    float3 lightsUnused;
    LocalLight localLights[12];
};

cbuffer MeshObject : register(b1)
{
    row_major float4x4 viewProjection;
    float4 vsSunDirection;   // the direction the sunlight travels, w = 1
    float4 vsAmbient;
    float4 vsSunColour;
    float4 vsSpecularColour;
    uint localLightCount;
    float3 objectUnused;
};

cbuffer MeshGroupWorld : register(b2)
{
    row_major float4x4 groupWorld;
    float groupPower;
    float3 groupUnused;
};

struct Beacon
{
    float4 colour;      // R, G, B, 1
    float4 position;    // vessel frame, w = 1
    float falloff;      // the beacon's falloff x 0.25
    float size;         // m
    int lit;            // 1 while it flashes
    float beaconUnused;
};

cbuffer VesselBeacons : register(b3)
{
    Beacon beacons[8];
};

cbuffer VesselWorld : register(b4)
{
    row_major float4x4 vesselWorld;  // vessel frame to camera-relative
};

cbuffer MeshObjectPixel : register(b0)
{
    float4 sunDirection;
    float4 ambientLight;
    float4 sunColour;
    float4 specularColour;
};

cbuffer MeshMaterial : register(b1)
{
    float3 matAmbient;
    float matAlpha;
    float3 matDiffuse;
    uint matFlags;
    float3 matSpecular;
    float matPower;
    float3 matEmissive;
    float matTexMix;
};

Texture2D baseTexture : register(t0);
Texture2D normalMap : register(t1);
Texture2D specularMap : register(t2);
Texture2D emissiveMap : register(t3);
Texture2D secondTexture : register(t4);
SamplerState meshSampler : register(s0);

struct MeshInput
{
    float3 position : POSITION;
    float3 normal : NORMAL;
    float3 tangent : TANGENT;
    float2 uv : TEXCOORD0;
};

struct MeshOutput
{
    float4 position : SV_POSITION;
    float3 world : TEXCOORD0;     // camera-relative position
    float3 normal : TEXCOORD1;
    float3 tangent : TEXCOORD2;
    float2 uv : TEXCOORD3;
    float3 localDiffuse : TEXCOORD4;
    float3 localSpecular : TEXCOORD5;
    float4 fog : TEXCOORD6;       // fog colour, and 1 clear .. 0 all fog
};

MeshOutput VS_Mesh(MeshInput input)
{
    MeshOutput output;
    float4 world = mul(float4(input.position, 1.0f), groupWorld);
    output.position = mul(world, viewProjection);
    output.world = world.xyz;
    float3 n = normalize(mul(float4(input.normal, 0.0f), groupWorld).xyz);
    output.normal = n;
    output.tangent = mul(float4(input.tangent, 0.0f), groupWorld).xyz;
    output.uv = input.uv;

    float3 eye = normalize(-world.xyz);
    float3 diffuse = float3(0.0f, 0.0f, 0.0f);
    float3 specular = float3(0.0f, 0.0f, 0.0f);
    [loop]
    for (uint i = 0; i < localLightCount && i < 12; ++i) {
        LocalLight light = localLights[i];
        float3 toLight = light.position - world.xyz;
        float d = length(toLight);
        if (d > light.range) continue;
        float3 l = toLight / max(d, 1e-4f);
        float k = 1.0f / max(light.attenuation.x + d * (light.attenuation.y +
                                                       d * light.attenuation.z), 1e-4f);
        if (light.type == 2) {
            float c = dot(-l, normalize(light.direction));
            k *= saturate((c - light.cosPenumbra) * light.spotScale);
        }
        float lambert = saturate(dot(n, l));
        diffuse += (light.colourA * lambert + light.colourC) * k;
        float h = saturate(dot(n, normalize(l + eye)));
        specular += light.colourB * (pow(h, max(groupPower, 1.0f)) * k * (lambert > 0.0f));
    }
    // A lit beacon lights the hull around it: full at its own size, falling off with the
    // square of the distance in sizes.
    [loop]
    for (uint k = 0; k < 8; ++k) {
        Beacon beacon = beacons[k];
        if (beacon.lit != 0) {
            float3 place = mul(float4(beacon.position.xyz, 1.0f), vesselWorld).xyz;
            float3 toBeacon = place - world.xyz;
            float d = length(toBeacon);
            float3 l = toBeacon / max(d, 1e-4f);
            float q = d / max(beacon.size, 1e-3f);
            float near = 1.0f / (1.0f + beacon.falloff * q * q);
            diffuse += beacon.colour.rgb * (saturate(dot(n, l)) * near);
        }
    }
    output.localDiffuse = diffuse;
    output.localSpecular = specular;
    float clear = fogMode != 0 ? exp(-fogDensity * length(world.xyz)) : 1.0f;
    output.fog = float4(fogColour, clear);
    return output;
}

// A texel of a map. Where the texture coordinates do not change across the pixel (a part of a
// mesh mapped to a single point, as flat-coloured parts often are) the level of detail is
// undefined, and this rasterizer then samples black: the first level is the right one there.
float4 SampleMesh(Texture2D map, float2 uv, bool flat)
{
    float4 filtered = map.Sample(meshSampler, uv);
    float4 first = map.SampleLevel(meshSampler, uv, 0.0f);
    return flat ? first : filtered;
}

float4 PS_Mesh(MeshOutput input) : SV_TARGET
{
    const bool flat = all(ddx(input.uv) == 0.0f) && all(ddy(input.uv) == 0.0f);
    float4 texel = float4(1.0f, 1.0f, 1.0f, 1.0f);
    if (matFlags & 0x01) {
        texel = SampleMesh(baseTexture, input.uv, flat);
        if (matFlags & 0x20) {
            texel.rgb = lerp(texel.rgb, SampleMesh(secondTexture, input.uv, flat).rgb, matTexMix);
        }
    }
    float alpha = (matFlags & 0x01) ? texel.a : matAlpha;
    if (matFlags & 0x02) alpha = texel.a * matAlpha;

    float3 n = normalize(input.normal);
    if (matFlags & 0x04) {
        // Tangent-space normal: x along the tangent (u), y along n x t, z along the normal.
        float3 t = normalize(input.tangent - n * dot(input.tangent, n));
        float3 b = cross(n, t);
        float3 m = SampleMesh(normalMap, input.uv, flat).xyz * 2.0f - 1.0f;
        n = normalize(m.x * t + m.y * b + m.z * n);
    }

    float3 colour;
    if (matFlags & 0x40) {
        colour = texel.rgb * matDiffuse + matEmissive;
    } else {
        float3 l = -normalize(sunDirection.xyz);
        float lambert = saturate(dot(n, l));
        float3 eye = normalize(-input.world);
        float h = saturate(dot(n, normalize(l + eye)));
        float3 specular = matSpecular * specularColour.rgb *
                          (pow(h, max(matPower, 1.0f)) * (lambert > 0.0f));
        specular += matSpecular * input.localSpecular;
        if (matFlags & 0x08) specular *= SampleMesh(specularMap, input.uv, flat).rgb;
        float3 light = matDiffuse * (sunColour.rgb * lambert + input.localDiffuse) +
                       matAmbient * ambientLight.rgb;
        colour = texel.rgb * light + specular + matEmissive;
    }
    if (matFlags & 0x10) colour += SampleMesh(emissiveMap, input.uv, flat).rgb;
    colour = lerp(input.fog.rgb, colour, input.fog.a);
    return float4(colour, alpha);
}
