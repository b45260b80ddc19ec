// OverlayReader.cpp: the "overlay" section: what the host draws in Render2DOverlay through the
// client (panel, MFD surfaces, HUD, blits, device-context frames), the textures it requests
// when a run begins and the surface calls it tries. Everything is off by default. No Windows
// header.
#include "host/scenario/SectionReaders.h"

namespace host {

namespace {

// Appends the numbers listed under key to out, keeping their order and any duplicates. An absent
// key is no error and leaves out as it was. Both lo and hi are allowed values. When an entry is
// bad, the ones before it have already been appended, so callers should not use out after a false
// return.
bool IntList(JsonReader& r, const Json& j, const char* key, std::vector<int>& out, int lo, int hi,
             const std::string& path)
{
    auto it = j.find(key);
    if (it == j.end()) return true;
    const std::string at = JsonReader::At(path, key);
    if (!it->is_array()) return r.Fail(at, "expected a list of whole numbers");
    for (const Json& n : *it) {
        // The value is compared as long long before it is narrowed, so 4294967296 is refused
        // instead of wrapping to 0. The type test has to stay first, since get would throw on a
        // string.
        if (!n.is_number_integer() || n.get<long long>() < lo || n.get<long long>() > hi) {
            return r.Fail(at, "expected whole numbers from " + std::to_string(lo) + " to " +
                                  std::to_string(hi));
        }
        out.push_back(static_cast<int>(n.get<long long>()));
    }
    return true;
}

bool ReadOverlayTexture(JsonReader& r, const Json& t, OverlayTexture& texture,
                        const std::string& item)
{
    if (!(r.Keys(t, item, {"name", "flags", "blitAt"}) && r.String(t, "name", texture.name, item) &&
          r.Integer(t, "flags", texture.flags, item, 0, 0xFFFF))) {
        return false;
    }
    // A name has no default, so a missing key ends up here in the same way as an empty string.
    if (texture.name.empty()) return r.Fail(item + ".name", "expected a file name");
    if (auto b = t.find("blitAt"); b != t.end()) {
        // The array and size tests guard the indexing after them: reading a const JSON array past
        // its end is undefined.
        if (!b->is_array() || b->size() != 2 || !(*b)[0].is_number_integer() ||
            !(*b)[1].is_number_integer()) {
            return r.Fail(item + ".blitAt", "expected [x, y] of integers");
        }
        // The position is not limited to a range here, so negative coordinates pass. [10, 20]
        // becomes {10.0, 20.0, 0.0}; without the key, blitAt holds no value and no blit is asked
        // for.
        texture.blitAt =
            VECTOR3{double((*b)[0].get<long long>()), double((*b)[1].get<long long>()), 0.0};
    }
    return true;
}

// true / false, or the panel's settings (which turn it on).
bool ReadPanel(JsonReader& r, const Json& j, OverlaySpec& o, const std::string& path)
{
    auto p = j.find("panel");
    if (p == j.end()) return true;
    if (p->is_boolean()) {
        o.panel = p->get<bool>();
        return true;
    }
    const std::string at = path + ".panel";
    // The panel is switched on before its settings are read, so an empty object is enough to show
    // it with the defaults of OverlaySpec.
    o.panel = true;
    if (!(r.Keys(*p, at, {"mesh", "texture", "scale", "offset"}) &&
          r.String(*p, "mesh", o.panelMesh, at) && r.String(*p, "texture", o.panelTexture, at) &&
          r.Positive(*p, "scale", o.panelScale, at))) {
        return false;
    }
    // Fractions are accepted here, unlike in blitAt. A missing offset leaves panelOffset without a
    // value, which means the bottom left of the window and is not the same as [0, 0].
    if (auto off = p->find("offset"); off != p->end()) {
        if (!off->is_array() || off->size() != 2 || !(*off)[0].is_number() ||
            !(*off)[1].is_number()) {
            return r.Fail(at + ".offset", "expected [x, y]");
        }
        o.panelOffset = VECTOR3{(*off)[0].get<double>(), (*off)[1].get<double>(), 0.0};
    }
    return true;
}

}  // namespace

bool ReadOverlaySection(JsonReader& r, const Json& scenario, OverlaySpec& o)
{
    auto section = scenario.find("overlay");
    if (section == scenario.end()) return true;
    const Json& j = *section;
    const std::string path = "overlay";
    // The chain stops at the first reader that fails, so the error concerns the first fault in
    // this order, not in the order of the file. missingMfds runs from 0 to 10 because there are 11
    // MFD surfaces, and dcFrames has the same upper limit as the scenario's own frame count.
    return r.Keys(j, path,
                  {"panel", "mfds", "missingMfds", "mfdSize", "hud", "blits", "dcFrames",
                   "textures", "surfaceCalls"}) &&
           ReadPanel(r, j, o, path) && r.Bool(j, "mfds", o.mfds, path) &&
           IntList(r, j, "missingMfds", o.missingMfds, 0, 10, path) &&
           r.Integer(j, "mfdSize", o.mfdSize, path, 1, 4096) && r.Bool(j, "hud", o.hud, path) &&
           r.Bool(j, "blits", o.blits, path) &&
           IntList(r, j, "dcFrames", o.dcFrames, 0, 100000000, path) &&
           r.Records(j, "textures", path, o.textures, ReadOverlayTexture) &&
           r.Bool(j, "surfaceCalls", o.surfaceCalls, path);
}

}  // namespace host
