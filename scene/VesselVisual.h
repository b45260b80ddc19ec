// VesselVisual.h: what the scene asks of a vessel's visual beyond the base visual: its
// bounding radius for the near plane, its host vessel for the local lights, and the draws of
// its passes (external view, 2D cockpit, virtual cockpit, bounding boxes, flames, reentry,
// beacons, ground shadows). The visual class itself belongs to the meshes (the client's visual
// classes make it), so that the scene never learns it.
//
// Host thread: Update, the lights' reads; the thread that renders: the draws.
#pragma once

#include "scene/vObject.h"

class VESSEL;

class VesselVisual : public vObject {
public:
    using vObject::vObject;

    // The host's interface of the vessel; none when the host gave none.
    virtual const VESSEL* Vessel() const = 0;
    // Half the diagonal of the box around its meshes (m), recomputed when an animation or a
    // mesh change made it stale.
    virtual float BoundingRadius() = 0;

    // The external view (every vessel that is active, the focus vessel when seen from
    // outside), after the scene's vessel set-up.
    void Render() override = 0;
    // The focus vessel seen from its 2D cockpit.
    virtual void RenderCockpit() = 0;
    // The focus vessel's virtual cockpit, after the scene cleared the depth buffer.
    virtual void RenderVirtualCockpit() = 0;
    // The boxes of its external meshes (F11).
    virtual void RenderBoundingBoxes() = 0;
    // After the flame set-up: exhaust flames, and the reentry glow and trail.
    virtual void RenderExhaust() = 0;
    virtual void RenderReentry() = 0;
    // After the beacon set-up.
    virtual void RenderBeacons() = 0;
    // After the shadow set-up, onto the ground of the planet the camera is near.
    virtual void RenderShadows(const vObject& planet) = 0;
};

// The set-ups the scene runs before a batch of vessel draws.
enum class VesselPass {
    Meshes,    // the vessel program, the frame's camera, lights and cockpit displays
    Flames,    // the billboard program with the flame buffers
    Beacons,   // the billboard quad without depth
    Shadows,   // the shadow program with its stencil
};
