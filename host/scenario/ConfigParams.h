// ConfigParams.h: the host's numbered configuration parameters, as a graphics client reads
// them through GraphicsClient::GetConfigParam(number): a pointer to a value whose type the
// number fixes. No Windows header.
#pragma once

#include "sdk/VandrelRecords.h"

#include <string_view>

namespace host {

struct HostConfig {
    int surfaceMaxLevel = 8;       //  1 int: maximum surface resolution level (0: mesh planets)
    bool surfaceReflect = true;    //  2 water reflections
    bool surfaceRipple = false;    //  3 water ripples
    bool surfaceLights = true;     //  4 night lights
    bool atmHaze = true;           //  7 atmospheric haze
    bool atmFog = true;            //  8 fog
    bool clouds = true;            //  9 cloud layers
    bool cloudShadows = true;      // 10 cloud shadows
    uint32_t planetariumFlag = 0;  // 11 display switches (PLN_*)
    StarRenderPrm starPrm = {0.0, 6.0, 0.1, true};  // 12
    uint32_t ambientLevel = 15;                     // 14 0 .. 255
    char cSphereTexture[256] = {};                  // 19 background image name, empty: none
    double cSphereIntensity = 0.5;                  // 20
    bool localLights = true;                        // 21 local light sources
};

// The value of parameter number, none for numbers the host does not have.
const void* ConfigParamPointer(const HostConfig& config, int number);

// Scenario names of the parameters ("ambientLevel") and their numbers; 0 for unknown names.
int ConfigParamNumber(std::string_view name);
const char* ConfigParamName(int number);  // none for unknown numbers

}  // namespace host
