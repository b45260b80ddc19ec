// DebugText.h: the host's debug string of a frame, kept in a fixed buffer. Pure code.
#pragma once

#include <cstddef>

constexpr std::size_t kDebugTextSize = 256;

// Copies at most 255 characters of text and a NUL; none gives an empty text. Returns the
// length copied.
unsigned CopyDebugText(const char* text, char (&buffer)[kDebugTextSize]);
