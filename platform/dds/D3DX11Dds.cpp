// Direct3D glue of the DDS layer: load info resolution, level assembly (file levels,
// conversions, generated levels), texture and view creation, and the normal-map conversion
// between textures through a staging copy.
#include "platform/dds/D3DX11Dds.h"

#include "platform/d3dx/LiveObjects.h"
#include "platform/dds/ImageCodec.h"
#include "platform/dds/NormalMap.h"

#include <wrl/client.h>

#include <cstring>
#include <new>
#include <vector>

using Microsoft::WRL::ComPtr;

namespace {

// ---------------------------------------------------------------------------------------------
// Load info
// ---------------------------------------------------------------------------------------------

bool IsSentinel(UINT value) { return value == D3DX11_DEFAULT || value == D3DX11_FROM_FILE; }

// The settled form of a load request. PlanTexture fills it, AssembleLevels and CreateTexture build
// from it, and the view creation reads its format and level count.
struct TexturePlan {
    dds::DxgiFormat format = dds::DxgiFormat::Unknown;
    UINT firstLevel = 0;  // the file's level that becomes level 0
    UINT levels = 0;
    UINT width = 0, height = 0;  // of level 0 of the texture
    D3D11_USAGE usage = D3D11_USAGE_DEFAULT;
    UINT bindFlags = D3D11_BIND_SHADER_RESOURCE;
    UINT cpuAccessFlags = 0;
    UINT miscFlags = 0;
};

// format is written even when the answer is false, so it may be used only after a true result.
bool FormatOfRequest(DXGI_FORMAT requested, dds::DxgiFormat& format)
{
    format = dds::DxgiFormat(uint32_t(requested));
    return dds::IsKnownFormat(format);
}

// Checks the load info against the image and settles every value it leaves to the file.
HRESULT PlanTexture(const dds::DdsDescription& desc, const D3DX11_IMAGE_LOAD_INFO& info,
                    TexturePlan& plan)
{
    // The image is never rescaled: a size must be left open (a sentinel or 0) or match the file
    // exactly.
    const auto sizeAgrees = [](UINT requested, UINT own) {
        return IsSentinel(requested) || requested == 0 || requested == own;
    };
    if (!sizeAgrees(info.Width, desc.width) || !sizeAgrees(info.Height, desc.height))
        return E_INVALIDARG;
    if (!IsSentinel(info.Depth) && info.Depth > 1) return E_INVALIDARG;

    // The limits come from the full chain down from the image size, not from the levels stored in
    // the file, because levels the file lacks can be generated.
    const UINT full = dds::FullMipCount(desc.width, desc.height);
    plan.firstLevel = IsSentinel(info.FirstMipLevel) ? 0 : info.FirstMipLevel;
    if (plan.firstLevel >= full) return E_INVALIDARG;
    plan.width = dds::MipEdge(desc.width, plan.firstLevel);
    plan.height = dds::MipEdge(desc.height, plan.firstLevel);
    const UINT chain = full - plan.firstLevel;
    // Takes what the file still has from firstLevel on: 5 stored levels with firstLevel 2 give 3.
    // If firstLevel lies past the stored levels, the plan asks for one level, which AssembleLevels
    // then has to generate.
    if (info.MipLevels == D3DX11_FROM_FILE)
        plan.levels = desc.mipCount > plan.firstLevel ? desc.mipCount - plan.firstLevel : 1;
    else if (info.MipLevels == D3DX11_DEFAULT || info.MipLevels == 0)
        plan.levels = chain;
    else
        plan.levels = info.MipLevels < chain ? info.MipLevels : chain;

    // For these four fields only the sentinels mean "not given". A zero is taken literally, so
    // BindFlags 0 asks for a texture without any binding, unlike Width or MipLevels, where 0
    // leaves the choice open.
    plan.usage = IsSentinel(info.Usage) ? D3D11_USAGE_DEFAULT : D3D11_USAGE(info.Usage);
    plan.bindFlags = IsSentinel(info.BindFlags) ? UINT(D3D11_BIND_SHADER_RESOURCE) : info.BindFlags;
    plan.cpuAccessFlags = IsSentinel(info.CpuAccessFlags) ? 0 : info.CpuAccessFlags;
    plan.miscFlags = IsSentinel(info.MiscFlags) ? 0 : info.MiscFlags;

    // A GDI-compatible texture needs a BGRA layout. When the format is left open it is switched to
    // that layout, which may force a conversion; an explicit request for another format is refused
    // further down.
    const bool gdi = (plan.miscFlags & D3D11_RESOURCE_MISC_GDI_COMPATIBLE) != 0;
    const bool fromFile = info.Format == DXGI_FORMAT_FROM_FILE || info.Format == DXGI_FORMAT_UNKNOWN ||
                          UINT(info.Format) == D3DX11_DEFAULT;
    if (fromFile) {
        plan.format = gdi ? dds::DxgiFormat::B8G8R8A8_UNorm : desc.format;
    } else if (!FormatOfRequest(info.Format, plan.format)) {
        return E_INVALIDARG;
    }
    if (gdi && plan.format != dds::DxgiFormat::B8G8R8A8_UNorm) return E_INVALIDARG;
    // Direct3D 11 wants the top level of a block-compressed texture to be a multiple of 4 on both
    // edges. The test uses the planned size, so a file that passes at level 0 can fail with a
    // later firstLevel: a top level of 6x6 is refused.
    if (dds::IsBlockCompressed(plan.format) && (plan.width % 4 != 0 || plan.height % 4 != 0))
        return E_INVALIDARG;
    return S_OK;
}

// ---------------------------------------------------------------------------------------------
// Levels
// ---------------------------------------------------------------------------------------------

dds::LevelView ViewOf(const dds::DdsImage& image, UINT level)
{
    // Borrows the level's bytes without copying them, so the view is usable only while the image's
    // data stays in place.
    const dds::DdsLevel& l = image.levels[level];
    dds::LevelView view;
    view.format = image.desc.format;
    view.width = l.width;
    view.height = l.height;
    view.data = l.data;
    view.size = l.slicePitch;
    view.rowPitch = l.rowPitch;
    return view;
}

// The texture's levels as upload records. File levels in the planned format are used in
// place; converted and generated levels are kept in `owned`.
HRESULT AssembleLevels(const dds::DdsImage& image, const TexturePlan& plan,
                       std::vector<dds::ImageLevel>& owned,
                       std::vector<D3D11_SUBRESOURCE_DATA>& uploads)
{
    const UINT fileLevels = image.desc.mipCount;
    const UINT end = plan.firstLevel + plan.levels;  // one past the last level of the file's chain
    const bool convert = plan.format != image.desc.format;
    // An exclusive bound. If firstLevel is already past the stored levels, the bound lies at or
    // below it and the loop below does not run.
    const UINT fromFile = end < fileLevels ? end : fileLevels;

    // Two passes: the first completes `owned`, the second takes pointers into it. Adding to
    // `owned` after the second pass has begun could leave the upload records dangling.
    owned.reserve(plan.levels);
    for (UINT level = plan.firstLevel; level < fromFile; ++level) {
        if (!convert) continue;
        dds::ImageLevel converted;
        if (!dds::ConvertLevel(ViewOf(image, level), plan.format, converted)) return E_OUTOFMEMORY;
        owned.push_back(std::move(converted));
    }
    if (end > fileLevels) {
        // Levels the file lacks, from its last level down; those above firstLevel are skipped.
        std::vector<dds::ImageLevel> generated;
        // Generation always starts at the file's last level, so levels above firstLevel have to be
        // made too and are dropped afterwards. With 1 file level, firstLevel 3 and 2 levels
        // wanted, end is 5: levels 1 to 4 are generated, skip is 2, and levels 3 and 4 are kept.
        if (!dds::GenerateMipLevels(ViewOf(image, fileLevels - 1), end - fileLevels, plan.format,
                                    generated))
            return E_FAIL;
        const UINT skip = plan.firstLevel > fileLevels ? plan.firstLevel - fileLevels : 0;
        for (UINT i = skip; i < generated.size(); ++i) owned.push_back(std::move(generated[i]));
    }

    uploads.clear();
    // `owned` holds converted levels first and generated ones after them, both in rising order, so
    // one running index matches them to the levels visited here.
    size_t next = 0;
    for (UINT level = plan.firstLevel; level < end; ++level) {
        D3D11_SUBRESOURCE_DATA data = {};
        // The only case that points straight into the file's image; all other levels come from
        // `owned`.
        if (level < fileLevels && !convert) {
            data.pSysMem = image.levels[level].data;
            data.SysMemPitch = UINT(image.levels[level].rowPitch);
            data.SysMemSlicePitch = UINT(image.levels[level].slicePitch);
        } else {
            // Stops with an error if generation returned fewer levels than asked for, instead of
            // reading past the end.
            if (next >= owned.size()) return E_FAIL;
            const dds::ImageLevel& l = owned[next++];
            // The record points into this vector's storage, so `owned` must outlive the texture
            // creation that reads `uploads`.
            data.pSysMem = l.bytes.data();
            data.SysMemPitch = UINT(l.rowPitch);
            data.SysMemSlicePitch = UINT(l.bytes.size());
        }
        uploads.push_back(data);
    }
    return S_OK;
}

// The path shared by the texture and the view functions: read the DDS data, settle the plan,
// assemble the levels, create. It can throw std::bad_alloc from its vectors, which both callers
// catch.
HRESULT CreateTexture(ID3D11Device* device, const void* data, size_t size,
                      const D3DX11_IMAGE_LOAD_INFO* loadInfo, ComPtr<ID3D11Texture2D>& texture,
                      TexturePlan& plan)
{
    if (!device || !data) return E_INVALIDARG;
    dds::DdsImage image;
    const dds::DdsStatus status = dds::ReadDds(data, size, image);
    if (status != dds::DdsStatus::Ok) return HResultOfDdsStatus(status);

    const D3DX11_IMAGE_LOAD_INFO defaults = {};
    HRESULT hr = PlanTexture(image.desc, loadInfo ? *loadInfo : defaults, plan);
    if (FAILED(hr)) return hr;

    // `image` and `owned` stay in scope until CreateTexture2D returns, because the records in
    // `uploads` point into them.
    std::vector<dds::ImageLevel> owned;
    std::vector<D3D11_SUBRESOURCE_DATA> uploads;
    hr = AssembleLevels(image, plan, owned, uploads);
    if (FAILED(hr)) return hr;

    D3D11_TEXTURE2D_DESC desc = {};
    desc.Width = plan.width;
    desc.Height = plan.height;
    desc.MipLevels = plan.levels;
    desc.ArraySize = 1;
    desc.Format = DXGI_FORMAT(plan.format);
    desc.SampleDesc.Count = 1;
    desc.Usage = plan.usage;
    desc.BindFlags = plan.bindFlags;
    desc.CPUAccessFlags = plan.cpuAccessFlags;
    desc.MiscFlags = plan.miscFlags;
    // `uploads` has one record per level, matching MipLevels, as Direct3D requires with ArraySize
    // 1. Passing the data at creation also allows an immutable texture, which cannot be filled
    // later.
    hr = device->CreateTexture2D(&desc, uploads.data(), &texture);
    // Tagged only on success, when there is an object to count.
    if (SUCCEEDED(hr)) TrackLiveObject(texture.Get());
    return hr;
}

// ---------------------------------------------------------------------------------------------
// Normal maps
// ---------------------------------------------------------------------------------------------

bool ChannelOf(UINT channel, dds::HeightChannel& out)
{
    // An unknown channel returns false and leaves out unset, so the caller must not use it then.
    switch (channel) {
    case D3DX11_CHANNEL_RED: out = dds::HeightChannel::Red; return true;
    case D3DX11_CHANNEL_GREEN: out = dds::HeightChannel::Green; return true;
    case D3DX11_CHANNEL_BLUE: out = dds::HeightChannel::Blue; return true;
    case D3DX11_CHANNEL_ALPHA: out = dds::HeightChannel::Alpha; return true;
    case D3DX11_CHANNEL_LUMINANCE: out = dds::HeightChannel::Luminance; return true;
    default: return false;
    }
}

// Level 0 of a texture, decoded through a staging copy on the immediate context.
HRESULT ReadLevel0(ID3D11DeviceContext* context, ID3D11Texture2D* texture, dds::Rgba8Image& out)
{
    // A default-usage texture cannot simply be mapped for reading, so its top level is copied to a
    // staging texture, mapped and decoded to RGBA8.
    D3D11_TEXTURE2D_DESC source = {};
    texture->GetDesc(&source);
    dds::DxgiFormat format;
    if (!FormatOfRequest(source.Format, format) || source.ArraySize != 1) return E_INVALIDARG;

    ComPtr<ID3D11Device> device;
    // Taken from the context, so that the staging texture belongs to the device that will do the
    // copy.
    context->GetDevice(&device);
    D3D11_TEXTURE2D_DESC desc = {};
    desc.Width = source.Width;
    desc.Height = source.Height;
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    // The same format as the source, since the copy moves data without converting it.
    desc.Format = source.Format;
    desc.SampleDesc.Count = 1;
    desc.Usage = D3D11_USAGE_STAGING;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    ComPtr<ID3D11Texture2D> staging;
    HRESULT hr = device->CreateTexture2D(&desc, nullptr, &staging);
    if (FAILED(hr)) return hr;
    // A null box copies the whole of subresource 0, the most detailed level.
    context->CopySubresourceRegion(staging.Get(), 0, 0, 0, 0, texture, 0, nullptr);

    D3D11_MAPPED_SUBRESOURCE mapped = {};
    // Without the do-not-wait flag, Map blocks until the GPU has finished the copy. This makes the
    // call a synchronisation point and costly in the middle of a frame.
    hr = context->Map(staging.Get(), 0, D3D11_MAP_READ, 0, &mapped);
    if (FAILED(hr)) return hr;
    // Block-compressed data has one row per four texel rows, rounded up: a height of 10 gives 3
    // rows.
    const size_t rows = dds::IsBlockCompressed(format) ? (size_t(source.Height) + 3) / 4 : source.Height;
    const size_t tightRow = dds::PitchOf(format, source.Width, source.Height).rowPitch;
    dds::LevelView view;
    view.format = format;
    view.width = source.Width;
    view.height = source.Height;
    view.data = static_cast<const uint8_t*>(mapped.pData);
    view.rowPitch = mapped.RowPitch;
    // The driver may pad each row, but the padding after the last one is not counted. With
    // RowPitch 256, a tight row of 200 and 4 rows, the size is 256 * 3 + 200 = 968.
    view.size = size_t(mapped.RowPitch) * (rows - 1) + tightRow;
    // Decoding must finish before Unmap, because the view points into the mapped memory. The
    // result is kept and checked afterwards, so a failed decode is unmapped as well.
    const bool decoded = dds::DecodeImage(view, out);
    context->Unmap(staging.Get(), 0);
    return decoded ? S_OK : E_FAIL;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Images in memory
// ---------------------------------------------------------------------------------------------

HRESULT HResultOfDdsStatus(dds::DdsStatus status)
{
    // Statuses without a case of their own are all reported as E_FAIL.
    switch (status) {
    case dds::DdsStatus::Ok: return S_OK;
    case dds::DdsStatus::NullData: return E_INVALIDARG;
    case dds::DdsStatus::OutOfMemory: return E_OUTOFMEMORY;
    default: return E_FAIL;
    }
}

HRESULT D3DX11GetImageInfoFromMemory(const void* data, size_t size, D3DX11_IMAGE_INFO* info)
{
    if (!data || !info) return E_INVALIDARG;
    // Reads just the description, so no levels are assembled and no device is needed. *info stays
    // untouched when reading fails.
    dds::DdsDescription desc;
    const dds::DdsStatus status = dds::ReadDdsDescription(data, size, desc);
    if (status != dds::DdsStatus::Ok) return HResultOfDdsStatus(status);
    *info = {};
    info->Width = desc.width;
    info->Height = desc.height;
    info->Depth = 1;
    info->ArraySize = 1;
    info->MipLevels = desc.mipCount;
    info->MiscFlags = 0;
    info->Format = DXGI_FORMAT(desc.format);
    info->ResourceDimension = D3D11_RESOURCE_DIMENSION_TEXTURE2D;
    info->ImageFileFormat = D3DX11_IFF_DDS;
    return S_OK;
}

HRESULT D3DX11CreateTexture2DFromMemory(ID3D11Device* device, const void* data, size_t size,
                                        const D3DX11_IMAGE_LOAD_INFO* loadInfo,
                                        ID3D11Texture2D** texture)
{
    if (!texture) return E_INVALIDARG;
    *texture = nullptr;
    // Allocation failures in the layers below arrive as exceptions; they are turned into a result
    // here so that none of them leaves this function.
    try {
        ComPtr<ID3D11Texture2D> created;
        TexturePlan plan;
        // The texture is held by a ComPtr until success is certain; Detach then hands its single
        // reference to the caller, and *texture stays null on failure.
        const HRESULT hr = CreateTexture(device, data, size, loadInfo, created, plan);
        if (FAILED(hr)) return hr;
        *texture = created.Detach();
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT D3DX11CreateShaderResourceViewFromMemory(ID3D11Device* device, const void* data,
                                                 size_t size,
                                                 const D3DX11_IMAGE_LOAD_INFO* loadInfo,
                                                 ID3D11ShaderResourceView** view)
{
    if (!view) return E_INVALIDARG;
    *view = nullptr;
    try {
        ComPtr<ID3D11Texture2D> texture;
        TexturePlan plan;
        HRESULT hr = CreateTexture(device, data, size, loadInfo, texture, plan);
        if (FAILED(hr)) return hr;
        // The view covers the whole planned chain in the planned format, which can differ from the
        // file's when a conversion took place.
        D3D11_SHADER_RESOURCE_VIEW_DESC desc = {};
        desc.Format = DXGI_FORMAT(plan.format);
        desc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
        desc.Texture2D.MostDetailedMip = 0;
        desc.Texture2D.MipLevels = plan.levels;
        ComPtr<ID3D11ShaderResourceView> created;
        hr = device->CreateShaderResourceView(texture.Get(), &desc, &created);
        if (FAILED(hr)) return hr;
        // The view is counted separately from its texture, which CreateTexture has already tagged.
        // The local texture reference ends on return, but the view holds its own, so the texture
        // lives as long as the view.
        TrackLiveObject(created.Get());
        *view = created.Detach();
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

// ---------------------------------------------------------------------------------------------
// Normal maps
// ---------------------------------------------------------------------------------------------

HRESULT D3DX11ComputeNormalMap(ID3D11DeviceContext* context, ID3D11Texture2D* source,
                               UINT flags, UINT channel, FLOAT amplitude,
                               ID3D11Texture2D* destination)
{
    dds::HeightChannel heightChannel;
    // ChannelOf comes last in the chain, so heightChannel is set whenever this check is passed.
    if (!context || !source || !destination || flags != 0 || !ChannelOf(channel, heightChannel))
        return E_INVALIDARG;
    try {
        D3D11_TEXTURE2D_DESC source0 = {}, target = {};
        source->GetDesc(&source0);
        destination->GetDesc(&target);
        dds::DxgiFormat format;
        // The destination is checked before the costly read-back. It needs default usage because
        // it is filled with UpdateSubresource, and the same size as the source because each height
        // texel yields one normal.
        if (!FormatOfRequest(target.Format, format) || target.Usage != D3D11_USAGE_DEFAULT ||
            target.ArraySize != 1 || target.Width != source0.Width || target.Height != source0.Height)
            return E_INVALIDARG;

        dds::Rgba8Image heights;
        HRESULT hr = ReadLevel0(context, source, heights);
        if (FAILED(hr)) return hr;
        dds::Rgba8Image normals;
        if (!dds::ComputeNormalMap(heights, heightChannel, amplitude, normals)) return E_FAIL;
        std::vector<dds::ImageLevel> levels;
        // The level count must match exactly, since the loop below indexes one encoded level for
        // each level of the texture.
        if (!dds::EncodeMipChain(format, normals, target.MipLevels, levels) ||
            levels.size() != target.MipLevels)
            return E_OUTOFMEMORY;
        // With an array size of 1 the subresource index equals the level. UpdateSubresource has
        // taken its copy of the bytes by the time it returns, so `levels` may be freed right after
        // the loop.
        for (UINT level = 0; level < target.MipLevels; ++level)
            context->UpdateSubresource(destination, level, nullptr, levels[level].bytes.data(),
                                       UINT(levels[level].rowPitch), UINT(levels[level].bytes.size()));
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}
