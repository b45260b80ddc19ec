// LayerEffects.cpp: creation and release of the haze, cloud and ring effects.
#include "planet/LayerEffects.h"

#include "client/D3D11Helpers.h"
#include "planet/HazeRing.h"

// Makes and drops the shaders, layouts, buffers and samplers that the haze, cloud and ring layers
// draw with. Each creation function takes the device and the shader programs from the services,
// works through its whole list of objects even after a failure, and returns the first error. A set
// can therefore end up partly filled, which Complete tells by testing the members. The release
// functions empty a set in the reverse order of its creation. The three pointers start out null
// and the functions here do not set them, so creating an effect does not publish it.
HazeEffect* gHazeEffect = nullptr;
CloudEffect* gCloudEffect = nullptr;
RingEffect* gRingEffect = nullptr;

namespace {

constexpr const char* kHazeFile = "Planet_Haze.fx";
constexpr const char* kCloudFile = "Planet_Clouds.fx";
constexpr const char* kShadowFile = "Planet_CloudsShadow.fx";
constexpr const char* kRingFile = "Planet_Ring.fx";

// Remembers the first failing HRESULT of a series while the series goes on. The argument is
// evaluated before the call operator runs, so each creation is attempted whatever came before it.
class FirstFailure {
public:
    void operator()(HRESULT hr)
    {
        // Once first holds an error, SUCCEEDED(first) is false and later results are dropped:
        // S_OK, E_OUTOFMEMORY, E_FAIL leaves E_OUTOFMEMORY. Success codes such as S_FALSE are not
        // stored either.
        if (FAILED(hr) && SUCCEEDED(first)) first = hr;
    }
    HRESULT first = S_OK;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Haze
// ---------------------------------------------------------------------------------------------

bool HazeEffect::Complete() const
{
    return vertexShader && layout && pixelShader && transform && vertices && indices;
}

HRESULT CreateHazeEffect(Services& services, HazeEffect& effect)
{
    ID3D11Device* device = services.Device();
    // Without a device nothing is attempted and the effect keeps what it held.
    if (!device) return E_INVALIDARG;
    FirstFailure keep;
    D3D11_INPUT_ELEMENT_DESC elements[3];
    elements[0] = VertexElement("POSITION", DXGI_FORMAT_R32G32B32_FLOAT, 0);
    elements[1] = VertexElement("TEXCOORD", DXGI_FORMAT_R32G32B32A32_FLOAT, 12);
    // Each offset is the sum of the sizes before it: 12 bytes of position and 16 of the first
    // TEXCOORD put this float at 28, and its 4 bytes end the vertex at 32.
    elements[2] = VertexElement("TEXCOORD", DXGI_FORMAT_R32_FLOAT, 28);
    // Two elements share the name TEXCOORD, so the index is what tells the shader's TEXCOORD1 from
    // TEXCOORD0.
    elements[2].SemanticIndex = 1;
    keep(services.VertexShader(kHazeFile, "VS_Haze", elements, 3, effect.vertexShader,
                               effect.layout));
    keep(services.PixelShader(kHazeFile, "PS_Haze", effect.pixelShader));
    keep(CreateDynamicBuffer(device, D3D11_BIND_CONSTANT_BUFFER, sizeof(HazeTransformBuffer),
                             effect.transform));
    keep(CreateDynamicBuffer(device, D3D11_BIND_VERTEX_BUFFER,
                             UINT(kHazeVertexCount * sizeof(HazeVertex)), effect.vertices));
    // HazeIndices takes nothing but the array, so one pattern serves every planet and the buffer
    // can be immutable. The stack array has to last only until the buffer is made, since D3D11
    // copies initial data during creation.
    uint16_t indices[kHazeIndexCount];
    HazeIndices(indices);
    keep(CreateImmutableBuffer(device, D3D11_BIND_INDEX_BUFFER, sizeof(indices), indices,
                               effect.indices));
    return keep.first;
}

// Reset on an empty ComPtr does nothing, so this also clears a set that was only partly made, and
// a second call is harmless.
void ReleaseHazeEffect(HazeEffect& effect)
{
    effect.indices.Reset();
    effect.vertices.Reset();
    effect.transform.Reset();
    effect.pixelShader.Reset();
    effect.layout.Reset();
    effect.vertexShader.Reset();
}

// ---------------------------------------------------------------------------------------------
// Clouds and their shadows
// ---------------------------------------------------------------------------------------------

bool CloudEffect::Complete() const
{
    return cloudVertexShader && cloudPixelShaders[0] && cloudPixelShaders[1] &&
           shadowVertexShader && shadowPixelShaders[0] && shadowPixelShaders[1] && light &&
           shadowFog && transform && detail && clampSampler && wrapSampler;
}

HRESULT CreateCloudEffect(Services& services, CloudEffect& effect)
{
    ID3D11Device* device = services.Device();
    if (!device) return E_INVALIDARG;
    FirstFailure keep;
    // Both vertex programs take the planet layout, which the surface effect makes.
    ComPtr<ID3D11InputLayout> none;
    // No elements are passed, and the layout argument is a local pointer that drops whatever it
    // holds on return. That is why Complete asks for no layout here.
    keep(services.VertexShader(kCloudFile, "VS_Clouds", nullptr, 0, effect.cloudVertexShader,
                               none));
    keep(services.PixelShader(kCloudFile, "PS_Clouds_0", effect.cloudPixelShaders[0]));
    keep(services.PixelShader(kCloudFile, "PS_Clouds_1", effect.cloudPixelShaders[1]));
    keep(services.VertexShader(kShadowFile, "VS_CloudsShadow", nullptr, 0,
                               effect.shadowVertexShader, none));
    keep(services.PixelShader(kShadowFile, "PS_CloudsShadow_0", effect.shadowPixelShaders[0]));
    keep(services.PixelShader(kShadowFile, "PS_CloudsShadow_1", effect.shadowPixelShaders[1]));
    const UINT bind = D3D11_BIND_CONSTANT_BUFFER;
    keep(CreateDynamicBuffer(device, bind, sizeof(CloudLightBuffer), effect.light));
    keep(CreateDynamicBuffer(device, bind, sizeof(CloudShadowFogBuffer), effect.shadowFog));
    keep(CreateDynamicBuffer(device, bind, sizeof(CloudTransformBuffer), effect.transform));
    keep(CreateDynamicBuffer(device, bind, sizeof(CloudDetailBuffer), effect.detail));
    // The two samplers differ only in addressing: at u = 1.25 this one reads the edge texel, the
    // next one reads at 0.25.
    keep(CreateSamplerState(device, D3D11_FILTER_MIN_MAG_MIP_LINEAR, D3D11_TEXTURE_ADDRESS_CLAMP,
                            effect.clampSampler));
    keep(CreateSamplerState(device, D3D11_FILTER_MIN_MAG_MIP_LINEAR, D3D11_TEXTURE_ADDRESS_WRAP,
                            effect.wrapSampler));
    return keep.first;
}

void ReleaseCloudEffect(CloudEffect& effect)
{
    effect.wrapSampler.Reset();
    effect.clampSampler.Reset();
    effect.detail.Reset();
    effect.transform.Reset();
    effect.shadowFog.Reset();
    effect.light.Reset();
    for (ComPtr<ID3D11PixelShader>& shader : effect.shadowPixelShaders) shader.Reset();
    effect.shadowVertexShader.Reset();
    for (ComPtr<ID3D11PixelShader>& shader : effect.cloudPixelShaders) shader.Reset();
    effect.cloudVertexShader.Reset();
}

// ---------------------------------------------------------------------------------------------
// Rings
// ---------------------------------------------------------------------------------------------

bool RingEffect::Complete() const
{
    return vertexShader && layout && pixelShader && transform && normal && sampler;
}

HRESULT CreateRingEffect(Services& services, RingEffect& effect)
{
    ID3D11Device* device = services.Device();
    if (!device) return E_INVALIDARG;
    FirstFailure keep;
    D3D11_INPUT_ELEMENT_DESC elements[2];
    elements[0] = VertexElement("POSITION", DXGI_FORMAT_R32G32B32_FLOAT, 0);
    // Two floats after the 12 bytes of position end the vertex at 20 bytes.
    elements[1] = VertexElement("TEXCOORD", DXGI_FORMAT_R32G32_FLOAT, 12);
    keep(services.VertexShader(kRingFile, "VS_Ring", elements, 2, effect.vertexShader,
                               effect.layout));
    keep(services.PixelShader(kRingFile, "PS_Ring", effect.pixelShader));
    const UINT bind = D3D11_BIND_CONSTANT_BUFFER;
    // D3D11 accepts constant buffers only in multiples of 16 bytes, so a field added to one of
    // these records may need padding after it.
    keep(CreateDynamicBuffer(device, bind, sizeof(RingTransformBuffer), effect.transform));
    keep(CreateDynamicBuffer(device, bind, sizeof(RingNormalBuffer), effect.normal));
    keep(CreateSamplerState(device, D3D11_FILTER_MIN_MAG_MIP_LINEAR, D3D11_TEXTURE_ADDRESS_WRAP,
                            effect.sampler));
    return keep.first;
}

void ReleaseRingEffect(RingEffect& effect)
{
    effect.sampler.Reset();
    effect.normal.Reset();
    effect.transform.Reset();
    effect.pixelShader.Reset();
    effect.layout.Reset();
    effect.vertexShader.Reset();
}
