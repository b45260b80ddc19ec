// Screenshot.cpp: window capture (BitBlt into a DIB section) and PNG encoding (WIC).
#include "host/session/Screenshot.h"

#include <wincodec.h>
#include <wrl/client.h>

#include <cstdio>
#include <cstring>
#include <vector>

using Microsoft::WRL::ComPtr;

namespace host {

namespace {

std::string HResultText(const char* what, HRESULT hr)
{
    char text[96];
    // snprintf cuts the text at 95 characters and still ends it with a zero. The cast matches
    // %08lX, which shows E_FAIL as 0x80004005.
    std::snprintf(text, sizeof text, "%s failed (0x%08lX)", what, static_cast<unsigned long>(hr));
    return text;
}

std::wstring Widen(const std::string& text)
{
    // The length -1 makes both calls count the terminating zero, so "ab" gives n = 3. The resize
    // below drops that zero again. When the conversion fails, n is 0 and the result is an empty
    // string.
    int n = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
    std::wstring wide(n > 0 ? static_cast<size_t>(n) : 1, L'\0');
    if (n > 0) MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(), n);
    wide.resize(wcslen(wide.c_str()));
    return wide;
}

// COM must be initialised on the calling thread, or CoCreateInstance fails. Later steps run only
// while hr is a success, so hr keeps the first failure and error names the stage it belongs to.
HRESULT EncodePng(const std::string& path, UINT width, UINT height, const std::vector<BYTE>& rows,
                  UINT stride, std::string& error)
{
    ComPtr<IWICImagingFactory> factory;
    HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_PPV_ARGS(&factory));
    if (FAILED(hr)) return error = HResultText("WIC factory", hr), hr;
    ComPtr<IWICStream> stream;
    hr = factory->CreateStream(&stream);
    if (SUCCEEDED(hr)) hr = stream->InitializeFromFilename(Widen(path).c_str(), GENERIC_WRITE);
    if (FAILED(hr)) return error = HResultText("opening the file", hr), hr;
    ComPtr<IWICBitmapEncoder> encoder;
    hr = factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder);
    if (SUCCEEDED(hr)) hr = encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache);
    if (FAILED(hr)) return error = HResultText("PNG encoder", hr), hr;
    ComPtr<IWICBitmapFrameEncode> frame;
    hr = encoder->CreateNewFrame(&frame, nullptr);
    if (SUCCEEDED(hr)) hr = frame->Initialize(nullptr);
    if (SUCCEEDED(hr)) hr = frame->SetSize(width, height);
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    if (SUCCEEDED(hr)) hr = frame->SetPixelFormat(&format);
    // SetPixelFormat writes back the format the encoder will really use. The rows are handed over
    // unconverted as 24-bit BGR, so any other answer has to count as a failure.
    if (SUCCEEDED(hr) && format != GUID_WICPixelFormat24bppBGR) hr = E_FAIL;
    if (SUCCEEDED(hr)) {
        hr = frame->WritePixels(height, stride, static_cast<UINT>(rows.size()),
                                const_cast<BYTE*>(rows.data()));
    }
    // WIC wants the frame committed before the encoder; the encoder's commit completes the file.
    if (SUCCEEDED(hr)) hr = frame->Commit();
    if (SUCCEEDED(hr)) hr = encoder->Commit();
    if (FAILED(hr)) error = HResultText("PNG frame", hr);
    return hr;
}

}  // namespace

bool Capture::AllBlack() const
{
    // Only the width * 3 colour bytes of each row are read, not the padding up to stride. A
    // capture without rows counts as black.
    for (UINT y = 0; y < height; ++y) {
        const BYTE* row = rows.data() + static_cast<size_t>(y) * stride;
        for (UINT i = 0; i < width * 3; ++i) {
            if (row[i] != 0) return false;
        }
    }
    return true;
}

namespace {

// Copies width x height pixels from the top left of dc.
bool CaptureFromDc(HDC dc, UINT width, UINT height, Capture& capture)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = static_cast<LONG>(width);
    info.bmiHeader.biHeight = -static_cast<LONG>(height);  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;

    HDC memoryDc = CreateCompatibleDC(dc);
    void* bits = nullptr;
    // The DIB owns the memory that bits points to, so the pixels must be copied out before
    // DeleteObject. A 32-bit row has no padding, which puts pixel (x, y) at byte (y * width + x) *
    // 4.
    HBITMAP dib = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool copied = false;
    if (memoryDc && dib && bits) {
        HGDIOBJ old = SelectObject(memoryDc, dib);
        copied = BitBlt(memoryDc, 0, 0, static_cast<int>(width), static_cast<int>(height), dc, 0,
                        0, SRCCOPY) != FALSE;
        // GDI may batch its calls, so the flush makes sure BitBlt is done before the code reads
        // bits directly. The old bitmap is selected back because a bitmap still selected into a DC
        // cannot be deleted.
        GdiFlush();
        SelectObject(memoryDc, old);
    }
    if (copied) {
        capture.width = width;
        capture.height = height;
        // Rounds the row up to a multiple of 4: width 5 gives 15 bytes and a stride of 16, width 4
        // gives 12 and stays 12. The padding keeps the zeros from assign.
        capture.stride = (width * 3 + 3) & ~3u;
        capture.rows.assign(static_cast<size_t>(capture.stride) * height, 0);
        const BYTE* src = static_cast<const BYTE*>(bits);
        for (UINT y = 0; y < height; ++y) {
            for (UINT x = 0; x < width; ++x) {
                const BYTE* p = src + (static_cast<size_t>(y) * width + x) * 4;
                BYTE* q = capture.rows.data() + static_cast<size_t>(y) * capture.stride + x * 3;
                q[0] = p[0];
                q[1] = p[1];
                q[2] = p[2];
            }
        }
    }
    if (dib) DeleteObject(dib);
    if (memoryDc) DeleteDC(memoryDc);
    return copied;
}

}  // namespace

bool CaptureWindow(HWND window, Capture& capture, std::string& error)
{
    RECT rc = {};
    // The left and top of a client rectangle are 0, so right and bottom are its size. A minimised
    // window has an empty one and is refused here.
    if (!window || !GetClientRect(window, &rc) || rc.right <= 0 || rc.bottom <= 0) {
        error = "no window to capture";
        return false;
    }
    HDC windowDc = GetDC(window);
    if (!windowDc) {
        error = "GetDC failed";
        return false;
    }
    const bool copied = CaptureFromDc(windowDc, static_cast<UINT>(rc.right),
                                      static_cast<UINT>(rc.bottom), capture);
    // The DC goes back whether or not the copy worked. After a failed copy, capture still holds
    // what it held before.
    ReleaseDC(window, windowDc);
    if (!copied) error = "BitBlt from the window failed";
    return copied;
}

bool WritePng(const Capture& capture, const std::string& path, std::string& error)
{
    if (capture.rows.empty()) {
        error = "nothing captured";
        return false;
    }
    return SUCCEEDED(
        EncodePng(path, capture.width, capture.height, capture.rows, capture.stride, error));
}

bool MakeFolders(const std::string& path)
{
    if (path.empty()) return true;
    std::string partial;
    // Each separator, and the end of the path, closes one folder. For "C:\a\b" partial is "C:"
    // (skipped), then "C:\a", then "C:\a\b". A folder that exists already is no failure.
    for (size_t i = 0; i <= path.size(); ++i) {
        char c = i < path.size() ? path[i] : '\0';
        if (c == '\\' || c == '/' || c == '\0') {
            // Skip drive roots ("C:") and the empty start of an absolute path.
            if (!partial.empty() && partial.back() != ':') {
                if (!CreateDirectoryA(partial.c_str(), nullptr) &&
                    GetLastError() != ERROR_ALREADY_EXISTS) {
                    return false;
                }
            }
        }
        if (c) partial += c;
    }
    // ERROR_ALREADY_EXISTS is also what a plain file of that name gives, so the attributes decide
    // whether the path really is a folder.
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace host
