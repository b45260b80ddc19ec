// SurfaceSettings.cpp: the surface settings of the stored items. Pure code.
#include "surface/SurfaceSettings.h"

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
    s.mfdFilter = items.mfdFilter;
    s.mfdTransparency = static_cast<float>(items.mfdTransparency) / 100.0f;
    return s;
}
