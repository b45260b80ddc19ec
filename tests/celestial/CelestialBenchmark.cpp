// celestial_benchmark: the time that drawing the generated catalogue's 100 000 stars adds to
// a frame, against the same frame without stars, on Wine's device.
//
// A frame clears a 1280 x 720 target and draws the celestial sphere (stars, or nothing), then
// waits for the GPU by reading one pixel back, so each frame's time includes its drawing.
// Each run times 60 frames of each kind, alternating, and takes their medians; the figures
// are the medians of five runs, for a view along +z and one along -z.
//
// Side by side, the stack's own cost of a primitive: 98 304 vertices of one buffer, all on
// screen, drawn as a point list, a line list and a triangle list with the same program.
#include "celestial/CelestialSphere.h"
#include "tests/support/BenchReport.h"
#include "client/D3D11Helpers.h"
#include "tests/support/TestDevice.h"
#include "tools/celgen/SkyGen.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <vector>

using corvane::test::TestServices;

namespace {

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main()
{
    {
        const std::vector<uint8_t> bytes =
            celgen::StarFile(celgen::MakeSkyStars(100000, 20260101u));
        std::ofstream out("BenchStar.bin", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    TestServices services;
    if (FAILED(services.Create(1280, 720))) {
        std::printf("celestial_benchmark: no device\n");
        return 1;
    }
    StarRenderPrm params = {-1.5, 9.0, 0.05, true};
    services.configParams[CFGPRM_STARRENDERPRM] = &params;
    CelSphereEffect effect;
    if (FAILED(CreateCelSphereEffect(services, effect))) {
        std::printf("celestial_benchmark: the CelSphere effect could not be made\n");
        return 1;
    }
    CelestialSphere stars(services, &effect, "BenchStar.bin");
    CelestialSphere none(services, &effect, "NoStars.bin");
    std::printf("celestial_benchmark: %u stars in %zu buffers\n", stars.StarCount(),
                stars.StarBufferCount());

    ID3D11DeviceContext* context = services.context.Get();
    ID3D11RenderTargetView* target = services.main.view.Get();
    D3D11_TEXTURE2D_DESC desc = {};
    desc.Width = 1;
    desc.Height = 1;
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
    desc.SampleDesc.Count = 1;
    desc.Usage = D3D11_USAGE_STAGING;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    ComPtr<ID3D11Texture2D> staging;
    services.device->CreateTexture2D(&desc, nullptr, &staging);
    D3D11_VIEWPORT viewport = {};
    viewport.Width = 1280;
    viewport.Height = 720;
    viewport.MaxDepth = 1;
    // Looking along +z with a 40 degree vertical field: a sixth of the sky, about 16 000 of
    // the stars on screen; all 100 000 go through the vertex stage.
    D3DXMATRIX projection;
    D3DXMatrixPerspectiveFovLH(&projection, 40.0f * 3.14159265f / 180, 1280.0f / 720, 1.0f, 1e6f);

    // The same projection turned half round: the other half of the sky in view. The stars of
    // the view that looks along +z and away from it go through the same vertex work.
    D3DXMATRIX away = D3DXMATRIX::Identity();
    away.m[2][2] = -1;
    away.m[0][0] = -1;
    const D3DXMATRIX behind = away * projection;
    const D3DXMATRIX* transform = &projection;

    // Waits for the frame by reading one pixel back; the milliseconds since start.
    const auto finish = [&](std::chrono::steady_clock::time_point start) {
        D3D11_BOX box = {0, 0, 0, 1, 1, 1};
        context->CopySubresourceRegion(staging.Get(), 0, 0, 0, 0, services.main.texture.Get(), 0,
                                       &box);
        D3D11_MAPPED_SUBRESOURCE mapped = {};
        if (SUCCEEDED(context->Map(staging.Get(), 0, D3D11_MAP_READ, 0, &mapped))) {
            context->Unmap(staging.Get(), 0);
        }
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count();
    };
    const auto frame = [&](CelestialSphere& sphere) {
        const auto start = std::chrono::steady_clock::now();
        const float clear[4] = {0, 0, 0, 0};
        context->OMSetRenderTargets(1, &target, nullptr);
        context->RSSetViewports(1, &viewport);
        context->ClearRenderTargetView(target, clear);
        sphere.Render(*transform, 0, 0.0f, nullptr);
        return finish(start);
    };
    const auto measure = [&](const char* what) {
        for (int i = 0; i < 20; ++i) {
            frame(stars);
            frame(none);
        }
        std::vector<double> with, without, added;
        for (int run = 0; run < 5; ++run) {
            std::vector<double> a, b;
            for (int i = 0; i < 60; ++i) {
                a.push_back(frame(stars));
                b.push_back(frame(none));
            }
            with.push_back(Median(a));
            without.push_back(Median(b));
            added.push_back(Median(a) - Median(b));
            std::printf("%s, run %d: frame with stars %.3f ms, without %.3f ms, added %.3f ms\n",
                        what, run + 1, with.back(), without.back(), added.back());
        }
        std::printf("%s, medians of 5 runs: with stars %.3f ms, without %.3f ms, added %.3f ms "
                    "(%u stars drawn)\n",
                    what, Median(with), Median(without), Median(added), stars.StarsDrawn());
        corvane::bench::ReportFigure("star field", what, Median(with), "the frame without stars",
                                     Median(without), "ms");
    };
    const auto topologies = [&]() {
        std::vector<StarVertex> grid(3 * kStarChunk);
        for (size_t i = 0; i < grid.size(); ++i) {
            grid[i].x = float(i % 1000) - 500.0f;
            grid[i].y = float(i / 1000) - 50.0f;
            grid[i].z = 2000.0f;
            grid[i].brightness = 1.0f;
        }
        ComPtr<ID3D11Buffer> buffer;
        CreateImmutableBuffer(services.device.Get(), D3D11_BIND_VERTEX_BUFFER,
                              UINT(grid.size() * sizeof(StarVertex)), grid.data(), buffer);
        const struct {
            const char* name;
            D3D11_PRIMITIVE_TOPOLOGY topology;
        } kinds[] = {{"point list", D3D11_PRIMITIVE_TOPOLOGY_POINTLIST},
                     {"line list", D3D11_PRIMITIVE_TOPOLOGY_LINELIST},
                     {"triangle list", D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST}};
        for (const auto& kind : kinds) {
            std::vector<double> times;
            for (int i = 0; i < 40; ++i) {
                const auto start = std::chrono::steady_clock::now();
                const float clear[4] = {0, 0, 0, 0};
                context->OMSetRenderTargets(1, &target, nullptr);
                context->RSSetViewports(1, &viewport);
                context->ClearRenderTargetView(target, clear);
                BindCelSphereEffect(context, effect);
                WriteConstants(context, effect.matrixBuffer.Get(), &projection, sizeof(projection));
                context->PSSetShader(effect.starShader.Get(), nullptr, 0);
                context->IASetPrimitiveTopology(kind.topology);
                const UINT stride = kCelSphereStride, offset = 0;
                ID3D11Buffer* vertices = buffer.Get();
                context->IASetVertexBuffers(0, 1, &vertices, &stride, &offset);
                context->Draw(UINT(grid.size()), 0);
                times.push_back(finish(start));
            }
            std::printf("%zu vertices on screen as a %s: %.3f ms a frame\n", grid.size(),
                        kind.name, Median(times));
        }
    };
    measure("looking along +z");
    transform = &behind;
    measure("looking along -z");
    topologies();
    ReleaseCelSphereEffect(effect);
    return 0;
}
