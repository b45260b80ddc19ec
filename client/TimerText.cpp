// TimerText.cpp: bounded formatting of the stopwatch's log lines. Pure code.
#include "client/TimerText.h"

#include <cstdio>

void FormatElapsed(double microseconds, char (&text)[kTimerTextSize])
{
    std::snprintf(text, sizeof(text), "%lf mcrs", microseconds);
}

void FormatLabelled(const char* label, double microseconds, char (&message)[kTimerMessageSize])
{
    char time[kTimerTextSize] = {};
    FormatElapsed(microseconds, time);
    std::snprintf(message, sizeof(message), "%s%s", label ? label : "", time);
}
