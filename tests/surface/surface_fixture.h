// The device, shared states, 2D layer and SurfaceHost of the surface tests: everything the
// managers take from the client, made in the test. Shaders are compiled from the runtime
// tree's Modules\D3D11Shaders by the client's convention (profile of the feature level,
// flags 0x8800).
#pragma once

#include "client/SharedStates.h"
#include "surface/D3D11Surface.h"
#include "surface/SurfaceHost.h"

#include <d3d11.h>
#include <wrl/client.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using Microsoft::WRL::ComPtr;

class TestSurfaceHost : public SurfaceHost {
public:
    ID3D11Device* Device() override { return device.Get(); }
    ID3D11DeviceContext* Context() override { return context.Get(); }
    const SharedStates* Shared() override { return &shared; }
    SurfaceSettings Settings() override { return settings; }
    SurfaceLayer Layer() override;
    ID3D11RenderTargetView* MainTarget() override { return mainTarget.Get(); }
    void WriteLog(const char* text) override { log.emplace_back(text); }
    void SplashMessage(const char* text, uint32_t kind) override { splash.emplace_back(text, kind); }
    void EnterSceneLock() override { ++lockDepth; ++lockEntries; }
    void LeaveSceneLock() override { --lockDepth; }
    void NoteLayerAccess() override { ++layerAccesses; }
    HRESULT VertexShader(const char* file, const char* entry,
                         const D3D11_INPUT_ELEMENT_DESC* elements, UINT elementCount,
                         ComPtr<ID3D11VertexShader>& shader,
                         ComPtr<ID3D11InputLayout>& layout) override;
    HRESULT PixelShader(const char* file, const char* entry,
                        ComPtr<ID3D11PixelShader>& shader) override;
    D3D11Surface* MfdSurface(int index) override
    {
        return index >= 0 && index < 11 ? mfds[index] : nullptr;
    }

    // Device, shared states, a 2D layer and a main target of layerWidth x layerHeight.
    HRESULT Create(uint32_t layerWidth, uint32_t layerHeight);

    ComPtr<ID3D11Device> device;
    ComPtr<ID3D11DeviceContext> context;
    SharedStates shared;
    SurfaceSettings settings;
    ComPtr<ID3D11Texture2D> layerTexture;
    ComPtr<ID3D11RenderTargetView> layerTarget;
    ComPtr<ID3D11ShaderResourceView> layerView;
    ComPtr<IDXGISurface1> layerSurface;
    ComPtr<ID3D11Texture2D> mainTexture;
    ComPtr<ID3D11RenderTargetView> mainTarget;
    uint32_t layerWidth = 0, layerHeight = 0;
    D3D11Surface* mfds[11] = {};

    std::vector<std::string> log;
    std::vector<std::pair<std::string, uint32_t>> splash;
    int lockDepth = 0;
    int lockEntries = 0;
    unsigned layerAccesses = 0;
};

// The pixels of a B8G8R8A8 texture as 0xAARRGGBB, row by row (level 0).
std::vector<uint32_t> ReadPixels(ID3D11Device* device, ID3D11DeviceContext* context,
                                 ID3D11Texture2D* texture);
