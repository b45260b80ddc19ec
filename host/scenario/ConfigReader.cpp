// ConfigReader.cpp: the numbered configuration parameters in a scenario: the "config" section
// and the timeline's config events, by the parameters' names or numbers. Each value's type
// is the one its number fixes. No Windows header.
#include "host/scenario/SectionReaders.h"

#include <cstdio>
#include <cstdlib>

namespace host {

namespace {

// Reads configuration parameters in two steps: JSON is first checked and turned into ConfigSetting
// records, and these are then applied to a HostConfig. ReadConfigSetting does the checking for one
// key, and ReadConfig collects an object's settings in order. ReadConfigSection applies them only
// once the whole section has passed. ApplyConfigSetting does no checking of its own and relies on
// the ranges enforced here.
bool ReadConfigSetting(JsonReader& r, const std::string& key, const Json& v, ConfigSetting& out,
                       const std::string& path)
{
    int number = ConfigParamNumber(key);
    if (number == 0) {
        // Also the parameter's number as the key.
        char* end = nullptr;
        // The whole key must be digits for this to count: "14" leaves end at the terminator, while
        // "14x" leaves it at 'x' and is refused. An empty key would also leave end at a
        // terminator, hence the separate test.
        long n = std::strtol(key.c_str(), &end, 10);
        if (!key.empty() && *end == '\0' && ConfigParamName(static_cast<int>(n))) {
            number = static_cast<int>(n);
        }
    }
    const std::string at = path + "." + key;
    if (number == 0) return r.Fail(at, "not a configuration parameter");
    out = ConfigSetting{};
    out.number = number;
    switch (number) {
    case CFGPRM_CSPHERETEXTURE:
        if (!v.is_string()) return r.Fail(at, "expected a string");
        out.text = v.get<std::string>();
        // One byte of the array is kept for the terminating NUL, so 255 characters fit and 256 are
        // refused.
        if (out.text.size() >= sizeof(HostConfig::cSphereTexture)) {
            return r.Fail(at, "longer than 255 characters");
        }
        return true;
    case CFGPRM_STARRENDERPRM: {
        if (!r.Keys(v, at, {"brightest", "limit", "minBrightness", "logarithmic"})) return false;
        // Keys left out take the host's defaults, not the values in force. A setting that names
        // only "limit" therefore puts the other three back to their defaults.
        out.star = HostConfig{}.starPrm;
        return r.Number(v, "brightest", out.star.mag_hi, at) &&
               r.Number(v, "limit", out.star.mag_lo, at) &&
               r.Number(v, "minBrightness", out.star.brt_min, at) &&
               r.Bool(v, "logarithmic", out.star.map_log, at);
    }
    case CFGPRM_SURFACEREFLECT:
    case CFGPRM_SURFACERIPPLE:
    case CFGPRM_SURFACELIGHTS:
    case CFGPRM_ATMHAZE:
    case CFGPRM_ATMFOG:
    case CFGPRM_CLOUDS:
    case CFGPRM_CLOUDSHADOWS:
    case CFGPRM_LOCALLIGHT:
        if (!v.is_boolean()) return r.Fail(at, "expected true or false");
        // Switches travel in the same double as the numbers; ApplyConfigSetting takes anything but
        // 0.0 as on.
        out.value = v.get<bool>() ? 1.0 : 0.0;
        return true;
    case CFGPRM_PLANETARIUMFLAG:
        // The type test comes first because get would throw on a string or an object. A double
        // holds every 32-bit whole number exactly, so the largest flag word, 4294967295, comes
        // through unchanged.
        if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > 0xFFFFFFFFll) {
            return r.Fail(at, "expected a flag word (0 or more)");
        }
        out.value = static_cast<double>(v.get<long long>());
        return true;
    case CFGPRM_AMBIENTLEVEL:
        if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > 255) {
            return r.Fail(at, "expected a whole number from 0 to 255");
        }
        out.value = static_cast<double>(v.get<long long>());
        return true;
    case CFGPRM_SURFACEMAXLEVEL:
        if (!v.is_number_integer() || v.get<long long>() < -1000 || v.get<long long>() > 1000) {
            return r.Fail(at, "expected a whole number");
        }
        out.value = static_cast<double>(v.get<long long>());
        return true;
    // Of the parameters in the name table, only backgroundIntensity gets here; it has no range
    // limit.
    default:
        if (!v.is_number()) return r.Fail(at, "expected a number");
        out.value = v.get<double>();
        return true;
    }
}

}  // namespace

// Settings read before a failure stay in out, so a caller must not use the list after false. A
// parameter given both by name and by number yields two settings, and the later one wins when they
// are applied in order.
bool ReadConfig(JsonReader& r, const Json& j, std::vector<ConfigSetting>& out,
                const std::string& path)
{
    if (!r.IsObject(j, path)) return false;
    for (auto it = j.begin(); it != j.end(); ++it) {
        ConfigSetting s;
        if (!ReadConfigSetting(r, it.key(), it.value(), s, path)) return false;
        out.push_back(s);
    }
    return true;
}

// Because settings are gathered first, a bad entry leaves config entirely unchanged, even when
// good entries precede it.
bool ReadConfigSection(JsonReader& r, const Json& scenario, HostConfig& config)
{
    auto o = scenario.find("config");
    if (o == scenario.end()) return true;
    std::vector<ConfigSetting> settings;
    if (!ReadConfig(r, *o, settings, "config")) return false;
    for (const ConfigSetting& c : settings) ApplyConfigSetting(config, c);
    return true;
}

// The casts to int and uint32_t need values within the target's range, since converting an
// out-of-range double is undefined. A setting built by other means must keep to the reader's
// limits. Numbers not listed change nothing.
void ApplyConfigSetting(HostConfig& c, const ConfigSetting& s)
{
    bool on = s.value != 0.0;
    switch (s.number) {
    case CFGPRM_SURFACEMAXLEVEL: c.surfaceMaxLevel = static_cast<int>(s.value); break;
    case CFGPRM_SURFACEREFLECT: c.surfaceReflect = on; break;
    case CFGPRM_SURFACERIPPLE: c.surfaceRipple = on; break;
    case CFGPRM_SURFACELIGHTS: c.surfaceLights = on; break;
    case CFGPRM_ATMHAZE: c.atmHaze = on; break;
    case CFGPRM_ATMFOG: c.atmFog = on; break;
    case CFGPRM_CLOUDS: c.clouds = on; break;
    case CFGPRM_CLOUDSHADOWS: c.cloudShadows = on; break;
    case CFGPRM_PLANETARIUMFLAG: c.planetariumFlag = static_cast<uint32_t>(s.value); break;
    case CFGPRM_STARRENDERPRM: c.starPrm = s.star; break;
    case CFGPRM_AMBIENTLEVEL: c.ambientLevel = static_cast<uint32_t>(s.value); break;
    case CFGPRM_CSPHERETEXTURE:
        // snprintf cuts the text to the array's size and terminates it, whatever the length of
        // s.text.
        std::snprintf(c.cSphereTexture, sizeof c.cSphereTexture, "%s", s.text.c_str());
        break;
    case CFGPRM_CSPHEREINTENS: c.cSphereIntensity = s.value; break;
    case CFGPRM_LOCALLIGHT: c.localLights = on; break;
    default: break;
    }
}

}  // namespace host
