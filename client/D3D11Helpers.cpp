// D3D11Helpers.cpp: the creation helpers.
#include "client/D3D11Helpers.h"
#include "platform/d3dx/LiveObjects.h"

#include <cstring>

#include <cfloat>

// ---------------------------------------------------------------------------------------------
// Buffers
// ---------------------------------------------------------------------------------------------

HRESULT CreateBuffer(ID3D11Device* device, UINT size, D3D11_USAGE usage, UINT bind, UINT cpu,
                     const void* data, ComPtr<ID3D11Buffer>& buffer)
{
    if (device == nullptr) return E_POINTER;
    D3D11_BUFFER_DESC desc = {};
    desc.ByteWidth = size;
    desc.Usage = usage;
    desc.BindFlags = bind;
    desc.CPUAccessFlags = cpu;
    D3D11_SUBRESOURCE_DATA init = {};
    init.pSysMem = data;
    // The device takes a null init to mean no first content, whereas an init with a null pSysMem
    // would be an error. ComPtr's operator& releases the buffer held before, so that one is gone
    // even if creation fails.
    const HRESULT hr = device->CreateBuffer(&desc, data ? &init : nullptr, &buffer);
    // Tracked only on success, when the pointer is known to be set. The other helpers that call
    // the device themselves follow the same rule.
    if (SUCCEEDED(hr)) TrackLiveObject(buffer.Get());
    return hr;
}

HRESULT CreateConstantBuffer(ID3D11Device* device, UINT size, ComPtr<ID3D11Buffer>& buffer,
                             const void* data)
{
    // The size goes to the device as given, and Direct3D wants constant buffers in multiples of 16
    // bytes: a 20-byte structure has to be padded to 32 by the caller.
    return CreateBuffer(device, size, D3D11_USAGE_DEFAULT, D3D11_BIND_CONSTANT_BUFFER, 0, data,
                        buffer);
}

HRESULT CreateDynamicConstantBuffer(ID3D11Device* device, UINT size,
                                    ComPtr<ID3D11Buffer>& buffer, const void* data)
{
    // Dynamic usage and CPU write access go together: without them the Map in WriteConstants would
    // be refused.
    return CreateBuffer(device, size, D3D11_USAGE_DYNAMIC, D3D11_BIND_CONSTANT_BUFFER,
                        D3D11_CPU_ACCESS_WRITE, data, buffer);
}

HRESULT WriteConstants(ID3D11DeviceContext* context, ID3D11Buffer* buffer, const void* data,
                       size_t size)
{
    if (!context || !buffer || !data) return E_POINTER;
    D3D11_MAPPED_SUBRESOURCE mapped = {};
    // Discarding leaves the old contents undefined, so bytes beyond size do not keep their earlier
    // values. Callers pass the whole structure, and never more than the buffer's own size.
    const HRESULT hr = context->Map(buffer, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped);
    if (FAILED(hr)) return hr;
    // The copy has to come before Unmap, since pData is valid only while the buffer is mapped.
    std::memcpy(mapped.pData, data, size);
    context->Unmap(buffer, 0);
    return S_OK;
}

HRESULT CreateDynamicBuffer(ID3D11Device* device, UINT bind, UINT size,
                            ComPtr<ID3D11Buffer>& buffer)
{
    // No first content is given, so the buffer must be filled through Map before a draw reads it.
    return CreateBuffer(device, size, D3D11_USAGE_DYNAMIC, bind, D3D11_CPU_ACCESS_WRITE, nullptr,
                        buffer);
}

HRESULT CreateImmutableBuffer(ID3D11Device* device, UINT bind, UINT size, const void* data,
                              ComPtr<ID3D11Buffer>& buffer)
{
    // An immutable buffer cannot be filled later, so missing data is refused here, ahead of the
    // device check in CreateBuffer.
    if (data == nullptr) return E_INVALIDARG;
    return CreateBuffer(device, size, D3D11_USAGE_IMMUTABLE, bind, 0, data, buffer);
}

D3D11_INPUT_ELEMENT_DESC VertexElement(const char* semantic, DXGI_FORMAT format, UINT offset)
{
    D3D11_INPUT_ELEMENT_DESC element = {};
    // Only the pointer is stored: the text must live until the input layout has been created, as a
    // string literal does.
    element.SemanticName = semantic;
    element.SemanticIndex = 0;
    element.Format = format;
    element.InputSlot = 0;
    // Counted in bytes from the start of the vertex: after a position of three floats the next
    // element has offset 12.
    element.AlignedByteOffset = offset;
    element.InputSlotClass = D3D11_INPUT_PER_VERTEX_DATA;
    // Direct3D requires 0 here for per-vertex data.
    element.InstanceDataStepRate = 0;
    return element;
}

// ---------------------------------------------------------------------------------------------
// Textures
// ---------------------------------------------------------------------------------------------

D3D11_TEXTURE2D_DESC TextureDesc(UINT width, UINT height, DXGI_FORMAT format, UINT bind,
                                 UINT misc)
{
    D3D11_TEXTURE2D_DESC desc = {};
    desc.Width = width;
    desc.Height = height;
    // One level exactly; 0 would ask for the full mip chain.
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.Format = format;
    desc.SampleDesc.Count = 1;
    desc.SampleDesc.Quality = 0;
    desc.Usage = D3D11_USAGE_DEFAULT;
    desc.BindFlags = bind;
    desc.CPUAccessFlags = 0;
    desc.MiscFlags = misc;
    return desc;
}

HRESULT CreateTexture(ID3D11Device* device, const D3D11_TEXTURE2D_DESC& desc, const void* pixels,
                      UINT pitch, ComPtr<ID3D11Texture2D>& texture)
{
    if (device == nullptr) return E_POINTER;
    D3D11_SUBRESOURCE_DATA init = {};
    init.pSysMem = pixels;
    init.SysMemPitch = pitch;
    // The device reads one init entry for each level and layer, and only one is passed. A
    // descriptor changed to several levels must therefore come with null pixels and be filled
    // afterwards.
    const HRESULT hr = device->CreateTexture2D(&desc, pixels ? &init : nullptr, &texture);
    if (SUCCEEDED(hr)) TrackLiveObject(texture.Get());
    return hr;
}

HRESULT CreateGdiTexture(ID3D11Device* device, UINT width, UINT height, const void* bgra,
                         ComPtr<ID3D11Texture2D>& texture)
{
    // Direct3D allows GDI compatibility only with a BGRA format of this kind and the render target
    // flag, so these arguments belong together.
    const D3D11_TEXTURE2D_DESC desc =
        TextureDesc(width, height, DXGI_FORMAT_B8G8R8A8_UNORM,
                    D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET,
                    D3D11_RESOURCE_MISC_GDI_COMPATIBLE);
    // Four bytes a pixel with no padding between rows: a width of 256 gives a pitch of 1024.
    return CreateTexture(device, desc, bgra, width * 4, texture);
}

// ---------------------------------------------------------------------------------------------
// State objects
// ---------------------------------------------------------------------------------------------

HRESULT CreateBlendState(ID3D11Device* device, bool enable, D3D11_BLEND source,
                         D3D11_BLEND destination, UINT8 writeMask,
                         ComPtr<ID3D11BlendState>& state)
{
    if (device == nullptr) return E_POINTER;
    // Zeroing leaves IndependentBlendEnable off, so the settings of target 0 apply to all bound
    // targets.
    D3D11_BLEND_DESC desc = {};
    D3D11_RENDER_TARGET_BLEND_DESC& rt = desc.RenderTarget[0];
    rt.BlendEnable = enable ? TRUE : FALSE;
    rt.SrcBlend = source;
    rt.DestBlend = destination;
    rt.BlendOp = D3D11_BLEND_OP_ADD;
    // One times the source plus zero times the destination: alpha 0.25 drawn over 0.75 leaves
    // 0.25, provided writeMask includes alpha.
    rt.SrcBlendAlpha = D3D11_BLEND_ONE;
    rt.DestBlendAlpha = D3D11_BLEND_ZERO;
    rt.BlendOpAlpha = D3D11_BLEND_OP_ADD;
    rt.RenderTargetWriteMask = writeMask;
    const HRESULT hr = device->CreateBlendState(&desc, &state);
    if (SUCCEEDED(hr)) TrackLiveObject(state.Get());
    return hr;
}

HRESULT CreateRasterizerState(ID3D11Device* device, D3D11_FILL_MODE fill, D3D11_CULL_MODE cull,
                              bool multisample, ComPtr<ID3D11RasterizerState>& state)
{
    if (device == nullptr) return E_POINTER;
    D3D11_RASTERIZER_DESC desc = {};
    desc.FillMode = fill;
    desc.CullMode = cull;
    desc.FrontCounterClockwise = FALSE;
    desc.DepthBias = 0;
    desc.DepthClipEnable = FALSE;
    desc.ScissorEnable = FALSE;
    // With line antialiasing off, this also picks how lines are drawn: as quadrilaterals when
    // true, as plain aliased lines when false.
    desc.MultisampleEnable = multisample ? TRUE : FALSE;
    desc.AntialiasedLineEnable = FALSE;
    const HRESULT hr = device->CreateRasterizerState(&desc, &state);
    if (SUCCEEDED(hr)) TrackLiveObject(state.Get());
    return hr;
}

HRESULT CreateSamplerState(ID3D11Device* device, D3D11_FILTER filter,
                           D3D11_TEXTURE_ADDRESS_MODE address, ComPtr<ID3D11SamplerState>& state)
{
    if (device == nullptr) return E_POINTER;
    D3D11_SAMPLER_DESC desc = {};
    desc.Filter = filter;
    desc.AddressU = address;
    desc.AddressV = address;
    desc.AddressW = address;
    desc.MipLODBias = 0;
    // Used only by the anisotropic filters; the others ignore it.
    desc.MaxAnisotropy = 4;
    desc.ComparisonFunc = D3D11_COMPARISON_ALWAYS;
    desc.MinLOD = 0;
    // Must be set, because the zero of the cleared descriptor would hold sampling to the most
    // detailed level.
    desc.MaxLOD = FLT_MAX;
    const HRESULT hr = device->CreateSamplerState(&desc, &state);
    if (SUCCEEDED(hr)) TrackLiveObject(state.Get());
    return hr;
}

HRESULT CreateDepthState(ID3D11Device* device, bool test, ComPtr<ID3D11DepthStencilState>& state)
{
    if (device == nullptr) return E_POINTER;
    D3D11_DEPTH_STENCIL_DESC desc = {};
    desc.DepthEnable = test ? TRUE : FALSE;
    // Stays zero whether or not the test is on, so what is drawn with this state cannot hide later
    // draws.
    desc.DepthWriteMask = D3D11_DEPTH_WRITE_MASK_ZERO;
    // Equal depth passes: a pixel at 0.5 is still drawn over a stored 0.5.
    desc.DepthFunc = D3D11_COMPARISON_LESS_EQUAL;
    desc.StencilEnable = FALSE;
    const HRESULT hr = device->CreateDepthStencilState(&desc, &state);
    if (SUCCEEDED(hr)) TrackLiveObject(state.Get());
    return hr;
}
