// SceneLabels.cpp: the markers and name labels over the 3D view (bodies, the host's surface
// label lists, bases, vessels) and the host's debug string, drawn once a frame with one GPU
// pad on the back buffer's 2D layer.
//
// The passes queue what they reach (bodies in pass 2, vessels in pass 3) and the end of
// pass 3 draws the queue: the pad never binds its target between two 3D draws.
#include "scene/Scene.h"

#include "client/ClientConfig.h"
#include "scene/VisualFactory.h"
#include "scene/vObject.h"
#include "sdk/VandrelAPI.h"

#include <cmath>
#include <cstring>

namespace {

// Vessels are labelled up to this render-side camera distance (m).
constexpr double kVesselLabelRange = 400000.0;

Double3 Sub(const Double3& a, const Double3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// Global to the planet's frame: the transpose of its rotation (object to global).
Double3 ToPlanetFrame(const MATRIX3& r, const Double3& v)
{
    // Each component is the dot product of a column of r with v. This undoes FromPlanetFrame only
    // while r is a pure rotation: with m12 = -1, m21 = 1, m33 = 1 and the rest 0, (1, 0, 0) goes
    // out as (0, 1, 0) and comes back as (1, 0, 0).
    return {r.m11 * v.x + r.m21 * v.y + r.m31 * v.z, r.m12 * v.x + r.m22 * v.y + r.m32 * v.z,
            r.m13 * v.x + r.m23 * v.y + r.m33 * v.z};
}

// The way back, with the rows of r. It only turns the vector: the caller adds the planet's
// position to get a global point.
Double3 FromPlanetFrame(const MATRIX3& r, const Double3& v)
{
    return {r.m11 * v.x + r.m12 * v.y + r.m13 * v.z, r.m21 * v.x + r.m22 * v.y + r.m23 * v.z,
            r.m31 * v.x + r.m32 * v.y + r.m33 * v.z};
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Resources
// ---------------------------------------------------------------------------------------------

void Scene::CreateLabelResources()
{
    // A repeated call would otherwise leak the earlier set; on the first call every pointer is
    // null and nothing is released.
    ReleaseLabelResources();
    labelFont = vdxCreateFont(15, false, "Arial", vdx::FONT_NORMAL, 0);
    debugFont = vdxCreateFont(15, true, "Consolas", vdx::FONT_NORMAL, 0);
    invisiblePen = vdxCreatePen(0, 1, 0xFFFFFF);
    debugBrush = vdxCreateBrush(0xB0000000);
    // Same order as kMarkerColours, so that one index picks both the text colour and the pen of a
    // marker.
    for (int i = 0; i < 6; ++i) markerPens[i] = vdxCreatePen(1, 1, kMarkerColours[i]);
}

// Used by the destructor and before each creation. The pointers go back to null so that a second
// call releases nothing twice and DrawLabels, which tests labelFont, knows to make the set again.
void Scene::ReleaseLabelResources()
{
    if (labelFont) vdxReleaseFont(labelFont);
    if (debugFont) vdxReleaseFont(debugFont);
    if (invisiblePen) vdxReleasePen(invisiblePen);
    if (debugBrush) vdxReleaseBrush(debugBrush);
    // By reference, so that the array's own slot is cleared and not a copy of it.
    for (vdx::Pen*& pen : markerPens) {
        if (pen) vdxReleasePen(pen);
        pen = nullptr;
    }
    labelFont = debugFont = nullptr;
    invisiblePen = nullptr;
    debugBrush = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Queueing
// ---------------------------------------------------------------------------------------------

void Scene::QueueMarker(const Double3& position, const char* text1, const char* text2, int shape,
                        int size, int colour)
{
    MarkerCamera camera;
    camera.position = renderCamera.position;
    const D3DXMATRIX& view = renderCamera.view;
    // D3DX matrices multiply row vectors, so the third column of the view matrix is the camera's
    // viewing axis in global directions.
    camera.forward = D3DXVECTOR3(view.m[0][2], view.m[1][2], view.m[2][2]);
    camera.viewProjection = renderCamera.viewProjection;
    camera.width = int(config.render.width);
    camera.height = int(config.render.height);
    QueuedMarker m;
    m.placement = PlaceMarker(camera, position, shape, size);
    if (!m.placement.visible) return;
    // DrawLabels indexes the six pens and colours with this value unchecked, so a list's colour
    // has to pass through MarkerColourIndex first.
    m.colour = MarkerColourIndex(colour);
    const char* texts[2] = {text1, text2};
    for (int t = 0; t < 2; ++t) {
        if (!texts[t]) continue;
        // A null text stays unmarked and is not printed; an empty string still counts as present.
        m.has[t] = true;
        // Copied, since the caller's buffer may be gone by the end of pass 3 (a base's name is a
        // local array). strnlen stops at kMaxLabelText even when no terminator comes before it.
        m.text[t].assign(texts[t], strnlen(texts[t], kMaxLabelText));
    }
    markers.push_back(std::move(m));
}

// DrawBodies calls this for each listed body, farthest first, so the markers of nearer bodies are
// queued later and drawn over those of farther ones.
void Scene::QueueBodyLabels(const BodyEntry& body, double distance)
{
    if (!(displayFlags & kLabelsOn) || !body.visual) return;
    const vObject& v = *body.visual;
    const int height = int(config.render.height);
    if (displayFlags & kBodyMarkers) {
        markerColour = 0;
        QueueMarker(v.RenderPosition(), v.Name(), nullptr, 0, MarkerSize(height), 0);
    }
    if (!v.Active() || body.kind != kBodyPlanet || !(displayFlags & kSurfaceGroup)) return;
    const MATRIX3& rotation = v.RenderRotation();
    // The camera relative to the planet's centre, turned once into the planet's frame, where the
    // label positions already are; the horizon and base tests below need both in the same frame.
    const Double3 camera = ToPlanetFrame(rotation, Sub(renderCamera.position, v.RenderPosition()));
    const double aperture = renderCamera.aperture;

    if (displayFlags & kSurfaceLists) {
        const HostLabelListRecord* records = nullptr;
        const unsigned count = visuals.SurfaceLabelLists(body.object, &records);
        for (const SurfaceLabelList& list : ReadLabelLists(records, count)) {
            if (!list.active || !SurfaceListShown(list.distanceFactor, v.Size(), aperture,
                                                  distance)) {
                continue;
            }
            const int size = ListMarkerSize(height, list.size);
            // Kept for QueueVesselLabels, and set even when none of the list's labels ends up
            // visible.
            markerColour = list.colour;
            for (const SurfaceLabel& label : list.labels) {
                // Tested before the label is turned into global axes, so labels beyond the horizon
                // cost no transformation.
                if (!AboveHorizon(label.position, camera)) continue;
                const Double3 global = FromPlanetFrame(rotation, label.position);
                // Rotated first, then moved: with no rotation and the planet at (1000, 0, 0), a
                // label at (0, 0, 50) lands at (1000, 0, 50).
                const Double3 at = {global.x + v.RenderPosition().x,
                                    global.y + v.RenderPosition().y,
                                    global.z + v.RenderPosition().z};
                QueueMarker(at, label.has[0] ? label.text[0].c_str() : nullptr,
                            label.has[1] ? label.text[1].c_str() : nullptr, list.shape, size,
                            list.colour);
            }
        }
    }
    if (displayFlags & kBaseMarkers) {
        const int bases = vdxGetBaseCount(body.object);
        for (int i = 0; i < bases; ++i) {
            OBJHANDLE base = vdxGetBaseByIndex(body.object, i);
            if (!base) continue;
            VECTOR3 g = {0, 0, 0};
            vdxGetGlobalPos(base, g);
            const Double3 global = {g.x, g.y, g.z};
            // Bases come the other way round from list labels: their position is global already,
            // so it is turned into the planet's frame only for the test, and the marker takes the
            // global one.
            const Double3 local = ToPlanetFrame(rotation, Sub(global, v.RenderPosition()));
            if (!BaseLabelShown(local, camera, aperture)) continue;
            char name[64] = {};
            vdxGetObjectName(base, name, int(sizeof name));
            markerColour = 0;
            QueueMarker(global, name, nullptr, 0, MarkerSize(height), 0);
        }
    }
}

void Scene::QueueVesselLabels()
{
    // Both bits must be set; a plain non-zero test would pass with just one of them.
    if ((displayFlags & (kLabelsOn | kVesselMarkers)) != (kLabelsOn | kVesselMarkers)) return;
    const int size = MarkerSize(int(config.render.height));
    for (const VesselEntry& entry : vessels) {
        const VesselVisual* visual = entry.visual.get();
        // Written as a negated less-than so that a NaN distance is skipped too. Active is not
        // asked, so vessels shown as dots get labels as well.
        if (!visual || !(visual->CameraDistance() < kVesselLabelRange)) continue;
        // In the colour the last marker of the frame left on the pad.
        QueueMarker(visual->RenderPosition(), visual->Name(), nullptr, 0, size, markerColour);
    }
}

// ---------------------------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------------------------

void Scene::DrawLabels()
{
    const bool debug = debugLength > 0;
    if (markers.empty() && !debug) return;
    // Made with the first frame that shows a label: the fonts' glyph atlases stay in the
    // process's font cache, which a run without labels need not fill.
    if (!labelFont) CreateLabelResources();
    vdx::Sketchpad* pad = visuals.OpenLabelPad();
    if (!pad) {
        // Dropped, so that markers placed for this frame's camera are not left waiting for a later
        // pad.
        markers.clear();
        return;
    }
    pad->SelectFont(labelFont);
    // The text positions of a placement are therefore the bottom centre of each text.
    pad->SetTextAlignment(vdx::Sketchpad::CENTER, vdx::Sketchpad::BOTTOM);
    for (const QueuedMarker& m : markers) {
        const MarkerPlacement& p = m.placement;
        pad->SetTextColour(kMarkerColours[m.colour]);
        pad->SelectPen(markerPens[m.colour]);
        for (int i = 0; i < p.count; ++i) {
            const MarkerPrimitive& s = p.primitives[i];
            switch (s.kind) {
            case MarkerPrimitive::Rectangle: pad->DrawRectangle(s.x0, s.y0, s.x1, s.y1); break;
            case MarkerPrimitive::Ellipse: pad->DrawEllipse(s.x0, s.y0, s.x1, s.y1); break;
            case MarkerPrimitive::Line:
                pad->MoveCursor(s.x0, s.y0);
                pad->DrawLineTo(s.x1, s.y1);
                break;
            }
        }
        if (m.has[0]) {
            pad->PrintText(p.text1X, p.text1Y, m.text[0].c_str(), int(m.text[0].size()));
        }
        if (m.has[1]) {
            pad->PrintText(p.text2X, p.text2Y, m.text[1].c_str(), int(m.text[1].size()));
        }
    }
    markers.clear();

    if (debug) {
        const int height = int(config.render.height);
        // Selected before GetTextWidth below, which measures with the pad's current font.
        pad->SelectFont(debugFont);
        pad->SetTextColour(0xFFFFFFFF);
        pad->SetTextAlignment(vdx::Sketchpad::LEFT, vdx::Sketchpad::BOTTOM);
        pad->SelectPen(invisiblePen);
        // Selected only after the markers are drawn, so their rectangles and ellipses are not
        // filled with it.
        pad->SelectBrush(debugBrush);
        const int width = int(pad->GetTextWidth(debugText, int(debugLength)));
        // For a height of 1080 and a text 300 wide the box spans (-1, 1060) to (304, 1080); the
        // text starts at x = 2 and ends at 302, with its bottom at 1078.
        pad->DrawRectangle(-1, height - 20, width + 4, height);
        pad->PrintText(2, height - 2, debugText, int(debugLength));
    }
    // The scene owns these tools and may release them later, so the pad must not keep them
    // selected once it is closed.
    pad->SelectFont(nullptr);
    pad->SelectPen(nullptr);
    pad->SelectBrush(nullptr);
    visuals.CloseLabelPad(pad);
}
