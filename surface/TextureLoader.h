// TextureLoader.h: DDS files under "Textures\" as surfaces, shared textures by name, and the
// extended maps of mesh textures ("_norm", "_bump", "_spec", "_ems"), with the loading screen's
// progress lines. What it loads is held by the SurfaceRegistry.
//
// Host thread only.
#pragma once

#include "client/Services.h"
#include "surface/D3D11Surface.h"
#include "surface/SurfaceRegistry.h"

#include <memory>
#include <string>

// The host's texture-load flag that makes a texture shared (kept by name, never released).
constexpr int kTextureShared = 8;

// The extended maps of one mesh texture; none where a map is off or missing.
struct ExtendedMaps {
    D3D11Surface* normal = nullptr;    // the "_bump" map's conversion when that loaded
    D3D11Surface* specular = nullptr;
    D3D11Surface* emissive = nullptr;
};

class TextureLoader {
public:
    TextureLoader(Services& services, SurfaceRegistry& registry);

    // "Textures\" + name; a surface without texture when it is missing or unreadable.
    D3D11Surface* LoadTexture(const char* name, int flags);
    // The DDS file at path with the configured mip levels, not held; a surface without texture
    // when the file is missing or unreadable.
    std::unique_ptr<D3D11Surface> LoadImageFile(const std::string& path);
    D3D11Surface* LoadNormalMap(const std::string& path);
    D3D11Surface* LoadSpecularMap(const std::string& path);
    D3D11Surface* LoadEmissiveMap(const std::string& path);
    // The height map at path converted into a BC1 normal map.
    D3D11Surface* LoadBumpMap(const std::string& path);
    // The maps whose switches are on, named after the texture's path.
    ExtendedMaps LoadExtendedMaps(const D3D11Surface* texture);

private:
    // Holds a map that was found and reports it on the loading screen.
    void ReportFoundMap(D3D11Surface* map, const char* format);
    D3D11Surface* LoadMap(const std::string& path, const char* format);

    Services& services;
    SurfaceRegistry& registry;
    ID3D11Device* device;          // borrowed
    ID3D11DeviceContext* context;  // borrowed
};
