// mesh_benchmark: figures of the mesh copy and its draws, printed; run by hand from the test
// folder (the effect files are read from the runtime tree as the tests read them).
//
//   1. Converting a host mesh of 100 000 triangles (two groups of 50 000, textured, so that
//      tangents are computed) into D3D11TPLMesh, and into D3D11Mesh with its buffers, against
//      a plain copy of the same host vertex and index bytes (medians of 9).
//   2. A group edit of 10 000 vertices (x, y and z) on a D3D11Mesh with shadow buffers, the
//      vertex buffers rewritten, against a plain copy of the 10 000 host vertices.
//   3. Drawing 200 meshes of 500 triangles against one mesh of 100 000 triangles, each frame
//      waited for with an event query; the ratio is the cost of the 199 extra meshes' set-up
//      and draws (medians of 9 frames).
#include "mesh/D3D11Mesh.h"
#include "tests/support/BenchReport.h"
#include "mesh/MeshEffects.h"
#include "surface/TextureManager.h"
#include "tests/support/TestDevice.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

using corvane::test::TestServices;

namespace {

using Clock = std::chrono::steady_clock;

// The steady clock is never set back, so differences are not upset by changes of the system time;
// the result keeps fractions of a millisecond.
double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Sorts its own copy, leaving the caller's samples in run order. Nine samples give the fifth
// smallest, an even count gives the upper of the two middle ones, and no samples give 0.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// A host group: an n x n grid of quads (2 n^2 triangles) in the plane z = depth, side `size`.
struct HostGrid {
    std::vector<NTVERTEX> vertices;
    std::vector<uint16_t> indices;
    // Holds raw pointers into the two vectors above, so these may not grow after construction, and
    // the grid has to outlive each view that points at its record. The record of a copied grid
    // would still point into the source.
    MESHGROUPEX record = {};

    // Indices have 16 bits, so (n + 1)^2 may not exceed 65536, which allows n up to 255; 158 gives
    // 159^2 = 25281 vertices. With n = 0 there is one vertex and no triangle.
    HostGrid(int n, float x0, float y0, float size, float depth, int32_t texture)
    {
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i) {
                const float u = float(i) / n, v = float(j) / n;
                // Row 0 is the top edge, because y falls as v grows. The normal points towards -z,
                // at a viewer in front of the plane.
                vertices.push_back({x0 + u * size, y0 + (1 - v) * size, depth, 0, 0, -1, u, v});
            }
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                // a is the upper left corner of the quad and b the one below it, a full row of n +
                // 1 vertices later: for n = 158 the first quad has a = 0 and b = 159. Both
                // triangles run clockwise as seen from -z.
                const uint16_t a = uint16_t(j * (n + 1) + i), b = uint16_t(a + n + 1);
                for (uint16_t k : {a, uint16_t(a + 1), uint16_t(b + 1), a, uint16_t(b + 1), b})
                    indices.push_back(k);
            }
        // The pointers are taken after the last push_back, since growth can move the storage.
        record.Vtx = vertices.data();
        record.nVtx = uint32_t(vertices.size());
        record.Idx = indices.data();
        record.nIdx = uint32_t(indices.size());
        record.MtrlIdx = 0;
        record.TexIdx = texture;
        record.TexIdxEx = -1;
    }
};

// Holds the caller until the GPU has finished everything submitted before the End call. Without it
// the draw timings would cover little more than queuing the commands. If the query cannot be
// created it returns at once, without waiting.
void Wait(ID3D11Device* device, ID3D11DeviceContext* context)
{
    D3D11_QUERY_DESC desc = {};
    desc.Query = D3D11_QUERY_EVENT;
    ComPtr<ID3D11Query> query;
    if (FAILED(device->CreateQuery(&desc, &query))) return;
    context->End(query.Get());
    BOOL done = FALSE;
    // GetData returns S_FALSE while the event is pending. With flags 0 it may also flush the
    // queued commands, without which the loop could wait for work that was never sent.
    while (context->GetData(query.Get(), &done, sizeof(done), 0) != S_OK || !done) {
    }
}

}  // namespace

// Returns 1 if the device or the effects cannot be made, otherwise 0. The targets are printed
// beside the figures and do not affect the result.
int main()
{
    TestServices host;
    if (FAILED(host.Create(256, 256))) {
        std::printf("no device\n");
        return 1;
    }
    TextureManager textures(host);
    MeshEffects effects;
    if (FAILED(CreateMeshEffects(host, textures, 64, effects))) {
        std::printf("the mesh effects could not be made (run from the test folder)\n");
        return 1;
    }
    // The global points at a local of main, so it has to be reset before main ends.
    gMeshEffects = &effects;
    D3D11Surface* surface = textures.Registry().CreateSurface(64, 64);
    MATERIAL material = {};
    material.diffuse = {1, 1, 1, 1};
    material.ambient = {1, 1, 1, 1};

    // 1. Conversion: 2 x 158^2 x 2 = 99 856 triangles, 2 x 25 281 vertices.
    HostGrid left(158, -1, -0.5f, 1, 5, 0), right(158, 0, -0.5f, 1, 5, 0);
    HostMeshView big;
    // The view refers to the records by address, so left and right have to stay alive while big is
    // in use, which here is until the last mesh is built.
    big.groups = {&left.record, &right.record};
    big.materials = {material};
    big.textures = {HandleOf(surface)};
    // Three indices make a triangle: 2 x 158 x 158 x 6 = 299568 indices, or 99856 triangles.
    const uint32_t triangles = (left.record.nIdx + right.record.nIdx) / 3;
    std::vector<double> plain, copy, gpu;
    std::vector<uint8_t> sink;
    for (int run = 0; run < 9; ++run) {
        Clock::time_point t = Clock::now();
        // Clearing keeps the capacity, so just the first run pays for growing the buffer, and the
        // median drops that outlier.
        sink.clear();
        for (const HostGrid* g : {&left, &right}) {
            const auto* v = reinterpret_cast<const uint8_t*>(g->vertices.data());
            const auto* i = reinterpret_cast<const uint8_t*>(g->indices.data());
            sink.insert(sink.end(), v, v + g->vertices.size() * sizeof(NTVERTEX));
            sink.insert(sink.end(), i, i + g->indices.size() * 2);
        }
        plain.push_back(MsSince(t));
        t = Clock::now();
        { D3D11TPLMesh mesh(textures, big); }
        // The mesh lives in a block of its own, so this time includes its destruction as well as
        // the conversion.
        copy.push_back(MsSince(t));
        t = Clock::now();
        { D3D11Mesh mesh(textures, big, true); }
        // This is time on the CPU for building and destroying the mesh with its buffers; nothing
        // here waits for the GPU.
        gpu.push_back(MsSince(t));
    }
    std::printf("conversion of %u triangles, %u vertices (medians of 9):\n", triangles,
                left.record.nVtx + right.record.nVtx);
    std::printf("  plain copy of the host bytes  %8.3f ms\n", Median(plain));
    std::printf("  D3D11TPLMesh                  %8.3f ms  ratio %.1f (target < 50 ms)\n",
                Median(copy), Median(copy) / Median(plain));
    std::printf("  D3D11Mesh with its buffers    %8.3f ms  ratio %.1f\n", Median(gpu),
                Median(gpu) / Median(plain));
    corvane::bench::ReportFigure("mesh conversion", "D3D11TPLMesh of 99 856 triangles",
                                 Median(copy), "plain copy of the host bytes", Median(plain), "ms");

    // 2. A group edit of 10 000 vertices of the first group.
    D3D11Mesh edited(textures, big, true);
    // The edit works on a copy of the first 10000 of the 25281 vertices, so the host grid keeps
    // its positions for the meshes built later.
    std::vector<NTVERTEX> moved(left.vertices.begin(), left.vertices.begin() + 10000);
    for (NTVERTEX& v : moved) v.z += 0.01f;
    GROUPEDITSPEC edit = {};
    // The flags name just the position coordinates, while the plain copy it is compared with moves
    // whole vertices.
    edit.flags = GRPEDIT_VTXCRDX | GRPEDIT_VTXCRDY | GRPEDIT_VTXCRDZ;
    edit.Vtx = moved.data();
    edit.nVtx = uint32_t(moved.size());
    // A geometry object to time ApplyGroupEdit on, apart from the EditGroup call that also
    // rewrites the buffers.
    MeshGeometry geometry = edited.Geometry();
    std::vector<double> editPlain, editRules, editMesh;
    // Sized beforehand, so that memcpy has its room and no allocation falls inside the timing.
    std::vector<NTVERTEX> target(moved.size());
    for (int run = 0; run < 9; ++run) {
        Clock::time_point t = Clock::now();
        std::memcpy(target.data(), moved.data(), moved.size() * sizeof(NTVERTEX));
        editPlain.push_back(MsSince(t));
        t = Clock::now();
        ApplyGroupEdit(geometry, 0, edit, true);
        editRules.push_back(MsSince(t));
        t = Clock::now();
        edited.EditGroup(0, &edit);
        editMesh.push_back(MsSince(t));
    }
    std::printf("group edit of %u vertices of a group of %u (medians of 9):\n", edit.nVtx,
                left.record.nVtx);
    std::printf("  plain copy of the vertices    %8.3f ms\n", Median(editPlain));
    std::printf("  the copy's rules (tangents and bounds of the group) %8.3f ms\n",
                Median(editRules));
    std::printf("  EditGroup with both buffers   %8.3f ms  ratio %.1f (target < 2 ms)\n",
                Median(editMesh), Median(editMesh) / Median(editPlain));
    corvane::bench::ReportFigure("mesh group edit", "EditGroup with both buffers",
                                 Median(editMesh), "plain copy of the vertices", Median(editPlain),
                                 "ms");

    // 3. Draws: 200 meshes of 500 triangles (grids of 25 x 10 quads, 0.1 x 0.18 m, side by
    // side in the view) against one mesh of 99 856.
    std::vector<std::unique_ptr<HostGrid>> smallGrids;
    std::vector<std::unique_ptr<D3D11Mesh>> smallMeshes;
    for (int k = 0; k < 200; ++k) {
        // The grid is made empty for the sake of its record and then refilled, as the constructor
        // builds square grids only. Holding it by pointer keeps its record at the same address
        // while smallGrids grows.
        auto grid = std::make_unique<HostGrid>(0, 0, 0, 0, 5, -1);
        grid->vertices.clear();
        grid->indices.clear();
        // Twenty columns by ten rows: k = 45 is column 5, row 2, and starts at x = -0.5, y = -0.6.
        // The integer division k / 20 is intended.
        const float x0 = -1 + (k % 20) * 0.1f, y0 = -1 + (k / 20) * 0.2f;
        for (int j = 0; j <= 10; ++j)
            for (int i = 0; i <= 25; ++i)
                grid->vertices.push_back({x0 + i * 0.004f, y0 + j * 0.018f, 5, 0, 0, -1, 0, 0});
        for (int j = 0; j < 10; ++j)
            for (int i = 0; i < 25; ++i) {
                // A row has 26 vertices. Rows go upwards here, so b lies above a, and the corner
                // order differs from HostGrid's to keep the triangles clockwise from -z. The 250
                // quads give 500 triangles.
                const uint16_t a = uint16_t(j * 26 + i), b = uint16_t(a + 26);
                for (uint16_t q : {a, b, uint16_t(b + 1), a, uint16_t(b + 1), uint16_t(a + 1)})
                    grid->indices.push_back(q);
            }
        // Pointers and counts are set again, because those from the constructor describe the
        // vectors before they were refilled.
        grid->record.Vtx = grid->vertices.data();
        grid->record.nVtx = uint32_t(grid->vertices.size());
        grid->record.Idx = grid->indices.data();
        grid->record.nIdx = uint32_t(grid->indices.size());
        HostMeshView view;
        view.groups = {&grid->record};
        view.materials = {material};
        smallMeshes.push_back(std::make_unique<D3D11Mesh>(textures, view, false));
        smallGrids.push_back(std::move(grid));
    }
    D3D11Mesh one(textures, big, false);

    ID3D11RenderTargetView* rtv = host.main.view.Get();
    host.context->OMSetRenderTargets(1, &rtv, nullptr);
    D3D11_VIEWPORT viewport = {0, 0, 256, 256, 0, 1};
    host.context->RSSetViewports(1, &viewport);
    MeshFrame frame;
    // At depth 5 the view reaches 5 x tan(0.4), about 2.1, to each side of the centre, so the
    // grids between -1 and 1 are wholly in view.
    D3DXMatrixPerspectiveFovLH(&frame.viewProjection, 0.8f, 1.0f, 0.5f, 100.0f);
    frame.aperture = 0.4f;
    SetMeshFrame(effects, frame);
    MeshLighting lighting = effects.defaultLighting;
    // Pipeline and object constants are set once per frame, just as in drawOne, so the two timings
    // differ by the Render calls and what they draw.
    auto drawMany = [&] {
        SetupMeshPipeline(effects);
        WriteObjectConstants(effects, lighting, 0);
        for (auto& m : smallMeshes) m->Render(D3DXMATRIX::Identity(), true, true);
    };
    auto drawOne = [&] {
        SetupMeshPipeline(effects);
        WriteObjectConstants(effects, lighting, 0);
        one.Render(D3DXMATRIX::Identity(), true, true);
    };
    std::vector<double> many, single;
    // Ten frames are drawn and the first of each kind is dropped, so one-time work there stays out
    // of the nine samples.
    for (int run = 0; run < 10; ++run) {
        Clock::time_point t = Clock::now();
        drawMany();
        Wait(host.device.Get(), host.context.Get());
        if (run > 0) many.push_back(MsSince(t));
        t = Clock::now();
        drawOne();
        Wait(host.device.Get(), host.context.Get());
        if (run > 0) single.push_back(MsSince(t));
    }
    std::printf("draws, frames waited for (medians of 9):\n");
    std::printf("  one mesh of %u triangles       %8.3f ms\n", triangles, Median(single));
    std::printf("  200 meshes of 500 triangles    %8.3f ms  ratio %.2f\n", Median(many),
                Median(many) / Median(single));
    // The two cases draw nearly the same number of triangles, 100000 against 99856, so their
    // difference is put down to the 199 further meshes.
    std::printf("  per extra mesh                 %8.4f ms\n",
                (Median(many) - Median(single)) / 199);
    corvane::bench::ReportFigure("mesh draws", "200 meshes of 500 triangles", Median(many),
                                 "one mesh of 99 856 triangles", Median(single), "ms");

    // Reset before the effects are released, so that the global is never left pointing at released
    // ones.
    gMeshEffects = nullptr;
    smallMeshes.clear();
    ReleaseMeshEffects(effects);
    return 0;
}
