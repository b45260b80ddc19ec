// TimerText.h: the log line of the stopwatch. Pure code.
#pragma once

#include <cstddef>

constexpr std::size_t kTimerTextSize = 64;      // the formatted time
constexpr std::size_t kTimerMessageSize = 128;  // label and time

// "%lf mcrs" of the elapsed microseconds, cut to the buffer.
void FormatElapsed(double microseconds, char (&text)[kTimerTextSize]);

// The label followed by the formatted time; a long label is cut so that the line fits the
// buffer, the time is then lost first.
void FormatLabelled(const char* label, double microseconds, char (&message)[kTimerMessageSize]);
