// PerfTimer.h: a microsecond stopwatch on the performance counter that writes its readings to
// the host log. One instance, owned by the client; no frame step uses it.
#pragma once

#include "client/TimerText.h"

#include <cstdint>

class PerfTimer {
public:
    PerfTimer();  // the tick rate is known from the start, so a reading never divides by 0

    void Start();
    void StopAndLog();
    void StopAndLogLabelled(const char* label);

private:
    double ElapsedMicroseconds() const;

    int64_t startCount = 0;
    double ticksPerMicrosecond = 1.0;
    char text[kTimerTextSize] = {};
    char message[kTimerMessageSize] = {};
};
