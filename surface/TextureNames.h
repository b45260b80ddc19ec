// TextureNames.h: the paths of texture files and of their extended maps, and the progress
// lines reported while they load. Pure code: no windows.h, no Direct3D header.
//
// Paths are composed without a size limit of their own and then refused when they exceed
// kMaxTexturePath characters (the length that the Windows ANSI file functions open), so a
// path that does not fit is "not found", never a truncated other file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

constexpr std::size_t kMaxTexturePath = 259;

// Kinds of the loading screen's progress lines.
enum : uint32_t {
    kReportTextureLoaded = 1,
    kReportTextureNotFound = 2,
    kReportMapLoaded = 5,
};

// Buffers the progress lines are formatted into; a longer line is cut (it is cosmetic).
constexpr std::size_t kTextureReportSize = 256;
constexpr std::size_t kMapReportSize = 128;

// "Textures\" + name; none for a null name or a path longer than kMaxTexturePath.
std::optional<std::string> TextureFilePath(const char* name);

// The extended maps of a texture, named by suffix.
enum class ExtendedMap { Normal, Bump, Specular, Emissive };
const char* ExtendedMapSuffix(ExtendedMap map);  // "_norm", "_bump", "_spec", "_ems"

// The map's path from the texture's path: cut at the first '.' into stem and extension, then
// stem + suffix + "." + extension ("Textures\a.b\hull.dds" gives "Textures\a_norm.b\hull.dds").
// None for a path without '.' or a result longer than kMaxTexturePath.
std::optional<std::string> ExtendedMapPath(const std::string& texturePath, ExtendedMap map);

// A progress line: `format` with one "%s" for the path, cut to bufferSize - 1 characters.
std::string ReportLine(const char* format, const std::string& path, std::size_t bufferSize);
