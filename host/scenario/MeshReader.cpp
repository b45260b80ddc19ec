// MeshReader.cpp: the "meshes" section: named meshes with what a Wavefront OBJ file cannot say,
// per group (flags, a second texture, the MFD or panel surface a panel group shows). No
// Windows header.
#include "host/scenario/SectionReaders.h"

#include <algorithm>
#include <cstdint>

namespace host {

namespace {

// A group settings object; the group is named by its name in the file or its number.
bool ReadMeshGroup(JsonReader& r, const Json& g, MeshGroupSpec& spec, const std::string& at)
{
    // The numbers go into plain locals first because the matching fields of spec are optionals.
    // They are copied further down only when the key is present, so a given 0 stays distinct from
    // no value at all.
    int flags = 0;
    int mfd = 0;
    int surface = 0;
    int material = 0;
    int texture = 0;
    // userFlags travels through an int, so its range ends at 0x7FFFFFFF and the top bit cannot be
    // given. materialIndex and textureIndex take the whole int32 range on purpose: a value such as
    // -2 must reach the client unchanged.
    if (!(r.Keys(g, at, {"group", "userFlags", "texture2", "texture2Weight", "mfd", "surface",
                         "materialIndex", "textureIndex", "setIndex", "empty"}) &&
          r.Bool(g, "empty", spec.empty, at) &&
          r.Integer(g, "userFlags", flags, at, 0, 0x7FFFFFFF) &&
          r.Integer(g, "materialIndex", material, at, INT32_MIN, INT32_MAX) &&
          r.Integer(g, "textureIndex", texture, at, INT32_MIN, INT32_MAX) &&
          r.String(g, "texture2", spec.texture2, at) &&
          r.Number(g, "texture2Weight", spec.texture2Weight, at) &&
          r.Integer(g, "mfd", mfd, at, 0, 10) && r.Integer(g, "surface", surface, at, 0, 1000))) {
        return false;
    }
    auto which = g.find("group");
    if (which == g.end()) return r.Fail(at + ".group", "name the group (its name or number)");
    // A string sets spec.name and leaves index at -1; anything else has to be an integer from 0 to
    // 65535 and leaves name empty.
    if (which->is_string())
        spec.name = which->get<std::string>();
    else if (!r.Integer(g, "group", spec.index, at, 0, 65535))
        return false;
    if (g.contains("userFlags")) spec.userFlags = static_cast<uint32_t>(flags);
    if (g.contains("mfd")) spec.mfd = mfd;
    if (g.contains("surface")) spec.surface = surface;
    if (g.contains("materialIndex")) spec.materialIndex = material;
    if (g.contains("textureIndex")) spec.textureIndex = texture;
    // Each entry becomes one {position, value} pair, in file order. [3, 65535] is accepted and [3,
    // 65536] is refused. The type and size tests come first in the condition, so that no element
    // is read from something that is not a pair of integers, and the ranges make the narrowing to
    // int below lossless.
    const bool indices = r.List(g, "setIndex", at, [&](const Json& pair, const std::string& a) {
        if (!pair.is_array() || pair.size() != 2 || !pair[0].is_number_integer() ||
            !pair[1].is_number_integer() || pair[0].get<long long>() < 0 ||
            pair[0].get<long long>() > 0x7FFFFFFF || pair[1].get<long long>() < 0 ||
            pair[1].get<long long>() > 65535) {
            return r.Fail(a, "expected [position, vertex number 0 .. 65535]");
        }
        spec.setIndices.emplace_back(int(pair[0].get<long long>()), int(pair[1].get<long long>()));
        return true;
    });
    if (!indices) return false;
    // This tests whether the optionals hold a value, not what the value is: mfd 0 together with
    // surface 0 is refused just like mfd 3 with surface 5.
    if (spec.mfd && spec.surface) return r.Fail(at, "a group shows an MFD or a surface, not both");
    return true;
}

// The file defaults to the mesh's name.
bool ReadMesh(JsonReader& r, const Json& j, MeshSpec& m, const std::string& path)
{
    if (!r.Keys(j, path, {"name", "file", "groups"}) || !r.String(j, "name", m.name, path) ||
        !r.String(j, "file", m.file, path)) {
        return false;
    }
    if (m.name.empty()) return r.Fail(path + ".name", "a mesh needs a name");
    // After this, a mesh that is read successfully has a file as well as a name: {"name": "hull"}
    // gives file "hull". The name check has to come first, or an empty name would be copied here.
    if (m.file.empty()) m.file = m.name;
    return r.Records(j, "groups", path, m.groups, ReadMeshGroup);
}

}  // namespace

bool ReadMeshesSection(JsonReader& r, const Json& scenario, std::vector<MeshSpec>& meshes)
{
    return r.List(scenario, "meshes", "", [&](const Json& item, const std::string& at) {
        MeshSpec m;
        if (!ReadMesh(r, item, m, at)) return false;
        // The new mesh is compared with those already accepted, before it is added, so it cannot
        // match itself and the error points at the later of the two. The comparison is exact,
        // including case. Scenario::FindMesh returns the first match, which is unambiguous only
        // because of this check.
        bool twice = std::any_of(meshes.begin(), meshes.end(),
                                 [&](const MeshSpec& other) { return other.name == m.name; });
        if (twice) return r.Fail(at + ".name", "\"" + m.name + "\" is there twice");
        meshes.push_back(m);
        return true;
    });
}

}  // namespace host
