// Graphics device: set-up with the host's video settings, anti-aliasing list, render targets
// and shared states, on the device of this machine (Wine: feature level 11_0, 4 samples with
// one quality level and no other multisampling).
#include "client/ConstantBlocks.h"
#include "client/DeviceNames.h"
#include "client/GraphicsDevice.h"
#include "client/SceneTargets.h"
#include "client/SharedStates.h"
#include "client/TimerText.h"
#include "platform/d3dx/LiveObjects.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A plain window for swap chains, destroyed with the fixture.
class TargetWindow {
public:
    // RegisterClassA succeeds for the first window and fails for later ones, because the class
    // name is taken by then. Its result is not looked at: CreateWindowA finds the class by name,
    // so several windows can be made in one run.
    TargetWindow(int width, int height)
    {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "CorvaneDeviceTest";
        RegisterClassA(&wc);
        // Width and height are the outer size, frame and title bar included, so the client area is
        // smaller. Code that needs the drawable size has to ask GetClientRect.
        window = CreateWindowA("CorvaneDeviceTest", "", WS_OVERLAPPEDWINDOW, 0, 0, width, height,
                               nullptr, nullptr, wc.hInstance, nullptr);
    }
    ~TargetWindow() { DestroyWindow(window); }
    HWND window = nullptr;
};

// Sets up a fresh device for each test, from the first output and its first mode, so that state
// left on one device cannot reach the next test.
class Device : public ::testing::Test {
protected:
    void SetUp() override
    {
        settings.deviceIndex = 0;
        settings.modeIndex = 0;
        // A fatal failure in SetUp makes gtest skip the test body, which is why the tests use
        // graphics.device and selection without checking them first.
        ASSERT_HRESULT_SUCCEEDED(SetupDevice(settings, selection, graphics, nullptr));
    }

    VideoSettings settings = {};
    DeviceSelection selection;
    GraphicsObjects graphics;
};

std::string Narrow(const wchar_t* text)
{
    std::string s;
    for (; *text; ++text) s += static_cast<char>(*text);
    return s;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Set-up
// ---------------------------------------------------------------------------------------------

TEST_F(Device, CreatedAtLevel11WithTheListOfOutputs)
{
    EXPECT_EQ(selection.featureLevel, D3D_FEATURE_LEVEL_11_0);
    EXPECT_EQ(graphics.device->GetFeatureLevel(), D3D_FEATURE_LEVEL_11_0);
    ASSERT_FALSE(selection.devices.empty());
    const DeviceEntry& first = selection.devices[0];
    ASSERT_TRUE(first.adapter);
    ASSERT_TRUE(first.output);
    DXGI_ADAPTER_DESC1 desc = {};
    first.adapter->GetDesc1(&desc);
    // The monitor query fails here, so the name is the adapter's description alone.
    EXPECT_EQ(std::string(first.name), Narrow(desc.Description));
    // Compares the interface pointers: the selection has to share the adapter object of the list's
    // first entry, not hold one obtained separately.
    EXPECT_EQ(selection.adapter.Get(), first.adapter.Get());
    EXPECT_FALSE(selection.displayModes.empty());
    EXPECT_EQ(selection.displayMode.Width, selection.displayModes[0].Width);
}

TEST_F(Device, HostIndicesOutOfRangeAreCorrectedInPlace)
{
    VideoSettings wrong = {};
    wrong.deviceIndex = 7;
    wrong.modeIndex = 100000;
    wrong.width = 1280;
    wrong.height = 720;
    DeviceSelection again;
    GraphicsObjects other;
    // The settings are passed by reference and written back. Device 7 and mode 100000 are both
    // past the end of their lists here, so each becomes 0 and the set-up goes on instead of
    // failing.
    ASSERT_HRESULT_SUCCEEDED(SetupDevice(wrong, again, other, nullptr));
    EXPECT_EQ(wrong.deviceIndex, 0);
    EXPECT_EQ(wrong.modeIndex, 0);
    // Correcting the indices leaves the rest of the host's settings alone: the width it asked for
    // arrives in the selection.
    EXPECT_EQ(again.windowWidth, 1280);
    VideoSettings negative = {};
    negative.deviceIndex = -1;
    negative.modeIndex = -5;
    DeviceSelection third;
    GraphicsObjects third_objects;
    // Indices below the range get the same treatment as those above it, so a test against the
    // upper bound alone would not be enough.
    ASSERT_HRESULT_SUCCEEDED(SetupDevice(negative, third, third_objects, nullptr));
    EXPECT_EQ(negative.deviceIndex, 0);
    EXPECT_EQ(negative.modeIndex, 0);
}

TEST_F(Device, AntialiasingListAndSupportedPairs)
{
    const std::vector<AAModeEntry> modes = DetectAntialiasing(graphics.device.Get());
    ASSERT_EQ(modes.size(), 2u);
    EXPECT_STREQ(modes[0].name, "No AA");
    EXPECT_STREQ(modes[1].name, "MSAA x4");
    EXPECT_EQ(modes[1].count, 4);
    ID3D11Device* d = graphics.device.Get();
    EXPECT_TRUE(IsMultisampleSupported(d, 1, 0));
    EXPECT_TRUE(IsMultisampleSupported(d, 4, 0));
    // Quality indices count from 0, so with one quality level for 4 samples, index 0 is the last
    // valid one and 1 is already out of range.
    EXPECT_FALSE(IsMultisampleSupported(d, 4, 1));
    EXPECT_FALSE(IsMultisampleSupported(d, 8, 16));
    // A single sample is accepted with quality 0 but not with any other quality tried here. Counts
    // of 0 and 64 are refused too, the latter being above Direct3D 11's maximum of 32.
    EXPECT_FALSE(IsMultisampleSupported(d, 1, 3));
    EXPECT_FALSE(IsMultisampleSupported(d, 0, 0));
    EXPECT_FALSE(IsMultisampleSupported(d, 64, 0));
    EXPECT_FALSE(IsMultisampleSupported(nullptr, 4, 0));
}

// ---------------------------------------------------------------------------------------------
// Targets and shared states
// ---------------------------------------------------------------------------------------------

TEST_F(Device, TargetsFollowTheSampleCountAndTheThreadingLayout)
{
    struct Case {
        int samples;
        bool separate;
    };
    // Runs the four combinations of 1 or 4 samples with a shared or a separate scene target, each
    // with its own window and swap chain.
    for (const Case c : {Case{1, false}, Case{4, false}, Case{1, true}, Case{4, true}}) {
        TargetWindow w(320, 240);
        RECT client = {};
        // The targets take the client size, which is less than 320 by 240 because of the window
        // frame. The later size checks therefore compare with spec and not with the numbers given
        // to the window.
        GetClientRect(w.window, &client);
        TargetSpec spec;
        spec.window = w.window;
        spec.width = static_cast<unsigned>(client.right);
        spec.height = static_cast<unsigned>(client.bottom);
        spec.sampleCount = c.samples;
        spec.separateSceneTarget = c.separate;
        SceneTargets t;
        ASSERT_HRESULT_SUCCEEDED(
            CreateSceneTargets(graphics.factory.Get(), graphics.device.Get(), spec, t))
            << c.samples;
        const bool ms = c.samples != 1;

        D3D11_RENDER_TARGET_VIEW_DESC rtv = {};
        t.backBufferView->GetDesc(&rtv);
        EXPECT_EQ(rtv.ViewDimension,
                  ms ? D3D11_RTV_DIMENSION_TEXTURE2DMS : D3D11_RTV_DIMENSION_TEXTURE2D);
        EXPECT_EQ(rtv.Format, DXGI_FORMAT_R8G8B8A8_UNORM);
        D3D11_DEPTH_STENCIL_VIEW_DESC dsv = {};
        t.depthView->GetDesc(&dsv);
        // The depth view has to be multisampled exactly when the back buffer is: Direct3D 11 does
        // not accept a render target and a depth buffer with different sample counts together.
        EXPECT_EQ(dsv.ViewDimension,
                  ms ? D3D11_DSV_DIMENSION_TEXTURE2DMS : D3D11_DSV_DIMENSION_TEXTURE2D);
        EXPECT_EQ(dsv.Format, DXGI_FORMAT_D24_UNORM_S8_UINT);

        D3D11_TEXTURE2D_DESC layer = {};
        t.layerTexture->GetDesc(&layer);
        // The layer stays single-sampled in BGRA format whatever the scene's sample count is, as
        // Direct3D 11 requires of a texture that GDI can draw on.
        EXPECT_EQ(layer.Format, DXGI_FORMAT_B8G8R8A8_UNORM);
        EXPECT_EQ(layer.SampleDesc.Count, 1u);
        EXPECT_EQ(layer.Width, spec.width);
        EXPECT_TRUE(layer.MiscFlags & D3D11_RESOURCE_MISC_GDI_COMPATIBLE);
        EXPECT_TRUE(t.layerSurface);
        EXPECT_TRUE(t.layerView);
        if (c.separate) {
            EXPECT_NE(t.sceneTarget.Get(), t.backBufferView.Get());
            EXPECT_TRUE(t.sceneView);
        } else {
            // Without a separate target the scene members are second references to the back
            // buffer's own objects, so drawing the scene draws straight into the back buffer.
            // There is no shader view of the scene in that case.
            EXPECT_EQ(t.sceneTarget.Get(), t.backBufferView.Get());
            EXPECT_EQ(t.sceneTexture.Get(), t.backBuffer.Get());
            EXPECT_FALSE(t.sceneView);
        }
        EXPECT_FLOAT_EQ(t.viewport.Width, static_cast<float>(spec.width));
        EXPECT_FLOAT_EQ(t.viewport.MaxDepth, 1.0f);

        // A GDI context on the layer, and a presented frame.
        HDC dc = nullptr;
        // FALSE asks GDI to keep what the surface already holds. The context has to be given back
        // before the device uses the texture again, hence the release right after it.
        EXPECT_HRESULT_SUCCEEDED(t.layerSurface->GetDC(FALSE, &dc));
        if (dc) t.layerSurface->ReleaseDC(nullptr);
        const float colour[4] = {0.2f, 0.4f, 0.6f, 0.0f};
        graphics.context->ClearRenderTargetView(t.sceneTarget.Get(), colour);
        EXPECT_HRESULT_SUCCEEDED(t.swapChain->Present(0, 0));

        // The targets go first and the swap chain after them, all while the window still exists.
        // On an early exit the order holds as well: w is declared before t and so is destroyed
        // after it.
        ReleaseSceneTargets(t);
        t.swapChain.Reset();
        EXPECT_FALSE(t.backBuffer);
        EXPECT_FALSE(t.depthView);
    }
}

TEST_F(Device, TargetsRefuseAMissingWindowOrAnUnsupportedMode)
{
    TargetSpec spec;
    SceneTargets t;
    // The spec still has its default values, so there is no window to present to. That is reported
    // as a bad argument.
    EXPECT_EQ(CreateSceneTargets(graphics.factory.Get(), graphics.device.Get(), spec, t),
              E_INVALIDARG);
    TargetWindow w(64, 64);
    spec.window = w.window;
    spec.sampleCount = 8;  // not supported here
    spec.sampleQuality = 16;
    // Which error comes back is left open. What counts is that the call fails and leaves neither a
    // swap chain nor a view behind in t.
    EXPECT_TRUE(FAILED(CreateSceneTargets(graphics.factory.Get(), graphics.device.Get(), spec, t)));
    EXPECT_FALSE(t.swapChain);
    EXPECT_FALSE(t.backBufferView);
}

TEST_F(Device, SharedStatesAsDescribed)
{
    // Both sample counts are tried because the rasterizer states depend on them: MultisampleEnable
    // has to be on for 4 samples and off for 1.
    for (int samples : {1, 4}) {
        SharedStates s;
        ASSERT_HRESULT_SUCCEEDED(CreateSharedStates(graphics.device.Get(), samples, s));
        D3D11_BUFFER_DESC buffer = {};
        s.matrixBuffer->GetDesc(&buffer);
        // A 4 by 4 matrix of floats takes 16 * 4 = 64 bytes, two take 128, and a colour of four
        // floats takes 16, the smallest size a constant buffer can have.
        EXPECT_EQ(buffer.ByteWidth, 64u);
        s.twoMatrixBuffer->GetDesc(&buffer);
        EXPECT_EQ(buffer.ByteWidth, 128u);
        s.colourBuffer->GetDesc(&buffer);
        EXPECT_EQ(buffer.ByteWidth, 16u);
        EXPECT_EQ(buffer.BindFlags, static_cast<UINT>(D3D11_BIND_CONSTANT_BUFFER));

        D3D11_BLEND_DESC blend = {};
        s.blendOff->GetDesc(&blend);
        EXPECT_FALSE(blend.RenderTarget[0].BlendEnable);
        EXPECT_EQ(blend.RenderTarget[0].RenderTargetWriteMask, 0xF);
        s.blendAlphaRGB->GetDesc(&blend);
        EXPECT_TRUE(blend.RenderTarget[0].BlendEnable);
        EXPECT_EQ(blend.RenderTarget[0].SrcBlend, D3D11_BLEND_SRC_ALPHA);
        // The mask 0x7 is red 1, green 2 and blue 4 without alpha 8, so this state blends colour
        // but leaves the target's alpha as it was.
        EXPECT_EQ(blend.RenderTarget[0].RenderTargetWriteMask, 0x7);
        s.blendColour->GetDesc(&blend);
        // The target is weighted by one minus the source colour, channel by channel: a source red
        // of 0.25 keeps 0.75 of the red already there. The alpha factors One and Zero take the
        // source's alpha and drop the target's.
        EXPECT_EQ(blend.RenderTarget[0].DestBlend, D3D11_BLEND_INV_SRC_COLOR);
        EXPECT_EQ(blend.RenderTarget[0].SrcBlendAlpha, D3D11_BLEND_ONE);
        EXPECT_EQ(blend.RenderTarget[0].DestBlendAlpha, D3D11_BLEND_ZERO);

        for (ID3D11RasterizerState* state :
             {s.rasterSolidCullBack.Get(), s.rasterWireCullBack.Get(), s.rasterSolidCullFront.Get(),
              s.rasterSolidCullFront2.Get(), s.rasterSolidNoCull.Get(), s.rasterWireNoCull.Get()}) {
            ASSERT_TRUE(state);
            D3D11_RASTERIZER_DESC r = {};
            state->GetDesc(&r);
            EXPECT_EQ(r.MultisampleEnable, samples != 1 ? TRUE : FALSE);
            // With depth clipping off, geometry beyond the near or far plane is not cut away; its
            // depth is clamped to the viewport's range instead.
            EXPECT_FALSE(r.DepthClipEnable);
            EXPECT_FALSE(r.FrontCounterClockwise);
            EXPECT_FALSE(r.ScissorEnable);
        }
        // Identical descriptions give one object: the device shares equal state objects.
        EXPECT_EQ(s.rasterSolidCullFront.Get(), s.rasterSolidCullFront2.Get());
        D3D11_RASTERIZER_DESC wire = {};
        s.rasterWireNoCull->GetDesc(&wire);
        EXPECT_EQ(wire.FillMode, D3D11_FILL_WIREFRAME);
        EXPECT_EQ(wire.CullMode, D3D11_CULL_NONE);

        D3D11_SAMPLER_DESC sampler = {};
        s.linearClampSampler->GetDesc(&sampler);
        EXPECT_EQ(sampler.Filter, D3D11_FILTER_MIN_MAG_MIP_LINEAR);
        EXPECT_EQ(sampler.AddressV, D3D11_TEXTURE_ADDRESS_CLAMP);
        s.pointWrapSampler->GetDesc(&sampler);
        EXPECT_EQ(sampler.Filter, D3D11_FILTER_MIN_MAG_MIP_POINT);
        EXPECT_EQ(sampler.AddressW, D3D11_TEXTURE_ADDRESS_WRAP);

        D3D11_DEPTH_STENCIL_DESC depth = {};
        // The device reads back its normalised form of a disabled depth test.
        s.depthOff->GetDesc(&depth);
        EXPECT_FALSE(depth.DepthEnable);
        EXPECT_FALSE(depth.StencilEnable);
        s.depthTestNoWrite->GetDesc(&depth);
        EXPECT_TRUE(depth.DepthEnable);
        // Drawing with this state is hidden by nearer geometry but leaves the depth buffer
        // unchanged, so it does not hide what is drawn later. LESS_EQUAL also lets through a
        // surface at exactly the stored depth.
        EXPECT_EQ(depth.DepthWriteMask, D3D11_DEPTH_WRITE_MASK_ZERO);
        EXPECT_EQ(depth.DepthFunc, D3D11_COMPARISON_LESS_EQUAL);
        EXPECT_FALSE(depth.StencilEnable);

        D3D11_TEXTURE2D_DESC pixel = {};
        s.pixelTexture->GetDesc(&pixel);
        EXPECT_EQ(pixel.Width, 2u);
        EXPECT_TRUE(s.pixelTarget);

        EXPECT_STREQ(s.profiles.vertex, "vs_5_0");
        EXPECT_STREQ(s.profiles.geometry, "gs_5_0");
        EXPECT_EQ(s.compileFlags, 0x8800u);

        ReleaseSharedStates(s);
        EXPECT_FALSE(s.blendColour);
        EXPECT_FALSE(s.depthTestNoWrite);
    }
    SharedStates none;
    // Without a device the call returns an error before it needs one, and does not crash.
    EXPECT_EQ(CreateSharedStates(nullptr, 1, none), E_INVALIDARG);
}

namespace {

// What a constant buffer of the cache holds, read back through a staging copy.
std::vector<float> ReadConstants(ID3D11Device* device, ID3D11Buffer* buffer, size_t floats)
{
    D3D11_BUFFER_DESC desc = {};
    buffer->GetDesc(&desc);
    // A buffer of default usage cannot be mapped for reading, so the copy is a staging one.
    // Staging resources allow no bind flags, and ByteWidth stays as it was because CopyResource
    // needs equal sizes.
    desc.Usage = D3D11_USAGE_STAGING;
    desc.BindFlags = 0;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    ComPtr<ID3D11Buffer> staging;
    ComPtr<ID3D11DeviceContext> context;
    device->GetImmediateContext(&context);
    if (FAILED(device->CreateBuffer(&desc, nullptr, &staging))) return {};
    context->CopyResource(staging.Get(), buffer);
    D3D11_MAPPED_SUBRESOURCE mapped = {};
    // Mapping for reading waits until the device has carried out the copy, so the values are
    // complete here.
    if (FAILED(context->Map(staging.Get(), 0, D3D11_MAP_READ, 0, &mapped))) return {};
    const auto* values = static_cast<const float*>(mapped.pData);
    // The values are copied out before Unmap, after which the mapped pointer is no longer valid.
    std::vector<float> read(values, values + floats);
    context->Unmap(staging.Get(), 0);
    return read;
}

}  // namespace

// One buffer per value, holding it, never written again; sizes that are no block's are refused,
// and a cache that is full starts again without giving a wrong buffer.
TEST_F(Device, ConstantBlocksHoldOneBufferPerValue)
{
    ID3D11Device* device = graphics.device.Get();
    // The count covers the caches of the whole process, so the test compares with the value at its
    // start and not with zero.
    const long heldBefore = ConstantBlocks::HeldEverywhere();
    const long liveBefore = LiveObjectCount();
    ConstantBlocks blocks;
    const float red[4] = {1, 0, 0, 1}, green[4] = {0, 1, 0, 1};
    const float wide[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ID3D11Buffer* first = blocks.Get(device, red, sizeof(red));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(blocks.Get(device, red, sizeof(red)), first);
    ID3D11Buffer* other = blocks.Get(device, green, sizeof(green));
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, first);
    // The same leading bytes in a longer block are another value.
    ID3D11Buffer* longer = blocks.Get(device, wide, sizeof(wide));
    ASSERT_NE(longer, nullptr);
    EXPECT_NE(longer, blocks.Get(device, wide, 16));
    // The four values are red, green, the 32 bytes of wide and its first 16 bytes. Asking for red
    // a second time added nothing.
    EXPECT_EQ(blocks.Count(), 4u);
    EXPECT_EQ(ConstantBlocks::HeldEverywhere(), heldBefore + 4);
    EXPECT_EQ(LiveObjectCount(), liveBefore) << "values are not objects that could leak";

    D3D11_BUFFER_DESC desc = {};
    first->GetDesc(&desc);
    EXPECT_EQ(desc.ByteWidth, 16u);
    EXPECT_EQ(desc.BindFlags, UINT(D3D11_BIND_CONSTANT_BUFFER));
    EXPECT_EQ(desc.Usage, D3D11_USAGE_DEFAULT);
    EXPECT_EQ(desc.CPUAccessFlags, 0u);
    EXPECT_EQ(ReadConstants(device, first, 4), std::vector<float>(red, red + 4));
    EXPECT_EQ(ReadConstants(device, longer, 8), std::vector<float>(wide, wide + 8));

    const float big[20] = {};
    // 0 is empty, 8 and 20 are not multiples of 16, and 80 is a multiple but too long, whereas the
    // 32 bytes of wide were accepted above.
    for (size_t size : {size_t(0), size_t(8), size_t(20), sizeof(big)})
        EXPECT_EQ(blocks.Get(device, big, size), nullptr) << size;
    EXPECT_EQ(blocks.Get(device, nullptr, 16), nullptr);
    EXPECT_EQ(blocks.Get(nullptr, green, sizeof(green)), other) << "a value held needs no device";
    const float blue[4] = {0, 0, 1, 1};
    // Blue is not held yet, so a buffer would have to be created, which cannot be done without a
    // device. The result is null and the count does not change.
    EXPECT_EQ(blocks.Get(nullptr, blue, sizeof(blue)), nullptr);

    // A fade: more distinct values than the cache holds.
    for (size_t i = 0; i < ConstantBlocks::kMostBlocks + 10; ++i) {
        const float fade[4] = {float(i) / 1000.0f, 0, 0, 1};
        ID3D11Buffer* buffer = blocks.Get(device, fade, sizeof(fade));
        ASSERT_NE(buffer, nullptr) << i;
        // Reading back makes the processor wait for the device, so one value in 97 is checked. The
        // float is copied bit for bit, which makes exact equality right.
        if (i % 97 == 0) EXPECT_EQ(ReadConstants(device, buffer, 4)[0], fade[0]) << i;
    }
    EXPECT_LE(blocks.Count(), ConstantBlocks::kMostBlocks);
    ID3D11Buffer* again = blocks.Get(device, red, sizeof(red));
    ASSERT_NE(again, nullptr);
    // Red may have been dropped when the cache started again, so its contents are compared and not
    // its address.
    EXPECT_EQ(ReadConstants(device, again, 4), std::vector<float>(red, red + 4));
    // The process-wide count has to follow the restart too: the buffers dropped there are
    // subtracted, not just those that Clear releases.
    EXPECT_EQ(ConstantBlocks::HeldEverywhere(), heldBefore + long(blocks.Count()));
    blocks.Clear();
    EXPECT_EQ(blocks.Count(), 0u);
    EXPECT_EQ(ConstantBlocks::HeldEverywhere(), heldBefore);
}

TEST(ShaderProfiles, ByFeatureLevel)
{
    struct Case {
        D3D_FEATURE_LEVEL level;
        const char* vertex;
        const char* pixel;
    };
    // There is no 9_2 profile in HLSL, so level 9_2 falls back to the one for 9_1. Level 10_1
    // likewise gets the plain 4_0 profiles, which it can run.
    const Case cases[] = {
        {D3D_FEATURE_LEVEL_9_1, "vs_4_0_level_9_1", "ps_4_0_level_9_1"},
        {D3D_FEATURE_LEVEL_9_2, "vs_4_0_level_9_1", "ps_4_0_level_9_1"},
        {D3D_FEATURE_LEVEL_9_3, "vs_4_0_level_9_3", "ps_4_0_level_9_3"},
        {D3D_FEATURE_LEVEL_10_0, "vs_4_0", "ps_4_0"},
        {D3D_FEATURE_LEVEL_10_1, "vs_4_0", "ps_4_0"},
        {D3D_FEATURE_LEVEL_11_0, "vs_5_0", "ps_5_0"},
    };
    for (const Case& c : cases) {
        const ShaderProfiles p = ProfilesForLevel(c.level);
        EXPECT_STREQ(p.vertex, c.vertex);
        EXPECT_STREQ(p.pixel, c.pixel);
    }
    // Geometry shaders begin with level 10, so the table above leaves them out and one level is
    // checked here.
    EXPECT_STREQ(ProfilesForLevel(D3D_FEATURE_LEVEL_10_1).geometry, "gs_4_0");
}

// ---------------------------------------------------------------------------------------------
// Names and texts
// ---------------------------------------------------------------------------------------------

TEST(DeviceNames, AdapterAndMonitorJoinedAndCut)
{
    char name[kDeviceNameSize];
    BuildDeviceName(L"Adapter A", L"Monitor M", name);
    // The two parts are joined with nothing between them; a separator would change the names.
    EXPECT_STREQ(name, "Adapter AMonitor M");
    BuildDeviceName(L"Adapter A", nullptr, name);  // the monitor query failed
    EXPECT_STREQ(name, "Adapter A");
    // The accented letter is outside ASCII and becomes one '?', so the length stays the same. An
    // empty monitor name acts like a null one.
    BuildDeviceName(L"Ad\u00e9pter", L"", name);
    EXPECT_STREQ(name, "Ad?pter");

    // Two descriptions of 128 units without a NUL: the name stops at 127 characters.
    wchar_t adapter[kDescriptionMax];
    wchar_t monitor[kDescriptionMax];
    for (wchar_t& c : adapter) c = L'a';
    for (wchar_t& c : monitor) c = L'm';
    BuildDeviceName(adapter, monitor, name);
    EXPECT_EQ(std::strlen(name), kDeviceNameSize - 1);
    // Index 126 is the last character before the NUL. It is still an 'a', so the adapter alone
    // filled the name and nothing of the monitor got in.
    EXPECT_EQ(name[126], 'a');

    // An index is kept when it is at least 0 and below the count. With two entries 1 is the last
    // valid index, and 2 falls back to 0.
    EXPECT_EQ(ValidIndexOrZero(1, 2), 1);
    EXPECT_EQ(ValidIndexOrZero(2, 2), 0);
    EXPECT_EQ(ValidIndexOrZero(-1, 2), 0);
    EXPECT_EQ(ValidIndexOrZero(0, 0), 0);  // an output without modes
}

TEST(TimerText, LongLabelIsCutToTheBuffer)
{
    char message[kTimerMessageSize];
    const std::string label(300, 'L');
    FormatLabelled(label.c_str(), 12.5, message);
    EXPECT_EQ(std::strlen(message), kTimerMessageSize - 1);
    // The label alone fills the buffer, so the number and its unit are lost entirely, and the text
    // still ends in a NUL.
    EXPECT_EQ(std::string(message), std::string(kTimerMessageSize - 1, 'L'));
    FormatLabelled("Tiles: ", 12.5, message);
    // The time is printed with six decimals, so 12.5 becomes 12.500000, followed by a space and
    // the unit.
    EXPECT_STREQ(message, "Tiles: 12.500000 mcrs");
    char text[kTimerTextSize];
    // In fixed notation 1e300 has 301 digits before the decimal point. A length below the buffer
    // size shows that the NUL was written inside it.
    FormatElapsed(1e300, text);
    EXPECT_LT(std::strlen(text), kTimerTextSize);
}
