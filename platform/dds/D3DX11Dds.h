// Direct3D glue of the DDS layer, in the shape of the D3DX 11 calls the client makes: image
// information, textures and shader views from DDS bytes in memory, and the height-map to
// normal-map conversion between two textures. Nothing here throws; every failure is an
// HRESULT (E_INVALIDARG for bad arguments or load info, E_FAIL for data the reader refuses,
// E_OUTOFMEMORY, or the device's own result).
// Threads: the creation functions touch only the device, so the tile loader thread may call
// them while the renderer draws; D3DX11ComputeNormalMap uses the immediate context and
// belongs to the thread that owns it.
#pragma once

#include "platform/dds/DdsReader.h"

#include <d3d11.h>

#include <cstddef>

// ---------------------------------------------------------------------------------------------
// Declarations
// ---------------------------------------------------------------------------------------------

// Sentinels of the load info: "the usual default" and "as the file has it".
#ifndef D3DX11_DEFAULT
#define D3DX11_DEFAULT ((UINT)-1)
#endif
#ifndef D3DX11_FROM_FILE
#define D3DX11_FROM_FILE ((UINT)-3)
#endif
#ifndef DXGI_FORMAT_FROM_FILE
#define DXGI_FORMAT_FROM_FILE ((DXGI_FORMAT)-3)
#endif

enum D3DX11_IMAGE_FILE_FORMAT { D3DX11_IFF_DDS = 4 };

// Filters are accepted for the caller's sake; levels are always made with the 2x2 box filter.
enum D3DX11_FILTER_FLAG : UINT {
    D3DX11_FILTER_NONE = 1,
    D3DX11_FILTER_POINT = 2,
    D3DX11_FILTER_LINEAR = 3,
    D3DX11_FILTER_TRIANGLE = 4,
    D3DX11_FILTER_BOX = 5,
};

enum D3DX11_CHANNEL_FLAG : UINT {
    D3DX11_CHANNEL_RED = 1,
    D3DX11_CHANNEL_GREEN = 2,
    D3DX11_CHANNEL_BLUE = 4,
    D3DX11_CHANNEL_ALPHA = 8,
    D3DX11_CHANNEL_LUMINANCE = 16,
};

struct D3DX11_IMAGE_INFO {
    UINT Width;
    UINT Height;
    UINT Depth;      // 1
    UINT ArraySize;  // 1
    UINT MipLevels;  // levels in the file
    UINT MiscFlags;  // 0
    DXGI_FORMAT Format;  // R8G8B8 files report B8G8R8A8, X8B8G8R8 files R8G8B8A8
    D3D11_RESOURCE_DIMENSION ResourceDimension;  // TEXTURE2D
    D3DX11_IMAGE_FILE_FORMAT ImageFileFormat;    // DDS
};

// `D3DX11_IMAGE_LOAD_INFO info = {};` is all defaults. Meanings:
//   Width, Height  default, FROM_FILE, 0 or the image's own size (no resampling)
//   Depth          default, FROM_FILE, 0 or 1
//   FirstMipLevel  default/FROM_FILE = 0; N = the texture starts at the file's level N
//   MipLevels      FROM_FILE = the file's levels; default or 0 = full chain; N = N levels
//                  (capped at the full chain); levels the file lacks are generated
//   Usage          default = D3D11_USAGE_DEFAULT
//   BindFlags      default = D3D11_BIND_SHADER_RESOURCE
//   CpuAccessFlags, MiscFlags  default = 0
//   Format         FROM_FILE, default or UNKNOWN = the file's (B8G8R8A8 when MiscFlags asks
//                  for GDI_COMPATIBLE); any other format of the reader is converted to
//   Filter, MipFilter  accepted, box filter used
//   pSrcInfo       not read: the bytes are parsed again
struct D3DX11_IMAGE_LOAD_INFO {
    UINT Width = D3DX11_DEFAULT;
    UINT Height = D3DX11_DEFAULT;
    UINT Depth = D3DX11_DEFAULT;
    UINT FirstMipLevel = D3DX11_DEFAULT;
    UINT MipLevels = D3DX11_DEFAULT;
    UINT Usage = D3DX11_DEFAULT;  // a D3D11_USAGE, or the sentinel (which that enum cannot hold)
    UINT BindFlags = D3DX11_DEFAULT;
    UINT CpuAccessFlags = D3DX11_DEFAULT;
    UINT MiscFlags = D3DX11_DEFAULT;
    DXGI_FORMAT Format = DXGI_FORMAT_FROM_FILE;
    UINT Filter = D3DX11_DEFAULT;
    UINT MipFilter = D3DX11_DEFAULT;
    D3DX11_IMAGE_INFO* pSrcInfo = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Images in memory
// ---------------------------------------------------------------------------------------------

HRESULT D3DX11GetImageInfoFromMemory(const void* data, size_t size, D3DX11_IMAGE_INFO* info);

// A null `loadInfo` means all defaults. BC textures whose top level is not a multiple of 4
// in both edges are refused with E_INVALIDARG, as Direct3D 11 refuses them.
HRESULT D3DX11CreateTexture2DFromMemory(ID3D11Device* device, const void* data, size_t size,
                                        const D3DX11_IMAGE_LOAD_INFO* loadInfo,
                                        ID3D11Texture2D** texture);

// The same texture with a view of all its levels.
HRESULT D3DX11CreateShaderResourceViewFromMemory(ID3D11Device* device, const void* data,
                                                 size_t size,
                                                 const D3DX11_IMAGE_LOAD_INFO* loadInfo,
                                                 ID3D11ShaderResourceView** view);

// ---------------------------------------------------------------------------------------------
// Normal maps
// ---------------------------------------------------------------------------------------------

// Reads level 0 of `source` (any format of the reader) on the immediate context, takes the
// height from `channel` (one D3DX11_CHANNEL_* bit), and writes the normal map into every
// level of `destination` with UpdateSubresource (so it must have D3D11_USAGE_DEFAULT and the
// source's size; any format of the reader, usually BC1). `flags` must be 0: edges always
// wrap. The conversion is dds::ComputeNormalMap.
HRESULT D3DX11ComputeNormalMap(ID3D11DeviceContext* context, ID3D11Texture2D* source,
                               UINT flags, UINT channel, FLOAT amplitude,
                               ID3D11Texture2D* destination);

// The HRESULT a reader status is reported as.
HRESULT HResultOfDdsStatus(dds::DdsStatus status);
