// CelSphereEffect.cpp: creation, binding and release of the CelSphere program.
#include "celestial/CelSphereEffect.h"

#include "client/D3D11Helpers.h"

#include <cstring>
#include <iterator>

// Makes, binds and releases the shaders, input layout and constant buffers used for drawing stars
// and lines. Creation must come before binding, and nothing here assigns this pointer, which
// starts null. Binding leaves the pixel shader, topology and vertex buffer to the caller, who
// picks stars or lines that way.
CelSphereEffect* gCelSphere = nullptr;

namespace {

constexpr const char* kCelSphereFile = "CelSphere.fx";

}  // namespace

HRESULT CreateCelSphereEffect(Services& services, CelSphereEffect& effect)
{
    ID3D11Device* device = services.Device();
    if (device == nullptr || services.Shared() == nullptr) return E_FAIL;
    HRESULT first = S_OK;
    // Remembers only the first failure, so later successes cannot hide it and the remaining parts
    // are still attempted.
    const auto keep = [&first](HRESULT hr) {
        if (FAILED(hr) && SUCCEEDED(first)) first = hr;
    };
    // Three floats fill bytes 0 to 11, so the single COLOR float sits at 12 and a vertex takes 16
    // bytes, matching kCelSphereStride.
    const D3D11_INPUT_ELEMENT_DESC elements[] = {
        VertexElement("POSITION", DXGI_FORMAT_R32G32B32_FLOAT, 0),
        VertexElement("COLOR", DXGI_FORMAT_R32_FLOAT, 12),
    };
    keep(services.VertexShader(kCelSphereFile, "VS_Star_Line", elements,
                               UINT(std::size(elements)), effect.vertexShader, effect.layout));
    keep(services.PixelShader(kCelSphereFile, "PS_Star", effect.starShader));
    keep(services.PixelShader(kCelSphereFile, "PS_Line", effect.lineShader));
    keep(CreateDynamicBuffer(device, D3D11_BIND_CONSTANT_BUFFER, 64, effect.matrixBuffer));
    keep(CreateDynamicBuffer(device, D3D11_BIND_CONSTANT_BUFFER, 16, effect.colourBuffer));
    return first;
}

void ReleaseCelSphereEffect(CelSphereEffect& effect)
{
    effect.colourBuffer.Reset();
    effect.matrixBuffer.Reset();
    effect.lineShader.Reset();
    effect.starShader.Reset();
    effect.vertexShader.Reset();
    effect.layout.Reset();
}

void BindCelSphereEffect(ID3D11DeviceContext* context, const CelSphereEffect& effect)
{
    context->IASetInputLayout(effect.layout.Get());
    context->VSSetShader(effect.vertexShader.Get(), nullptr, 0);
    // Clears a geometry shader that an earlier pass may have left bound.
    context->GSSetShader(nullptr, nullptr, 0);
    ID3D11Buffer* matrix = effect.matrixBuffer.Get();
    context->VSSetConstantBuffers(0, 1, &matrix);
    ID3D11Buffer* colour = effect.colourBuffer.Get();
    context->PSSetConstantBuffers(1, 1, &colour);
}
