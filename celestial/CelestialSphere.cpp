// CelestialSphere.cpp: loading the stars, the constellation lines and the grids, and drawing
// them.
#include "celestial/CelestialSphere.h"

#include "celestial/CelestialGeometry.h"
#include "client/D3D11Helpers.h"
#include "sdk/VandrelRecords.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// An empty list fails here without a device call, since a Direct3D 11 buffer cannot have a size of
// zero. On failure the caller's buffer is not to be counted on, so test the result.
HRESULT MakeVertexBuffer(ID3D11Device* device, const std::vector<StarVertex>& vertices,
                         Microsoft::WRL::ComPtr<ID3D11Buffer>& buffer)
{
    if (device == nullptr || vertices.empty()) return E_INVALIDARG;
    return CreateImmutableBuffer(device, D3D11_BIND_VERTEX_BUFFER,
                                 UINT(vertices.size() * sizeof(StarVertex)), vertices.data(),
                                 buffer);
}

// With no block from the host the defaults of StarDisplayParams stand: magnitudes 0 to 6, minimum
// 0.1, logarithmic. Magnitudes grow as stars get fainter, so mag_hi is the bright end and mag_lo
// the faint one.
StarDisplayParams HostStarParams(Services& services)
{
    StarDisplayParams params;
    const auto* host =
        static_cast<const StarRenderPrm*>(services.ConfigParam(CFGPRM_STARRENDERPRM));
    if (host != nullptr) {
        params.brightest = host->mag_hi;
        params.limit = host->mag_lo;
        params.minBrightness = host->brt_min;
        params.logarithmic = host->map_log;
    }
    return params;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------------------------

CelestialSphere::CelestialSphere(Services& services, const CelSphereEffect* effect,
                                 const std::string& catalogue)
    : services(services), effect(effect), context(services.Context())
{
    // The three loads do not depend on each other: one that fails leaves its own members empty and
    // the next still runs.
    LoadStars(catalogue);
    LoadConstellations();
    BuildGrids();
}

// The builder decides which stars are kept and when reading stops; this method turns each chunk's
// vertices into one buffer. starBuffers and starBufferCounts grow together, so entry i of one
// describes entry i of the other, and the stars keep their file order across buffers, which the
// index relies on.
void CelestialSphere::LoadStars(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return;
    StarCatalogueBuilder builder(HostStarParams(services));
    if (!builder.Mapping().consistent) {
        services.WriteLog("Inconsistent magnitude limits for background stars");
    }
    std::vector<uint8_t> bytes(kStarChunk * kStarRecordBytes);
    std::vector<StarVertex> vertices;
    bool more = true;
    while (more) {
        const size_t read = std::fread(bytes.data(), 1, bytes.size(), file);
        // A short read, at the end of the file or on an error, holds fewer than kStarChunk whole
        // records and makes AddChunk answer false, so no separate end-of-file test is needed.
        more = builder.AddChunk(bytes.data(), read, vertices);
        // No vertices also means that AddChunk answered false, so this leaves the loop. It happens
        // when a file holds an exact multiple of 32768 records: the last read gives 0 bytes.
        if (vertices.empty()) continue;
        Microsoft::WRL::ComPtr<ID3D11Buffer> buffer;
        if (FAILED(MakeVertexBuffer(services.Device(), vertices, buffer))) {
            // The stars of a chunk that has no buffer are not drawn, and none after them:
            // the index counts stars from the first on.
            services.WriteLog("Corvane: a star vertex buffer could not be created");
            more = false;
            break;
        }
        starBuffers.push_back(buffer);
        starBufferCounts.push_back(uint32_t(vertices.size()));
    }
    std::fclose(file);
    // Finish has to follow the last AddChunk, because it fills the entries below the faintest
    // level reached.
    index = builder.Finish();
    starCount = 0;
    for (uint32_t n : starBufferCounts) starCount += n;
    // Stars of a chunk without a buffer are not counted, so the index never reaches them.
    for (uint32_t& entry : index) entry = std::min(entry, starCount);
}

void CelestialSphere::LoadConstellations()
{
    auto lines = std::make_unique<ConstellationLine[]>(kMaxConstellationLines);
    const unsigned answered = services.ConstellationLines(kMaxConstellationLines, lines.get());
    const std::vector<StarVertex> vertices =
        ConstellationVertices(lines.get(), answered, kMaxConstellationLines);
    // A host without constellation lines is a normal case and gets no message.
    if (vertices.empty()) return;
    if (SUCCEEDED(MakeVertexBuffer(services.Device(), vertices, constellations))) {
        // Two vertices make one line, so 24 vertices give 12. The count is set only once the
        // buffer exists, so Render plans no constellation draw without one.
        lineCount = unsigned(vertices.size() / 2);
    } else {
        services.WriteLog("Corvane: the constellation vertex buffer could not be created");
    }
}

void CelestialSphere::BuildGrids()
{
    ID3D11Device* device = services.Device();
    // Both grids are tried before either result is tested, so one failure does not cost the other
    // grid.
    const HRESULT latitude = MakeVertexBuffer(device, LatitudeCircles(), latitudeCircles);
    const HRESULT meridian = MakeVertexBuffer(device, MeridianCircles(), meridianCircles);
    if (FAILED(latitude) || FAILED(meridian)) {
        services.WriteLog("Corvane: a grid vertex buffer could not be created");
    }
}

// ---------------------------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------------------------

void CelestialSphere::SetTransform(const D3DXMATRIX& transform)
{
    // The effect and context are used unchecked, so this may run only after the guard at the top
    // of Render.
    WriteConstants(context, effect->matrixBuffer.Get(), &transform, sizeof(transform));
}

void CelestialSphere::Render(const D3DXMATRIX& viewProjection, uint32_t displayFlags,
                             float skyBrightness, const float* skyColour)
{
    // The counters are cleared before the early return, so a Render that draws nothing reports 0
    // and not the numbers of the call before.
    starsDrawn = 0;
    lineDraws = 0;
    if (context == nullptr || effect == nullptr || !effect->Complete()) return;
    BindCelSphereEffect(context, *effect);
    const UINT stride = kCelSphereStride, offset = 0;

    const std::vector<CelestialLineDraw> plan =
        PlanCelestialLines(displayFlags, skyBrightness, lineCount > 0);
    if (!plan.empty()) context->PSSetShader(effect->lineShader.Get(), nullptr, 0);
    // D3DX matrices act on row vectors, so the frame's rotation applies first and the camera's
    // transform second.
    const D3DXMATRIX rotated = RotatedFrame() * viewProjection;
    CelestialFrame frame = CelestialFrame::Plain;
    // The constant buffer may hold another transform when Render starts. The flag forces a write
    // for the first draw even when its frame equals the initial value of frame.
    bool transformSet = false;
    for (const CelestialLineDraw& draw : plan) {
        if (!transformSet || draw.frame != frame) {
            SetTransform(draw.frame == CelestialFrame::Rotated ? rotated : viewProjection);
            frame = draw.frame;
            transformSet = true;
        }
        WriteConstants(context, effect->colourBuffer.Get(), draw.colour, sizeof(draw.colour));
        ID3D11Buffer* buffer = nullptr;
        switch (draw.lines) {
        case CelestialLines::LatitudeCircles:
            buffer = latitudeCircles.Get();
            // This leaves only the switch: a grid whose buffer is missing is skipped and the rest
            // of the plan still draws.
            if (!buffer) break;
            context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_LINESTRIP);
            context->IASetVertexBuffers(0, 1, &buffer, &stride, &offset);
            for (int c = 0; c < kLatitudeCircles; ++c) {
                // Bit c of the mask selects circle c, whose vertices start at c * kCircleVertices.
                // A mask of 5 draws circles 0 and 2. Each circle needs its own Draw, as a single
                // strip would join the end of one to the start of the next.
                if ((draw.circles & (1u << c)) == 0) continue;
                context->Draw(kCircleVertices, UINT(c * kCircleVertices));
                ++lineDraws;
            }
            break;
        case CelestialLines::Meridians:
            buffer = meridianCircles.Get();
            if (!buffer) break;
            context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_LINESTRIP);
            context->IASetVertexBuffers(0, 1, &buffer, &stride, &offset);
            // The meridians have no mask: once planned, all of them are drawn.
            for (int d = 0; d < kMeridianCircles; ++d) {
                context->Draw(kCircleVertices, UINT(d * kCircleVertices));
                ++lineDraws;
            }
            break;
        case CelestialLines::Constellations:
            buffer = constellations.Get();
            if (!buffer) break;
            context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_LINELIST);
            context->IASetVertexBuffers(0, 1, &buffer, &stride, &offset);
            context->Draw(2 * lineCount, 0);
            ++lineDraws;
            break;
        }
    }

    // Stars use the unrotated frame. The write is needed when no line was planned or when the last
    // one left the rotated transform in place.
    if (!transformSet || frame != CelestialFrame::Plain) SetTransform(viewProjection);
    context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_POINTLIST);
    context->PSSetShader(effect->starShader.Get(), nullptr, 0);
    RenderStars(skyColour);
}

void CelestialSphere::RenderStars(const float* skyColour)
{
    // The visible stars are the first ones in file order, so they fill leading buffers whole and
    // at most one in part. With 40000 visible and a full first buffer, the draws are 32768 and
    // then 7232 stars.
    uint32_t remaining = VisibleStarCount(index, starCount, skyColour);
    const UINT stride = kCelSphereStride, offset = 0;
    for (size_t i = 0; i < starBuffers.size() && remaining > 0; ++i) {
        const uint32_t n = std::min(remaining, starBufferCounts[i]);
        ID3D11Buffer* buffer = starBuffers[i].Get();
        context->IASetVertexBuffers(0, 1, &buffer, &stride, &offset);
        context->Draw(n, 0);
        remaining -= n;
        starsDrawn += n;
    }
}
