// TextureLoader.cpp: texture files, shared textures and extended maps.
#include "surface/TextureLoader.h"

#include "client/D3D11Helpers.h"
#include "platform/dds/D3DX11Dds.h"
#include "platform/dds/DdsFormat.h"
#include "surface/SurfaceSettings.h"
#include "surface/TextureNames.h"

#include <cstdio>
#include <vector>

namespace {

// A DDS file shorter than its magic and header is no texture; one above this size is not
// read (no texture the client draws comes near it).
constexpr long kMinFileSize = 128;
// The 512L keeps the product in long, the type that ftell returns: 536,870,912 still fits the
// 32-bit long of Windows.
constexpr long kMaxFileSize = 512L * 1024 * 1024;

// The whole file; false when it cannot be opened or read, or its size is out of range.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    // Binary mode matters: text mode would translate line ends, and the count read could then
    // differ from the size measured below.
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    // A failed seek or ftell gives -1, which the range check below refuses along with files that
    // are too short.
    const long size = ok ? std::ftell(file) : -1;
    // Measuring left the position at the end of the file; without the seek back to the start,
    // fread would get nothing.
    ok = ok && size >= kMinFileSize && size <= kMaxFileSize && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        // An allocation failure is caught here so that the file is still closed and the caller
        // sees an ordinary false.
        try {
            bytes.resize(size_t(size));
        } catch (...) {
            ok = false;
        }
    }
    // A short read counts as failure, and the bytes are then cleared, so a caller never gets half
    // a file.
    ok = ok && std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    std::fclose(file);
    if (!ok) bytes.clear();
    return ok;
}

// The size test comes first, so that fewer than four bytes are refused without indexing past the
// end.
bool HasDdsMagic(const std::vector<uint8_t>& bytes)
{
    return bytes.size() >= 4 && bytes[0] == 'D' && bytes[1] == 'D' && bytes[2] == 'S' &&
           bytes[3] == ' ';
}

// Levels of a chain from w x h down to 1 x 1.
UINT FullChain(UINT w, UINT h)
{
    // Both sides halve rounding down and stop at 1, until the longer one gets there: 8 x 2 goes 4
    // x 1, 2 x 1, 1 x 1, which makes 4 levels.
    UINT levels = 1;
    while (w > 1 || h > 1) {
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
        ++levels;
    }
    return levels;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Life
// ---------------------------------------------------------------------------------------------

TextureLoader::TextureLoader(Services& services, SurfaceRegistry& registry)
    : services(services), registry(registry), device(services.Device()),
      context(services.Context())
{
}

// ---------------------------------------------------------------------------------------------
// Textures
// ---------------------------------------------------------------------------------------------

D3D11Surface* TextureLoader::LoadTexture(const char* name, int flags)
{
    // None for a null name or a path too long. The reported path is then put together separately,
    // uncut, so that the progress line and the surface can still name it.
    const std::optional<std::string> path = TextureFilePath(name);
    const std::string shownPath = path ? *path : std::string("Textures\\") + (name ? name : "");
    if (path) {
        // The lookup runs whatever the flags say, so a texture once shared is returned even to a
        // caller that did not ask for sharing. It comes before any file access or progress line.
        if (D3D11Surface* shared = registry.FindShared(*path)) return shared;
    }

    std::unique_ptr<D3D11Surface> s;
    // LoadImageFile returns a surface even on failure, so s stays null only when there was no
    // usable path.
    if (path) s = LoadImageFile(*path);
    if (!s) {
        // Too long a path is not found; the surface still carries the name asked for.
        s = std::make_unique<D3D11Surface>(device);
        s->fromFile = true;
        s->alphaFormat = false;
        s->name = shownPath;
    }
    // The texture, not the surface, tells success from failure; both outcomes register the surface
    // and return it.
    if (s->texture) {
        // The flag is a bit: flags of 8 or 9 share the texture, 1 does not.
        if (flags & kTextureShared)
            registry.HoldShared(s.get());
        else
            registry.Hold(s.get());
        services.SplashMessage(
            ReportLine("Loading texture: %s", shownPath, kTextureReportSize).c_str(),
            kReportTextureLoaded);
    } else {
        // Held apart, so that no mesh binds it and the manager destroys it in the end.
        registry.HoldNotFound(s.get());
        services.SplashMessage(
            ReportLine("Texture not found: %s", shownPath, kTextureReportSize).c_str(),
            kReportTextureNotFound);
    }
    // The registry already holds the pointer. Letting the unique_ptr destroy the surface here
    // would leave the registry and the caller with a dangling one.
    return s.release();
}

std::unique_ptr<D3D11Surface> TextureLoader::LoadImageFile(const std::string& path)
{
    // Name and flags are set before anything can fail, so each early return below hands back a
    // surface that is named but has no texture.
    auto s = std::make_unique<D3D11Surface>(device);
    s->fromFile = true;
    s->alphaFormat = false;
    s->name = path;

    std::vector<uint8_t> bytes;
    if (device == nullptr || !ReadWholeFile(path, bytes) || !HasDdsMagic(bytes)) return s;
    D3DX11_IMAGE_INFO info = {};
    if (FAILED(D3DX11GetImageInfoFromMemory(bytes.data(), bytes.size(), &info))) return s;

    D3DX11_IMAGE_LOAD_INFO load;
    load.Width = info.Width;
    load.Height = info.Height;
    load.Depth = 1;
    load.FirstMipLevel = 0;
    // The setting is passed on as it is. LoadBumpMap, which creates its texture itself, has to
    // turn it into a level count.
    load.MipLevels = UINT(SurfaceSettingsOf(services.Items()).meshMipLevels);
    // An immutable texture cannot be drawn to or written later, which is why
    // TextureManager::AcquireDC first has a file texture made renderable.
    load.Usage = D3D11_USAGE_IMMUTABLE;
    load.BindFlags = D3D11_BIND_SHADER_RESOURCE;
    load.CpuAccessFlags = 0;
    load.MiscFlags = 0;
    // Size and format stay those of the file, so the top level needs no resampling; only the mip
    // filter has a scaling method.
    load.Format = info.Format;
    load.Filter = D3DX11_FILTER_NONE;
    load.MipFilter = D3DX11_FILTER_LINEAR;
    load.pSrcInfo = &info;

    ComPtr<ID3D11ShaderResourceView> view;
    if (FAILED(D3DX11CreateShaderResourceViewFromMemory(device, bytes.data(), bytes.size(), &load,
                                                        &view)))
        return s;
    ComPtr<ID3D11Resource> resource;
    view->GetResource(&resource);
    ComPtr<ID3D11Texture2D> texture;
    // A DDS file can also hold a texture that is not 2D. The interface query then fails, and the
    // surface goes back without a texture.
    if (!resource || FAILED(resource.As(&texture))) return s;

    // The fields are filled only after the last step that can fail, so a surface with a texture
    // also has its view, format and size.
    s->texture = texture;
    s->view = view;
    s->hasView = true;
    s->viewFormat = info.Format;
    s->width = info.Width;
    s->height = info.Height;
    s->alphaFormat = dds::IsAlphaFormat(dds::DxgiFormat(uint32_t(info.Format)));
    return s;
}

// ---------------------------------------------------------------------------------------------
// Extended maps
// ---------------------------------------------------------------------------------------------

void TextureLoader::ReportFoundMap(D3D11Surface* map, const char* format)
{
    registry.Hold(map);
    services.SplashMessage(ReportLine(format, map->name, kMapReportSize).c_str(),
                           kReportMapLoaded);
}

D3D11Surface* TextureLoader::LoadMap(const std::string& path, const char* format)
{
    std::unique_ptr<D3D11Surface> s = LoadImageFile(path);
    // A missing map is no error and gets no progress line; the empty surface is destroyed on
    // return, never having been registered.
    if (!s->texture) return nullptr;
    ReportFoundMap(s.get(), format);
    return s.release();
}

D3D11Surface* TextureLoader::LoadNormalMap(const std::string& path)
{
    return LoadMap(path, "Loading normal map: %s");
}

D3D11Surface* TextureLoader::LoadSpecularMap(const std::string& path)
{
    return LoadMap(path, "Loading specular map: %s");
}

D3D11Surface* TextureLoader::LoadEmissiveMap(const std::string& path)
{
    return LoadMap(path, "Loading emissive map: %s");
}

D3D11Surface* TextureLoader::LoadBumpMap(const std::string& path)
{
    // The height map is only a source: it stays with this function and is never registered, so
    // each early return frees it.
    std::unique_ptr<D3D11Surface> heights = LoadImageFile(path);
    if (!heights->texture) return nullptr;

    const SurfaceSettings settings = SurfaceSettingsOf(services.Items());
    const UINT chain = FullChain(heights->width, heights->height);
    // A setting of 0 or less means the full chain, and a larger one is capped by it. For 256 x 64
    // the chain is 9 levels: 0 gives 9, 4 gives 4, 12 gives 9.
    UINT levels = settings.meshMipLevels <= 0 ? chain : UINT(settings.meshMipLevels);
    if (levels > chain) levels = chain;

    auto normals = std::make_unique<D3D11Surface>(device);
    normals->fromFile = true;
    normals->alphaFormat = false;
    normals->name = path;
    normals->width = heights->width;
    normals->height = heights->height;
    normals->viewFormat = DXGI_FORMAT_BC1_UNORM;

    D3D11_TEXTURE2D_DESC desc = TextureDesc(heights->width, heights->height,
                                            DXGI_FORMAT_BC1_UNORM, D3D11_BIND_SHADER_RESOURCE);
    desc.MipLevels = levels;
    // A size that is not a whole number of 4 x 4 blocks cannot be BC1: no map, nothing left.
    if (FAILED(CreateTexture(device, desc, nullptr, 0, normals->texture))) return nullptr;
    // Without a shader view the map could not be sampled, so it is given up before the conversion
    // is run.
    if (normals->GetShaderView() == nullptr) return nullptr;

    // The conversion writes into an existing texture, so the target had to be created first.
    // Heights come from the red channel, scaled by the configured amplitude.
    const HRESULT hr = D3DX11ComputeNormalMap(context, heights->texture.Get(), 0,
                                              D3DX11_CHANNEL_RED, settings.bumpAmplitude,
                                              normals->texture.Get());
    // Released before the result is checked, so the height map goes on success and failure alike.
    heights->ReleaseAll();
    heights.reset();
    if (FAILED(hr)) return nullptr;
    ReportFoundMap(normals.get(), "Loading bump map: %s");
    return normals.release();
}

ExtendedMaps TextureLoader::LoadExtendedMaps(const D3D11Surface* texture)
{
    ExtendedMaps maps;
    if (texture == nullptr || !texture->texture || texture->name.empty()) return maps;
    const SurfaceSettings settings = SurfaceSettingsOf(services.Items());
    const std::string& name = texture->name;

    // The normal map comes before the bump map, so that a converted bump map can take its place;
    // if the bump map fails to load, the normal map stays.
    if (settings.normalMaps) {
        if (auto path = ExtendedMapPath(name, ExtendedMap::Normal))
            maps.normal = LoadNormalMap(*path);
    }
    if (settings.bumpMaps) {
        if (auto path = ExtendedMapPath(name, ExtendedMap::Bump)) {
            if (D3D11Surface* bump = LoadBumpMap(*path)) {
                // The converted bump map replaces the normal map, which no one else holds.
                if (maps.normal != nullptr) registry.ReleaseSurface(maps.normal);
                maps.normal = bump;
            }
        }
    }
    if (settings.specularMaps) {
        if (auto path = ExtendedMapPath(name, ExtendedMap::Specular))
            maps.specular = LoadSpecularMap(*path);
    }
    if (settings.emissiveMaps) {
        if (auto path = ExtendedMapPath(name, ExtendedMap::Emissive))
            maps.emissive = LoadEmissiveMap(*path);
    }
    return maps;
}
