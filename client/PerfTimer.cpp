// PerfTimer.cpp: the stopwatch.
#include "client/PerfTimer.h"

#include "sdk/VandrelAPI.h"

namespace {

// Measures elapsed time from performance-counter ticks and logs it. A reading does not reset the
// start count, so later readings still run from the last Start or the construction.
double TicksPerMicrosecond()
{
    LARGE_INTEGER frequency = {};
    if (!QueryPerformanceFrequency(&frequency) || frequency.QuadPart <= 0) return 1.0;
    return static_cast<double>(frequency.QuadPart) / 1.0e6;
}

int64_t Now()
{
    LARGE_INTEGER count = {};
    QueryPerformanceCounter(&count);
    return count.QuadPart;
}

}  // namespace

PerfTimer::PerfTimer() : startCount(Now()), ticksPerMicrosecond(TicksPerMicrosecond()) {}

void PerfTimer::Start()
{
    startCount = Now();
    ticksPerMicrosecond = TicksPerMicrosecond();
}

double PerfTimer::ElapsedMicroseconds() const
{
    // At 10,000,000 ticks per second the divisor is 10, so a difference of 25,000 ticks gives
    // 2,500 microseconds.
    return static_cast<double>(Now() - startCount) / ticksPerMicrosecond;
}

void PerfTimer::StopAndLog()
{
    FormatElapsed(ElapsedMicroseconds(), text);
    vdxWriteLog(text);
}

void PerfTimer::StopAndLogLabelled(const char* label)
{
    FormatLabelled(label, ElapsedMicroseconds(), message);
    vdxWriteLog(message);
}
