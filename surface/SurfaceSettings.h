// SurfaceSettings.h: what the surface code takes from the stored configuration items: the
// texture levels and extended maps of loaded textures, and how panels show MFDs. Pure code: no
// windows.h, no Direct3D header.
#pragma once

#include "client/ConfigItems.h"

struct SurfaceSettings {
    int meshMipLevels = 0;         // levels of loaded textures: 1, 4, or 0 for the full chain
    float bumpAmplitude = 4.0f;    // height-map slope scale of the bump-map conversion
    bool normalMaps = false;       // the four "Enable mesh ... maps" switches
    bool bumpMaps = false;
    bool specularMaps = false;
    bool emissiveMaps = false;
    int mfdFilter = 1;             // 1 linear, 0 point filtering of MFD surfaces on panels
    float mfdTransparency = 0.9f;  // "MFD transparency" / 100
};

// "Mesh mip maps" 0, 1, 2 give 1, 4 and all levels; another value keeps all levels. No item
// sets the bump-map slope: 4 makes a height step of one grey level show. The items stored as
// read are taken within their meaning: "MFD filter" clamped to 0 .. 1, "MFD transparency" to
// 0 .. 100 percent, the map switches as nonzero or zero.
SurfaceSettings SurfaceSettingsOf(const ConfigItems& items);
