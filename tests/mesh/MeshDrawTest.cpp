// The mesh draw paths on Wine's device, read back: a lit cube's faces by the lighting
// equation, a normal-mapped texel by hand, specular and emissive maps where their texels are,
// a translucent group over an opaque one, a shadow that darkens once where two parts overlap;
// and the faults of host data: texture references of copies, empty meshes, a texture name too
// long for any path, a cockpit display naming a group the mesh lacks.
#include "mesh/D3D11Mesh.h"
#include "mesh/MeshEffects.h"
#include "mesh/MeshTemplateStore.h"
#include "surface/TextureManager.h"
#include "tests/support/TestDevice.h"

#include "platform/dds/DdsWriter.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using corvane::test::TestServices;

constexpr uint32_t kWidth = 96, kHeight = 96;
constexpr float kAperture = 0.4f;

// A host group made in the test.
struct HostGroup {
    std::vector<NTVERTEX> vertices;
    std::vector<uint16_t> indices;
    MESHGROUPEX record = {};

    void Finish(int32_t material, int32_t texture, uint32_t flags = 0)
    {
        record.Vtx = vertices.data();
        record.nVtx = uint32_t(vertices.size());
        record.Idx = indices.data();
        record.nIdx = uint32_t(indices.size());
        record.MtrlIdx = material;
        record.TexIdx = texture;
        record.TexIdxEx = -1;
        record.UsrFlag = flags;
    }
};

// A quad facing -z (towards the camera) at depth z, x0..x1 by y0..y1, u from 0 at x0 to 1 at
// x1, v from 0 at y1 (top) to 1 at y0: clockwise as the camera sees it.
void AddQuad(HostGroup& g, float x0, float x1, float y0, float y1, float z)
{
    const uint16_t base = uint16_t(g.vertices.size());
    g.vertices.push_back({x0, y0, z, 0, 0, -1, 0, 1});
    g.vertices.push_back({x0, y1, z, 0, 0, -1, 0, 0});
    g.vertices.push_back({x1, y1, z, 0, 0, -1, 1, 0});
    g.vertices.push_back({x1, y0, z, 0, 0, -1, 1, 1});
    for (uint16_t k : {0, 1, 2, 0, 2, 3}) g.indices.push_back(uint16_t(base + k));
}

// A cube of half-size s around c, with its own normals per face, turned by `yaw` about y.
void AddCube(HostGroup& g, const D3DXVECTOR3& c, float s, float yaw)
{
    const D3DXVECTOR3 normals[6] = {{0, 0, -1}, {0, 0, 1}, {1, 0, 0},
                                    {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    const float cy = std::cos(yaw), sy = std::sin(yaw);
    auto turn = [&](const D3DXVECTOR3& v) {
        return D3DXVECTOR3(v.x * cy + v.z * sy, v.y, -v.x * sy + v.z * cy);
    };
    for (const D3DXVECTOR3& n : normals) {
        // Seen from outside: up is b, right is b x forward, with forward = -n.
        const D3DXVECTOR3 b = std::fabs(n.y) > 0.5f ? D3DXVECTOR3(0, 0, 1) : D3DXVECTOR3(0, 1, 0);
        const D3DXVECTOR3 forward(-n.x, -n.y, -n.z);
        D3DXVECTOR3 a;
        D3DXVec3Cross(&a, &b, &forward);
        const uint16_t base = uint16_t(g.vertices.size());
        const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
        for (const auto& k : corners) {
            const D3DXVECTOR3 p = turn(D3DXVECTOR3(n.x + a.x * k[0] + b.x * k[1],
                                                   n.y + a.y * k[0] + b.y * k[1],
                                                   n.z + a.z * k[0] + b.z * k[1]) * s);
            const D3DXVECTOR3 tn = turn(n);
            g.vertices.push_back({c.x + p.x, c.y + p.y, c.z + p.z, tn.x, tn.y, tn.z,
                                  (k[0] + 1) / 2, (1 - k[1]) / 2});
        }
        for (uint16_t k : {0, 1, 2, 0, 2, 3}) g.indices.push_back(uint16_t(base + k));
    }
}

MATERIAL Material(D3DXVECTOR3 diffuse, float alpha, D3DXVECTOR3 ambient = {0, 0, 0},
                  D3DXVECTOR3 specular = {0, 0, 0}, float power = 1)
{
    MATERIAL m = {};
    m.diffuse = {diffuse.x, diffuse.y, diffuse.z, alpha};
    m.ambient = {ambient.x, ambient.y, ambient.z, 1};
    m.specular = {specular.x, specular.y, specular.z, 1};
    m.power = power;
    return m;
}

dds::Rgba8Image Image(uint32_t w, uint32_t h, uint32_t (*texel)(uint32_t x, uint32_t y))
{
    dds::Rgba8Image image;
    image.width = w;
    image.height = h;
    image.pixels.resize(std::size_t(w) * h * 4);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t c = texel(x, y);  // 0xAARRGGBB
            uint8_t* p = image.At(x, y);
            p[0] = uint8_t(c >> 16);
            p[1] = uint8_t(c >> 8);
            p[2] = uint8_t(c);
            p[3] = uint8_t(c >> 24);
        }
    return image;
}

void WriteTexture(const std::string& name, const dds::Rgba8Image& image)
{
    std::vector<uint8_t> file;
    ASSERT_TRUE(dds::MakeDdsFile(dds::DdsLayout::A8R8G8B8, image, 1, false, file));
    const std::string path = "Textures\\" + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);
}

int Channel(uint32_t pixel, int shift) { return int((pixel >> shift) & 0xFF); }

// Expects a pixel to be the colour (0 .. 1 each) within `tolerance` steps.
void ExpectColour(uint32_t pixel, double r, double g, double b, int tolerance, const char* what)
{
    auto step = [](double v) { return int(std::lround(std::min(1.0, std::max(0.0, v)) * 255)); };
    EXPECT_NEAR(Channel(pixel, 16), step(r), tolerance) << what << " red";
    EXPECT_NEAR(Channel(pixel, 8), step(g), tolerance) << what << " green";
    EXPECT_NEAR(Channel(pixel, 0), step(b), tolerance) << what << " blue";
}

// The device, the effects (their shaders compile once for all the tests) and the depth-stencil
// target; each test gets a texture manager and settings of its own.
struct DrawDevice {
    TestServices host;
    MeshEffects effects;
    ComPtr<ID3D11Texture2D> depth;
    ComPtr<ID3D11DepthStencilView> depthView;
    std::unique_ptr<TextureManager> firstManager;
    HRESULT made = E_FAIL;

    DrawDevice()
    {
        made = host.Create(kWidth, kHeight);
        if (FAILED(made)) return;
        firstManager = std::make_unique<TextureManager>(host);
        made = CreateMeshEffects(host, *firstManager, 64, effects);
        D3D11_TEXTURE2D_DESC desc = {};
        desc.Width = kWidth;
        desc.Height = kHeight;
        desc.MipLevels = 1;
        desc.ArraySize = 1;
        desc.Format = DXGI_FORMAT_D24_UNORM_S8_UINT;
        desc.SampleDesc.Count = 1;
        desc.Usage = D3D11_USAGE_DEFAULT;
        desc.BindFlags = D3D11_BIND_DEPTH_STENCIL;
        if (SUCCEEDED(made)) made = host.device->CreateTexture2D(&desc, nullptr, &depth);
        if (SUCCEEDED(made)) {
            made = host.device->CreateDepthStencilView(depth.Get(), nullptr, &depthView);
        }
    }
};

class MeshDraw : public ::testing::Test {
protected:
    static void SetUpTestSuite() { device = new DrawDevice; }
    static void TearDownTestSuite()
    {
        ReleaseMeshEffects(device->effects);
        delete device;
        device = nullptr;
    }

    void SetUp() override
    {
        ASSERT_HRESULT_SUCCEEDED(device->made);
        host.items = TestServices().items;
        manager = std::make_unique<TextureManager>(host);
        effects.textures = manager.get();
        effects.noteHudSurface = nullptr;
        CreateDirectoryA("Textures", nullptr);
        gMeshEffects = &effects;

        MeshFrame frame;
        D3DXMATRIX projection;
        D3DXMatrixPerspectiveFovLH(&projection, 2 * kAperture, 1.0f, 0.5f, 1000.0f);
        frame.viewProjection = projection;  // the view is the identity: looking along +z
        frame.aperture = kAperture;
        frame.aspect = 1.0f;
        SetMeshFrame(effects, frame);
        Clear(0xFF000000);
    }

    void TearDown() override
    {
        gMeshEffects = nullptr;
        // Nothing of this test's surfaces stays bound for the next.
        ID3D11ShaderResourceView* none[5] = {};
        host.context->PSSetShaderResources(0, 5, none);
    }

    void Clear(uint32_t argb)
    {
        const float c[4] = {Channel(argb, 16) / 255.0f, Channel(argb, 8) / 255.0f,
                            Channel(argb, 0) / 255.0f, 1};
        host.context->ClearRenderTargetView(host.main.view.Get(), c);
        host.context->ClearDepthStencilView(depthView.Get(),
                                            D3D11_CLEAR_DEPTH | D3D11_CLEAR_STENCIL, 1, 0);
        ID3D11RenderTargetView* target = host.main.view.Get();
        host.context->OMSetRenderTargets(1, &target, depthView.Get());
        D3D11_VIEWPORT viewport = {0, 0, float(kWidth), float(kHeight), 0, 1};
        host.context->RSSetViewports(1, &viewport);
    }

    // The lighting block with the light travelling along `sun` (unit) and ambient level a.
    MeshLighting Lighting(D3DXVECTOR3 sun, float a)
    {
        MeshLighting l;
        D3DXVec3Normalize(&sun, &sun);
        l.sunDirection[0] = sun.x;
        l.sunDirection[1] = sun.y;
        l.sunDirection[2] = sun.z;
        l.ambient[0] = l.ambient[1] = l.ambient[2] = a;
        return l;
    }

    void DrawNormal(D3D11Mesh& mesh, const MeshLighting& lighting)
    {
        SetupMeshPipeline(effects);
        WriteObjectConstants(effects, lighting, 0);
        mesh.Render(D3DXMATRIX::Identity(), true, true);
    }

    uint32_t Pixel(uint32_t x, uint32_t y)
    {
        const std::vector<uint32_t> pixels = host.Read(host.main);
        return pixels.empty() ? 0 : pixels[std::size_t(y) * kWidth + x];
    }

    D3D11Surface* Texture(const char* name)
    {
        D3D11Surface* s = manager->Loader().LoadTexture(name, 0);
        EXPECT_NE(s->Texture(), nullptr) << name;
        return s;
    }

    static DrawDevice* device;
    TestServices& host = device->host;
    MeshEffects& effects = device->effects;
    ComPtr<ID3D11DepthStencilView>& depthView = device->depthView;
    std::unique_ptr<TextureManager> manager;
};

DrawDevice* MeshDraw::device = nullptr;

// ---------------------------------------------------------------------------------------------
// Pictures
// ---------------------------------------------------------------------------------------------

TEST_F(MeshDraw, LitCubeFacesHaveTheBrightnessOfTheirAngleToTheSun)
{
    // A cube turned 45 degrees about y: two faces look at the camera, left and right of the
    // middle. The sunlight travels along (1, -1, 0.2): it lights the left face and leaves the
    // right one to the ambient light.
    HostGroup cube;
    AddCube(cube, {0, 0, 6}, 1.2f, 0.785398163f);
    cube.Finish(0, -1);
    HostMeshView view;
    view.groups = {&cube.record};
    const D3DXVECTOR3 diffuse(0.8f, 0.6f, 0.4f), ambient(0.5f, 0.5f, 0.5f);
    view.materials = {Material(diffuse, 1, ambient)};
    D3D11Mesh mesh(*manager, view, false);
    const float a = 64 / 256.0f;
    DrawNormal(mesh, Lighting({1, -1, 0.2f}, a));

    D3DXVECTOR3 toSun(-1, 1, -0.2f);
    D3DXVec3Normalize(&toSun, &toSun);
    const float h = 0.707106781f;
    struct Face {
        uint32_t x;
        D3DXVECTOR3 normal;
        const char* what;
    };
    const Face faces[] = {{kWidth / 2 - 12, {-h, 0, -h}, "the face towards the Sun"},
                          {kWidth / 2 + 12, {h, 0, -h}, "the face turned away"}};
    for (const Face& f : faces) {
        const float lambert = std::max(0.0f, D3DXVec3Dot(&f.normal, &toSun));
        EXPECT_EQ(lambert > 0, f.x < kWidth / 2) << "one face lit, one not";
        ExpectColour(Pixel(f.x, kHeight / 2), diffuse.x * lambert + ambient.x * a,
                     diffuse.y * lambert + ambient.y * a, diffuse.z * lambert + ambient.z * a, 3,
                     f.what);
    }
    ExpectColour(Pixel(2, 2), 0, 0, 0, 0, "the background");
}

TEST_F(MeshDraw, NormalMapTiltsTheShadingAsComputedByHand)
{
    host.items.meshNormalMaps = 1;
    WriteTexture("plate.dds", Image(4, 4, [](uint32_t, uint32_t) { return 0xFFFFFFFFu; }));
    // Every texel encodes m = (200, 128, 200) / 255 * 2 - 1 in (tangent, bitangent, normal).
    WriteTexture("plate_norm.dds", Image(4, 4, [](uint32_t, uint32_t) { return 0xFFC880C8u; }));
    D3D11Surface* plate = Texture("plate.dds");
    HostGroup quad;
    AddQuad(quad, -1, 1, -1, 1, 4);
    quad.Finish(0, 0);
    HostMeshView view;
    view.groups = {&quad.record};
    view.materials = {Material({0.9f, 0.9f, 0.9f}, 1)};
    view.textures = {HandleOf(plate)};
    D3D11Mesh mesh(*manager, view, false);
    ASSERT_NE(mesh.Slots()[1].normal, nullptr);
    DrawNormal(mesh, Lighting({0, 0, 1}, 0));  // light straight into the quad

    // By hand: n = (0, 0, -1), tangent t = +x (u grows along x), b = n x t = (0, -1, 0).
    const double m[3] = {200 / 255.0 * 2 - 1, 128 / 255.0 * 2 - 1, 200 / 255.0 * 2 - 1};
    const double mapped[3] = {m[0], -m[1], -m[2]};  // m.x t + m.y b + m.z n
    const double length =
        std::sqrt(mapped[0] * mapped[0] + mapped[1] * mapped[1] + mapped[2] * mapped[2]);
    const double lambert = -mapped[2] / length * 1.0;  // . (0, 0, -1), the way to the Sun
    ASSERT_NEAR(lambert, 0.707, 0.01);
    const double v = 0.9 * lambert;
    ExpectColour(Pixel(kWidth / 2, kHeight / 2), v, v, v, 3, "the mapped texel");
}

TEST_F(MeshDraw, SpecularAndEmissiveMapsShowWhereTheirTexelsAre)
{
    host.items.meshSpecularMaps = host.items.meshEmissiveMaps = 1;
    WriteTexture("panel.dds", Image(4, 4, [](uint32_t, uint32_t) { return 0xFFFFFFFFu; }));
    // Specular on the left half, emissive blue on the top half.
    WriteTexture("panel_spec.dds", Image(4, 4, [](uint32_t x, uint32_t) {
                     return x < 2 ? 0xFFFFFFFFu : 0xFF000000u;
                 }));
    WriteTexture("panel_ems.dds", Image(4, 4, [](uint32_t, uint32_t y) {
                     return y < 2 ? 0xFF000080u : 0xFF000000u;
                 }));
    D3D11Surface* panel = Texture("panel.dds");
    HostGroup quad;
    AddQuad(quad, -1, 1, -1, 1, 3);
    quad.Finish(0, 0);
    HostMeshView view;
    view.groups = {&quad.record};
    view.materials = {Material({0.3f, 0.3f, 0.3f}, 1, {0, 0, 0}, {0.5f, 0, 0}, 1)};
    view.textures = {HandleOf(panel)};
    D3D11Mesh mesh(*manager, view, false);
    DrawNormal(mesh, Lighting({0, 0, 1}, 0));

    // Light and eye both along -z: the half vector is (nearly) the normal, pow(1, 1) = 1.
    const uint32_t left = kWidth / 2 - 10, right = kWidth / 2 + 10;
    const uint32_t top = kHeight / 2 - 10, bottom = kHeight / 2 + 10;
    const double blue = 128 / 255.0;
    ExpectColour(Pixel(left, top), 0.8, 0.3, 0.3 + blue, 4, "specular and emissive");
    ExpectColour(Pixel(right, top), 0.3, 0.3, 0.3 + blue, 4, "emissive only");
    ExpectColour(Pixel(left, bottom), 0.8, 0.3, 0.3, 4, "specular only");
    ExpectColour(Pixel(right, bottom), 0.3, 0.3, 0.3, 4, "neither");
}

TEST_F(MeshDraw, TranslucentGroupBlendsOverTheOpaqueOne)
{
    // Unlit groups show their diffuse colour as it is.
    HostGroup back, front;
    AddQuad(back, -1, 1, -1, 1, 6);
    back.Finish(0, -1, GRPFLAG_UNLIT);
    AddQuad(front, -1, 0.2f, -1, 1, 5);
    front.Finish(1, -1, GRPFLAG_UNLIT);
    HostMeshView view;
    view.groups = {&back.record, &front.record};
    view.materials = {Material({0, 1, 0}, 1), Material({1, 0, 0}, 0.5f)};
    D3D11Mesh mesh(*manager, view, false);
    EXPECT_EQ(mesh.Geometry().groups[0].transparencyClass, kClassOpaque);
    EXPECT_EQ(mesh.Geometry().groups[1].transparencyClass, kClassTranslucent);
    DrawNormal(mesh, Lighting({0, 0, 1}, 0));

    ExpectColour(Pixel(kWidth / 2 - 6, kHeight / 2), 0.5, 0.5, 0, 2, "red half over green");
    ExpectColour(Pixel(kWidth / 2 + 14, kHeight / 2), 0, 1, 0, 1, "green alone");
}

TEST_F(MeshDraw, ShadowDarkensTheGroundOnceWhereTwoPartsOverlap)
{
    HostGroup ground;
    AddQuad(ground, -3, 3, -3, 3, 10);
    ground.Finish(0, -1, GRPFLAG_UNLIT);
    HostMeshView groundView;
    groundView.groups = {&ground.record};
    groundView.materials = {Material({0.8f, 0.8f, 0.8f}, 1)};
    D3D11Mesh floor(*manager, groundView, false);
    DrawNormal(floor, Lighting({0, 0, 1}, 0));

    // Two overlapping parts, flattened onto the ground plane z = 10.
    HostGroup left, right;
    AddQuad(left, -1, 0.4f, -0.5f, 0.5f, 2);
    left.Finish(-1, -1);
    AddQuad(right, -0.4f, 1, -0.5f, 0.5f, 3);
    right.Finish(-1, -1);
    HostMeshView partsView;
    partsView.groups = {&left.record, &right.record};
    D3D11Mesh parts(*manager, partsView, true);
    ASSERT_TRUE(parts.HasShadowBuffers());
    D3DXMATRIX flatten, onto;
    D3DXMatrixScaling(&flatten, 1, 1, 0);
    D3DXMatrixTranslation(&onto, 0, 0, 10);
    SetupShadowPipeline(effects);
    parts.RenderShadow(flatten * onto, 0.5f);

    // Ground x at z = 10 maps to the pixels through tan(0.4) x 10 = 4.23 m per half view.
    auto column = [](float x) {
        return uint32_t(kWidth / 2 + x / (std::tan(kAperture) * 10) * kWidth / 2);
    };
    const uint32_t row = kHeight / 2;
    ExpectColour(Pixel(column(-0.7f), row), 0.4, 0.4, 0.4, 2, "under one part");
    ExpectColour(Pixel(column(0.0f), row), 0.4, 0.4, 0.4, 2, "under both parts");
    ExpectColour(Pixel(column(0.7f), row), 0.4, 0.4, 0.4, 2, "under the other part");
    ExpectColour(Pixel(column(2.0f), row), 0.8, 0.8, 0.8, 2, "in the sun");
}

TEST_F(MeshDraw, BaseTilesAreLitByTheirSunDirectionAtPixelSlotOne)
{
    // Two single-group tiles, each with its own texture, facing the camera.
    WriteTexture("tile_a.dds", Image(2, 2, [](uint32_t, uint32_t) { return 0xFFC08040u; }));
    WriteTexture("tile_b.dds", Image(2, 2, [](uint32_t, uint32_t) { return 0xFF4080C0u; }));
    D3D11Surface* a = Texture("tile_a.dds");
    D3D11Surface* b = Texture("tile_b.dds");
    HostGroup left, right;
    AddQuad(left, -1, -0.1f, -1, 1, 4);
    left.Finish(-1, -1);
    AddQuad(right, 0.1f, 1, -1, 1, 4);
    right.Finish(-1, -1);
    D3D11Mesh tiles(*manager, {&left.record, &right.record}, {HandleOf(a), HandleOf(b)});
    ASSERT_EQ(tiles.GroupCount(), 2u);
    EXPECT_EQ(tiles.Geometry().groups[1].texture, 2u) << "tile i uses slot i + 1";

    struct Case {
        D3DXVECTOR4 sun;
        double lambert;
        const char* what;
    };
    const Case cases[] = {{{0, 0, 1, 1}, 1.0, "the Sun straight behind the camera"},
                          {{0, 0, -1, 1}, 0.0, "the Sun behind the tiles: ambient only"}};
    for (const Case& c : cases) {
        Clear(0xFF000000);
        SetupBaseTilePipeline(effects);
        WriteObjectLighting(effects, Lighting({0, 0, 1}, 0.25f));
        tiles.RenderBaseTile(c.sun, D3DXMATRIX::Identity());
        const double k = c.lambert + 0.25;
        ExpectColour(Pixel(kWidth / 2 - 20, kHeight / 2), 0xC0 / 255.0 * k, 0x80 / 255.0 * k,
                     0x40 / 255.0 * k, 2, c.what);
        ExpectColour(Pixel(kWidth / 2 + 20, kHeight / 2), 0x40 / 255.0 * k, 0x80 / 255.0 * k,
                     0xC0 / 255.0 * k, 2, c.what);
    }
}

TEST_F(MeshDraw, CommittedTransformsMoveGroupsAndTheirBounds)
{
    // Two unlit quads; the right one is animated 0.5 m further right, then reset.
    HostGroup left, right;
    AddQuad(left, -1, -0.6f, -0.2f, 0.2f, 4);
    left.Finish(0, -1, GRPFLAG_UNLIT);
    AddQuad(right, 0.0f, 0.4f, -0.2f, 0.2f, 4);
    right.Finish(0, -1, GRPFLAG_UNLIT);
    HostMeshView view;
    view.groups = {&left.record, &right.record};
    view.materials = {Material({1, 0.5f, 0}, 1)};
    D3D11Mesh mesh(*manager, view, true);
    const float before = mesh.Bounds().boxMax.x;

    // Pixels of x = 0.2 (the quad now) and x = 0.7 (where it goes), at z = 4.
    auto column = [](float x) {
        return uint32_t(kWidth / 2 + x / (std::tan(kAperture) * 4) * kWidth / 2);
    };
    D3DXMATRIX shift;
    D3DXMatrixTranslation(&shift, 0.5f, 0, 0);
    mesh.TransformGroup(1, shift);
    EXPECT_TRUE(mesh.BoundsStale());
    DrawNormal(mesh, Lighting({0, 0, 1}, 0));
    ExpectColour(Pixel(column(0.2f), kHeight / 2), 1, 0.5, 0, 1, "pending: drawn as before");

    mesh.CommitTransforms();
    EXPECT_FALSE(mesh.BoundsStale());
    EXPECT_NEAR(mesh.Bounds().boxMax.x, before + 0.5f, 1e-4) << "the box follows the group";
    Clear(0xFF000000);
    DrawNormal(mesh, Lighting({0, 0, 1}, 0));
    ExpectColour(Pixel(column(0.2f), kHeight / 2), 0, 0, 0, 0, "committed: moved away");
    ExpectColour(Pixel(column(0.7f), kHeight / 2), 1, 0.5, 0, 1, "committed: moved there");

    mesh.ResetTransforms();
    Clear(0xFF000000);
    DrawNormal(mesh, Lighting({0, 0, 1}, 0));
    ExpectColour(Pixel(column(0.2f), kHeight / 2), 1, 0.5, 0, 1, "reset: back");
}

TEST_F(MeshDraw, GroupEditsRewriteTheVertexBufferAndMarkTheBounds)
{
    HostGroup quad;
    AddQuad(quad, -1, 1, -1, 1, 4);
    quad.Finish(-1, -1);
    HostMeshView view;
    view.groups = {&quad.record};
    D3D11Mesh mesh(*manager, view, false);
    mesh.CommitTransforms();
    ASSERT_FALSE(mesh.BoundsStale());

    // Only the user flags: the bounds are marked, the buffer is not touched.
    GROUPEDITSPEC flagsOnly = {};
    flagsOnly.flags = GRPEDIT_ADDUSERFLAG;
    flagsOnly.UsrFlag = GRPFLAG_UNLIT;
    EXPECT_EQ(mesh.EditGroup(0, &flagsOnly), 0u);
    EXPECT_TRUE(mesh.BoundsStale());
    EXPECT_EQ(mesh.Geometry().groups[0].userFlags, uint32_t(GRPFLAG_UNLIT));

    // x of vertex 2 moves; without shadow buffers only the vertex buffer is rewritten.
    NTVERTEX moved = {1.5f, 0, 0, 0, 0, 0, 0, 0};
    uint16_t which = 2;
    GROUPEDITSPEC edit = {};
    edit.flags = GRPEDIT_VTXCRDX;
    edit.Vtx = &moved;
    edit.nVtx = 1;
    edit.vIdx = &which;
    EXPECT_EQ(mesh.EditGroup(0, &edit), 0u);
    EXPECT_FALSE(mesh.HasShadowBuffers());

    D3D11_BUFFER_DESC desc = {};
    mesh.VertexBuffer()->GetDesc(&desc);
    desc.Usage = D3D11_USAGE_STAGING;
    desc.BindFlags = 0;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    ComPtr<ID3D11Buffer> staging;
    ASSERT_HRESULT_SUCCEEDED(host.device->CreateBuffer(&desc, nullptr, &staging));
    host.context->CopyResource(staging.Get(), mesh.VertexBuffer());
    D3D11_MAPPED_SUBRESOURCE mapped = {};
    ASSERT_HRESULT_SUCCEEDED(host.context->Map(staging.Get(), 0, D3D11_MAP_READ, 0, &mapped));
    const auto* vertices = static_cast<const MeshVertex*>(mapped.pData);
    EXPECT_EQ(vertices[2].x, 1.5f);
    EXPECT_EQ(vertices[2].y, 1.0f) << "the other fields stay";
    EXPECT_EQ(vertices[1].x, -1.0f);
    host.context->Unmap(staging.Get(), 0);
}

TEST_F(MeshDraw, TemplateRefreshTakesPositionsAndMaterialsOnly)
{
    static HostGroup quad;
    quad = HostGroup{};
    AddQuad(quad, -1, 1, -1, 1, 4);
    quad.Finish(0, -1);
    static HostMeshView view;
    view.groups = {&quad.record};
    view.materials = {Material({1, 0, 0}, 1)};
    MeshTemplateStore store(*manager, [](MESHHANDLE) { return view; });
    MESHHANDLE handle = reinterpret_cast<MESHHANDLE>(0x5678);
    D3D11TPLMesh* kept = store.Store(handle);
    ASSERT_NE(kept, nullptr);

    quad.vertices[0].x = -2;
    quad.vertices[0].nx = 1;  // normals are not refreshed
    view.materials = {Material({0, 1, 0}, 1), Material({0, 0, 1}, 1)};
    store.Refresh(handle);
    const MeshVertex& v = kept->Geometry().vertices[0];
    EXPECT_EQ(v.x, -2.0f);
    EXPECT_EQ(v.nx, 0.0f);
    EXPECT_EQ(kept->Geometry().groups[0].boxMin.x, -2.0f) << "bounds follow";
    ASSERT_EQ(kept->Geometry().materials.size(), 1u) << "only the template's materials";
    EXPECT_EQ(kept->Geometry().materials[0].diffuse[1], 1.0f);
    store.Refresh(reinterpret_cast<MESHHANDLE>(0x9999));  // no such template: nothing
    store.Clear();
    EXPECT_EQ(store.Find(handle), nullptr);
}

TEST_F(MeshDraw, FirstDrawnGroupOfSlotTenBindsItsTexture)
{
    WriteTexture("tenth.dds", Image(2, 2, [](uint32_t, uint32_t) { return 0xFF30A0E0u; }));
    D3D11Surface* tenth = Texture("tenth.dds");
    HostGroup hidden, quad;
    AddQuad(hidden, -1, 1, -1, 1, 3);
    hidden.Finish(-1, -1, GRPFLAG_HIDDEN);
    AddQuad(quad, -1, 1, -1, 1, 4);
    quad.Finish(-1, 9, GRPFLAG_UNLIT);  // host texture 9: slot 10
    HostMeshView view;
    view.groups = {&hidden.record, &quad.record};
    view.textures.assign(10, HandleOf(tenth));
    D3D11Mesh mesh(*manager, view, false);
    ASSERT_EQ(mesh.Geometry().groups[1].texture, 10u);
    // The hidden group, drawn by no path, still counts in the bounds: the lowest z of the
    // mesh box is its sphere's (centre 1.5, radius sqrt(17) / 2), below the other group's.
    EXPECT_NEAR(mesh.Bounds().boxMin.z, 1.5 - std::sqrt(17.0) / 2, 1e-4);
    DrawNormal(mesh, Lighting({0, 0, 1}, 0));
    ExpectColour(Pixel(kWidth / 2, kHeight / 2), 0x30 / 255.0, 0xA0 / 255.0, 0xE0 / 255.0, 1,
                 "slot 10's texture");
}

// A quad facing the camera at depth z, as a grid of n x n cells (so that per-vertex lighting
// is sampled finely), with texture coordinates over the whole quad.
void AddGrid(HostGroup& g, float half, float z, int n)
{
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const float u = float(i) / n, v = float(j) / n;
            g.vertices.push_back({-half + 2 * half * u, half - 2 * half * v, z, 0, 0, -1, u, v});
        }
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const uint16_t a = uint16_t(j * (n + 1) + i), b = uint16_t(a + n + 1);
            for (uint16_t k : {a, uint16_t(a + 1), uint16_t(b + 1), a, uint16_t(b + 1), b})
                g.indices.push_back(k);
        }
}

TEST_F(MeshDraw, LocalLightsAndFogOfTheFrame)
{
    // A point light 1 m in front of the middle of a grid 4 m away; the Sun lights the back.
    HostGroup grid;
    AddGrid(grid, 2, 4, 8);
    grid.Finish(0, -1);
    HostMeshView view;
    view.groups = {&grid.record};
    view.materials = {Material({0.8f, 0.8f, 0.8f}, 1)};
    D3D11Mesh mesh(*manager, view, false);

    EmitterData lamp;
    lamp.type = kLightPoint;
    lamp.intensity = 1;
    lamp.colour[0] = D3DXVECTOR3(1, 0.5f, 0.25f);  // the first triple lights the diffuse term
    lamp.colour[1] = D3DXVECTOR3(0, 0, 0);
    lamp.colour[2] = D3DXVECTOR3(0, 0, 0);
    lamp.range = 1.5f;
    lamp.attenuation[0] = 1;
    lamp.position = D3DXVECTOR3(0, 0, 3);
    std::vector<LocalLightRecord> lights(kLightRecordCount);
    FillLightRecord(lamp, D3DXMATRIX::Identity(), lights[0]);

    MeshFrame frame = effects.frame;
    frame.lights = lights.data();
    frame.lightCount = 1;
    SetMeshFrame(effects, frame);
    SetupMeshPipeline(effects);
    WriteObjectConstants(effects, Lighting({0, 0, -1}, 0), 1);
    mesh.Render(D3DXMATRIX::Identity(), true, true);
    // The vertex at the middle faces the light 1 m away: lambert 1, attenuation 1.
    ExpectColour(Pixel(kWidth / 2, kHeight / 2), 0.8, 0.4, 0.2, 3, "under the lamp");
    ExpectColour(Pixel(4, 4), 0, 0, 0, 0, "out of its range");

    // Fog of the planet that lights meshes: mode 2, density 0.1 per m, a grey colour.
    MeshPlanetLight planet;
    planet.mode = 2;
    planet.colour[0] = planet.colour[1] = planet.colour[2] = 0.5f;
    planet.intensity = 0.1f;
    frame.lightCount = 0;
    frame.planetLight = &planet;
    SetMeshFrame(effects, frame);
    Clear(0xFF000000);
    SetupMeshPipeline(effects);
    WriteObjectConstants(effects, Lighting({0, 0, 1}, 0), 0);
    mesh.Render(D3DXMATRIX::Identity(), true, true);
    const double clear = std::exp(-0.1 * 4.0);  // the middle vertex is 4 m away
    const double fogged = 0.5 + (0.8 - 0.5) * clear;
    ExpectColour(Pixel(kWidth / 2, kHeight / 2), fogged, fogged, fogged, 3, "fogged");
}

TEST_F(MeshDraw, GroupMappedToOneTexelDrawsThatTexel)
{
    // Every vertex at the same texture coordinates: no u direction (d = 0, the tangent falls
    // back) and no change across a pixel (the first level is sampled, not black).
    host.items.meshNormalMaps = 1;
    WriteTexture("swatch.dds", Image(4, 4, [](uint32_t x, uint32_t) {
                     return x < 2 ? 0xFF808080u : 0xFF4080C0u;
                 }));
    WriteTexture("swatch_norm.dds", Image(4, 4, [](uint32_t, uint32_t) { return 0xFF8080FFu; }));
    D3D11Surface* swatch = Texture("swatch.dds");
    HostGroup quad;
    AddQuad(quad, -1, 1, -1, 1, 4);
    for (NTVERTEX& v : quad.vertices) {
        v.tu = 0.8f;  // the right half's texel
        v.tv = 0.5f;
    }
    quad.Finish(0, 0);
    HostMeshView view;
    view.groups = {&quad.record};
    view.materials = {Material({1, 1, 1}, 1)};
    view.textures = {HandleOf(swatch)};
    D3D11Mesh mesh(*manager, view, false);
    ASSERT_NE(mesh.Slots()[1].normal, nullptr);
    DrawNormal(mesh, Lighting({0, 0, 1}, 0));
    // The flat normal map's texel (128, 128, 255) tilts the normal by 0.4 %: lambert ~ 1.
    ExpectColour(Pixel(kWidth / 2, kHeight / 2), 0x40 / 255.0, 0x80 / 255.0, 0xC0 / 255.0, 3,
                 "the one texel");
}

// ---------------------------------------------------------------------------------------------
// Faults of host data
// ---------------------------------------------------------------------------------------------

TEST_F(MeshDraw, ChangingTheTextureOfACopyLeavesTheTemplatesReference)
{
    WriteTexture("hull.dds", Image(2, 2, [](uint32_t, uint32_t) { return 0xFF20C040u; }));
    WriteTexture("paint.dds", Image(2, 2, [](uint32_t, uint32_t) { return 0xFFFF0000u; }));
    WriteTexture("decal.dds", Image(2, 2, [](uint32_t, uint32_t) { return 0xFF0000FFu; }));
    D3D11Surface* hull = Texture("hull.dds");
    D3D11Surface* paint = Texture("paint.dds");
    D3D11Surface* decal = Texture("decal.dds");
    HostGroup quad;
    AddQuad(quad, -1, 1, -1, 1, 4);
    quad.Finish(-1, 0, GRPFLAG_UNLIT);
    HostMeshView view;
    view.groups = {&quad.record};
    view.textures = {HandleOf(hull)};
    const HostMeshView* source = &view;
    static const HostMeshView* current = nullptr;
    current = source;
    MeshTemplateStore store(*manager, [](MESHHANDLE) { return *current; });
    MESHHANDLE handle = reinterpret_cast<MESHHANDLE>(0x1234);
    D3D11TPLMesh* first = store.Store(handle);
    D3D11TPLMesh* second = store.Store(handle);
    EXPECT_NE(first, second) << "a second Store makes a second template";
    EXPECT_EQ(store.Find(handle), first);

    auto painted = std::make_unique<D3D11Mesh>(*first);
    D3D11Mesh other(*first);
    EXPECT_TRUE(painted->SetTexture(1, HandleOf(paint)));
    EXPECT_TRUE(painted->SetTexture(1, HandleOf(decal)));
    EXPECT_EQ(paint->RefCount(), 1) << "the copy gave back the reference it took";
    EXPECT_EQ(hull->RefCount(), 1) << "the template's texture was never the copy's";
    EXPECT_FALSE(painted->SetTexture(2, HandleOf(paint))) << "no such slot";
    EXPECT_FALSE(painted->SetTexture(1, reinterpret_cast<SURFHANDLE>(0x40))) << "not a surface";
    painted.reset();
    EXPECT_EQ(decal->RefCount(), 1);
    for (int frame = 0; frame < 8; ++frame) manager->SweepReleased();

    ASSERT_TRUE(manager->Registry().IsSurface(hull));
    DrawNormal(other, Lighting({0, 0, 1}, 0));
    ExpectColour(Pixel(kWidth / 2, kHeight / 2), 0x20 / 255.0, 0xC0 / 255.0, 0x40 / 255.0, 1,
                 "the other copy still draws the template's texture");
}

TEST_F(MeshDraw, EmptyMeshesAndGroupsMakeNoBuffersAndDrawNothing)
{
    HostMeshView nothing;
    D3D11Mesh empty(*manager, nothing, true);
    EXPECT_EQ(empty.VertexBuffer(), nullptr);
    EXPECT_FALSE(empty.HasShadowBuffers());
    GROUPEDITSPEC edit = {};
    edit.flags = GRPEDIT_VTXCRDX;
    EXPECT_EQ(empty.EditGroup(0, &edit), 1u);
    EXPECT_EQ(empty.SetMaterial(0, nullptr), 4u);

    HostGroup hollow;
    hollow.Finish(-1, -1);
    HostMeshView hollowView;
    hollowView.groups = {&hollow.record, nullptr};
    D3D11Mesh groupsOnly(*manager, hollowView, true);
    EXPECT_EQ(groupsOnly.GroupCount(), 2u);
    EXPECT_EQ(groupsOnly.EditGroup(0, &edit), 0u) << "an edit of an empty group maps nothing";

    DrawNormal(empty, Lighting({0, 0, 1}, 0));
    DrawNormal(groupsOnly, Lighting({0, 0, 1}, 0));
    SetupShadowPipeline(effects);
    empty.RenderShadow(D3DXMATRIX::Identity(), 0.5f);
    SetupCockpitPipeline(effects);
    groupsOnly.RenderVC(D3DXMATRIX::Identity(), 0, true, true);
    ExpectColour(Pixel(kWidth / 2, kHeight / 2), 0, 0, 0, 0, "nothing drawn");
}

TEST_F(MeshDraw, TextureNamedTooLongForAPathCountsAsNone)
{
    host.items.meshNormalMaps = host.items.meshBumpMaps = host.items.meshSpecularMaps = 1;
    host.items.meshEmissiveMaps = 1;
    const std::string name = std::string(296, 'n') + ".dds";
    D3D11Surface* missing = manager->Loader().LoadTexture(name.c_str(), 0);
    HostGroup quad;
    AddQuad(quad, -1, 1, -1, 1, 4);
    quad.Finish(0, 0, GRPFLAG_UNLIT);
    HostMeshView view;
    view.groups = {&quad.record};
    view.materials = {Material({0.25f, 0.5f, 0.75f}, 1)};
    view.textures = {HandleOf(missing)};
    D3D11Mesh mesh(*manager, view, false);
    EXPECT_EQ(mesh.Slots()[1].normal, nullptr);
    EXPECT_EQ(mesh.Slots()[1].specular, nullptr);
    DrawNormal(mesh, Lighting({0, 0, 1}, 0));
    ExpectColour(Pixel(kWidth / 2, kHeight / 2), 0.25, 0.5, 0.75, 2, "the material alone");
}

TEST_F(MeshDraw, CockpitDisplaysNamingMissingGroupsAreSkipped)
{
    WriteTexture("hud.dds", Image(2, 2, [](uint32_t, uint32_t) { return 0xFFFFFFFFu; }));
    WriteTexture("mfd.dds", Image(2, 2, [](uint32_t, uint32_t) { return 0xFF0000FFu; }));
    D3D11Surface* hud = Texture("hud.dds");
    D3D11Surface* mfd = Texture("mfd.dds");
    HostGroup a, b, c;
    AddQuad(a, -1, -0.4f, -1, 1, 4);
    a.Finish(0, -1, GRPFLAG_UNLIT);
    AddQuad(b, -0.3f, 0.3f, -1, 1, 4);
    b.Finish(0, -1);
    AddQuad(c, 0.4f, 1, -1, 1, 4);
    c.Finish(0, -1, GRPFLAG_UNLIT);
    HostMeshView view;
    view.groups = {&a.record, &b.record, &c.record};
    view.materials = {Material({1, 1, 0}, 1)};
    D3D11Mesh cockpit(*manager, view, false);

    MeshFrame frame = effects.frame;
    frame.cockpitViewProjection = frame.viewProjection;
    frame.hud = MeshDisplay{0, 99, hud};    // a group the mesh lacks
    frame.mfds[0] = MeshDisplay{0, 1, mfd};  // the middle group shows MFD 0
    frame.mfds[1] = MeshDisplay{0, -5, mfd};
    SetMeshFrame(effects, frame);
    int notes = 0;
    effects.noteHudSurface = [&](SURFHANDLE) { ++notes; };
    WriteObjectLighting(effects, Lighting({0, 0, 1}, 0));
    SetupCockpitPipeline(effects);
    // Without group culling a display group is drawn wherever it is: only the range check
    // keeps the HUD of group 99 from being drawn (and noted) out of memory past the groups.
    cockpit.RenderVC(D3DXMATRIX::Identity(), 0, true, false);

    EXPECT_EQ(notes, 0) << "no head-up display was shown";
    ExpectColour(Pixel(kWidth / 2, kHeight / 2), 0, 0, 1, 1, "the display shows its surface");
    ExpectColour(Pixel(kWidth / 2 - 20, kHeight / 2), 1, 1, 0, 1, "the rest of the cockpit");
    EXPECT_TRUE(cockpit.Geometry().groups[1].userFlags & GRPFLAG_HIDDEN)
        << "the display group stays hidden for the other paths";
}

}  // namespace
