// ClientServices.cpp: the host services of vdx::GraphicsClient that a client calls: its 2D
// overlay, popups, numbered settings, visuals, texture paths, instrument surfaces, markers,
// constellations and base geometry.
#include "host/session/HostLog.h"
#include "host/session/HostRuntime.h"
#include "host/session/Overlay.h"
#include "host/world/HostMath.h"
#include "sdk/VandrelAPI.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

using host::Log;
using host::Runtime;

namespace vdx {

namespace {

// "No display here": the pair a client gets for a display the focus vessel does not have.
const VCDISPLAYSPEC kNoDisplay = {-1, -1};

}  // namespace

// Draws nothing unless an overlay exists and this object is the runtime's current client, so a
// second client object that calls it leaves the screen alone. The frame number and time come from
// the host's clock, not from the caller.
void GraphicsClient::Render2DOverlay()
{
    host::HostRuntime& rt = Runtime();
    if (rt.overlay && rt.client == this) rt.overlay->Draw(*this, rt.clock.Frame(), rt.clock.Time());
}

// The pointer handed out aims into the runtime's own vector and goes stale when that list changes,
// so callers ask again instead of keeping it. With no popups the list is null and the count 0; a
// null argument asks for the count alone.
unsigned GraphicsClient::GetPopupList(const HWND** windows) const
{
    const std::vector<HWND>& popups = Runtime().popups;
    if (windows) *windows = popups.empty() ? nullptr : popups.data();
    return static_cast<unsigned>(popups.size());
}

// The answer is untyped: the caller has to know the type behind each number and read the pointer
// as that, as the probe does with uint32_t for CFGPRM_AMBIENTLEVEL.
const void* GraphicsClient::GetConfigParam(int number) const
{
    return host::ConfigParamPointer(Runtime().config, number);
}

void GraphicsClient::RegisterVisObject(OBJHANDLE object, VISHANDLE visual)
{
    VdxObject* o = Runtime().world.Find(object);
    if (!o) {
        Log().Write("host: RegisterVisObject with an unknown object: ignored");
        return;
    }
    // A later call for the same object overwrites the handle; nothing is released here, so the
    // former visual stays the client's concern.
    o->visual = visual;
}

// The path is resolved against the working folder: "a.dds" becomes "Textures\a.dds" and then its
// full path. The caller's buffer needs room for MAX_PATH characters, and it is written only on
// success.
bool GraphicsClient::TexturePath(const char* fileName, char* path) const
{
    if (!fileName || !path || !*fileName) return false;
    std::string relative = std::string("Textures\\") + fileName;
    DWORD attributes = GetFileAttributesA(relative.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    char full[MAX_PATH] = {};
    DWORD length = GetFullPathNameA(relative.c_str(), MAX_PATH, full, nullptr);
    // On success the length excludes the terminator, but for a buffer that is too small it is the
    // size needed, so a value of MAX_PATH or more means that full holds no usable path.
    if (length == 0 || length >= MAX_PATH) return false;
    std::memcpy(path, full, length + 1);
    return true;
}

SURFHANDLE GraphicsClient::GetMFDSurface(int mfd) const
{
    const host::HostRuntime& rt = Runtime();
    return rt.overlay ? rt.overlay->MfdSurface(mfd) : nullptr;
}

// The focus vessel's virtual-cockpit displays show the host's MFD surfaces 0 .. 9 and its HUD
// surface; the pairs live in the vessel's record as long as the vessel.
SURFHANDLE GraphicsClient::GetVCMFDSurface(int mfd, const VCDISPLAYSPEC** spec) const
{
    const host::HostRuntime& rt = Runtime();
    const VdxVesselState* focus = rt.world.Focus();
    // The range test has to come before the array access. A negative nmesh marks a display that
    // the vessel does not define.
    if (!focus || mfd < 0 || mfd >= 10 || focus->spec.vcMfd[mfd].nmesh < 0) {
        // The caller gets a real record with -1 in both fields, not a null pointer, so it can read
        // the pair without a test of its own.
        if (spec) *spec = &kNoDisplay;
        return nullptr;
    }
    // The pair is set even when there is no overlay, so a valid pair can come with a null surface;
    // callers have to test both.
    if (spec) *spec = &focus->spec.vcMfd[mfd];
    return rt.overlay ? rt.overlay->MfdSurface(mfd) : nullptr;
}

SURFHANDLE GraphicsClient::GetVCHUDSurface(const VCDISPLAYSPEC** spec) const
{
    const host::HostRuntime& rt = Runtime();
    const VdxVesselState* focus = rt.world.Focus();
    if (!focus || focus->spec.vcHud.nmesh < 0) {
        if (spec) *spec = &kNoDisplay;
        return nullptr;
    }
    if (spec) *spec = &focus->spec.vcHud;
    return rt.overlay ? rt.overlay->VcHudSurface() : nullptr;
}

// The planet's lists from the scenario, made once per planet and process (the scenario does
// not change); labels lie on the mean radius, in the planet's frame.
unsigned GraphicsClient::GetSurfaceMarkers(OBJHANDLE planet, LABELLIST** lists) const
{
    // Cleared before the early return, so that an unknown planet or one without labels never
    // leaves an old pointer with the caller.
    if (lists) *lists = nullptr;
    host::HostRuntime& rt = Runtime();
    const host::HostBody* body = rt.world.FindBody(planet);
    if (!body || body->spec.labels.empty()) return 0;
    host::HostRuntime::SurfaceLabels& made = rt.surfaceLabels[body->name];
    const std::vector<host::CelestialMarkerSpec>& specs = body->spec.labels;
    // A fresh map entry has no lists while specs is not empty here, so a difference in size means
    // "not built yet". Later calls hand out the same writable records, and a change the client
    // makes to one, such as its active flag, is still there next time.
    if (made.lists.size() != specs.size()) {
        made.labels.assign(specs.size(), {});
        made.lists.assign(specs.size(), LABELLIST{});
        for (size_t i = 0; i < specs.size(); ++i) {
            const host::CelestialMarkerSpec& m = specs[i];
            for (const host::CelestialLabelSpec& l : m.labels) {
                LABELSPEC spec = {};
                spec.pos = host::EquatorialDirection(l.lng, l.lat) * body->spec.radius;
                for (int k = 0; k < 2; ++k) {
                    // The label points into the scenario's own string without a copy, so the
                    // body's spec must stay in place as long as the lists are used. An empty
                    // string becomes null.
                    spec.label[k] = l.label[k].empty() ? nullptr : l.label[k].c_str();
                }
                made.labels[i].push_back(spec);
            }
            // The list is filled in only after its labels are all pushed, because push_back may
            // move the array that list.list points to.
            LABELLIST& list = made.lists[i];
            list.name = m.name.c_str();
            list.list = made.labels[i].empty() ? nullptr : made.labels[i].data();
            list.length = int32_t(made.labels[i].size());
            list.colour = m.colour;
            list.shape = m.shape;
            list.size = float(m.size);
            list.distfac = float(m.distfac);
            list.flag = m.flag;
            list.active = m.active;
        }
    }
    if (lists) *lists = made.lists.data();
    return unsigned(made.lists.size());
}

// The scenario's lists, made once per process: the scenario does not change.
unsigned GraphicsClient::GetCelestialMarkers(LABELLIST** lists) const
{
    host::HostRuntime& rt = Runtime();
    const std::vector<host::CelestialMarkerSpec>& markers = rt.scenario.celestial.markers;
    // With no markers in the scenario both sizes are 0, so nothing is built and the caller gets
    // null and 0.
    if (rt.celestialMarkers.size() != markers.size()) {
        rt.celestialLabels.assign(markers.size(), {});
        rt.celestialMarkers.assign(markers.size(), LABELLIST{});
        for (size_t i = 0; i < markers.size(); ++i) {
            const host::CelestialMarkerSpec& m = markers[i];
            for (const host::CelestialLabelSpec& l : m.labels) {
                LABELSPEC spec = {};
                // A unit vector with y towards the pole, angles in radians: longitude 0 and
                // latitude 0 give (1, 0, 0), longitude pi/2 gives (0, 0, 1), and latitude pi/2
                // gives (0, 1, 0).
                spec.pos = {std::cos(l.lat) * std::cos(l.lng), std::sin(l.lat),
                            std::cos(l.lat) * std::sin(l.lng)};
                for (int k = 0; k < 2; ++k) {
                    spec.label[k] = l.label[k].empty() ? nullptr : l.label[k].c_str();
                }
                rt.celestialLabels[i].push_back(spec);
            }
            LABELLIST& list = rt.celestialMarkers[i];
            list.name = m.name.c_str();
            list.list = rt.celestialLabels[i].data();
            list.length = int32_t(rt.celestialLabels[i].size());
            list.colour = m.colour;
            list.shape = m.shape;
            list.size = float(m.size);
            list.distfac = float(m.distfac);
            list.flag = m.flag;
            list.active = m.active;
        }
    }
    if (lists) *lists = rt.celestialMarkers.empty() ? nullptr : rt.celestialMarkers.data();
    return unsigned(rt.celestialMarkers.size());
}

// The scenario's lines, then those of its line file (read from the working folder at each
// call), at most maxCount of them.
unsigned GraphicsClient::LoadConstellationLines(unsigned maxCount, ConstRec* records) const
{
    if (records == nullptr || maxCount == 0) return 0;
    const host::CelestialSpec& celestial = Runtime().scenario.celestial;
    // A copy, since the file's lines are appended below and the scenario's own list must not grow
    // with each call.
    std::vector<host::ConstellationLineSpec> lines = celestial.constellations;
    if (!celestial.constellationFile.empty()) {
        std::ifstream in(celestial.constellationFile, std::ios::binary);
        if (in) {
            const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
            const std::vector<host::ConstellationLineSpec> file = host::ReadConstellationFile(
                reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
            lines.insert(lines.end(), file.begin(), file.end());
        } else {
            Log().Write("host: constellation file " + celestial.constellationFile +
                        " cannot be read: no lines from it");
        }
    }
    // The scenario's lines come first, so a small maxCount cuts the file's lines before them: 3
    // from the scenario, 5 from the file and room for 4 give the 3 and one from the file.
    const size_t count = std::min<size_t>(lines.size(), maxCount);
    for (size_t i = 0; i < count; ++i) {
        records[i] = ConstRec{lines[i].lng1, lines[i].lat1, lines[i].lng2, lines[i].lat2};
    }
    return unsigned(count);
}

// The base's records live as long as its run's world.
unsigned GraphicsClient::GetBaseTileList(OBJHANDLE base, const SurftileSpec** tiles) const
{
    const host::HostBase* b = Runtime().world.FindBase(base);
    if (tiles) *tiles = b && !b->tiles.empty() ? b->tiles.data() : nullptr;
    // The count is 0 when the caller passed no place for the pointer, so a count above 0 always
    // comes with a list.
    return b && tiles ? static_cast<unsigned>(b->tiles.size()) : 0;
}

void GraphicsClient::GetBaseStructures(OBJHANDLE base, MESHHANDLE** before, unsigned* beforeCount,
                                       MESHHANDLE** after, unsigned* afterCount) const
{
    host::HostBase* b = Runtime().world.FindBase(base);
    // Serves both lists by one rule: an unknown base or an empty list gives null and 0, and the
    // count stays 0 if the caller did not ask for the list itself.
    auto answer = [](std::vector<MESHHANDLE>* list, MESHHANDLE** out, unsigned* count) {
        const bool any = list && !list->empty();
        if (out) *out = any ? list->data() : nullptr;
        if (count) *count = any && out ? static_cast<unsigned>(list->size()) : 0;
    };
    answer(b ? &b->before : nullptr, before, beforeCount);
    answer(b ? &b->after : nullptr, after, afterCount);
}

void GraphicsClient::GetBaseShadowGeometry(OBJHANDLE base, MESHHANDLE** meshes, double** elevations,
                                           unsigned* count) const
{
    host::HostBase* b = Runtime().world.FindBase(base);
    const bool any = b && !b->shadows.empty();
    if (meshes) *meshes = any ? b->shadows.data() : nullptr;
    if (elevations) *elevations = any ? b->shadowElevations.data() : nullptr;
    // The two arrays run in parallel, one elevation per mesh, and share this count. It depends on
    // meshes alone: a caller that asks only for elevations gets the pointer but a count of 0.
    if (count) *count = any && meshes ? static_cast<unsigned>(b->shadows.size()) : 0;
}

}  // namespace vdx
