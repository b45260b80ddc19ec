// EffectCheckModule.cpp: CorvaneEffectCheck.dll, the real Corvane client with one addition:
// at render window creation it builds the shaders of "ConventionCheck.fx" by the client's
// effect convention and logs which of them exist. Tests put a good or a broken copy of that
// file into their runtime folder and read the host log.
#include "client/Corvane.h"
#include "client/ShaderUtils.h"
#include "client/SharedStates.h"

#include <cstdio>
#include <new>

namespace {

class EffectCheckClient : public Corvane {
public:
    using Corvane::Corvane;

    HWND clbkCreateRenderWindow() override
    {
        HWND window = Corvane::clbkCreateRenderWindow();
        if (!gDevice || !gShared) {
            vdxWriteLog("effect check: no device");
            return window;
        }
        const D3D11_INPUT_ELEMENT_DESC elements[] = {
            {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
            {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 12, D3D11_INPUT_PER_VERTEX_DATA, 0},
        };
        EffectBuilder builder(gDevice, gShared->profiles);
        ComPtr<ID3D11VertexShader> vertex;
        ComPtr<ID3D11InputLayout> layout;
        ComPtr<ID3D11PixelShader> pixel;
        builder.Vertex("ConventionCheck.fx", "VS_Check", elements, 2, vertex, &layout);
        builder.Pixel("ConventionCheck.fx", "PS_Check", pixel);
        char line[160];
        std::snprintf(line, sizeof(line),
                      "effect check: vertex shader %s, input layout %s, pixel shader %s",
                      vertex ? "built" : "missing", layout ? "built" : "missing",
                      pixel ? "built" : "missing");
        vdxWriteLog(line);
        return window;
    }
};

EffectCheckClient* gCheckClient = nullptr;

}  // namespace

extern "C" __declspec(dllexport) void InitModule(HINSTANCE module)
{
    auto* client = new (std::nothrow) EffectCheckClient(module);
    if (!client) return;
    if (vdxRegisterGraphicsClient(client)) {
        gCheckClient = client;
    } else {
        delete client;
    }
}

extern "C" __declspec(dllexport) bool ExitModule(HINSTANCE)
{
    if (!gCheckClient) return false;
    const bool result = vdxUnregisterGraphicsClient(gCheckClient);
    gCheckClient = nullptr;
    return result;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) InitLib(instance);
    if (reason == DLL_PROCESS_DETACH) ExitModule(instance);
    return TRUE;
}
