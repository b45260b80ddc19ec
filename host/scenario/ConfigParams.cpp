// ConfigParams.cpp: numbered configuration parameters. No Windows header.
#include "host/scenario/ConfigParams.h"

namespace host {

namespace {

// Links each configuration parameter's scenario name, its number and its field in HostConfig. One
// table serves both name lookups, and a switch turns the number into the field's address. A new
// parameter needs an entry in both, since the lookups do not consult each other.
struct ParamName {
    int number;
    const char* name;
};

constexpr ParamName kNames[] = {
    {CFGPRM_SURFACEMAXLEVEL, "surfaceMaxLevel"},
    {CFGPRM_SURFACEREFLECT, "surfaceReflect"},
    {CFGPRM_SURFACERIPPLE, "surfaceRipple"},
    {CFGPRM_SURFACELIGHTS, "surfaceLights"},
    {CFGPRM_ATMHAZE, "atmHaze"},
    {CFGPRM_ATMFOG, "atmFog"},
    {CFGPRM_CLOUDS, "clouds"},
    {CFGPRM_CLOUDSHADOWS, "cloudShadows"},
    {CFGPRM_PLANETARIUMFLAG, "planetariumFlag"},
    {CFGPRM_STARRENDERPRM, "starRender"},
    {CFGPRM_AMBIENTLEVEL, "ambientLevel"},
    {CFGPRM_CSPHERETEXTURE, "backgroundImage"},
    {CFGPRM_CSPHEREINTENS, "backgroundIntensity"},
    {CFGPRM_LOCALLIGHT, "localLights"},
};

}  // namespace

// The result points into config, so later changes to config show through it, and it must not be
// used after config is gone. The caller has to read it as the field's own type, for example bool
// for clouds and double for cSphereIntensity.
const void* ConfigParamPointer(const HostConfig& config, int number)
{
    switch (number) {
    case CFGPRM_SURFACEMAXLEVEL: return &config.surfaceMaxLevel;
    case CFGPRM_SURFACEREFLECT: return &config.surfaceReflect;
    case CFGPRM_SURFACERIPPLE: return &config.surfaceRipple;
    case CFGPRM_SURFACELIGHTS: return &config.surfaceLights;
    case CFGPRM_ATMHAZE: return &config.atmHaze;
    case CFGPRM_ATMFOG: return &config.atmFog;
    case CFGPRM_CLOUDS: return &config.clouds;
    case CFGPRM_CLOUDSHADOWS: return &config.cloudShadows;
    case CFGPRM_PLANETARIUMFLAG: return &config.planetariumFlag;
    case CFGPRM_STARRENDERPRM: return &config.starPrm;
    case CFGPRM_AMBIENTLEVEL: return &config.ambientLevel;
    // The array itself decays to a pointer to its first character, so the caller gets the text
    // directly.
    case CFGPRM_CSPHERETEXTURE: return config.cSphereTexture;
    case CFGPRM_CSPHEREINTENS: return &config.cSphereIntensity;
    case CFGPRM_LOCALLIGHT: return &config.localLights;
    default: return nullptr;
    }
}

// The match is exact, including case. ReadConfigSetting takes the 0 as a sign to try the key as a
// number instead.
int ConfigParamNumber(std::string_view name)
{
    for (const ParamName& p : kNames) {
        if (name == p.name) return p.number;
    }
    return 0;
}

// ReadConfigSetting also uses the null result to test whether a number is known at all.
const char* ConfigParamName(int number)
{
    for (const ParamName& p : kNames) {
        if (number == p.number) return p.name;
    }
    return nullptr;
}

}  // namespace host
