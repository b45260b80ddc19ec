// CelestialReader.cpp: the "celestial" section (the host's constellation lines and celestial
// marker lists) and the constellation line file. No Windows header.
//
//   "celestial": {"constellations": [[lng1, lat1, lng2, lat2], ...] (degrees),
//                 "constellationFile": "Constellations.bin",
//                 "markers": [{"name", "colour", "shape", "size", "distfac", "flag", "active",
//                              "labels": [{"lng", "lat", "label": [TEXT, TEXT]}]}]}
#include "host/scenario/SectionReaders.h"

#include <cmath>
#include <cstring>

namespace host {

namespace {

constexpr double kDegree = 3.14159265358979323846 / 180.0;

// Builds the number from its lowest byte up, so the result doesn't depend on the machine's byte
// order: 00 00 80 3F gives 0x3F800000, which is 1.0. Copying the bits avoids an unaligned or
// wrongly typed read.
float ReadFloat(const uint8_t* p)
{
    const uint32_t bits = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                          uint32_t(p[3]) << 24;
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

bool ReadLine(JsonReader& r, const Json& j, ConstellationLineSpec& line, const std::string& at)
{
    if (!j.is_array() || j.size() != 4) {
        return r.Fail(at, "expected [lng1, lat1, lng2, lat2] in degrees");
    }
    // Collected in a local first, so the line is assigned only when all four numbers are good.
    float values[4];
    for (size_t i = 0; i < 4; ++i) {
        if (!j[i].is_number() || !std::isfinite(j[i].get<double>())) {
            return r.Fail(at, "expected [lng1, lat1, lng2, lat2] in degrees");
        }
        // The product is taken in double and then narrowed: 180 becomes about 3.14159.
        values[i] = float(j[i].get<double>() * kDegree);
    }
    line = ConstellationLineSpec{values[0], values[1], values[2], values[3]};
    return true;
}

bool ReadLabel(JsonReader& r, const Json& j, CelestialLabelSpec& label, const std::string& at)
{
    if (!r.Keys(j, at, {"lng", "lat", "label"}) || !r.Angle(j, "lng", label.lng, at) ||
        !r.Angle(j, "lat", label.lat, at)) {
        return false;
    }
    auto texts = j.find("label");
    if (texts == j.end()) return true;
    // A single text fills the first slot and leaves the second as it was.
    if (texts->is_string()) {
        label.label[0] = texts->get<std::string>();
        return true;
    }
    // The label has two slots, so this limit keeps the loop below inside them. Lists of no or one
    // text are accepted too.
    if (!texts->is_array() || texts->size() > 2) {
        return r.Fail(JsonReader::At(at, "label"), "expected a text or a list of two texts");
    }
    for (size_t i = 0; i < texts->size(); ++i) {
        if (!(*texts)[i].is_string()) {
            return r.Fail(JsonReader::At(at, "label"), "expected a text or a list of two texts");
        }
        label.label[i] = (*texts)[i].get<std::string>();
    }
    return true;
}

// Shared by the celestial markers and the surface labels, which differ only in the colour numbers
// they allow; the two wrappers supply the bounds and fit the signature Records calls.
bool ReadMarkerList(JsonReader& r, const Json& j, CelestialMarkerSpec& marker,
                    const std::string& at, int lowestColour, int highestColour)
{
    // Integer fills an int, so the flag is read into one and capped at 0x7FFFFFFF; the conversion
    // to unsigned below then never sees a negative number. A missing flag gives 0, whatever the
    // record held.
    int flag = 0;
    if (!r.Keys(j, at,
                {"name", "colour", "shape", "size", "distfac", "flag", "active", "labels"}) ||
        !r.String(j, "name", marker.name, at) ||
        !r.Integer(j, "colour", marker.colour, at, lowestColour, highestColour) ||
        !r.Integer(j, "shape", marker.shape, at, 0, 6) || !r.Number(j, "size", marker.size, at) ||
        !r.Number(j, "distfac", marker.distfac, at) ||
        !r.Integer(j, "flag", flag, at, 0, 0x7FFFFFFF) || !r.Bool(j, "active", marker.active, at)) {
        return false;
    }
    marker.flag = uint32_t(flag);
    return r.Records(j, "labels", at, marker.labels, ReadLabel);
}

bool ReadMarker(JsonReader& r, const Json& j, CelestialMarkerSpec& marker, const std::string& at)
{
    return ReadMarkerList(r, j, marker, at, 0, 5);
}

}  // namespace

// Visible outside this file because ReadBody uses it for a body's "labels".
bool ReadSurfaceLabelList(JsonReader& r, const Json& j, CelestialMarkerSpec& list,
                          const std::string& at)
{
    return ReadMarkerList(r, j, list, at, -1000000, 1000000);
}

// Each line is 16 bytes, four floats in the order of the record's fields, taken as stored with no
// conversion from degrees. Null data gives an empty list.
std::vector<ConstellationLineSpec> ReadConstellationFile(const uint8_t* data, size_t size)
{
    std::vector<ConstellationLineSpec> lines;
    if (data == nullptr) return lines;
    // The division drops an incomplete last record: 40 bytes give 2 lines and the last 8 are
    // ignored.
    const size_t count = size / 16;
    lines.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = data + i * 16;
        lines.push_back({ReadFloat(p), ReadFloat(p + 4), ReadFloat(p + 8), ReadFloat(p + 12)});
    }
    return lines;
}

// A missing section is fine and leaves the record alone. Only the name of the constellation file
// is stored here; its bytes are decoded separately by ReadConstellationFile.
bool ReadCelestialSection(JsonReader& r, const Json& scenario, CelestialSpec& celestial)
{
    auto o = scenario.find("celestial");
    if (o == scenario.end()) return true;
    const std::string at = "celestial";
    return r.Keys(*o, at, {"constellations", "constellationFile", "markers"}) &&
           r.Records(*o, "constellations", at, celestial.constellations, ReadLine) &&
           r.String(*o, "constellationFile", celestial.constellationFile, at) &&
           r.Records(*o, "markers", at, celestial.markers, ReadMarker);
}

}  // namespace host
