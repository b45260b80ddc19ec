// AnimationReader.cpp: a vessel's "animations": each with its default and starting state and
// a tree of components, each moving a mesh of the vessel (or some of its groups) by a
// rotation, translation or scaling while the state runs through its range. Angles are degrees
// in the file, radians in the records. No Windows header.
#include "host/scenario/SectionReaders.h"

#include <climits>

namespace host {

namespace {

constexpr int kMaxComponentDepth = 16;

// Group numbers 0 .. 4294967295: a client must survive numbers past its groups.
bool ReadGroups(JsonReader& r, const Json& j, AnimationComponentSpec& c, const std::string& at)
{
    return r.List(j, "groups", at, [&](const Json& g, const std::string& a) {
        if (!g.is_number_integer() || g.get<long long>() < 0 ||
            g.get<long long>() > 4294967295LL) {
            return r.Fail(a, "expected a group number 0 .. 4294967295");
        }
        c.groups.push_back(uint32_t(g.get<long long>()));
        return true;
    });
}

// The one transform of a component: rotate, translate, scale, or none.
bool ReadTransform(JsonReader& r, const Json& j, AnimationComponentSpec& c, const std::string& at)
{
    using Kind = AnimationComponentSpec::Kind;
    const int given = int(j.contains("rotate")) + int(j.contains("translate")) +
                      int(j.contains("scale"));
    if (given > 1) return r.Fail(at, "at most one of rotate, translate and scale");
    if (auto it = j.find("rotate"); it != j.end()) {
        const std::string p = at + ".rotate";
        c.kind = Kind::Rotate;
        return r.Keys(*it, p, {"ref", "axis", "angle"}) && r.Vector(*it, "ref", c.ref, p) &&
               r.Vector(*it, "axis", c.axis, p) && r.Angle(*it, "angle", c.angle, p);
    }
    if (auto it = j.find("translate"); it != j.end()) {
        const std::string p = at + ".translate";
        c.kind = Kind::Translate;
        return r.Keys(*it, p, {"shift"}) && r.Vector(*it, "shift", c.shift, p);
    }
    if (auto it = j.find("scale"); it != j.end()) {
        const std::string p = at + ".scale";
        c.kind = Kind::Scale;
        return r.Keys(*it, p, {"ref", "scale"}) && r.Vector(*it, "ref", c.ref, p) &&
               r.Vector(*it, "scale", c.scale, p);
    }
    c.kind = Kind::None;
    return true;
}

bool ReadComponent(JsonReader& r, const Json& j, AnimationComponentSpec& c, const std::string& at,
                   int depth)
{
    if (depth > kMaxComponentDepth) return r.Fail(at, "components nest too deep");
    int mesh = -1;
    if (!r.Keys(j, at, {"range", "mesh", "groups", "rotate", "translate", "scale", "children"}) ||
        !r.Integer(j, "mesh", mesh, at, INT_MIN, INT_MAX) || !ReadGroups(r, j, c, at) ||
        !ReadTransform(r, j, c, at)) {
        return false;
    }
    c.mesh = mesh;
    if (auto range = j.find("range"); range != j.end()) {
        if (!range->is_array() || range->size() != 2 || !(*range)[0].is_number() ||
            !(*range)[1].is_number()) {
            return r.Fail(at + ".range", "expected [from, to]");
        }
        c.state0 = (*range)[0].get<double>();
        c.state1 = (*range)[1].get<double>();
    }
    return r.List(j, "children", at, [&](const Json& child, const std::string& a) {
        c.children.emplace_back();
        return ReadComponent(r, child, c.children.back(), a, depth + 1);
    });
}

bool ReadAnimation(JsonReader& r, const Json& j, AnimationSpec& a, const std::string& at)
{
    if (!r.Keys(j, at, {"default", "state", "components"}) ||
        !r.Number(j, "default", a.defaultState, at)) {
        return false;
    }
    a.state = a.defaultState;
    if (!r.Number(j, "state", a.state, at)) return false;
    return r.List(j, "components", at, [&](const Json& c, const std::string& p) {
        a.components.emplace_back();
        return ReadComponent(r, c, a.components.back(), p, 0);
    });
}

}  // namespace

bool ReadAnimations(JsonReader& r, const Json& vessel, std::vector<AnimationSpec>& animations,
                    const std::string& path)
{
    return r.Records(vessel, "animations", path, animations, ReadAnimation);
}

}  // namespace host
