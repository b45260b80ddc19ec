// BaseReader.cpp: a surface base of a body: where it stands, its ground tiles (the host's quads
// in the base's frame or one-group meshes, each with its texture) and its structures (meshes
// placed in the base's frame, drawn before or after the shadows) with their shadow geometry.
// Angles are degrees in the file and radians in the records. No Windows header.
#include "host/scenario/SectionReaders.h"

#include <cmath>

namespace host {

namespace {

// [a, b] of finite numbers, both above 0 when `positive`.
bool Pair(JsonReader& r, const Json& j, const char* key, double (&out)[2], bool positive,
          const std::string& path)
{
    auto it = j.find(key);
    if (it == j.end()) return true;
    const std::string at = JsonReader::At(path, key);
    if (!it->is_array() || it->size() != 2) return r.Fail(at, "expected two numbers");
    double v[2] = {0, 0};
    for (size_t i = 0; i < 2; ++i) {
        const Json& e = (*it)[i];
        if (!e.is_number()) return r.Fail(at, "expected two numbers");
        v[i] = e.get<double>();
        if (!std::isfinite(v[i])) return r.Fail(at, "expected finite numbers");
        if (positive && !(v[i] > 0.0)) return r.Fail(at, "expected numbers above 0");
    }
    out[0] = v[0];
    out[1] = v[1];
    return true;
}

bool ReadTile(JsonReader& r, const Json& j, BaseTileSpec& t, const std::string& at)
{
    return r.Keys(j, at, {"mesh", "texture", "centre", "extent"}) &&
           r.String(j, "mesh", t.mesh, at) && r.String(j, "texture", t.texture, at) &&
           Pair(r, j, "centre", t.centre, false, at) && Pair(r, j, "extent", t.extent, true, at);
}

// A mesh name alone, or {"mesh", "offset", "elevation"}.
bool ReadStructure(JsonReader& r, const Json& j, BaseStructureSpec& s, const std::string& at)
{
    if (j.is_string()) {
        s.mesh = j.get<std::string>();
    } else if (!(r.Keys(j, at, {"mesh", "offset", "elevation"}) &&
                 r.String(j, "mesh", s.mesh, at) && r.Vector(j, "offset", s.offset, at) &&
                 r.Number(j, "elevation", s.elevation, at))) {
        return false;
    }
    return !s.mesh.empty() || r.Fail(at + ".mesh", "a structure needs a mesh");
}

}  // namespace

bool ReadBase(JsonReader& r, const Json& j, BaseSpec& b, const std::string& path)
{
    return r.Keys(j, path,
                  {"name", "lng", "lat", "alt", "size", "heading", "tiles", "before", "after",
                   "shadows"}) &&
           r.String(j, "name", b.name, path) && r.Angle(j, "lng", b.longitude, path) &&
           r.Angle(j, "lat", b.latitude, path) && r.Number(j, "alt", b.altitude, path) &&
           r.Positive(j, "size", b.size, path) && r.Angle(j, "heading", b.heading, path) &&
           (!b.name.empty() || r.Fail(path + ".name", "a base needs a name")) &&
           r.Records(j, "tiles", path, b.tiles, ReadTile) &&
           r.Records(j, "before", path, b.before, ReadStructure) &&
           r.Records(j, "after", path, b.after, ReadStructure) &&
           r.Records(j, "shadows", path, b.shadows, ReadStructure);
}

// ---------------------------------------------------------------------------------------------
// Fuzzing
// ---------------------------------------------------------------------------------------------

int FuzzBaseRecord(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), data ? size : 0);
    const Json j = ParseJson(text, true);
    if (j.is_discarded()) return 0;
    JsonReader r;
    BaseSpec base;
    if (ReadBase(r, j, base, "bases[0]")) {
        // What a read base promises the world that places it.
        if (base.name.empty() || !(base.size > 0)) return 1;
        for (const BaseTileSpec& t : base.tiles)
            if (!(t.extent[0] > 0) || !(t.extent[1] > 0)) return 1;
    } else if (r.error.empty()) {
        return 1;  // a refusal always says where
    }
    return 0;
}

}  // namespace host
