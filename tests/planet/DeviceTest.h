// Wine's Direct3D 11 device for the planet tests, and what a view holds, read back.
#pragma once

#include "tests/support/TestDevice.h"
#include "tools/planetgen/Fixtures.h"

#include <d3d11.h>
#include <wrl/client.h>

#include <gtest/gtest.h>

namespace planettest {

using Microsoft::WRL::ComPtr;

class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_HRESULT_SUCCEEDED(corvane::test::MakeTestDevice(device, context));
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
        const dds::Rgba8Image image =
            corvane::test::ReadDecoded(device.Get(), context.Get(), texture.Get(), 0);
        if (image.pixels.size() < 4) return -1;
        const uint8_t* rgba = image.pixels.data();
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
