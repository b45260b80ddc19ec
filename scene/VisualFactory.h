// VisualFactory.h: how the scene gets the visual of a host object without knowing the visual
// classes, and sets up the pipeline of a batch of vessel draws. The client implements it with
// every visual class it has (VisualClasses).
#pragma once

#include "scene/CelestialSky.h"
#include "scene/MarkerRules.h"
#include "scene/VesselVisual.h"
#include "sdk/VandrelTypes.h"

#include <memory>

class vObject;
namespace vdx {
class Sketchpad;
}  // namespace vdx

class VisualFactory {
public:
    virtual ~VisualFactory() = default;

    // The visual of a host body: the star's, a planet's, or the base visual, which is drawn
    // only as a dot. None when it cannot be made.
    virtual std::unique_ptr<vObject> MakeBody(OBJHANDLE body) = 0;
    // The background image and celestial sphere of the scene, made once when the scene makes
    // its resources; none draws no sky.
    virtual std::unique_ptr<CelestialSky> MakeCelestialSky() { return nullptr; }
    // The visual of a host vessel; none when it cannot be made (the vessel is then kept in the
    // registry and drawn by nothing).
    virtual std::unique_ptr<VesselVisual> MakeVessel(OBJHANDLE) { return nullptr; }
    // Binds what a batch of vessel draws of `pass` takes; false (nothing bound) when its
    // programs are missing, and the batch is then skipped.
    virtual bool SetupVesselPass(VesselPass) { return false; }

    // The frame's label pad on the back buffer's 2D layer, always a GPU pad; none when none
    // can be made. Closed with CloseLabelPad within the frame.
    virtual vdx::Sketchpad* OpenLabelPad() { return nullptr; }
    virtual void CloseLabelPad(vdx::Sketchpad*) {}
    // The host's surface label lists of a planet as it hands them over; 0 and none without.
    virtual unsigned SurfaceLabelLists(OBJHANDLE, const HostLabelListRecord** lists)
    {
        if (lists) *lists = nullptr;
        return 0;
    }
};
