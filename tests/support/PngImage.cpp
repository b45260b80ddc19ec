// PngImage.cpp: WIC decoding to 32-bit BGRA.
#include "tests/support/PngImage.h"

#include <objbase.h>
#include <wincodec.h>
#include <windows.h>
#include <wrl/client.h>

#include <cstdio>
#include <cstdlib>

using Microsoft::WRL::ComPtr;

namespace corvane::test {

uint32_t Image::At(unsigned x, unsigned y) const
{
    // The coordinates are unsigned, so a -1 from the caller wraps to a huge value and is caught
    // here too. An empty image answers 0 for any point.
    if (x >= width || y >= height) return 0;
    return pixels[static_cast<size_t>(y) * width + x];
}

// The shifts 0, 8 and 16 cover blue, green and red, and alpha is ignored. 0xFF102030 and
// 0x00122030 differ by 2 in red, so they are near at tolerance 2 and not at 1.
bool NearColour(uint32_t a, uint32_t b, int tolerance)
{
    for (int shift = 0; shift < 24; shift += 8) {
        int ca = static_cast<int>((a >> shift) & 0xFF);
        int cb = static_cast<int>((b >> shift) & 0xFF);
        if (std::abs(ca - cb) > tolerance) return false;
    }
    return true;
}

bool ReadPng(const std::string& path, Image& image, std::string& error)
{
    // The call fails when the thread already uses COM in another mode. COM is usable then as well,
    // so decoding goes on, and the failure only means that CoUninitialize must not be called at
    // the end.
    HRESULT init = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    auto fail = [&](const char* what, HRESULT hr) {
        char text[160];
        std::snprintf(text, sizeof text, "%s: %s failed (0x%08lX)", path.c_str(), what,
                      static_cast<unsigned long>(hr));
        error = text;
        return false;
    };
    // The work sits in a lambda so that its COM pointers are released on return, before
    // CoUninitialize runs.
    bool ok = [&]() {
        ComPtr<IWICImagingFactory> factory;
        HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_PPV_ARGS(&factory));
        if (FAILED(hr)) return fail("WIC factory", hr);
        // The length -1 makes the count include the terminating zero, so n is the full size of the
        // buffer.
        int n = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
        std::wstring wide(n > 0 ? static_cast<size_t>(n) : 1, L'\0');
        if (n > 0) MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide.data(), n);
        ComPtr<IWICBitmapDecoder> decoder;
        hr = factory->CreateDecoderFromFilename(wide.c_str(), nullptr, GENERIC_READ,
                                                WICDecodeMetadataCacheOnDemand, &decoder);
        if (FAILED(hr)) return fail("opening", hr);
        ComPtr<IWICBitmapFrameDecode> frame;
        hr = decoder->GetFrame(0, &frame);
        if (FAILED(hr)) return fail("frame 0", hr);
        ComPtr<IWICFormatConverter> converter;
        hr = factory->CreateFormatConverter(&converter);
        if (SUCCEEDED(hr)) {
            // Palette, grey and other formats come out as four bytes a pixel in the order B, G, R,
            // A, which a little-endian uint32_t reads as 0xAARRGGBB.
            hr = converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppBGRA,
                                       WICBitmapDitherTypeNone, nullptr, 0.0,
                                       WICBitmapPaletteTypeCustom);
        }
        if (FAILED(hr)) return fail("conversion to BGRA", hr);
        UINT w = 0;
        UINT h = 0;
        hr = converter->GetSize(&w, &h);
        // The limit keeps the byte count within a UINT: 16384 x 16384 x 4 is 1073741824.
        if (FAILED(hr) || w == 0 || h == 0 || w > 16384 || h > 16384) return fail("size", hr);
        // The caller's image is first changed here, so a failure before this point leaves it as it
        // was.
        image.width = w;
        image.height = h;
        image.pixels.assign(static_cast<size_t>(w) * h, 0);
        hr = converter->CopyPixels(nullptr, w * 4, static_cast<UINT>(image.pixels.size() * 4),
                                   reinterpret_cast<BYTE*>(image.pixels.data()));
        if (FAILED(hr)) return fail("reading pixels", hr);
        return true;
    }();
    if (SUCCEEDED(init)) CoUninitialize();
    return ok;
}

}  // namespace corvane::test
