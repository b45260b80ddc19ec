// planet_benchmark: figures of the planet file readers and the tile loader, printed; run by
// hand from the test folder (the demo planets of the runtime tree are read).
//
//   1. A full 501-image base archive: the file read whole and walked, with every image's
//      description parsed, against a plain read of the same file in the same run (ms per MB,
//      medians of 9 alternating runs); and LoadTextureArchive with its 501 views, for scale.
//   2. The loader at 50 and 200 Hz with the queue kept full for 3 s: images served per second
//      against the configured rate, and the time a renderer-side thread waits for TileLock per
//      simulated 60 Hz frame (in which it refills the queue) while the loader runs.
#include "planet/PlanetFiles.h"
#include "planet/PlanetTextures.h"
#include "planet/TileLoader.h"
#include "platform/dds/DdsReader.h"
#include "tests/support/BenchReport.h"

#include <d3d11.h>
#include <wrl/client.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

using Microsoft::WRL::ComPtr;

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    _fseeki64(file, 0, SEEK_END);
    bytes.resize(size_t(_ftelli64(file)));
    _fseeki64(file, 0, SEEK_SET);
    const bool ok = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    std::fclose(file);
    return ok;
}

// ---------------------------------------------------------------------------------------------
// Archive read
// ---------------------------------------------------------------------------------------------

void ArchiveRead(ID3D11Device* device, const std::string& path)
{
    std::vector<uint8_t> bytes;
    if (!ReadFile(path, bytes)) {
        std::printf("cannot read %s\n", path.c_str());
        return;
    }
    const double mb = bytes.size() / 1048576.0;
    std::vector<double> plain, reader, views;
    size_t images = 0;
    for (int run = 0; run < 9; ++run) {
        auto start = Clock::now();
        std::vector<uint8_t> a;
        ReadFile(path, a);
        plain.push_back(MsSince(start));

        start = Clock::now();
        std::vector<uint8_t> b;
        ReadFile(path, b);
        std::vector<ArchiveImageSpan> spans;
        WalkArchive(b.data(), b.size(), 501, spans);
        images = 0;
        for (const ArchiveImageSpan& s : spans) {
            dds::DdsDescription desc;
            const dds::DdsStatus status =
                dds::ReadDdsDescription(b.data() + s.offset, size_t(s.size), desc);
            if (status == dds::DdsStatus::Ok) ++images;
        }
        reader.push_back(MsSince(start));

        if (run < 3) {
            std::vector<ID3D11ShaderResourceView*> out(501, nullptr);
            start = Clock::now();
            const int n = LoadTextureArchive(device, path.c_str(), 501, out.data());
            views.push_back(MsSince(start));
            for (int i = 0; i < n; ++i) out[size_t(i)]->Release();
        }
    }
    std::printf("base archive %s: %.1f MB, %zu images described\n", path.c_str(), mb, images);
    std::printf("  plain read            %7.3f ms/MB (median of 9)\n", Median(plain) / mb);
    std::printf("  read + walk + headers %7.3f ms/MB (median of 9)  ratio %.2f (target <= 1.5)\n",
                Median(reader) / mb, Median(reader) / Median(plain));
    std::printf("  LoadTextureArchive    %7.3f ms/MB (median of 3, with 501 views)  ratio %.2f\n",
                Median(views) / mb, Median(views) / Median(plain));
    corvane::bench::ReportFigure("planet base archive", "read + walk + headers",
                                 Median(reader) / mb, "plain read of the file", Median(plain) / mb,
                                 "ms/MB");
    corvane::bench::ReportFigure("planet base archive", "LoadTextureArchive (501 views)",
                                 Median(views) / mb, "plain read of the file", Median(plain) / mb,
                                 "ms/MB");
}

// ---------------------------------------------------------------------------------------------
// Loader
// ---------------------------------------------------------------------------------------------

void Loader(ID3D11Device* device, const std::string& archive, int hz)
{
    std::vector<uint8_t> bytes;
    ReadFile(archive, bytes);
    const int32_t images = int32_t(bytes.size() / kNumberedImageStride);
    TileArchives archives;
    archives.surface = archive;
    TileLoaderSettings settings;
    settings.device = device;
    settings.frequencyHz = hz;
    TileNodePool pool(settings);

    std::vector<double> waits;
    const auto start = Clock::now();
    int32_t next = 0;
    uint64_t servedAtStart = 0;
    bool counting = false;
    Clock::time_point countStart;
    while (MsSince(start) < 3500) {
        // One simulated frame: take the lock, queue what is missing, leave it.
        const auto before = Clock::now();
        pool.Lock().Enter();
        waits.push_back(MsSince(before));
        while (pool.Queue().Count() < TileLoadQueue::kCapacity) {
            TileNode* node = pool.AllocNode();
            node->surfaceIndex = next++ % images;
            node->maskIndex = -1;
            node->flags = TILE_LAND | TILE_PENDING | TILE_NUMBERED;
            pool.Enqueue(&archives, node);
        }
        pool.Lock().Leave();
        // The first half second warms up; the rate is counted over the 3 s after it.
        if (!counting && MsSince(start) >= 500) {
            counting = true;
            servedAtStart = pool.ServedCount();
            countStart = Clock::now();
        }
        Sleep(16);
    }
    const double seconds = MsSince(countStart) / 1000.0;
    const double rate = double(pool.ServedCount() - servedAtStart) / seconds;
    std::sort(waits.begin(), waits.end());
    double mean = 0;
    for (double w : waits) mean += w;
    mean /= double(waits.size());
    std::printf("loader %3d Hz: %.1f images/s, ratio %.3f (target >= 0.95); TileLock wait per "
                "frame: median %.4f ms, mean %.4f ms, 99th %.4f ms, max %.4f ms over %zu frames "
                "(target < 0.1 ms)\n",
                hz, rate, rate / hz, waits[waits.size() / 2], mean,
                waits[waits.size() * 99 / 100], waits.back(), waits.size());
    const std::string figure = "tile loader at " + std::to_string(hz) + " Hz";
    corvane::bench::ReportFigure(figure.c_str(), "images served per second", rate,
                                 "the loading frequency", double(hz), "1/s");
}

}  // namespace

int main()
{
    ComPtr<ID3D11Device> device;
    const D3D_FEATURE_LEVEL levels[] = {D3D_FEATURE_LEVEL_11_0};
    if (FAILED(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, levels, 1,
                                 D3D11_SDK_VERSION, &device, nullptr, nullptr))) {
        std::printf("no device\n");
        return 1;
    }
    const std::string textures = CORVANE_TEXTURES_DIR;
    ArchiveRead(device.Get(), textures + "/Earth.tex");
    for (int hz : {50, 200}) Loader(device.Get(), textures + "/Tellus_tile.tex", hz);
    return 0;
}
