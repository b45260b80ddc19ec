// Shader check: every vertex and pixel entry point that the build registered compiles from
// its file with Wine's HLSL compiler, in the 4_0 and 5_0 profiles (the package test runs it
// over the packaged files).
#include <d3dcompiler.h>
#include <windows.h>
#include <wrl/client.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using Microsoft::WRL::ComPtr;

namespace {

struct ShaderEntry {
    std::string stage;
    std::string name;
    std::string path;  // a Unix path from the build; Wine maps it through Z:
};

std::vector<ShaderEntry> ReadEntries(const char* listFile)
{
    std::vector<ShaderEntry> entries;
    std::ifstream in(listFile);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        ShaderEntry e;
        if (!(fields >> e.stage >> e.name)) continue;
        std::getline(fields >> std::ws, e.path);
        entries.push_back(e);
    }
    return entries;
}

std::wstring WindowsPath(const std::string& unixPath)
{
    std::wstring w = L"Z:";
    for (char c : unixPath) w += (c == '/') ? L'\\' : static_cast<wchar_t>(c);
    return w;
}

// Compiles one entry; returns an empty string or the compiler's complaint.
std::string Compile(const ShaderEntry& e, const char* profile)
{
    ComPtr<ID3DBlob> code, errors;
    HRESULT hr = D3DCompileFromFile(WindowsPath(e.path).c_str(), nullptr, nullptr, e.name.c_str(),
                                    profile, D3DCOMPILE_ENABLE_STRICTNESS, 0, &code, &errors);
    if (SUCCEEDED(hr) && code && code->GetBufferSize() > 0) return {};
    std::ostringstream msg;
    msg << e.path << " " << e.name << " (" << profile << "): hr=0x" << std::hex
        << static_cast<unsigned long>(hr);
    if (errors) msg << "\n" << static_cast<const char*>(errors->GetBufferPointer());
    return msg.str();
}

TEST(ShaderCheck, EveryVertexAndPixelEntryCompiles)
{
    // Every entry the build registered, or the list CORVANE_SHADER_LIST names (the package's).
    const char* list = std::getenv("CORVANE_SHADER_LIST");
    std::vector<ShaderEntry> entries = ReadEntries(list && *list ? list : "../shader_entries.txt");
    int compiled = 0;
    for (const ShaderEntry& e : entries) {
        if (e.stage == "gs") continue;
        for (const char* model : {"_4_0", "_5_0"}) {
            std::string profile = e.stage + model;
            std::string failure = Compile(e, profile.c_str());
            EXPECT_TRUE(failure.empty()) << failure;
            ++compiled;
        }
    }
    EXPECT_GT(compiled, 0) << "no vertex or pixel entry points registered";
}

TEST(ShaderCheck, BrokenSourceIsReported)
{
    const char* path = "broken.fx";
    {
        std::ofstream out(path);
        out << "float4 PS_Broken() : SV_TARGET { return undefined_name; }\n";
    }
    ComPtr<ID3DBlob> code, errors;
    HRESULT hr = D3DCompileFromFile(L"broken.fx", nullptr, nullptr, "PS_Broken", "ps_4_0", 0, 0,
                                    &code, &errors);
    EXPECT_TRUE(FAILED(hr));
    ASSERT_TRUE(errors);
    std::string text(static_cast<const char*>(errors->GetBufferPointer()), errors->GetBufferSize());
    EXPECT_NE(text.find("broken.fx"), std::string::npos) << text;
}

}  // namespace
