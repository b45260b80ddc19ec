// sketchpad_benchmark: draws a full MFD page (40 lines of text, 200 line segments, a filled
// box and an ellipse) in series of pages with each sketchpad on a 256 x 256 surface and
// reports the GPU pad's time per page against the GDI pad's, medians of the series (the
// device finishes each series before its clock stops). The last figure shows each page as an
// MFD is shown once a frame: the page, a copy of it as the panel takes one, and the device
// finished, so that the GDI pad's page is also in its texture. A measurement, not a test.
#include "PadFixture.h"
#include "tests/support/BenchReport.h"

#include "sketchpad/D3D11Pad.h"
#include "sketchpad/D3D11Text.h"
#include "sketchpad/DrawingTools.h"
#include "sketchpad/GDIPad.h"

#include <windows.h>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kSeries = 5;
constexpr int kPages = 60;  // a series
constexpr uint32_t kSize = 256;

// What a page holds: all of it, or one part, so that the figures show where the time goes.
enum Parts { kText = 1, kSegments = 2, kShapes = 4, kWholePage = 7 };

void DrawPage(vdx::Sketchpad& pad, vdx::Font* font, vdx::Pen* pen, vdx::Brush* brush, int page,
              int parts)
{
    pad.SelectFont(font);
    pad.SetTextColour(0x0000FF00u);
    char line[64];
    for (int i = 0; i < 40 && (parts & kText); ++i) {
        const int n = std::snprintf(line, sizeof(line), "ALT %6d.%d km  VEL %5d m/s", page * 7 + i,
                                    i % 10, 7000 + i * 3);
        pad.PrintText(4, 2 + i * 6, line, n);
    }
    pad.SelectPen(pen);
    for (int i = 0; i < 200 && (parts & kSegments); ++i) {
        const int x = (i * 37 + page) % 250;
        pad.DrawLine(x, (i * 13) % 250, (x + 40) % 256, (i * 29 + page) % 256);
    }
    pad.SelectBrush(brush);
    if (parts & kShapes) {
        pad.DrawRectangle(200, 200, 250, 250);
        pad.DrawEllipse(150, 150, 220, 190);
    }
    pad.SelectBrush(nullptr);
    pad.SelectPen(nullptr);
    pad.SelectFont(nullptr);
}

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return double(to.QuadPart - from.QuadPart) / double(frequency.QuadPart);
}

// Waits until the device has finished everything submitted so far.
void Finish(TestPadHost& host)
{
    D3D11_QUERY_DESC desc = {};
    desc.Query = D3D11_QUERY_EVENT;
    ComPtr<ID3D11Query> query;
    if (FAILED(host.device->CreateQuery(&desc, &query))) return;
    host.context->End(query.Get());
    BOOL done = FALSE;
    while (host.context->GetData(query.Get(), &done, sizeof(done), 0) == S_FALSE) Sleep(0);
}

}  // namespace

int main()
{
    TestPadHost& host = PadTestHost();
    Canvas canvas;
    if (FAILED(corvane::test::MakeCanvas(host.device.Get(), kSize, kSize, true, canvas)) || !D3D11Pad::EffectComplete()) {
        std::printf("no device or no pad effect\n");
        return 1;
    }
    vdx::Font* font = MakeFont(&host, 12, false, "Courier New", 0, 0);
    vdx::Pen* pen = MakePen(1, 1, 0x0000FF00u);
    vdx::Brush* brush = MakeBrush(0x00204020u);

    const struct {
        const char* name;
        std::function<void(int, int)> page;
    } pads[] = {
        {"D3D11Pad", [&](int page, int parts) {
             D3D11Pad pad(&host, nullptr, TargetOf(canvas));
             DrawPage(pad, font, pen, brush, page, parts);
         }},
        {"GDIPad", [&](int page, int parts) {
             ID3D11RenderTargetView* none = nullptr;
             host.context->OMSetRenderTargets(1, &none, nullptr);
             HDC dc = nullptr;
             if (FAILED(canvas.gdi->GetDC(FALSE, &dc))) return;
             {
                 GDIPad pad(nullptr, dc);
                 DrawPage(pad, font, pen, brush, page, parts);
             }
             canvas.gdi->ReleaseDC(nullptr);
         }},
    };
    Canvas copy;  // where a shown page is copied to
    if (FAILED(corvane::test::MakeCanvas(host.device.Get(), kSize, kSize, false, copy))) {
        std::printf("no copy texture\n");
        return 1;
    }
    const struct {
        const char* figure;
        const char* reference;
        int parts;
        bool shown = false;
    } pages[] = {
        {"GPU pad page (40 text lines, 200 segments, a box, an ellipse)", "GDI pad page",
         kWholePage},
        {"GPU pad, the page's 40 text lines", "GDI pad, the same", kText},
        {"GPU pad, the page's 200 segments", "GDI pad, the same", kSegments},
        {"GPU pad, the page's filled box and ellipse", "GDI pad, the same", kShapes},
        {"GPU pad, an empty page (opening and closing the pad)", "GDI pad, the same", 0},
        {"GPU pad page, each shown at once (copied as the panel copies it, finished)",
         "GDI pad, the same", kWholePage, true},
    };
    for (const auto& page : pages) {
        double perPage[2] = {};
        for (size_t k = 0; k < 2; ++k) {
            const auto& p = pads[k];
            p.page(0, page.parts);  // warm up: first-use costs stay out of the figure
            Finish(host);
            std::vector<double> series;
            for (int run = 0; run < kSeries; ++run) {
                LARGE_INTEGER start, end;
                QueryPerformanceCounter(&start);
                for (int i = 0; i < kPages; ++i) {
                    p.page(run * kPages + i, page.parts);
                    if (!page.shown) continue;
                    host.context->CopySubresourceRegion(copy.texture.Get(), 0, 0, 0, 0,
                                                        canvas.texture.Get(), 0, nullptr);
                    Finish(host);
                }
                Finish(host);
                QueryPerformanceCounter(&end);
                series.push_back(1000.0 * Seconds(start, end) / kPages);
            }
            perPage[k] = corvane::bench::Median(series);
        }
        corvane::bench::ReportFigure("sketchpad page", page.figure, perPage[0], page.reference,
                                     perPage[1], "ms/page");
    }
    DropFont(font);
    DropPen(pen);
    DropBrush(brush);
    ReleaseFontCache();
    host.ReleaseEffects();
    return 0;
}
