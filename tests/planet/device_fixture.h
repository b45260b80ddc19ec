// Wine's Direct3D 11 device for the planet tests, and what a view holds, read back.
#pragma once

#include "platform/dds/bc_codec.h"
#include "tools/planetgen/fixtures.h"

#include <d3d11.h>
#include <wrl/client.h>

#include <gtest/gtest.h>

namespace planettest {

using Microsoft::WRL::ComPtr;

class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const D3D_FEATURE_LEVEL levels[] = {D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_10_1,
                                            D3D_FEATURE_LEVEL_10_0};
        ASSERT_HRESULT_SUCCEEDED(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0,
                                                   levels, ARRAYSIZE(levels), D3D11_SDK_VERSION,
                                                   &device, nullptr, &context));
    }

    // The texture behind a view.
    D3D11_TEXTURE2D_DESC TextureDesc(ID3D11ShaderResourceView* view)
    {
        D3D11_TEXTURE2D_DESC desc = {};
        ComPtr<ID3D11Resource> resource;
        view->GetResource(&resource);
        ComPtr<ID3D11Texture2D> texture;
        if (SUCCEEDED(resource.As(&texture))) texture->GetDesc(&desc);
        return desc;
    }

    // The number a fixture image encodes in its colour, read from the top-left texel of the
    // view's level 0 (BC1 or BC3); -1 when it cannot be read or matches no number.
    int NumberOf(ID3D11ShaderResourceView* view)
    {
        ComPtr<ID3D11Resource> resource;
        view->GetResource(&resource);
        ComPtr<ID3D11Texture2D> texture;
        if (FAILED(resource.As(&texture))) return -1;
        D3D11_TEXTURE2D_DESC desc = {};
        texture->GetDesc(&desc);
        desc.Usage = D3D11_USAGE_STAGING;
        desc.BindFlags = 0;
        desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
        desc.MiscFlags = 0;
        ComPtr<ID3D11Texture2D> staging;
        if (FAILED(device->CreateTexture2D(&desc, nullptr, &staging))) return -1;
        context->CopyResource(staging.Get(), texture.Get());
        D3D11_MAPPED_SUBRESOURCE mapped = {};
        if (FAILED(context->Map(staging.Get(), 0, D3D11_MAP_READ, 0, &mapped))) return -1;
        uint8_t rgba[64];
        const uint8_t* block = static_cast<const uint8_t*>(mapped.pData);
        if (desc.Format == DXGI_FORMAT_BC3_UNORM) dds::DecodeBC3Block(block, rgba);
        else dds::DecodeBC1Block(block, rgba);
        context->Unmap(staging.Get(), 0);
        for (int n = 0; n < 4096; ++n) {
            const planetgen::FixtureRgb c = planetgen::FixtureColour(n);
            if (c.r == rgba[0] && c.g == rgba[1] && c.b == rgba[2]) return n;
        }
        return -1;
    }

    ComPtr<ID3D11Device> device;
    ComPtr<ID3D11DeviceContext> context;
};

}  // namespace planettest
