// D3D11Helpers.h: one small creation helper per kind of Direct3D 11 object that the client
// makes in more than one place: buffers, 2D textures, input elements and the state objects.
// Each descriptor starts zeroed and is filled field by field; each helper returns the
// device's HRESULT and leaves the object none on failure.
#pragma once

#include <d3d11.h>
#include <wrl/client.h>

using Microsoft::WRL::ComPtr;

// ---------------------------------------------------------------------------------------------
// Buffers
// ---------------------------------------------------------------------------------------------

// A buffer of size bytes with the given usage, bind and CPU access flags; data, when given, is
// its first content (immutable buffers need one).
HRESULT CreateBuffer(ID3D11Device* device, UINT size, D3D11_USAGE usage, UINT bind, UINT cpu,
                     const void* data, ComPtr<ID3D11Buffer>& buffer);

// A constant buffer written with UpdateSubresource (default usage, no CPU access); data, when
// given, is its first content.
HRESULT CreateConstantBuffer(ID3D11Device* device, UINT size, ComPtr<ID3D11Buffer>& buffer,
                             const void* data = nullptr);

// A constant buffer that changes between draws: dynamic usage, CPU write access, written with
// WriteConstants. On this stack an UpdateSubresource of a buffer that a queued draw still reads
// waits until everything queued is drawn; a discarding map gives the driver a fresh copy.
HRESULT CreateDynamicConstantBuffer(ID3D11Device* device, UINT size,
                                    ComPtr<ID3D11Buffer>& buffer, const void* data = nullptr);

// Replaces the whole contents of a dynamic buffer (Map(WRITE_DISCARD), copy, Unmap).
HRESULT WriteConstants(ID3D11DeviceContext* context, ID3D11Buffer* buffer, const void* data,
                       size_t size);

// A buffer the CPU rewrites with Map(WRITE_DISCARD): dynamic usage, CPU write access.
HRESULT CreateDynamicBuffer(ID3D11Device* device, UINT bind, UINT size,
                            ComPtr<ID3D11Buffer>& buffer);

// A buffer whose contents never change after creation.
HRESULT CreateImmutableBuffer(ID3D11Device* device, UINT bind, UINT size, const void* data,
                              ComPtr<ID3D11Buffer>& buffer);

// One per-vertex input element of slot 0 with semantic index 0.
D3D11_INPUT_ELEMENT_DESC VertexElement(const char* semantic, DXGI_FORMAT format, UINT offset);

// ---------------------------------------------------------------------------------------------
// Textures
// ---------------------------------------------------------------------------------------------

// A 2D texture of one level, one layer and one sample, default usage, no CPU access, with the
// given bind and misc flags. Callers change what differs (levels, samples) before creating it.
D3D11_TEXTURE2D_DESC TextureDesc(UINT width, UINT height, DXGI_FORMAT format, UINT bind,
                                 UINT misc = 0);

// The texture of desc; pixels, when given, is the first level's content with `pitch` bytes a row.
HRESULT CreateTexture(ID3D11Device* device, const D3D11_TEXTURE2D_DESC& desc, const void* pixels,
                      UINT pitch, ComPtr<ID3D11Texture2D>& texture);

// The client's GDI-capable drawing surface: B8G8R8A8, shader resource and render target,
// GDI compatible. bgra, when given, is its first content (width * 4 bytes a row).
HRESULT CreateGdiTexture(ID3D11Device* device, UINT width, UINT height, const void* bgra,
                         ComPtr<ID3D11Texture2D>& texture);

// ---------------------------------------------------------------------------------------------
// State objects
// ---------------------------------------------------------------------------------------------

// Colour blending of the first target (source and destination factors, additive); alpha is
// written as the source's.
HRESULT CreateBlendState(ID3D11Device* device, bool enable, D3D11_BLEND source,
                         D3D11_BLEND destination, UINT8 writeMask,
                         ComPtr<ID3D11BlendState>& state);

// Clockwise front faces, no depth bias, no depth clipping (the far sky and billboards with
// w = 0 lie on or past the far plane and must still be drawn), no scissor.
HRESULT CreateRasterizerState(ID3D11Device* device, D3D11_FILL_MODE fill, D3D11_CULL_MODE cull,
                              bool multisample, ComPtr<ID3D11RasterizerState>& state);

// The same address mode on every axis, all mip levels, anisotropy up to 4.
HRESULT CreateSamplerState(ID3D11Device* device, D3D11_FILTER filter,
                           D3D11_TEXTURE_ADDRESS_MODE address, ComPtr<ID3D11SamplerState>& state);

// Depth tested (less or equal) or not, never written; no stencil.
HRESULT CreateDepthState(ID3D11Device* device, bool test, ComPtr<ID3D11DepthStencilState>& state);
