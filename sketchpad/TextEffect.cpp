// TextEffect.cpp: creation of the text renderer's shared resources.
#include "sketchpad/TextEffect.h"

#include "client/D3D11Helpers.h"

#include <vector>

// Creates the shaders, input layout and buffers that text drawing shares, and stores them in the
// effect passed in. Every step after the device check runs even when an earlier one failed, while
// keep records only the first failing result; Complete then tells whether all the parts are there.
HRESULT CreateTextEffect(Services& services, TextEffect& e)
{
    ID3D11Device* device = services.Device();
    if (!device) return E_POINTER;
    HRESULT first = S_OK;
    const auto keep = [&first](HRESULT hr) {
        if (FAILED(hr) && SUCCEEDED(first)) first = hr;
    };

    const D3D11_INPUT_ELEMENT_DESC elements[2] = {
        VertexElement("POSITION", DXGI_FORMAT_R32G32_FLOAT, 0),
        VertexElement("TEXCOORD", DXGI_FORMAT_R32G32_FLOAT, 8),
    };
    keep(services.VertexShader(kTextEffectFile, "VS_Fill_Font", elements, 2, e.vertexShader,
                               e.layout));
    keep(services.PixelShader(kTextEffectFile, "PS_Fill", e.fillShader));
    keep(services.PixelShader(kTextEffectFile, "PS_Font", e.fontShader));

    keep(CreateDynamicBuffer(device, D3D11_BIND_VERTEX_BUFFER, kTextVertexBytes, e.vertices));

    // The loop fills 24576 entries; the 12 at the end stay 0.
    std::vector<uint16_t> indices(kTextIndexCount, 0);
    for (UINT q = 0; q < kTextIndexQuads; ++q) {
        // Quad 1 becomes 4, 5, 6, 4, 6, 7, following the corner order that LayoutText writes. The
        // highest vertex number is 4 * 4095 + 3 = 16383, so the casts lose nothing.
        const uint16_t base = static_cast<uint16_t>(4 * q);
        const uint16_t quad[6] = {base,
                                  static_cast<uint16_t>(base + 1),
                                  static_cast<uint16_t>(base + 2),
                                  base,
                                  static_cast<uint16_t>(base + 2),
                                  static_cast<uint16_t>(base + 3)};
        std::memcpy(&indices[6 * q], quad, sizeof(quad));
    }
    keep(CreateImmutableBuffer(device, D3D11_BIND_INDEX_BUFFER,
                               static_cast<UINT>(kTextIndexCount * sizeof(uint16_t)),
                               indices.data(), e.indices));
    // 64 bytes match the 16 floats that HeldConstants can hold.
    keep(CreateDynamicConstantBuffer(device, 64, e.transform.buffer));
    keep(CreateDynamicConstantBuffer(device, 16, e.glyphColour.buffer));
    keep(CreateDynamicConstantBuffer(device, 16, e.boxColour.buffer));
    return first;
}

