// PlanetTextures.cpp: file reads and view creation of the planet texture readers. The byte
// checks are PlanetFiles.cpp's; this file only opens, seeks, reads and hands bytes to the
// DDS layer.
#include "planet/PlanetTextures.h"

#include "planet/PlanetFiles.h"
#include "platform/dds/D3DX11Dds.h"

#include <wrl/client.h>

#include <cstdio>
#include <new>
#include <vector>

using Microsoft::WRL::ComPtr;

namespace {

// ---------------------------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------------------------

class File {
public:
    // A null path and a failed open both leave file_ null, so callers need only the one open()
    // test. Binary mode keeps byte counts and offsets equal to those on disk.
    explicit File(const char* path) : file_(path ? std::fopen(path, "rb") : nullptr) {}
    ~File()
    {
        if (file_) std::fclose(file_);
    }
    // A copy would close the same handle twice.
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool open() const { return file_ != nullptr; }

    // The file's size in bytes; -1 when it cannot be told.
    int64_t Size()
    {
        // Needs an open file. The seek leaves the position at the end, which does no harm because
        // ReadAt seeks before every read.
        if (_fseeki64(file_, 0, SEEK_END) != 0) return -1;
        return _ftelli64(file_);
    }

    // Exactly `count` bytes from `offset`; false on a failed seek or a short read.
    bool ReadAt(int64_t offset, void* out, size_t count)
    {
        if (_fseeki64(file_, offset, SEEK_SET) != 0) return false;
        // A count of 0 succeeds without touching out, so an empty vector's data() pointer may be
        // passed.
        return count == 0 || std::fread(out, 1, count, file_) == count;
    }

private:
    std::FILE* file_;
};

// The whole file; false when it cannot be opened, sized, allocated or read in full.
bool ReadWholeFile(const char* path, std::vector<uint8_t>& bytes)
{
    // Cleared first, so the early returns below leave it empty whatever the caller passed in.
    bytes.clear();
    File file(path);
    if (!file.open()) return false;
    const int64_t size = file.Size();
    // Where size_t has 32 bits, a larger file would otherwise be cut down by the cast below and
    // read only in part.
    if (size < 0 || uint64_t(size) > SIZE_MAX) return false;
    try {
        bytes.resize(size_t(size));
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!file.ReadAt(0, bytes.data(), bytes.size())) {
        // A short read may have filled part of the buffer; callers must not see it as file
        // contents.
        bytes.clear();
        return false;
    }
    return true;
}

}  // namespace

bool ReadPlanetFile(const char* path, std::vector<uint8_t>& bytes)
{
    return ReadWholeFile(path, bytes);
}

namespace {

// ---------------------------------------------------------------------------------------------
// Views
// ---------------------------------------------------------------------------------------------

// One immutable view of the image's width, height and format, with `mipLevels` levels (the
// file's own when 0), unfiltered.
HRESULT CreateImageView(ID3D11Device* device, const uint8_t* data, size_t size, UINT mipLevels,
                        ID3D11ShaderResourceView** view)
{
    // The image's own description comes first because the load settings below copy its size and
    // format. With both unchanged there is nothing to scale or convert, hence no filter.
    D3DX11_IMAGE_INFO info = {};
    HRESULT hr = D3DX11GetImageInfoFromMemory(data, size, &info);
    if (FAILED(hr)) return E_FAIL;
    D3DX11_IMAGE_LOAD_INFO load;
    load.Width = info.Width;
    load.Height = info.Height;
    load.Depth = 1;
    load.FirstMipLevel = 0;
    // LoadTextureArchive passes 0 to keep the file's levels, while the two single-image readers
    // pass 1 for the top level alone.
    load.MipLevels = mipLevels != 0 ? mipLevels : info.MipLevels;
    load.Usage = D3D11_USAGE_IMMUTABLE;
    load.BindFlags = D3D11_BIND_SHADER_RESOURCE;
    load.CpuAccessFlags = 0;
    load.MiscFlags = 0;
    load.Format = info.Format;
    load.Filter = D3DX11_FILTER_NONE;
    load.MipFilter = D3DX11_FILTER_NONE;
    load.pSrcInfo = nullptr;
    hr = D3DX11CreateShaderResourceViewFromMemory(device, data, size, &load, view);
    // Every failure becomes E_FAIL, so callers never see the DDS layer's own codes.
    return FAILED(hr) ? E_FAIL : S_OK;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Readers
// ---------------------------------------------------------------------------------------------

int LoadTextureArchive(ID3D11Device* device, const char* path, int maxCount,
                       ID3D11ShaderResourceView** views)
{
    // Nothing is written to views on this path or when the file cannot be read; a caller that
    // looks past the returned count must clear the array itself.
    if (!device || !views || maxCount <= 0) return 0;
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes)) return 0;
    int count = 0;
    uint64_t offset = 0;
    ArchiveImageSpan span;
    while (count < maxCount &&
           NextArchiveImage(bytes.data(), bytes.size(), offset, span) == ArchiveStep::Image) {
        // The view is held here until it is known to be good; Detach then hands its reference to
        // the caller's array without releasing it.
        ComPtr<ID3D11ShaderResourceView> view;
        if (SUCCEEDED(CreateImageView(device, bytes.data() + span.offset, size_t(span.size), 0,
                                      &view)))
            views[count++] = view.Detach();
        // The offset moves on even when no view was made, but count does not. With three images of
        // which the second fails, views[0] and views[1] hold the first and third, and 2 is
        // returned.
        offset = span.offset + span.size;
    }
    return count;
}

HRESULT LoadArchiveImage(ID3D11Device* device, const char* path, int64_t offset,
                         ID3D11ShaderResourceView** view)
{
    if (!view) return E_FAIL;
    *view = nullptr;
    if (!device || !path || offset < 0) return E_FAIL;
    File file(path);
    if (!file.open()) return E_FAIL;
    const int64_t fileSize = file.Size();
    if (fileSize < 0) return E_FAIL;

    uint8_t head[kArchiveHeaderBytes] = {};
    // The order matters: only once offset is known not to pass the end is the difference
    // non-negative and fit for the unsigned cast. In a 1000-byte file, offset 900 leaves 100
    // bytes, too few for a header, so nothing is read.
    const bool headRead = offset <= fileSize &&
                          uint64_t(fileSize - offset) >= kArchiveHeaderBytes &&
                          file.ReadAt(offset, head, sizeof head);
    ArchiveImageSpan span;
    // An unread header goes in with length 0, so a bad offset and a bad header are refused at the
    // same place.
    if (CheckArchiveImageHeader(head, headRead ? sizeof head : 0, offset, uint64_t(fileSize),
                                span) != ArchiveImageStatus::Ok)
        return E_FAIL;

    std::vector<uint8_t> image;
    try {
        image.resize(size_t(span.size));
    } catch (const std::bad_alloc&) {
        return E_FAIL;
    }
    if (!file.ReadAt(offset, image.data(), image.size())) return E_FAIL;
    // Works on this function's own copy of the image, and must run before the view is made, since
    // CreateImageView reads the description from these same bytes.
    if (!MakeTopLevelOnly(image.data(), image.size())) return E_FAIL;
    return CreateImageView(device, image.data(), image.size(), 1, view);
}

HRESULT LoadTextureFile(ID3D11Device* device, const char* name, ID3D11ShaderResourceView** view)
{
    if (!view) return E_FAIL;
    *view = nullptr;
    // The extra 16 bytes hold the nine characters of the "Textures\" prefix.
    char path[kPlanetFileNameBuffer + 16];
    if (!device || !ComposePlanetFileName("Textures\\", name, path, sizeof path)) return E_FAIL;
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes) || !IsDdsFileData(bytes.data(), bytes.size()))
        return E_FAIL;
    return CreateImageView(device, bytes.data(), bytes.size(), 1, view);
}
