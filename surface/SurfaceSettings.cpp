// SurfaceSettings.cpp: the surface settings of the stored items. Pure code.
#include "surface/SurfaceSettings.h"

#include <algorithm>

SurfaceSettings SurfaceSettingsOf(const ConfigItems& items)
{
    SurfaceSettings s;
    switch (items.meshMipMaps) {
    case 0: s.meshMipLevels = 1; break;
    case 1: s.meshMipLevels = 4; break;
    default: s.meshMipLevels = 0; break;
    }
    s.normalMaps = items.meshNormalMaps != 0;
    s.bumpMaps = items.meshBumpMaps != 0;
    s.specularMaps = items.meshSpecularMaps != 0;
    s.emissiveMaps = items.meshEmissiveMaps != 0;
    // Stored as read (the file is the user's); used within their meaning.
    s.mfdFilter = std::clamp(items.mfdFilter, 0, 1);
    s.mfdTransparency = static_cast<float>(std::clamp(items.mfdTransparency, 0, 100)) / 100.0f;
    return s;
}
