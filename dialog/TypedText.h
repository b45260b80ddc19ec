// TypedText.h: the numbers a person types into the edits of the launch dialog's video page and
// of the configuration window, read from the text as the controls give it. Pure code: no
// windows.h. The text may hold anything (the edits accept every character); nothing here reads
// past `length` or needs a terminating NUL, so a fuzzer can call each function as it is.
#pragma once

#include <cstddef>
#include <cstdint>

// The window width or height typed into the video page: optional blanks, an optional sign and
// the leading decimal digits, anything after them ignored; 0 when there are no digits. A
// number beyond the int range saturates at INT32_MIN or INT32_MAX instead of wrapping.
int32_t ParseLeadingInteger(const char* text, size_t length);

// The value typed into a numeric edit of the configuration window: the text is scanned as a
// decimal floating-point number (as "%f" scans it); a finite result is clamped to the int32
// range, truncated toward zero and reduced to its low 16 bits ("85.9" gives 85, "-1" 65535,
// "1e30" 65535). A text that does not scan, or scans as infinity or NaN, gives false and
// leaves `value` as it was.
bool ScanEditedNumber(const char* text, size_t length, uint16_t& value);

// A fuzzing entry point over every reader of typed text in this folder, and the arithmetic
// fed by them: the bytes are split at their first NUL into a width and a height text, and both
// halves go through each parser, the aspect fits and the edited-number scan. Returns 0.
int FuzzTypedText(const uint8_t* data, size_t size);
