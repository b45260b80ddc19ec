// SimClock.cpp: the fixed-step simulation clock. No Windows header.
#include "host/world/SimClock.h"

#include <cmath>

namespace host {

// Steps simulation time by a fixed amount per frame: Reset sets the start, with 0.02 s in place of
// an unusable step, and Advance adds the step unless the clock is paused.
void SimClock::Reset(double start, double mjd, double step, bool paused)
{
    startTime = start;
    startMjd = mjd;
    fixedStep = step > 0.0 && std::isfinite(step) ? step : 0.02;
    time = start;
    lastStep = 0.0;
    isPaused = paused;
    frame = 0;
}

void SimClock::Advance()
{
    // Frames are counted even while paused.
    ++frame;
    if (isPaused) {
        lastStep = 0.0;
        return;
    }
    time += fixedStep;
    lastStep = fixedStep;
}

bool SimClock::SetStep(double step)
{
    if (!(step > 0.0) || !std::isfinite(step)) return false;
    fixedStep = step;
    return true;
}

}  // namespace host
