// PadEffect.cpp: creation, growth and release of the GPU sketchpad's shared resources.
#include "sketchpad/PadEffect.h"

#include "client/D3D11Helpers.h"
#include "client/SharedStates.h"

#include <cstring>
#include <vector>

namespace {

// ---------------------------------------------------------------------------------------------
// Buffers
// ---------------------------------------------------------------------------------------------

// Grows buffer to exactly count elements of size bytes when it holds fewer, then fills it.
bool Upload(ID3D11Device* device, ID3D11DeviceContext* context, UINT bind,
            ComPtr<ID3D11Buffer>& buffer, uint32_t& capacity, const void* data, uint32_t count,
            uint32_t size)
{
    if (!device || !context || !data || count == 0) return false;
    // With a capacity of 256, a batch of 300 elements gives 300 and a batch of 200 leaves 256, so
    // the buffer never shrinks here.
    const uint32_t grown = GrownCapacity(capacity, count);
    if (grown != capacity || !buffer) {
        buffer.Reset();
        // Cleared before the creation, so that a failure leaves no buffer and capacity 0, and the
        // next upload tries to create it again.
        capacity = 0;
        if (FAILED(CreateDynamicBuffer(device, bind, grown * size, buffer))) return false;
        capacity = grown;
    }
    D3D11_MAPPED_SUBRESOURCE mapped = {};
    // The discarding map hands out fresh memory while draws already issued go on reading the old
    // contents. Nothing of an earlier batch can be drawn after it, so each upload starts at
    // element 0.
    if (FAILED(context->Map(buffer.Get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped))) return false;
    std::memcpy(mapped.pData, data, static_cast<size_t>(count) * size);
    context->Unmap(buffer.Get(), 0);
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Creation and release
// ---------------------------------------------------------------------------------------------

bool PadEffect::Complete() const
{
    // fillShader is not among the conditions, so the effect counts as complete without it.
    return layout && ellipseShader && wideRectShader && lineShader && drawShader &&
           fillPixelShader && vertices && shapeConstants &&
           !smallRing.empty() && !largeRing.empty();
}

HRESULT CreatePadEffect(Services& services, PadEffect& e)
{
    ID3D11Device* device = services.Device();
    if (!device) return E_POINTER;
    HRESULT first = S_OK;
    // Remembers the first failure only and lets creation go on, so that one missing shader does
    // not keep the others from being made.
    const auto keep = [&first](HRESULT hr) {
        if (FAILED(hr) && SUCCEEDED(first)) first = hr;
    };

    const D3D11_INPUT_ELEMENT_DESC position =
        VertexElement("POSITION", DXGI_FORMAT_R32G32B32_FLOAT, 0);
    // Receives the layout argument of the vertex shaders that take no input elements, so that
    // e.layout keeps the one made with VS_Ellipse.
    ComPtr<ID3D11InputLayout> unused;
    keep(services.VertexShader(kPadEffectFile, "VS_Ellipse", &position, 1, e.ellipseShader,
                               e.layout));
    keep(
        services.VertexShader(kPadEffectFile, "VS_WideRect", nullptr, 0, e.wideRectShader, unused));
    keep(services.VertexShader(kPadEffectFile, "VS_Line", nullptr, 0, e.lineShader, unused));
    keep(services.VertexShader(kPadEffectFile, "VS_Fill", nullptr, 0, e.fillShader, unused));
    keep(services.PixelShader(kPadEffectFile, "PS_Draw", e.drawShader));
    keep(services.PixelShader(kPadEffectFile, "PS_Fill", e.fillPixelShader));

    keep(CreateDynamicBuffer(device, D3D11_BIND_VERTEX_BUFFER,
                             kPadFirstVertexCapacity * sizeof(PadVertex), e.vertices));
    // The capacity follows the buffer. If its creation failed, 0 makes the first UploadPadVertices
    // create it for the size of that batch.
    e.vertexCapacity = e.vertices ? kPadFirstVertexCapacity : 0;
    e.smallRing = EllipseRing(kSmallRingSegments);
    e.largeRing = EllipseRing(kLargeRingSegments);
    keep(CreateDynamicConstantBuffer(device, sizeof(PadShapeConstants), e.shapeConstants));
    return first;
}

void ReleasePadEffect(PadEffect& e)
{
    e.layout.Reset();
    e.ellipseShader.Reset();
    e.wideRectShader.Reset();
    e.lineShader.Reset();
    e.fillShader.Reset();
    e.drawShader.Reset();
    e.fillPixelShader.Reset();
    e.vertices.Reset();
    e.vertexCapacity = 0;
    e.smallRing.clear();
    e.largeRing.clear();
    e.shapeConstants.Reset();
    // A buffer created later holds none of these values. Were the flag left true, SetPadShape
    // could find shapeHeld equal, skip the upload and leave the new buffer unwritten.
    e.shapeValid = false;
    e.colours.Clear();
}

// ---------------------------------------------------------------------------------------------
// Per draw
// ---------------------------------------------------------------------------------------------

bool UploadPadVertices(ID3D11Device* device, ID3D11DeviceContext* context, PadEffect& e,
                       const PadVertex* vertices, uint32_t count)
{
    return Upload(device, context, D3D11_BIND_VERTEX_BUFFER, e.vertices, e.vertexCapacity,
                  vertices, count, sizeof(PadVertex));
}

ID3D11Buffer* PadColourBuffer(ID3D11Device* device, PadEffect& e, const PadColour& colour,
                              bool dash)
{
    // Zeroing the whole block also sets the reserved words, so equal colours and dash flags give
    // the same 32 bytes to look up.
    PadColourConstants values = {};
    values.colour[0] = colour.r;
    values.colour[1] = colour.g;
    values.colour[2] = colour.b;
    values.colour[3] = colour.a;
    values.dash = dash ? 1 : 0;
    return e.colours.Get(device, &values, sizeof(values));
}

void SetPadShape(ID3D11DeviceContext* context, PadEffect& e, const PadShapeConstants& values)
{
    // The block is 20 floats without padding, so comparing bytes is exact. Values that are equal
    // but differ in bits, such as 0 and -0, only cost one more upload.
    if (e.shapeValid && std::memcmp(&e.shapeHeld, &values, sizeof(values)) == 0) return;
    // shapeHeld changes only after a successful write. After a failure it still describes the last
    // values written, and the next call with the new values tries again.
    if (FAILED(WriteConstants(context, e.shapeConstants.Get(), &values, sizeof(values)))) return;
    e.shapeHeld = values;
    e.shapeValid = true;
}
