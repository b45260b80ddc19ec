// Shader compilation from a file, D3DX 11 style, with Wine's compiler: byte code for a good
// file, the compiler's text for a broken one, the missing-file result, macros and an include
// handler passed through, and the argument checks.
#include "platform/d3dx/D3DXCompile.h"

#include <windows.h>
#include <wrl/client.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using Microsoft::WRL::ComPtr;

namespace {

// The client's compile flags: strictness and optimisation level 3.
constexpr UINT kClientFlags = 0x8800;
// The Win32 code 2 wrapped as an HRESULT: failure bit, facility 7, code 2. The tests expect this
// same value when the folder is missing, although Windows has a separate code 3 for a path not
// found.
constexpr HRESULT kFileNotFound = HRESULT(0x80070002);

// Copies by the blob's stated size instead of looking for a terminator. A null blob gives an empty
// string, so the result can be streamed into a failure message whether or not the compiler
// produced any text.
std::string Text(ID3DBlob* blob)
{
    if (!blob) return {};
    return std::string(static_cast<const char*>(blob->GetBufferPointer()), blob->GetBufferSize());
}

// Serves one header from memory and counts what the compiler asks for.
class MemoryInclude : public ID3DInclude {
public:
    // The pointer handed out refers to a string literal with static lifetime, so it stays valid
    // while the compiler reads it and Close has nothing to free. The byte count leaves out the
    // terminating zero.
    HRESULT STDMETHODCALLTYPE Open(D3D_INCLUDE_TYPE, const char* name, const void*,
                                   const void** data, UINT* bytes) override
    {
        // Counted before the name check, so a refused request shows up in the count as well.
        ++opened;
        // Assigning a null pointer to a std::string is undefined, hence the fallback. Only the
        // latest name is kept.
        requested = name ? name : "";
        if (requested != "tint.hlsli") return E_FAIL;
        *data = kHeader;
        *bytes = UINT(std::strlen(kHeader));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Close(const void*) override
    {
        // Counted only so that a test can pair it with the successful Open.
        ++closed;
        return S_OK;
    }

    int opened = 0, closed = 0;
    std::string requested;

private:
    static constexpr const char* kHeader = "#define TINT float4(1, 0.5, 0.25, 1)\n";
};

TEST(CompileFromFile, GoodFileGivesByteCodeForEachStage)
{
    const struct {
        const char* entry;
        const char* profile;
    } cases[] = {{"VS_Good", "vs_4_0"}, {"PS_Good", "ps_4_0"}, {"VS_Good", "vs_5_0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile);
        ComPtr<ID3DBlob> code, errors;
        // Preset to a failure, so the comparison with hr below passes only if the call really
        // stored its success here. The failure tests preset S_OK for the same reason.
        HRESULT result = E_UNEXPECTED;
        const HRESULT hr = D3DX11CompileFromFileA("good.fx", nullptr, nullptr, c.entry, c.profile,
                                                  kClientFlags, 0, nullptr, &code, &errors, &result);
        // Fatal on purpose: the lines below dereference the blob. Comparing with S_OK also rejects
        // other success codes such as S_FALSE.
        ASSERT_EQ(hr, S_OK) << Text(errors.Get());
        EXPECT_EQ(result, hr);
        ASSERT_NE(code, nullptr);
        // Guards the four-byte comparison that follows; DXBC is the signature that opens a
        // compiled shader container.
        ASSERT_GT(code->GetBufferSize(), 4u);
        EXPECT_EQ(std::memcmp(code->GetBufferPointer(), "DXBC", 4), 0);
    }
}

TEST(CompileFromFile, BrokenFileGivesTheCompilersText)
{
    ComPtr<ID3DBlob> code, errors;
    HRESULT result = S_OK;
    const HRESULT hr = D3DX11CompileFromFileA("broken.fx", nullptr, nullptr, "PS_Broken", "ps_4_0",
                                              kClientFlags, 0, nullptr, &code, &errors, &result);
    EXPECT_TRUE(FAILED(hr));
    EXPECT_EQ(result, hr);
    EXPECT_EQ(code, nullptr);
    const std::string text = Text(errors.Get());
    EXPECT_NE(text.find("broken.fx"), std::string::npos) << text;
    EXPECT_NE(text.find(":5:"), std::string::npos) << "the failing line: " << text;
    EXPECT_NE(text.find("undefinedColour"), std::string::npos) << text;

    // Without an error blob the failure is the same and nothing leaks.
    EXPECT_EQ(D3DX11CompileFromFileA("broken.fx", nullptr, nullptr, "PS_Broken", "ps_4_0",
                                     kClientFlags, 0, nullptr, &code, nullptr, nullptr),
              hr);
}

TEST(CompileFromFile, MissingFileOrFolderGivesFileNotFoundWithoutText)
{
    for (const char* file : {"no_such_file.fx", "no_such_folder\\good.fx"}) {
        SCOPED_TRACE(file);
        ComPtr<ID3DBlob> code, errors;
        HRESULT result = S_OK;
        EXPECT_EQ(D3DX11CompileFromFileA(file, nullptr, nullptr, "VS_Good", "vs_4_0", kClientFlags,
                                         0, nullptr, &code, &errors, &result),
                  kFileNotFound);
        EXPECT_EQ(result, kFileNotFound);
        EXPECT_EQ(code, nullptr);
        EXPECT_EQ(errors, nullptr);
    }
}

TEST(CompileFromFile, MacrosAndIncludeHandlerReachTheCompiler)
{
    // Neither given: the include cannot be resolved and SCALE is unknown.
    ComPtr<ID3DBlob> code, errors;
    EXPECT_TRUE(FAILED(D3DX11CompileFromFileA("configured.fx", nullptr, nullptr, "PS_Configured",
                                              "ps_4_0", kClientFlags, 0, nullptr, &code, &errors,
                                              nullptr)));
    EXPECT_EQ(code, nullptr);
    EXPECT_FALSE(Text(errors.Get()).empty());

    // The array is passed without a count, so the pair of nulls marks its end; without it the
    // compiler would read past the array.
    const D3D_SHADER_MACRO macros[] = {{"SCALE", "2.0"}, {nullptr, nullptr}};
    MemoryInclude include;
    // Drops the text of the first, failing compile, so that a message printed below can only come
    // from the second one.
    errors.Reset();
    const HRESULT hr = D3DX11CompileFromFileA("configured.fx", macros, &include, "PS_Configured",
                                              "ps_4_0", kClientFlags, 0, nullptr, &code, &errors,
                                              nullptr);
    ASSERT_EQ(hr, S_OK) << Text(errors.Get());
    EXPECT_NE(code, nullptr);
    // One include in the source means exactly one Open, and the successful Open must be matched by
    // one Close.
    EXPECT_EQ(include.opened, 1);
    EXPECT_EQ(include.closed, 1);
    EXPECT_EQ(include.requested, "tint.hlsli");
}

TEST(CompileFromFile, RefusedArgumentsAreReportedThroughBothResults)
{
    auto* const pump = reinterpret_cast<ID3DX11ThreadPump*>(1);  // never dereferenced
    // Far longer than MAX_PATH (260). It is a named variable because the table keeps only its
    // c_str() pointer, which must stay valid through the loop.
    const std::string longPath(2000, 'a');
    const struct {
        const char* what;
        const char* file;
        const char* profile;
        ID3DX11ThreadPump* pump;
        bool codeOut;
        HRESULT expected;
    } cases[] = {
        {"thread pump", "good.fx", "vs_4_0", pump, true, E_NOTIMPL},
        {"null file", nullptr, "vs_4_0", nullptr, true, E_INVALIDARG},
        {"null profile", "good.fx", nullptr, nullptr, true, E_INVALIDARG},
        {"null code pointer", "good.fx", "vs_4_0", nullptr, false, E_INVALIDARG},
        {"path too long", longPath.c_str(), "vs_4_0", nullptr, true, E_INVALIDARG},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A raw pointer instead of a ComPtr, which would try to release this made-up address.
        ID3DBlob* code = reinterpret_cast<ID3DBlob*>(2);  // must be cleared
        HRESULT result = S_OK;
        EXPECT_EQ(D3DX11CompileFromFileA(c.file, nullptr, nullptr, "VS_Good", c.profile,
                                         kClientFlags, 0, c.pump, c.codeOut ? &code : nullptr,
                                         nullptr, &result),
                  c.expected);
        EXPECT_EQ(result, c.expected);
        // With codeOut false the call never received the variable's address, so it still holds the
        // made-up value and there is nothing to check.
        if (c.codeOut) {
            EXPECT_EQ(code, nullptr);
        }
    }
}

} // namespace
