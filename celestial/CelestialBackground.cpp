// CelestialBackground.cpp: the background's program, its image set and its per-frame state.
#include "celestial/CelestialBackground.h"

#include "celestial/CelSphereEffect.h"
#include "client/D3D11Helpers.h"
#include "client/MathHelpers.h"
#include "planet/PlanetFiles.h"
#include "planet/PlanetTextures.h"
#include "sdk/VandrelRecords.h"

#include <cfloat>
#include <cstring>

namespace {

// Draws a tiled sky image around the camera and keeps the resources and per-frame values that this
// needs. The constructor makes the shader program, reads the host's image name and intensity,
// loads the tiles and builds the world matrix. Update then turns the camera state and sky glow
// into an intensity, a view direction and a half field of view. Render reads those values, so
// Update has to run first in a frame; it walks the patches in tile order, culls them twice and
// draws the rest. A failed load leaves the draw level at 0, which makes Render return at once.
constexpr const char* kBackgroundFile = "CelBackground.fx";

// The image name of the host's parameter 19: at most 255 characters and the terminator.
std::string BackgroundName(Services& services)
{
    // A null parameter gives an empty name, which the constructor takes as "no background wanted".
    const auto* text = static_cast<const char*>(services.ConfigParam(CFGPRM_CSPHERETEXTURE));
    if (text == nullptr) return {};
    return std::string(text, strnlen(text, 256));
}

HRESULT CreateBackgroundSampler(ID3D11Device* device, ComPtr<ID3D11SamplerState>& sampler)
{
    D3D11_SAMPLER_DESC desc = {};
    desc.Filter = D3D11_FILTER_MIN_MAG_MIP_LINEAR;
    desc.AddressU = D3D11_TEXTURE_ADDRESS_CLAMP;
    desc.AddressV = D3D11_TEXTURE_ADDRESS_CLAMP;
    desc.AddressW = D3D11_TEXTURE_ADDRESS_CLAMP;
    desc.MaxAnisotropy = 4;
    desc.ComparisonFunc = D3D11_COMPARISON_ALWAYS;
    // The zeroed descriptor would leave MaxLOD at 0 and pin sampling to the most detailed mip
    // level.
    desc.MaxLOD = FLT_MAX;
    return device->CreateSamplerState(&desc, &sampler);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The program
// ---------------------------------------------------------------------------------------------

HRESULT CreateBackgroundEffect(Services& services, CelBackgroundEffect& effect)
{
    ID3D11Device* device = services.Device();
    if (device == nullptr || services.Shared() == nullptr) return E_FAIL;
    HRESULT first = S_OK;
    // Keeps only the first failure while the later steps still run, so one missing piece does not
    // hide behind another.
    const auto keep = [&first](HRESULT hr) {
        if (FAILED(hr) && SUCCEEDED(first)) first = hr;
    };
    ComPtr<ID3D11InputLayout> noLayout;  // the planet layout is the planet effect's
    keep(services.VertexShader(kBackgroundFile, "VS_CelBackground", nullptr, 0,
                               effect.vertexShader, noLayout));
    keep(services.PixelShader(kBackgroundFile, "PS_CelBackground", effect.pixelShader));
    // 64 bytes hold one 4 x 4 float matrix, the combined transform of a single patch.
    keep(CreateDynamicBuffer(device, D3D11_BIND_CONSTANT_BUFFER, 64, effect.matrixBuffer));
    keep(CreateBackgroundSampler(device, effect.sampler));
    return first;
}

// Afterwards Complete() answers false, so a Render with this effect would draw nothing.
void ReleaseBackgroundEffect(CelBackgroundEffect& effect)
{
    effect.sampler.Reset();
    effect.colours.Clear();
    effect.matrixBuffer.Reset();
    effect.pixelShader.Reset();
    effect.vertexShader.Reset();
}

// ---------------------------------------------------------------------------------------------
// Construction and destruction
// ---------------------------------------------------------------------------------------------

CelestialBackground::CelestialBackground(Services& services) : services(services)
{
    // A failure here is only logged: loading goes on, and Render checks Complete() before it
    // touches the pipeline.
    if (FAILED(CreateBackgroundEffect(services, effect))) {
        services.WriteLog("Corvane: the background effect could not be made, it is not drawn");
    }
    const std::string name = BackgroundName(services);
    if (name.empty()) return;
    // Depends on the name alone. With a name but no readable images this stays true, and drawLevel
    // 0 is what stops the draw.
    enabled = true;
    const auto* configured = static_cast<const double*>(services.ConfigParam(CFGPRM_CSPHEREINTENS));
    intensity = configured ? float(*configured) : 0.0f;
    LoadImages(name);

    // Only the upper 3 x 3 block is replaced, so the identity's last row keeps the sphere centred
    // on the camera.
    world = D3DXMATRIX::Identity();
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) world.m[i][j] = float(kBackgroundRadius * orientation.m[i][j]);
    }
}

CelestialBackground::~CelestialBackground()
{
    tiles.clear();
    ReleaseBackgroundEffect(effect);
}

void CelestialBackground::LoadImages(const std::string& name)
{
    // All slots exist before anything can fail, so a tile that was not loaded reads as null.
    tiles.assign(kBaseTileCount, nullptr);
    // A name that does not fit the name buffer means there is no such file: a cut name could
    // name another file.
    char file[kPlanetFileNameBuffer] = {};
    std::string path;
    if (!ComposePlanetFileName(name.c_str(), ".tex", file, sizeof file) ||
        !services.TexturePath(file, path) || services.Device() == nullptr) {
        imagesRead = 0;
        drawLevel = 0;
        return;
    }
    ID3D11ShaderResourceView* views[kBaseTileCount] = {};
    imagesRead = LoadTextureArchive(services.Device(), path.c_str(), kBaseTileCount, views);
    // An incomplete set lowers the level, and the images beyond that level's tiles are then
    // dropped.
    if (imagesRead > 0 && imagesRead < kBaseTileCount) level = LoweredBaseLevel(8, imagesRead);
    const int kept = imagesRead > 0 ? LevelStart[level] : 0;
    for (int i = 0; i < imagesRead; ++i) {
        if (i < kept) {
            // Attach takes over the reference the loader handed out without adding one; views that
            // are not kept must therefore be released here.
            tiles[size_t(i)].Attach(views[i]);
        } else if (views[i] != nullptr) {
            views[i]->Release();
        }
    }
    drawLevel = BackgroundDrawLevel(kept);
}

// ---------------------------------------------------------------------------------------------
// Per frame
// ---------------------------------------------------------------------------------------------

void CelestialBackground::Update(const Matrix3d& cameraRotation, double aperture, double width,
                                 double height, int skyGlow)
{
    if (!enabled) return;
    // For a configured 0.5 and a glow of 20 this is 0.5 x e^-1, about 0.18.
    currentIntensity = BackgroundIntensity(intensity, skyGlow);
    // Leaves view and halfFov at their old values, which does no harm because Render returns on
    // the same zero.
    if (currentIntensity == 0.0f) return;
    halfFov = HorizontalHalfFov(aperture, width, height);
    ViewInBackground(orientation, cameraRotation, view);
}

size_t CelestialBackground::ViewsKept() const
{
    // Counts filled slots, since tiles keeps its full size even when few images were loaded.
    size_t n = 0;
    for (const auto& view : tiles) n += view ? 1 : 0;
    return n;
}

ID3D11ShaderResourceView* CelestialBackground::TileView(int tile) const
{
    // The sign is tested before the cast, which would turn a negative index into a huge one.
    if (tile < 0 || size_t(tile) >= tiles.size()) return nullptr;
    return tiles[size_t(tile)].Get();
}

int CelestialBackground::Render(const BackgroundPass& pass)
{
    ID3D11DeviceContext* context = services.Context();
    if (!enabled || drawLevel == 0 || currentIntensity == 0.0f || context == nullptr ||
        !effect.Complete() || pass.planetLayout == nullptr || pass.rows == nullptr) {
        return 0;
    }
    constexpr double kPi = 3.14159265358979323846;
    const float colour[4] = {currentIntensity, currentIntensity, currentIntensity,
                             currentIntensity};
    ID3D11Buffer* colourBuffer = effect.colours.Get(services.Device(), colour, sizeof(colour));
    if (colourBuffer == nullptr) return 0;
    context->IASetInputLayout(pass.planetLayout);
    context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    context->VSSetShader(effect.vertexShader.Get(), nullptr, 0);
    // A geometry shader left bound by an earlier draw would otherwise process these triangles too.
    context->GSSetShader(nullptr, nullptr, 0);
    context->PSSetShader(effect.pixelShader.Get(), nullptr, 0);
    ID3D11Buffer* matrix = effect.matrixBuffer.Get();
    context->VSSetConstantBuffers(0, 1, &matrix);
    context->PSSetConstantBuffers(1, 1, &colourBuffer);
    ID3D11SamplerState* sampler = effect.sampler.Get();
    context->PSSetSamplers(0, 1, &sampler);

    // The images of the draw level follow its first base tile: the northern rows from the pole
    // to the equator, then the southern ones.
    int tile = LevelStart[drawLevel - 1];
    int drawn = 0;
    for (int h = 0; h < 2; ++h) {
        const bool south = h == 1;
        const D3DXMATRIX drawWorld = south ? pass.southernRotation * world : world;
        // Rows are numbered from the equator but images start at the pole, hence the countdown.
        // tile advances in the inner loop's header, so a patch skipped by continue still uses up
        // its image index.
        for (int row = pass.rowCount - 1; row >= 0; --row) {
            const BackgroundPatchRow& r = pass.rows[row];
            for (int j = 0; j < r.patches; ++j, ++tile) {
                double centre[3];
                BackgroundPatchCentre(row, pass.rowCount, j, r.patches, south, centre);
                // A cheap angle test before any matrix work. With 8 rows the half diagonal is
                // about 15.9 degrees, so at a half field of view of 30 a patch is dropped once its
                // centre is more than 45.9 degrees off the view direction.
                if (!BackgroundPatchNearView(centre, view, pass.rowCount, halfFov)) continue;
                const D3DXMATRIX patchWorld =
                    RotationY(float(j * 2.0 * kPi / r.patches + kPi)) * drawWorld;
                D3DXVECTOR3 sphere;
                D3DXVec3TransformCoord(&sphere, &r.centre, &patchWorld);
                // patchWorld already scales the centre to metres, but the radius is a bare number
                // and needs the factor itself: 0.1 becomes 200 m. Without a callback this test is
                // skipped.
                if (pass.sphereInView != nullptr &&
                    !pass.sphereInView(pass.sphereContext, sphere,
                                       float(kBackgroundRadius) * r.radius)) {
                    continue;
                }
                ID3D11ShaderResourceView* image = TileView(tile);
                // A missing image or template leaves a gap for this patch only.
                if (image == nullptr || r.vertices == nullptr || r.indices == nullptr) continue;
                const D3DXMATRIX transform = patchWorld * pass.viewProjection;
                // Rewritten for each patch; the buffer stays bound from before the loop, so only
                // its contents change.
                WriteConstants(context, effect.matrixBuffer.Get(), &transform, sizeof(transform));
                context->PSSetShaderResources(0, 1, &image);
                const UINT stride = 40, offset = 0;
                ID3D11Buffer* vertices = r.vertices;
                context->IASetVertexBuffers(0, 1, &vertices, &stride, &offset);
                context->IASetIndexBuffer(r.indices, DXGI_FORMAT_R16_UINT, 0);
                context->DrawIndexed(r.indexCount, 0, 0);
                ++drawn;
            }
        }
    }
    return drawn;
}
