// SimClock.h: the host's deterministic simulation clock. Frame n of a run shows the world at
// start + the sum of the steps of frames 1 .. n; frame 0 is the start itself, with a step of 0.
// Every frame advances by the fixed step unless the clock is paused (step 0, time held).
#pragma once

#include <cstdint>

namespace host {

class SimClock {
public:
    // start: simulation time at frame 0 (s); mjd: the date at that time (days); step (s) > 0.
    void Reset(double start, double mjd, double step, bool paused);

    // Called at the beginning of every frame after frame 0.
    void Advance();

    // The same frame drawn again (a screenshot's redraw): no time passes, so its step is 0
    // until the next Advance.
    void Hold() { lastStep = 0.0; }

    void SetPaused(bool paused) { isPaused = paused; }
    // Fixed step of the following frames; values <= 0 or not finite are ignored (false).
    bool SetStep(double step);

    double Time() const { return time; }          // s
    double LastStep() const { return lastStep; }  // s, 0 at frame 0 and while paused
    double Mjd() const { return startMjd + (time - startTime) / 86400.0; }
    bool Paused() const { return isPaused; }
    double Step() const { return fixedStep; }
    uint64_t Frame() const { return frame; }

private:
    double startTime = 0.0;
    double startMjd = 51544.5;
    double fixedStep = 0.02;
    double time = 0.0;
    double lastStep = 0.0;
    bool isPaused = false;
    uint64_t frame = 0;
};

}  // namespace host
