// TextureNames.cpp: texture and extended-map paths, progress lines.
#include "surface/TextureNames.h"

#include <cstdio>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Paths
// ---------------------------------------------------------------------------------------------

std::optional<std::string> TextureFilePath(const char* name)
{
    if (name == nullptr) return std::nullopt;
    std::string path = "Textures\\";
    path += name;
    // The prefix takes 9 characters, so a name of up to 250 fits into the 259 allowed.
    if (path.size() > kMaxTexturePath) return std::nullopt;
    return path;
}

const char* ExtendedMapSuffix(ExtendedMap map)
{
    switch (map) {
    case ExtendedMap::Normal: return "_norm";
    case ExtendedMap::Bump: return "_bump";
    case ExtendedMap::Specular: return "_spec";
    case ExtendedMap::Emissive: return "_ems";
    }
    return "";
}

std::optional<std::string> ExtendedMapPath(const std::string& texturePath, ExtendedMap map)
{
    // substr(dot) below keeps the dot itself, so none is added: "Textures\hull.dds" is cut at 13
    // and gives "Textures\hull_norm.dds".
    const std::size_t dot = texturePath.find('.');
    if (dot == std::string::npos) return std::nullopt;
    std::string path = texturePath.substr(0, dot);
    path += ExtendedMapSuffix(map);
    path += texturePath.substr(dot);
    // The suffix can push a valid texture path over the limit: from 255 characters, "_ems" gives
    // 259 and passes, "_norm" gives 260 and is refused.
    if (path.size() > kMaxTexturePath) return std::nullopt;
    return path;
}

// ---------------------------------------------------------------------------------------------
// Progress lines
// ---------------------------------------------------------------------------------------------

std::string ReportLine(const char* format, const std::string& path, std::size_t bufferSize)
{
    if (format == nullptr || bufferSize == 0) return {};
    std::vector<char> buffer(bufferSize, '\0');
    // snprintf returns the length the whole line would need, so a large n only means a cut line;
    // just a negative one is an error.
    const int n = std::snprintf(buffer.data(), bufferSize, format, path.c_str());
    if (n < 0) return {};
    // Built from the C string, so the result ends at the terminator and leaves out the buffer's
    // unused zeros.
    return std::string(buffer.data());
}
