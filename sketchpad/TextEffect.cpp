// TextEffect.cpp: creation of the text renderer's shared resources.
#include "sketchpad/TextEffect.h"

#include "client/D3D11Helpers.h"

#include <vector>

HRESULT CreateTextEffect(Services& services, TextEffect& e)
{
    ID3D11Device* device = services.Device();
    if (!device) return E_POINTER;
    HRESULT first = S_OK;
    const auto keep = [&first](HRESULT hr) {
        if (FAILED(hr) && SUCCEEDED(first)) first = hr;
    };

    // The texture coordinates start at byte 8, behind the two position floats, in step with the x,
    // y, u, v order in which LayoutText fills a vertex.
    const D3D11_INPUT_ELEMENT_DESC elements[2] = {
        VertexElement("POSITION", DXGI_FORMAT_R32G32_FLOAT, 0),
        VertexElement("TEXCOORD", DXGI_FORMAT_R32G32_FLOAT, 8),
    };
    keep(services.VertexShader(kTextEffectFile, "VS_Fill_Font", elements, 2, e.vertexShader,
                               e.layout));
    keep(services.PixelShader(kTextEffectFile, "PS_Fill", e.fillShader));
    keep(services.PixelShader(kTextEffectFile, "PS_Font", e.fontShader));

    keep(CreateDynamicBuffer(device, D3D11_BIND_VERTEX_BUFFER, kTextVertexBytes, e.vertices));

    // The quads fill 4096 x 6 = 24576 entries; the 12 after them keep the value 0.
    std::vector<uint16_t> indices(kTextIndexCount, 0);
    for (UINT q = 0; q < kTextIndexQuads; ++q) {
        // The last quad starts at 4 x 4095 = 16380 and ends at vertex 16383, so the narrowing to
        // 16 bits loses nothing.
        const uint16_t base = static_cast<uint16_t>(4 * q);
        // Two triangles over corners stored in order around the quad, as LayoutText and
        // BackgroundQuad write them: quad 1 becomes 4, 5, 6 and 4, 6, 7.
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
    keep(CreateDynamicConstantBuffer(device, 64, e.transform.buffer));
    return first;
}


int TextEffect::WriteVertices(ID3D11DeviceContext* context, const TextVertex* data, size_t count)
{
    constexpr size_t kCapacity = size_t(kTextQuads) * 4;
    if (!context || !vertices || count == 0 || count > kCapacity) return -1;
    // Written on behind the draws already made, or the whole buffer anew when it is full.
    const bool fits = nextVertex + count <= kCapacity;
    // Of 16384 vertices, 400 more after 16000 do not fit, so they go to 0 and nextVertex becomes
    // 400. The initial nextVertex equals the capacity, which makes the very first write a
    // discarding one.
    const UINT first = fits ? nextVertex : 0;
    D3D11_MAPPED_SUBRESOURCE mapped = {};
    // The mode without overwriting is a promise to leave alone what the GPU may still read. It
    // holds because writes start at nextVertex, behind everything written since the last discard.
    const D3D11_MAP mode = fits ? D3D11_MAP_WRITE_NO_OVERWRITE : D3D11_MAP_WRITE_DISCARD;
    if (FAILED(context->Map(vertices.Get(), 0, mode, 0, &mapped))) {
        nextVertex = UINT(kCapacity);  // the next write starts afresh
        return -1;
    }
    std::memcpy(static_cast<TextVertex*>(mapped.pData) + first, data, count * sizeof(TextVertex));
    context->Unmap(vertices.Get(), 0);
    nextVertex = first + UINT(count);
    return int(first);
}
